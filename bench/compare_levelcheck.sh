#!/usr/bin/env bash
# `tapfall-levelcheck --all` on two cores (taskset -c 0,1) of two builds in one sitting: the
# programs run in turn, A B A B ..., and the medians of wall, user and system seconds and of
# the per-round wall ratios are printed. Each round's verdicts are compared too: the JSON
# reports must agree in everything but the seconds taken.
#
#   bench/compare_levelcheck.sh OTHER_CHECKER [RUNS=5]
#
# OTHER_CHECKER is another build's tapfall-levelcheck (with its content folder beside it);
# ours is build/default/bin/tapfall-levelcheck. Ratios are ours over the other. Where the
# verdicts are meant to differ (the rules changed between the builds), DIFFERENT_VERDICTS=1
# times them all the same and says that they differ.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
other="${1:?usage: $0 OTHER_CHECKER [RUNS]}"
runs="${2:-5}"
ours="$top/build/default/bin/tapfall-levelcheck"
for p in "$ours" "$other"; do
    [ -x "$p" ] || { echo "no $p; build it first" >&2; exit 1; }
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Runs one checker; appends "wall user system" to $out/NAME and keeps its report.
run() {  # NAME PROGRAM ROUND
    /usr/bin/time -f "%e %U %S" -o "$out/time" taskset -c 0,1 "$2" --all --json \
        >"$out/$1.$3.json" 2>/dev/null || true
    cat "$out/time" >>"$out/$1"
}
# The report without the seconds each level took.
verdicts() {
    python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
d.pop("seconds", None)
for level in d.get("levels", []): level.pop("seconds", None)
print(json.dumps(d, sort_keys=True))' "$1"
}

same="verdicts identical"
for round in $(seq 1 "$runs"); do
    run ours "$ours" "$round"
    run other "$other" "$round"
    if [ "$(verdicts "$out/ours.$round.json")" != "$(verdicts "$out/other.$round.json")" ]; then
        echo "round $round: the two checkers' verdicts differ" >&2
        [ "${DIFFERENT_VERDICTS:-0}" = 1 ] || exit 1
        same="verdicts differ"
    fi
done
paste "$out/ours" "$out/other" | awk '{ print $1 / $4 }' >"$out/ratio"
for name in ours other; do
    printf '%-6s wall %6.2f s  user %6.2f s  system %6.2f s  (medians of %d)\n' "$name" \
        "$(cut -d' ' -f1 "$out/$name" | median)" "$(cut -d' ' -f2 "$out/$name" | median)" \
        "$(cut -d' ' -f3 "$out/$name" | median)" "$runs"
done
printf 'wall ratio ours/other: %.3f (median of per-round ratios); %s\n' \
    "$(median <"$out/ratio")" "$same"
