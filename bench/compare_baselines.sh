#!/usr/bin/env bash
# Compares `tapfall --print-timings` with the baseline programs (a window that only clears
# and swaps, and a cheapest-correct level screen) in one sitting: the programs run in turn,
# A B C A B C ..., each under its own virtual display when there is no display, and each
# round's ratios to each baseline are taken; the medians of those ratios are printed, with
# the medians of the figures themselves and the spread of each (its lowest and highest
# round). Absolute times on a shared machine drift; ratios of runs taken side by side hold
# better.
#
#   bench/compare_baselines.sh BASELINE_DIR [RUNS=5] [FRAMES=600] [-- TAPFALL_ARGS...]
#
# Figures: the first complete frame (tapfall's first-complete-ms: every picture and caption
# of the first screen drawn; a baseline's first frame is complete by construction), the
# mean busy time of a frame, and the peak resident memory of the whole process.
# BASELINE_DIR holds bare_window (and bare_scene, if built). The game is
# build/default/bin/tapfall unless TAPFALL is set; SIZE (720x1280) is the game's window,
# bare_scene's (its second argument; the picture it drew is checked to be that size) and
# the virtual screen. bare_window draws 720x1280 only, so it is compared at that size alone.
# The level screen, for example:
#   bench/compare_baselines.sh BASELINE_DIR 7 900 -- --tap 120:360,529
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
baseline="${1:?usage: $0 BASELINE_DIR [RUNS] [FRAMES] [-- TAPFALL_ARGS...]}"; shift
runs="${1:-5}"; [ $# -gt 0 ] && shift
frames="${1:-600}"; [ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
game="${TAPFALL:-$top/build/default/bin/tapfall}"
size="${SIZE:-720x1280}"
[ -x "$game" ] || { echo "no game at $game; build it first (scripts/test)" >&2; exit 1; }
[ -x "$baseline/bare_window" ] || { echo "no bare_window in $baseline; build the baselines there" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (the Debian package 'time')" >&2; exit 1; }

display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s "-screen 0 ${size}x24"); fi

names=(tapfall)
[ "$size" = 720x1280 ] && names+=(bare_window)
[ -x "$baseline/bare_scene" ] && names+=(bare_scene)
[ ${#names[@]} -gt 1 ] || { echo "no baseline draws $size: build bare_scene in $baseline" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

run_one() {  # NAME: appends "first frame rss" to $out/NAME
    local data
    case "$1" in
        tapfall)
            data="$(mktemp -d)"
            ALSOFT_DRIVERS=null "${display[@]}" /usr/bin/time -f "peak-rss-kb %M" -o "$out/rss" \
                "$game" --size "$size" --frames "$frames" --print-timings --data-dir "$data" \
                "${extra[@]}" 2>/dev/null >"$out/last"
            rm -rf "$data" ;;
        bare_scene)
            # The picture it drew, to check that it drew the size asked for.
            BARE_SCENE_PPM="$out/drawn.ppm" "${display[@]}" /usr/bin/time -f "peak-rss-kb %M" \
                -o "$out/rss" "$baseline/bare_scene" "$frames" "$size" 2>/dev/null >"$out/last"
            local drawn
            drawn="$(head -c 64 "$out/drawn.ppm" | tr -s ' \n' ' ' | cut -d' ' -f2,3 | tr ' ' x)"
            [ "$drawn" = "$size" ] || { echo "bare_scene drew $drawn, not $size" >&2; exit 1; } ;;
        *) "${display[@]}" /usr/bin/time -f "peak-rss-kb %M" -o "$out/rss" \
               "$baseline/$1" "$frames" 2>/dev/null >"$out/last" ;;
    esac
    local first frame rss
    first="$(awk '$1 == "first-complete-ms" { print $2 }' "$out/last")"
    [ -n "$first" ] || first="$(awk '$1 == "first-frame-ms" { print $2 }' "$out/last")"
    frame="$(awk '$1 == "frame-ms" { print $2 }' "$out/last")"
    rss="$(awk '$1 == "peak-rss-kb" { print $2 }' "$out/rss")"
    [ -n "$first" ] && [ -n "$frame" ] || { echo "$1 printed no timings" >&2; exit 1; }
    echo "$first $frame $rss" >>"$out/$1"
}
extra=("$@")

for ((i = 1; i <= runs; i++)); do
    for n in "${names[@]}"; do run_one "$n"; done
done

median() {  # reads numbers, one a line
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
column() { cut -d' ' -f"$1" "$2" | median; }
# The lowest and highest of a list of numbers, one a line: "LOW-HIGH".
spread() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }
# Per round: tapfall's figure over the baseline's in the same round.
ratios() {  # COLUMN BASELINE: one a round
    paste -d' ' <(cut -d' ' -f"$1" "$out/tapfall") <(cut -d' ' -f"$1" "$out/$2") |
        awk '{ printf "%.4f\n", $1 / $2 }'
}
ratio() { printf '%.2fx (%s)' "$(ratios "$1" "$2" | median)" "$(ratios "$1" "$2" | awk '{ printf "%.2f\n", $1 }' | spread)"; }
printf '%-12s %22s %22s %12s   (medians of %d rounds (lowest-highest), %d frames, %s)\n' \
    program first-complete-ms frame-ms peak-rss-mb "$runs" "$frames" "$size"
for n in "${names[@]}"; do
    printf '%-12s %22s %22s %12.1f\n' "$n" \
        "$(column 1 "$out/$n") ($(cut -d' ' -f1 "$out/$n" | spread))" \
        "$(column 2 "$out/$n") ($(cut -d' ' -f2 "$out/$n" | spread))" \
        "$(awk -v k="$(column 3 "$out/$n")" 'BEGIN { print k / 1024 }')"
done
for n in "${names[@]:1}"; do
    printf 'tapfall / %-12s first complete %s, frame %s, peak RSS %s (medians of per-round ratios, lowest-highest)\n' \
        "$n" "$(ratio 1 "$n")" "$(ratio 2 "$n")" "$(ratio 3 "$n")"
done
echo "every round (first-complete-ms frame-ms peak-rss-kb):"
for n in "${names[@]}"; do echo "  $n: $(tr '\n' ';' <"$out/$n")"; done
