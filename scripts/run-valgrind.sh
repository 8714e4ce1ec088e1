#!/usr/bin/env bash
# Runs test executables under valgrind's memcheck, from a plain Debug build without sanitizers
# in its own build directory. Fails on any memory error or leak.
#
#   scripts/run-valgrind.sh            every unit and integration test executable CTest knows
#                                      (the end-to-end and installation scripts are not)
#   scripts/run-valgrind.sh --quick    the fast ones, a minute or two: what ./test.sh runs
#   scripts/run-valgrind.sh NAME...    these executables (pc_tests, editor_tests, ...)
#
# Each executable runs once, whole, under valgrind: far faster than one valgrind per test case.
# Suppressions for system libraries only are in tests/valgrind.supp.
# Environment: VALGRIND_BUILD_DIR (default build-valgrind).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VALGRIND_BUILD_DIR:-$(pwd)/build-valgrind}
# The unit tests of the platform, the program's modules and the mouse, and the editor's
# integration tests, but for the exhaustive base-conversion sweep and the 1 GiB file.
quick=(pc_tests common_tests numtext_tests console_tests lineinput_tests mouse_tests
  render_tests web_tests editor_tests)
quick_leave_out="ConvertBaseSweep.*:FileFaults/AppendingToAHugeFile.*"
# Valgrind keeps the highest real-time signal for itself, so the test that catches every signal
# that ends a program cannot run under it.
leave_out="SignalWatchTest.EndingSignalsAreCaughtAndTheFirstCounts"

names=("$@")
if [ "${1:-}" = --quick ]; then
  names=("${quick[@]}")
  leave_out+=":$quick_leave_out"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUNELOOM_SANITIZE=OFF \
  -DRUNELOOM_WINDOW=OFF -DRUNELOOM_BENCHMARKS=OFF >/dev/null
if [ ${#names[@]} -eq 0 ]; then
  cmake --build "$build"
  # Every executable behind a test that is not an end-to-end or installation script.
  mapfile -t executables < <(ctest --test-dir "$build" -LE "e2e|install" --show-only=json-v1 |
    python3 -c 'import json, sys
seen = []
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if command and command[0] not in seen:
        seen.append(command[0])
print("\n".join(seen))')
else
  cmake --build "$build" --target "${names[@]}"
  executables=()
  for name in "${names[@]}"; do executables+=("$build/$name"); done
fi

failed=()
start=$SECONDS
for executable in "${executables[@]}"; do
  name=$(basename "$executable")
  echo "valgrind: $name"
  if ! valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    --track-origins=yes --quiet --suppressions=tests/valgrind.supp \
    "$executable" --gtest_brief=1 "--gtest_filter=-$leave_out"; then
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "valgrind: errors in ${failed[*]}" >&2
  exit 1
fi
echo "valgrind: ${#executables[@]} test executables clean in $((SECONDS - start)) s"
