#!/usr/bin/env bash
# Compares `tapfall --print-timings` with the baseline programs (a window that only clears
# and swaps, and a cheapest-correct level screen) in one sitting: the programs run in turn,
# A B C A B C ..., each under its own virtual display when there is no display, and the
# medians of their first-frame-ms and frame-ms are printed with the ratios to each
# baseline. Absolute times on a shared machine drift; ratios of runs taken side by side
# hold better.
#
#   bench/compare_baselines.sh BASELINE_DIR [RUNS=5] [FRAMES=600] [-- TAPFALL_ARGS...]
#
# BASELINE_DIR holds bare_window (and bare_scene, if built). The game is
# build/default/bin/tapfall unless TAPFALL is set.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
baseline="${1:?usage: $0 BASELINE_DIR [RUNS] [FRAMES] [-- TAPFALL_ARGS...]}"; shift
runs="${1:-5}"; [ $# -gt 0 ] && shift
frames="${1:-600}"; [ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
game="${TAPFALL:-$top/build/default/bin/tapfall}"
[ -x "$game" ] || { echo "no game at $game; build it first (scripts/test)" >&2; exit 1; }
[ -x "$baseline/bare_window" ] || { echo "no bare_window in $baseline; build the baselines there" >&2; exit 1; }

display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s "-screen 0 720x1280x24"); fi

names=(tapfall bare_window)
[ -x "$baseline/bare_scene" ] && names+=(bare_scene)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

run_one() {  # NAME: appends its two figures to $out/NAME
    local data
    case "$1" in
        tapfall)
            data="$(mktemp -d)"
            "${display[@]}" "$game" --frames "$frames" --print-timings --data-dir "$data" "${extra[@]}" \
                2>/dev/null >"$out/last"
            rm -rf "$data" ;;
        *) "${display[@]}" "$baseline/$1" "$frames" 2>/dev/null >"$out/last" ;;
    esac
    local first frame
    first="$(awk '$1 == "first-frame-ms" { print $2 }' "$out/last")"
    frame="$(awk '$1 == "frame-ms" { print $2 }' "$out/last")"
    [ -n "$first" ] && [ -n "$frame" ] || { echo "$1 printed no timings" >&2; exit 1; }
    echo "$first $frame" >>"$out/$1"
}
extra=("$@")

for ((i = 1; i <= runs; i++)); do
    for n in "${names[@]}"; do run_one "$n"; done
done

median() {  # COLUMN FILE
    cut -d' ' -f"$1" "$2" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
printf '%-12s %16s %12s   (medians of %d runs, %d frames)\n' program first-frame-ms frame-ms "$runs" "$frames"
for n in "${names[@]}"; do
    printf '%-12s %16s %12s\n' "$n" "$(median 1 "$out/$n")" "$(median 2 "$out/$n")"
done
for n in "${names[@]:1}"; do
    awk -v a="$(median 1 "$out/tapfall")" -v b="$(median 1 "$out/$n")" \
        -v c="$(median 2 "$out/tapfall")" -v d="$(median 2 "$out/$n")" -v n="$n" \
        'BEGIN { printf "tapfall / %-12s first-frame %.2fx, frame %.2fx\n", n, a / b, c / d }'
done
echo "every run (first-frame-ms frame-ms):"
for n in "${names[@]}"; do echo "  $n: $(tr '\n' ';' <"$out/$n")"; done
