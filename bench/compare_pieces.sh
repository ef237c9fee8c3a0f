#!/usr/bin/env bash
# The level screen with many pieces against the same level with one, each played windowed
# through the real game (the start panel's Play, then level 1 with its background, ground,
# floor, HUD and star field), in one sitting: the two runs alternate, and each round's ratio
# of the busy time per level frame is taken; the median of those ratios is the figure.
#
#   bench/compare_pieces.sh [RUNS=5] [PIECES=1000]
#
# Level 1 is replaced by a generated one (bench/make_pieces_level.py): level 1's ground and
# floor with PIECES travelling pieces, or with only the first of them. The game reads it
# from a copy of its content folder, made beside a hard link (or copy) of the program, since
# the game finds its content beside its executable.
#
# --print-timings' frame-ms is the mean busy time of every frame after the first, start
# panel included. To time only frames of the level in full view, each configuration runs
# twice per round, SHORT and LONG frames long (240 and 840; the level is in view by frame
# 110), and the level's time per frame is the difference of the two runs' busy totals over
# the LONG - SHORT frames between them.
#
# The game is build/default/bin/tapfall unless TAPFALL is set; the window and virtual
# screen are 720x1280 unless SIZE is set. With OTHER set to another build's tapfall, each
# round runs that one too, in turn with the first, and both figures are printed: a change
# measured before and after in one sitting.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
pieces="${2:-1000}"
game="${TAPFALL:-$top/build/default/bin/tapfall}"
size="${SIZE:-720x1280}"
short="${SHORT:-240}"
long="${LONG:-840}"
games=("$game")
[ -n "${OTHER:-}" ] && games+=("$OTHER")
for g in "${games[@]}"; do
    [ -x "$g" ] || { echo "no game at $g; build it first (scripts/test)" >&2; exit 1; }
    [ -d "$(dirname "$g")/content" ] || { echo "no content folder beside $g" >&2; exit 1; }
    [ -d "$(dirname "$g")/generated" ] || { echo "no generated folder beside $g; build it" >&2; exit 1; }
done

display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s "-screen 0 ${size}x24"); fi

out="$(mktemp -d "$top/build/pieces.XXXXXX")"
trap 'rm -rf "$out"' EXIT

# NAME GAME COUNT: a program folder whose level 1 has COUNT pieces, the rest of its content
# the game's own (linked, not copied).
setup() {
    local dir="$out/$1" game="$2" content generated
    content="$(cd "$(dirname "$game")/content" && pwd -P)"
    generated="$(cd "$(dirname "$game")/generated" && pwd -P)"
    mkdir -p "$dir/content/resources/Level"
    ln "$game" "$dir/tapfall" 2>/dev/null || cp "$game" "$dir/tapfall"
    ln -s "$content/scenes" "$dir/content/scenes"
    ln -s "$generated" "$dir/generated"
    for entry in "$content/resources"/*; do
        [ "$(basename "$entry")" = Level ] || ln -s "$entry" "$dir/content/resources/"
    done
    for level in "$content/resources/Level"/*; do
        [ "$(basename "$level")" = Map1.json ] || ln -s "$level" "$dir/content/resources/Level/"
    done
    "$top/bench/make_pieces_level.py" "$3" >"$dir/content/resources/Level/Map1.json"
}
for g in "${!games[@]}"; do
    setup "one$g" "${games[$g]}" 1
    setup "many$g" "${games[$g]}" "$pieces"
done

run_one() {  # NAME FRAMES: prints the run's busy total in ms (frame-ms times the frames counted)
    local data frame
    data="$(mktemp -d)"
    # Play is tapped at frame 30, once the start panel is up; no tap after that, so the
    # pieces travel until the run ends.
    frame="$(cd "$out/$1" && ALSOFT_DRIVERS=null "${display[@]}" ./tapfall --size "$size" \
        --frames "$2" --tap 30:360,529 --print-timings --data-dir "$data" 2>/dev/null |
        awk '$1 == "frame-ms" { print $2 }')"
    rm -rf "$data"
    [ -n "$frame" ] || { echo "$1 printed no timings" >&2; exit 1; }
    awk -v f="$frame" -v n="$2" 'BEGIN { printf "%.3f\n", f * (n - 1) }'
}

for ((i = 1; i <= runs; i++)); do
    for g in "${!games[@]}"; do
        oneShort="$(run_one "one$g" "$short")"
        manyShort="$(run_one "many$g" "$short")"
        oneLong="$(run_one "one$g" "$long")"
        manyLong="$(run_one "many$g" "$long")"
        awk -v a="$oneShort" -v b="$oneLong" -v c="$manyShort" -v d="$manyLong" \
            -v n="$((long - short))" \
            'BEGIN { o = (b - a) / n; m = (d - c) / n; printf "%.4f %.4f %.4f\n", o, m, m / o }' \
            >>"$out/rounds$g"
    done
done

median() {  # reads numbers, one a line
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
for g in "${!games[@]}"; do
    rounds="$out/rounds$g"
    echo "${games[$g]}:"
    printf '  level frame, 1 piece:      %s ms\n' "$(cut -d' ' -f1 "$rounds" | median)"
    printf '  level frame, %s pieces: %s ms\n' "$pieces" "$(cut -d' ' -f2 "$rounds" | median)"
    printf '  %s pieces / 1 piece: %.2fx (median of %d per-round ratios; %s, frames %d to %d)\n' \
        "$pieces" "$(cut -d' ' -f3 "$rounds" | median)" "$runs" "$size" "$short" "$long"
    echo "  every round (1-piece ms, $pieces-piece ms, ratio): $(tr '\n' ';' <"$rounds")"
done
