#!/usr/bin/env python3
"""Writes a level with PIECES travelling pieces, for timing the level screen by its piece count.

    bench/make_pieces_level.py PIECES > Map1.json

Level 1's ground and floor, and PIECES groups of one piece each, so every piece travels at
once in the first turn. The pieces are small (0.2 wide) and laid out in a grid of 40 columns
0.3 apart from y = 1 up; each one passes 0.6 to the right and back every two seconds, all in
step, so none ever overlaps another. One piece is the grid's first cell: the level with one
piece is the same level with the rest left out.

It is a level to time, not to play: no tap is meant to win it (the pieces travel beside the
ground, not over it), and tapfall-levelcheck refuses more than 32 pieces. The game loads it
as it loads any level.
"""
import json
import sys

COLUMNS = 40
SPACING = 0.3
WIDTH = 0.2


def piece(i):
    x = round(-6.0 + SPACING * (i % COLUMNS), 4)
    y = round(1.0 + SPACING * (i // COLUMNS), 4)
    return {
        "name": f"Group{i + 1}",
        "components": [{"type": "XItemGroup", "m_ground": {"ref": "Ground"}}],
        "children": [{
            "name": f"Piece{i + 1}",
            "position": [x, y, 0],
            "scale": [WIDTH, WIDTH, WIDTH],
            "components": [
                {"type": "XItemUp", "m_paths": [[x, y, 0], [round(x + 0.6, 4), y, 0]],
                 "m_totalTime": 2.0},
                {"type": "BoxCollider"},
                {"type": "MeshRenderer", "m_materials": [{
                    "color": [0.986, 0.866, 0.725, 1], "floats": {"_IsFail": 0},
                    "texture": "tex/piece"}]},
                {"type": "XItemMaterial"},
            ],
        }],
    }


def level(pieces):
    box = lambda color, texture: {"type": "MeshRenderer",
                                  "m_materials": [{"color": color, "texture": texture}]}
    return {
        "name": "Map1",
        "components": [{"type": "XMap", "m_appearTime": 0.7, "m_disappearTime": 0.3}],
        "children": [
            {"name": "Ground", "id": "Ground", "position": [0, -0.5, 0], "scale": [3, 1, 1],
             "components": [{"type": "XGround"}, {"type": "BoxCollider"},
                            box([0.36, 0.74, 0.47, 1], "tex/ground")]},
            {"name": "Floor", "position": [0, -4, 0], "scale": [14, 1, 1],
             "components": [{"type": "XItemObstacle"}, {"type": "BoxCollider"},
                            box([0.3, 0.32, 0.38, 1], "tex/floor")]},
        ] + [piece(i) for i in range(pieces)],
    }


def main():
    if len(sys.argv) != 2 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit("usage: make_pieces_level.py PIECES (a whole number, at least 1)")
    json.dump(level(int(sys.argv[1])), sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
