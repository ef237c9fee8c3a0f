#!/usr/bin/env bash
# The headless frame and the physics step beside Bullet alone (the bare_bullet baseline), in
# one sitting: each figure's two programs run in turn, A B A B ..., and the medians of the
# per-round ratios are printed with the medians of the figures.
#
#   bench/compare_physics.sh BASELINE_DIR [RUNS=5]
#
# Figures:
#   headless frame: `tapfall --headless` on level 1 (Play at frame 120, 900 frames), its
#     frame-ms, over `bare_bullet 1 3 240` per 60 Hz frame (us-per-60-frames / 60);
#   physics D/S: one fixed step of BM_PhysicsStepMovingBodies/D/S (tapfall_bench) over
#     bare_bullet's us-per-step with D dynamic and S static boxes at 240 Hz, for 3/6, 30/60
#     and 300/600 bodies; both average the same 2400 steps (ten simulated seconds).
# BASELINE_DIR holds bare_bullet; the programs are build/default/bin/tapfall and tapfall_bench.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
baseline="${1:?usage: $0 BASELINE_DIR [RUNS]}"
runs="${2:-5}"
bin="$top/build/default/bin"
for p in "$bin/tapfall" "$bin/tapfall_bench" "$baseline/bare_bullet"; do
    [ -x "$p" ] || { echo "no $p; build it first (scripts/test, the baseline's build.sh)" >&2; exit 1; }
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
field() { awk -v k="$1" '$1 == k { print $2 }'; }
report() {  # NAME UNIT: reads "ours theirs" lines from $out/NAME
    local ours theirs ratio
    ours="$(cut -d' ' -f1 "$out/$1" | median)"
    theirs="$(cut -d' ' -f2 "$out/$1" | median)"
    ratio="$(awk '{ printf "%.4f\n", $1 / $2 }' "$out/$1" | median)"
    printf '%-22s tapfall %10.3f %s   bare_bullet %10.3f %s   ratio %.2fx\n' "$1" "$ours" "$2" "$theirs" "$2" "$ratio"
}
rounds() {  # NAME: each round's ratio, to see the spread behind the median
    printf '%-22s %s\n' "$1" "$(awk '{ printf "%.2f ", $1 / $2 }' "$out/$1")"
}

for ((i = 1; i <= runs; i++)); do
    data="$(mktemp -d)"
    ours="$(ALSOFT_DRIVERS=null "$bin/tapfall" --headless --frames 900 --tap 120:360,529 \
        --print-timings --data-dir "$data" 2>/dev/null | field frame-ms)"
    rm -rf "$data"
    theirs="$("$baseline/bare_bullet" 1 3 240 20 | field us-per-60-frames)"
    echo "$ours $(awk -v u="$theirs" 'BEGIN { print u / 60 / 1000 }')" >>"$out/headless-frame"
    for counts in "3 6" "30 60" "300 600"; do
        set -- $counts
        ours="$(cd "$bin" && ./tapfall_bench --benchmark_filter="BM_PhysicsStepMovingBodies/$1/$2/" \
            --benchmark_format=csv 2>/dev/null |
            awk -F, '/BM_PhysicsStepMovingBodies/ { print $3 }')"
        theirs="$("$baseline/bare_bullet" "$1" "$2" 240 10 | field us-per-step)"
        mkdir -p "$out/physics-$1"
        echo "$ours $theirs" >>"$out/physics-$1/$2"
    done
done
echo "medians of $runs rounds; the ratio is the median of the per-round ratios"
report headless-frame ms
for counts in "3 6" "30 60" "300 600"; do set -- $counts; report "physics-$1/$2" us; done
echo "each round's ratio:"
rounds headless-frame
for counts in "3 6" "30 60" "300 600"; do set -- $counts; rounds "physics-$1/$2"; done
