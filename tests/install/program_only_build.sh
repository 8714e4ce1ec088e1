#!/usr/bin/env bash
# Configures and builds the program alone, as a packager or a user who only wants to run it
# would: BUILD_TESTING=OFF, with GoogleTest and Google Benchmark made unfindable, so that the
# build must not reach for them; then runs the program's --version.
#   program_only_build.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/runeloom-program-only-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S "$source_dir" -B "$scratch" -G Ninja -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  >"$scratch/configure.log" 2>&1 || fail "configure: $(tail -5 "$scratch/configure.log")"
cmake --build "$scratch" >"$scratch/build.log" 2>&1 || fail "build: $(tail -5 "$scratch/build.log")"
if grep -qi "gtest\|benchmark" "$scratch/build.ninja"; then fail "the build names GoogleTest"; fi
[ "$("$scratch/runeloom" --version | head -n 1)" = "runeloom 1.1" ] || fail "--version"
echo "built without tests: $(cd "$scratch" && find . -maxdepth 1 -type f -executable | sort | tr '\n' ' ')"
