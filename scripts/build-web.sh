#!/usr/bin/env bash
# Builds the web page into a static site: build-web/ (or the folder given) with one file,
# index.html, which holds the program too. Any static web server can serve the folder as it is.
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
cp "$tree/site/index.html" "$site/index.html.tmp"
mv "$site/index.html.tmp" "$site/index.html"
# The files of older builds, now in index.html.
rm -f "$site/runeloom.js" "$site/runeloom.wasm" "$site/runeloom.css"
echo "The page is in $site/"
