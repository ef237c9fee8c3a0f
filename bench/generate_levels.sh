#!/usr/bin/env bash
# The level generator at several targets: for each difficulty, `tapfall-levelcheck --generate
# COUNT` on one core with one prover job, and per difficulty the share of compositions kept,
# the time per level (median, 90th percentile, mean, from the generator's own per-level lines),
# the narrowest windows made (least, median, most, against the ±20 % band) and the distinct
# mechanics per level (least, mean, most), then how often each mechanic was used.
#
#   bench/generate_levels.sh [COUNT=100] [SEED=1] [DIFFICULTIES="400 250 167 117"]
#
# CHECKER picks the build (build/default/bin/tapfall-levelcheck by default), CORE the core
# (0, one of those kept quiet for timing), PROVER how taps are tried ("--jobs 1": one forked
# worker at a time; "--in-process": every try in the generator's own process). The levels
# are kept in OUT when it is set. On a busy machine the wall times grow with the load; the CPU
# seconds a level (user and system of the whole run, workers included, over the levels
# made) do not.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
count="${1:-100}"
seed="${2:-1}"
difficulties="${3:-400 250 167 117}"
checker="${CHECKER:-$top/build/default/bin/tapfall-levelcheck}"
core="${CORE:-0}"
prover="${PROVER:---jobs 1}"
[ -x "$checker" ] || { echo "no $checker; build it first (or set CHECKER)" >&2; exit 1; }
out="${OUT:-$(mktemp -d)}"
mkdir -p "$out"
[ -n "${OUT:-}" ] || trap 'rm -rf "$out"' EXIT

for ms in $difficulties; do
    /usr/bin/time -f "%e %U %S" -o "$out/time.$ms" taskset -c "$core" "$checker" $prover \
        --generate "$count" --seed "$seed" --difficulty "$ms" --out "$out/$ms" \
        >"$out/log.$ms" 2>"$out/err.$ms" || true
done

python3 - "$out" "$count" $difficulties <<'EOF'
import re, statistics, sys
out, count, difficulties = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
line = re.compile(r"Map\d+\.json: narrowest window (\d+) ms \(target \d+\), (\d+) turns, (\d+) "
                  r"mechanics \(([^)]*)\); (\d+) compositions, (\d+) proofs, ([\d.]+) s")
print(f"{'target':>7} {'made':>5} {'kept':>6} {'proofs':>7} {'s/level med':>11} {'p90':>6} "
      f"{'mean':>6} {'CPU s/level':>11} {'window min/med/max ms':>22} {'mechanics min/mean/max':>23}")
uses = {}
for ms in difficulties:
    rows = [line.match(l) for l in open(f"{out}/log.{ms}")]
    rows = [r for r in rows if r]
    failed = sum(1 for l in open(f"{out}/err.{ms}") if "no level proven" in l)
    if not rows:
        print(f"{ms:>7} none made ({failed} failed)")
        continue
    windows = sorted(int(r[1]) for r in rows)
    mechanics = [int(r[3]) for r in rows]
    compositions = sum(int(r[5]) for r in rows)
    proofs = sum(int(r[6]) for r in rows)
    seconds = sorted(float(r[7]) for r in rows)
    for r in rows:
        for m in r[4].split(", "):
            uses[m] = uses.get(m, 0) + 1
    p90 = seconds[min(len(seconds) - 1, int(0.9 * len(seconds)))]
    wall = open(f"{out}/time.{ms}").read().split()[-3:]
    print(f"{ms:>7} {len(rows):>5} {len(rows) / compositions:>6.0%} {proofs / len(rows):>7.2f} "
          f"{statistics.median(seconds):>11.2f} {p90:>6.2f} {statistics.mean(seconds):>6.2f} "
          f"{(float(wall[1]) + float(wall[2])) / len(rows):>11.2f} "
          f"{windows[0]:>8}/{statistics.median(windows):.0f}/{windows[-1]:<6} "
          f"{min(mechanics):>10}/{statistics.mean(mechanics):.1f}/{max(mechanics)}"
          f"   (wall {wall[0]} s, user {wall[1]}, system {wall[2]}; {failed} not made)")
total = sum(uses.values())
print("mechanic uses:", ", ".join(f"{m} {n}" for m, n in sorted(uses.items(), key=lambda x: -x[1])))
EOF
