#!/usr/bin/env bash
# Fails when a file in the repository differs from what its formatter makes of it, or when a
# shell script has a shellcheck finding:
#   C++         clang-format (.clang-format)
#   CMake       cmake-format (.cmake-format.json)
#   shell       shellcheck (.shellcheckrc)
#   JavaScript  prettier (.prettierrc.json), pinned in tests/web/package.json
# Each tool checks every file of its kind that git knows, and each runs even when one before it
# failed, so that one run names every problem.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
failed=()

# Runs a check over files: check NAME FILES-COMMAND -- TOOL ARGUMENTS...
check() {
  local name=$1 files=()
  mapfile -t files < <($2)
  shift 3
  if "$@" "${files[@]}"; then
    echo "$name: ${#files[@]} files clean"
  else
    failed+=("$name")
  fi
}

cpp_files() { git ls-files '*.cpp' '*.h'; }
cmake_files() { git ls-files 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake'; }
# Every script, by its name or by its first line.
shell_files() {
  git ls-files '*.sh'
  git ls-files | grep -v '\.' | while read -r file; do
    head -n1 "$file" | grep -q '^#!.*bash' && echo "$file"
  done
}
js_files() { git ls-files '*.js'; }

prettier=tests/web/node_modules/.bin/prettier
if [ ! -x "$prettier" ]; then
  echo "prettier is missing: scripts/ensure-packages.sh test installs it" >&2
  exit 1
fi

check clang-format cpp_files -- clang-format --dry-run --Werror
check cmake-format cmake_files -- cmake-format --check
check shellcheck shell_files -- shellcheck
check prettier js_files -- "$prettier" --check --log-level warn

if [ ${#failed[@]} -ne 0 ]; then
  echo "check-format: ${failed[*]} found problems (fix them, or run the formatter)" >&2
  exit 1
fi
