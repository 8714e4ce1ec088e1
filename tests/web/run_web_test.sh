#!/usr/bin/env bash
# The web page's end-to-end test, as CTest runs it: builds the site with Emscripten, writes the
# reference frame with the native renderer, and drives the page in headless Chromium.
# Usage: run_web_test.sh path/to/web_reference_frame path/to/runeloom-font WORK_FOLDER [TEST.js]
# (TEST.js in tests/web: web_editor.test.js unless given)
# Exits 77 (skipped) when Emscripten, Chromium, node or the test's node modules are missing;
# scripts/ensure-packages.sh test installs them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
reference_tool=$(realpath "$1")
font_tool=$(realpath "$2")
work=$(mkdir -p "$3" && cd "$3" && pwd)

skip() {
  echo "skipped: $* (scripts/ensure-packages.sh test installs it)"
  exit 77
}
command -v em++ >/dev/null || skip "Emscripten (em++) is not installed"
[ -x "${RUNELOOM_CHROMIUM:-/usr/bin/chromium}" ] || skip "Chromium is not installed"
command -v node >/dev/null || skip "node is not installed"
command -v convert >/dev/null || skip "ImageMagick (convert) is not installed"
command -v cc >/dev/null || skip "a C compiler (cc) is not installed"
[ -d "$here/node_modules/puppeteer-core" ] || skip "the test's node modules are not installed"

if ! RUNELOOM_EMSCRIPTEN_TREE="$work/emscripten" "$root/scripts/build-web.sh" "$work/site" \
  >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  echo "FAIL: the web page does not build" >&2
  exit 1
fi
"$reference_tool" "$work/first-frame.rgba"
exec node "$here/${4:-web_editor.test.js}" "$work/site" "$work/first-frame.rgba" \
  "$root/assets/standard-vga-8x16.psf" "$font_tool" "${RUNELOOM_WEB_SCREENSHOT:-}"
