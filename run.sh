#!/usr/bin/env bash
# Builds Runeloom and starts it; arguments go to the program (try --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target runeloom
exec build/runeloom "$@"
