#!/usr/bin/env bash
# Builds Runeloom and runs every test: unit and integration tests, the end-to-end tests in
# tmux and under Xvfb, the installation and the Debian package, then the unit and integration
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the fast ones under
# valgrind's memcheck, then each fuzz target over its seed corpus and for a bounded time
# (RUNELOOM_FUZZ_SECONDS per target, 20 by default).
#
# With RUNELOOM_REQUIRE_ALL=1 (as in CI) a test that reports "skipped" fails the run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh test
jobs=$(nproc)

# Runs ctest with the given arguments; a skipped test is a failure when every test must run.
run_ctest() {
  local log
  log=$(mktemp)
  ctest --output-on-failure -j "$jobs" "$@" | tee "$log"
  if [ "${RUNELOOM_REQUIRE_ALL:-0}" = 1 ] && grep -qE '\*\*\*Skipped|\((Skipped|Not Run)\)' "$log"; then
    echo "FAIL: tests were skipped, but every test must run here" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
run_ctest --test-dir build

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUNELOOM_SANITIZE=ON \
  -DRUNELOOM_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize
run_ctest --test-dir build-sanitize -LE "e2e|install"

scripts/run-valgrind.sh --quick

scripts/run-fuzzers.sh "${RUNELOOM_FUZZ_SECONDS:-20}"
