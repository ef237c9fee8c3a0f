#!/usr/bin/env bash
# Where the game's resident memory goes over a windowed run, beside the cheapest-correct
# level screen (bare_scene): the programs run in turn, A B A B ..., each under its own
# virtual display when there is no display, while /proc is read every few milliseconds.
# Peak RSS alone does not say whether the peak is a moment of start-up (pictures decoded
# while the driver copies them) or the screen itself; this does.
#
#   bench/rss_timeline.sh BASELINE_DIR [RUNS=3] [FRAMES=600] [-- TAPFALL_ARGS...]
#
# Per program, medians over the rounds (MiB, as compare_baselines.sh prints them): the peak,
# the first millisecond within 1 MiB of it, and at the peak the split into anonymous memory
# (heap, driver buffers, the sound mixer) and file-backed (the code of the program and its
# libraries). The game is
# build/default/bin/tapfall unless TAPFALL is set; SIZE (720x1280) is the window. The
# level screen, as compare_baselines.sh runs it:
#   bench/rss_timeline.sh BASELINE_DIR 3 600 -- --tap 120:360,529
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
baseline="${1:?usage: $0 BASELINE_DIR [RUNS] [FRAMES] [-- TAPFALL_ARGS...]}"; shift
runs="${1:-3}"; [ $# -gt 0 ] && shift
frames="${1:-600}"; [ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
game="${TAPFALL:-$top/build/default/bin/tapfall}"
size="${SIZE:-720x1280}"
[ -x "$game" ] || { echo "no game at $game; build it first" >&2; exit 1; }
[ -x "$baseline/bare_scene" ] || { echo "no bare_scene in $baseline; build the baselines there" >&2; exit 1; }

display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s "-screen 0 ${size}x24"); fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Runs "$@" and prints "peak-kb near-peak-at-ms anon-kb file-kb" from its /proc/PID/status:
# the peak, the first moment within 1 MB of it, and the split at the peak.
sampler='
start=$(date +%s%N)
"$@" >/dev/null 2>&1 &
pid=$!
samples=$(mktemp)
while [ -r /proc/$pid/status ]; do
    line=$(awk "/^VmRSS/ {r=\$2} /^RssAnon/ {a=\$2} /^RssFile/ {f=\$2} END {print r+0, a+0, f+0}" \
        /proc/$pid/status 2>/dev/null) || break
    echo "$(( ($(date +%s%N) - start) / 1000000 )) $line" >>"$samples"
    sleep 0.002
done
wait $pid || true
awk "\$2 > 0 { t[NR] = \$1; r[NR] = \$2; a[NR] = \$3; f[NR] = \$4; if (\$2 > r[p]) p = NR }
     END { for (i = 1; r[i] < r[p] - 1024; ++i) ; print r[p], t[i], a[p], f[p] }" "$samples"
rm -f "$samples"'

run_one() {  # NAME: appends a line to $out/NAME
    local data
    case "$1" in
        tapfall)
            data="$(mktemp -d)"
            ALSOFT_DRIVERS=null "${display[@]}" bash -c "$sampler" sampler \
                "$game" --size "$size" --frames "$frames" --data-dir "$data" "${extra[@]}" \
                >>"$out/$1"
            rm -rf "$data" ;;
        *) "${display[@]}" bash -c "$sampler" sampler "$baseline/$1" "$frames" >>"$out/$1" ;;
    esac
}
extra=("$@")
names=(tapfall bare_scene)
for ((i = 1; i <= runs; i++)); do
    for n in "${names[@]}"; do run_one "$n"; done
done

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
printf '%-11s %8s %12s %9s %9s   (medians of %d rounds, %d frames, %s)\n' program peak-mb \
    near-peak-ms peak-anon peak-file "$runs" "$frames" "$size"
for n in "${names[@]}"; do
    printf '%-11s %8s %12s %9s %9s\n' "$n" "$(mb "$(cut -d' ' -f1 "$out/$n" | median)")" \
        "$(cut -d' ' -f2 "$out/$n" | median)" "$(mb "$(cut -d' ' -f3 "$out/$n" | median)")" \
        "$(mb "$(cut -d' ' -f4 "$out/$n" | median)")"
done
echo "every round (peak-kb near-peak-ms anon-kb file-kb):"
for n in "${names[@]}"; do echo "  $n: $(tr '\n' ';' <"$out/$n")"; done
