#!/usr/bin/env bash
# The headless frame and the physics step beside Bullet alone (the bare_bullet baseline), in
# one sitting: each figure's two programs run in turn, A B A B ..., and the medians of the
# per-round ratios are printed with the medians of the figures and their spread (the lowest
# and highest round).
#
#   bench/compare_physics.sh BASELINE_DIR [RUNS=5] [FRAMES=3600]
#
# Figures:
#   headless frame: `tapfall --headless` for FRAMES frames, played: Play, then every level
#     won in turn with the taps the level checker finds (each level's map frame read from
#     the run's own trace), so pieces fall and land all along; its frame-ms (the mean busy
#     time of a frame, to the nanosecond), over `bare_bullet 1 3 240` per 60 Hz frame for as
#     long (us-per-60-frames / 60), which drops its box once a simulated second. The pieces
#     the game dropped are counted from its trace and printed beside;
#   physics D/S: one fixed step of BM_PhysicsStepMovingBodies/D/S (tapfall_bench) over
#     bare_bullet's us-per-step with D dynamic and S static boxes at 240 Hz, for 3/6, 30/60
#     and 300/600 bodies; both average the same 2400 steps (ten simulated seconds).
# BASELINE_DIR holds bare_bullet; the programs are tapfall, tapfall-levelcheck and
# tapfall_bench in TAPFALL_BIN (build/default/bin).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
baseline="${1:?usage: $0 BASELINE_DIR [RUNS] [FRAMES]}"
runs="${2:-5}"
frames="${3:-3600}"
bin="${TAPFALL_BIN:-$top/build/default/bin}"
for p in "$bin/tapfall" "$bin/tapfall-levelcheck" "$bin/tapfall_bench" "$baseline/bare_bullet"; do
    [ -x "$p" ] || { echo "no $p; build it first (scripts/test, the baseline's build.sh)" >&2; exit 1; }
done
command -v python3 >/dev/null || { echo "python3 is needed to read the trace" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# The play: Play on frame 10 (the start panel's button), then, for each level as its map
# comes, the checker's winning taps from that frame on, until the run's frames are used.
plan="--tap 10:360,529"
for level in $(seq 1 28); do
    data="$(mktemp -d)"
    # shellcheck disable=SC2086
    ALSOFT_DRIVERS=null "$bin/tapfall" --headless --seed 7 --frames "$frames" --data-dir "$data" \
        --trace "$out/plan.jsonl" $plan >/dev/null 2>&1
    rm -rf "$data"
    map="$(python3 -c 'import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["event"] == "level.load" and e["level"] == int(sys.argv[2]): print(e["frame"]); break
' "$out/plan.jsonl" "$level")"
    [ -n "$map" ] || break
    added=0
    for tap in $("$bin/tapfall-levelcheck" --json "$bin/content/resources/Level/Map$level.json" \
                 2>/dev/null | python3 -c 'import json, sys
print(*json.load(sys.stdin)["levels"][0]["schedule"])'); do
        [ $((map + tap)) -le "$frames" ] || break
        plan+=" --tap $((map + tap)):360,900"
        added=1
    done
    [ "$added" = 1 ] || break
done
drops="$(python3 -c 'import json, sys
print(sum(1 for l in open(sys.argv[1]) if json.loads(l)["event"] == "piece.verdict"))' "$out/plan.jsonl")"

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
spread() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }
field() { awk -v k="$1" '$1 == k { print $2 }'; }
report() {  # NAME UNIT FORMAT: reads "ours theirs" lines from $out/NAME
    local ours theirs ratio spread_ours spread_theirs spread_ratio
    ours="$(cut -d' ' -f1 "$out/$1" | median)"
    theirs="$(cut -d' ' -f2 "$out/$1" | median)"
    ratio="$(awk '{ printf "%.4f\n", $1 / $2 }' "$out/$1" | median)"
    spread_ours="$(cut -d' ' -f1 "$out/$1" | awk -v f="$3" '{ printf f "\n", $1 }' | spread)"
    spread_theirs="$(cut -d' ' -f2 "$out/$1" | awk -v f="$3" '{ printf f "\n", $1 }' | spread)"
    spread_ratio="$(awk '{ printf "%.2f\n", $1 / $2 }' "$out/$1" | spread)"
    printf "%-20s tapfall $3 %s (%s)   bare_bullet $3 %s (%s)   ratio %.2fx (%s)\n" "$1" "$ours" "$2" \
        "$spread_ours" "$theirs" "$2" "$spread_theirs" "$ratio" "$spread_ratio"
}

seconds="$(awk -v f="$frames" 'BEGIN { print f / 60 }')"
for ((i = 1; i <= runs; i++)); do
    data="$(mktemp -d)"
    # shellcheck disable=SC2086
    ours="$(ALSOFT_DRIVERS=null "$bin/tapfall" --headless --seed 7 --frames "$frames" $plan \
        --print-timings --data-dir "$data" 2>/dev/null | field frame-ms)"
    rm -rf "$data"
    theirs="$("$baseline/bare_bullet" 1 3 240 "$seconds" | field us-per-60-frames)"
    echo "$(awk -v m="$ours" 'BEGIN { printf "%.1f", m * 1e6 }') $(awk -v u="$theirs" 'BEGIN { printf "%.1f", u / 60 * 1000 }')" \
        >>"$out/headless-frame"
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
echo "medians of $runs rounds, (lowest-highest round); the ratio is the median of the per-round ratios"
echo "headless frame: $frames frames, the game dropped $drops pieces (bare_bullet: one a simulated second)"
report headless-frame ns "%.0f"
for counts in "3 6" "30 60" "300 600"; do set -- $counts; report "physics-$1/$2" us "%.3f"; done
