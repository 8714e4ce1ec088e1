#!/usr/bin/env bash
# Builds the web page into build-web/ and prints its figures (bench/web_bench.js): file sizes,
# bytes transferred, navigation to first frame, idle CPU. Needs scripts/ensure-packages.sh
# test (Emscripten, Chromium, node and the test's node modules).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh test
scripts/build-web.sh build-web >/dev/null
exec node bench/web_bench.js build-web
