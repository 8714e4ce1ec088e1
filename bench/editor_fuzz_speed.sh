#!/usr/bin/env bash
# The editor fuzzer's speed: executions per second and how long its inputs grow, at libFuzzer's
# growing length limit and with the nightly options (inputs up to 800 bytes from the start), each
# run for the given seconds from the seed corpus into a fresh corpus; then the CPU time of a fixed
# set of 300 inputs of 800 random bytes (up to 400 keys each), which the machine's load sways
# less than a timed run's executions per second.
# Usage: bench/editor_fuzz_speed.sh [seconds]     (default 60; builds build-fuzz as
#                                                  scripts/run-fuzzers.sh does)
# Environment: FUZZ_BUILD_DIR (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [seconds]" >&2
  exit 2
fi
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DRUNELOOM_FUZZ=ON -DRUNELOOM_WINDOW=OFF \
  -DBUILD_TESTING=OFF -DRUNELOOM_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target editor_fuzz >/dev/null
fuzzer=$build/editor_fuzz

scratch=$(mktemp -d "${TMPDIR:-/tmp}/runeloom-fuzz-speed-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Prints "files mean-bytes largest-bytes" of a corpus directory.
corpus_sizes() {
  find "$1" -type f -printf '%s\n' |
    awk '{ n++; sum += $1; if ($1 > max) max = $1 } END { printf "%d %.0f %d\n", n, n ? sum / n : 0, max }'
}

printf '%-34s %9s %8s %8s %10s %9s\n' "editor_fuzz, ${seconds} s from the seeds" runs exec/s files "mean input" largest
for mode in default nightly; do
  options=()
  [ "$mode" = nightly ] && options=(-max_len=800 -len_control=0)
  corpus=$scratch/corpus-$mode
  mkdir -p "$corpus"
  log=$scratch/$mode.log
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "${options[@]}" \
    -artifact_prefix="$scratch/" "$corpus" "$root/fuzz/corpus/editor" >"$log" 2>&1 ||
    { echo "editor_fuzz failed; its log:" >&2; tail -n 30 "$log" >&2; exit 1; }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  read -r files mean largest < <(corpus_sizes "$corpus")
  label=$([ "$mode" = nightly ] && echo "-max_len=800 -len_control=0" || echo "growing length limit")
  printf '%-34s %9s %8s %8s %8s B %7s B\n' "  $label" "$runs" "$rate" "$files" "$mean" "$largest"
done

# The same 300 inputs every time (awk's generator, seeded).
fixed=$scratch/fixed
mkdir -p "$fixed"
LC_ALL=C awk -v dir="$fixed" 'BEGIN {
  srand(1)
  for (i = 0; i < 300; i++) {
    file = sprintf("%s/random-%03d", dir, i)
    for (j = 0; j < 800; j++) printf "%c", int(rand() * 256) > file
    close(file)
  }
}'
TIMEFORMAT='%U %S'
cpu=$({ time "$fuzzer" -runs=0 "$fixed" >/dev/null 2>&1; } 2>&1)
read -r user system <<<"$cpu"
awk -v u="$user" -v s="$system" 'BEGIN {
  printf "300 inputs of 800 random bytes: %.2f s of CPU, %.0f executions per CPU second\n", u + s, 300 / (u + s)
}'
