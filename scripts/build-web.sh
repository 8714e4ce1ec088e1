#!/usr/bin/env bash
# Builds the web page into a static site: build-web/ (or the folder given) with index.html,
# runeloom.js and runeloom.wasm. Any static web server can serve the folder as it is.
# The Emscripten build tree is kept in build-emscripten/ for quick rebuilds.
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-build-web}
tree=${RUNELOOM_EMSCRIPTEN_TREE:-build-emscripten}

scripts/ensure-packages.sh web
# Debian's Emscripten runs its JavaScript optimizer on node with Debian's node modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$tree" -G Ninja -DRUNELOOM_WEB=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tree" -j2 --target runeloom_web_site

mkdir -p "$site"
for file in index.html runeloom.js runeloom.wasm; do
  cp "$tree/site/$file" "$site/$file.tmp"
  mv "$site/$file.tmp" "$site/$file"
done
rm -f "$site/runeloom.css" # of an older build: the style sheet is in index.html now
echo "The page is in $site/"
