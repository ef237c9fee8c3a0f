#!/usr/bin/env bash
# The browser version's figures beside the desktop build's, in one sitting: RUNS rounds of
# the browser test (tests/web/run: page weight, navigation to first frame and to the start
# panel, frame rate while level 1 plays, in headless Chromium's software renderer at a
# phone's 390 x 844 points and pixel ratio 3), each followed by the desktop game under a
# virtual display with --print-timings, playing the same flow (Play, then the level-1 tap).
# Medians are printed. Nothing here is a pass or a fail. The start-up on a slowed network
# and CPU is bench/web_start.mjs's.
#
#   bench/web_page.sh [RUNS=3]
#
# Needs build/web (scripts/web) and build/default (scripts/test).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
game="$top/build/default/bin/tapfall"
[ -f "$top/build/web/index.html" ] || { echo "no page in build/web; run scripts/web" >&2; exit 1; }
[ -x "$game" ] || { echo "no game at $game; build it first (scripts/test)" >&2; exit 1; }
display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s "-screen 0 1280x1280x24"); fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for ((i = 1; i <= runs; ++i)); do
  "$top/tests/web/run" >"$out/web-$i.log" 2>&1 || { cat "$out/web-$i.log" >&2; exit 1; }
  cp "$top/build/web-test/artefacts/figures.json" "$out/figures-$i.json"
  # Play at frame 120 (the start panel is up by then), the level-1 tap 60 frames after.
  ALSOFT_DRIVERS=null "${display[@]}" "$game" --size 390x844 --data-dir "$out/data-$i" \
    --frames 600 --tap 120:360,529 --tap 182:360,640 --print-timings >"$out/native-$i.txt" 2>/dev/null
done

node - "$out" "$runs" <<'EOF'
const fs = require('fs');
const [dir, runs] = [process.argv[2], +process.argv[3]];
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const web = [], native = [];
for (let i = 1; i <= runs; ++i) {
  web.push(JSON.parse(fs.readFileSync(`${dir}/figures-${i}.json`, 'utf8')));
  const text = fs.readFileSync(`${dir}/native-${i}.txt`, 'utf8');
  native.push({
    firstFrameMs: +/first-complete-ms (\S+)/.exec(text)[1],
    frameMs: +/frame-ms (\S+)/.exec(text.replace(/first-frame-ms \S+/, ''))[1],
  });
}
const w = (k) => median(web.map((f) => f[k]));
console.log(`runs: ${runs} (medians)`);
console.log(`page weight: ${w('pageBytes')} bytes, ${w('firstLoadSentBytes')} sent for the first load`);
for (const [name, f] of Object.entries(web[0].files))
  console.log(`  ${name}: ${f.bytes} bytes, ${f.gzipped ?? '-'} gzipped, ${f.brotli ?? '-'} brotli`);
console.log(`browser: navigation to first frame ${w('firstFrameMs')} ms, to the start panel seen ${w('startPanelSeenMs')} ms, ${w('playFramesPerSecond')} frames/s while level 1 plays`);
console.log(`desktop: first-complete-ms ${median(native.map((n) => n.firstFrameMs))}, frame-ms ${median(native.map((n) => n.frameMs))} (busy time of a frame)`);
EOF
