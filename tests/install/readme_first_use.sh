#!/usr/bin/env bash
# First use as the README tells it: in a fresh copy of the source tree (the files git would
# commit), `./run.sh --version` builds and prints the version; then every command the README's
# shell blocks name by a path exists there and can be run, and the block under "Using your
# glyphs" runs as written on a small brelv.out (./run.sh lines, which start the editor, with
# --version added).
# Usage: readme_first_use.sh SOURCE_DIR BUILD_DIR (the copy goes into BUILD_DIR, so that a
# compiler cache set up for the tree is used). Skipped (exit 77) outside a git work tree.
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $source_dir is not a git work tree"
  exit 77
fi
clone="$build_dir/readme-first-use"
rm -rf "$clone"
mkdir -p "$clone"
trap 'rm -rf "$clone"' EXIT
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -f "$file" ] && printf '%s\0' "$file"; done |
  xargs -0 cp --parents -t "$clone")
if command -v ccache >/dev/null; then export CMAKE_CXX_COMPILER_LAUNCHER=ccache; fi

cd "$clone"
version=$(./run.sh --version 2>"$clone.log" | head -n 1) || fail "./run.sh --version: $(tail -5 "$clone.log")"
rm -f "$clone.log"
[ "$version" = "runeloom 1.1" ] || fail "./run.sh --version printed \"$version\""
echo "ok: ./run.sh --version in a fresh copy builds and prints \"$version\""

# The README's shell blocks, one command a line, comments removed.
commands() { awk '/^```sh/ {inside = 1; next} /^```/ {inside = 0} inside' README.md | sed 's/ *#.*//'; }
while read -r word _; do
  [[ "$word" == */* && "$word" != "("* ]] || continue
  [ -x "$word" ] || fail "the README says to run $word, which is not there after ./run.sh"
done < <(commands)
echo "ok: every command the README names by a path is there"

# The block under "Using your glyphs", as written, on one saved record.
printf '{QXR 065, 0, 0, 16, 56, 108, 198, 198, 254, 198, 198, 198, 198, 0, 0, 0, 0}{*A}\r\n' >brelv.out
glyph_commands=$(awk '/^## Using your glyphs/ {section = 1} section && /^```sh/ {inside = 1; next}
  inside && /^```/ {exit} inside' README.md | sed 's/ *#.*//')
[ -n "$glyph_commands" ] || fail "no shell block under \"Using your glyphs\""
while read -r line; do
  [ -n "$line" ] || continue
  [[ "$line" == ./run.sh* ]] && line+=" --version"
  bash -c "$line" >"$clone/command.log" 2>&1 || fail "\"$line\": $(tail -3 "$clone/command.log")"
  echo "ok: $line"
done <<<"$glyph_commands"
for output in mine.psf mine.bdf mine.h mine.png mine.f16; do
  [ -s "$output" ] || fail "$output was not written"
done
