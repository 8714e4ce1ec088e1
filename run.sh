#!/usr/bin/env bash
# Builds Runeloom (the program, its window module and the font builder runeloom-font) and starts
# it in the current directory, where it saves brelv.out; arguments go to the program (try
# --help). RUNELOOM_BUILD_DIR chooses the build folder (default build-run/ in the source tree,
# configured without the tests), where runeloom-font is then too.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")" && pwd)
build_dir=${RUNELOOM_BUILD_DIR:-$source_dir/build-run}
"$source_dir/scripts/ensure-packages.sh" run
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build_dir" --target runeloom runeloom-font >&2
exec "$build_dir/runeloom" "$@"
