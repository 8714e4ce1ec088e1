#!/usr/bin/env bash
# Builds Runeloom and runs every test: unit and integration tests, the end-to-end tests in
# tmux and under Xvfb, then the unit and integration tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target over its seed corpus and for a bounded
# time (RUNELOOM_FUZZ_SECONDS per target, 30 by default).
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUNELOOM_SANITIZE=ON \
  -DRUNELOOM_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize --target runeloom_tests
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE e2e

scripts/run-fuzzers.sh "${RUNELOOM_FUZZ_SECONDS:-30}"
