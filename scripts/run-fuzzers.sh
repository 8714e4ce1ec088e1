#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each one over its seed corpus (fuzz/corpus/<target>/) and then for a bounded time.
# Fails on the first finding; its input is kept in the artifact directory named at the end.
# For each target it prints the runs, the seconds, the executions per second and the mean and
# largest input of its corpus.
#
#   scripts/run-fuzzers.sh [seconds-per-target]     (default 600: the nightly run, 10 minutes
#                                                     each; ./test.sh and CI pass 20)
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_TARGETS (default all seven),
# FUZZ_ARTIFACTS (where failing inputs go; default a new temporary directory).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-600}
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [seconds-per-target]" >&2
  exit 2
fi
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=${FUZZ_TARGETS:-"editor lineinput font keydecoder convertbase records fontfile fontwriters"}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DRUNELOOM_FUZZ=ON -DRUNELOOM_WINDOW=OFF -DBUILD_TESTING=OFF \
  -DRUNELOOM_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzzers -- -j "$(nproc)"

# New corpus entries and logs go to a scratch directory, never into the repository.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/runeloom-fuzz-XXXXXX")
artifacts=${FUZZ_ARTIFACTS:-$scratch/artifacts}
mkdir -p "$artifacts"
trap 'rm -rf "$scratch/corpus"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# The editor's inputs are key sequences, which say most when long: up to 400 keys (at most two
# bytes a key) from the start, instead of a limit that grows from a few bytes.
declare -A options=([editor]="-max_len=800 -len_control=0")

failed=()
for target in $targets; do
  binary=$build/${target}_fuzz
  seeds=$root/fuzz/corpus/$target
  work=$scratch/corpus/$target
  log=$scratch/$target.log
  mkdir -p "$work"
  read -ra extra <<<"${options[$target]:-}"
  echo "== $target: seed corpus, then ${seconds} s"
  # -runs=0 only runs the given inputs; the timed run then starts from them and writes what it
  # finds into the scratch corpus (the first directory), leaving the seeds alone.
  if "$binary" -runs=0 -artifact_prefix="$artifacts/$target-" "$seeds" >"$log" 2>&1 &&
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "${extra[@]}" -artifact_prefix="$artifacts/$target-" "$work" "$seeds" >>"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    read -r mean largest < <(find "$work" "$seeds" -type f -printf '%s\n' |
      awk '{ n++; sum += $1; if ($1 > max) max = $1 } END { printf "%.0f %d\n", n ? sum / n : 0, max }')
    echo "$target: $runs runs in $seconds s, $rate exec/s, mean input $mean bytes, largest $largest bytes"
  else
    echo "FINDING in $target (log $log):"
    grep -E 'FUZZ CHECK FAILED|ERROR|SUMMARY|Test unit written' "$log" | head -n 20
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzers with findings: ${failed[*]}; failing inputs in $artifacts"
  exit 1
fi
rm -rf "$scratch"
echo "fuzzers clean: $targets"
