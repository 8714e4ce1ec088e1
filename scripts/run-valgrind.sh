#!/usr/bin/env bash
# Runs the unit and integration tests (runeloom_tests; the end-to-end scripts are not part of
# it) under valgrind's memcheck, from a plain Debug build without sanitizers in its own build
# directory. Fails on any memory error or leak.
#
#   scripts/run-valgrind.sh [extra gtest arguments, e.g. --gtest_filter=Editor*]
#
# Environment: VALGRIND_BUILD_DIR (default build-valgrind).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VALGRIND_BUILD_DIR:-$(pwd)/build-valgrind}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUNELOOM_SANITIZE=OFF \
  -DRUNELOOM_WINDOW=OFF -DRUNELOOM_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target runeloom_tests runeloom -- -j "$(nproc)"

start=$SECONDS
valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --track-origins=yes --quiet \
  "$build/runeloom_tests" --gtest_brief=1 "$@"
echo "valgrind: runeloom_tests clean in $((SECONDS - start)) s"
