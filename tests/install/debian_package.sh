#!/usr/bin/env bash
# Builds the Debian package with CPack, installs it with dpkg, runs the installed program, and
# removes the package again. Needs root, since dpkg installs into the system.
#   debian_package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
if dpkg-query -W -f='${Status}' runeloom 2>/dev/null | grep -q "install ok installed"; then
  echo "skipped: a runeloom package is installed already; not touching it"
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/runeloom-deb-XXXXXX")
cleanup() {
  dpkg -r runeloom >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
  fail "cpack: $(tail -5 "$scratch/cpack.log")"
package=$(find "$scratch" -maxdepth 1 -name 'runeloom_*.deb' | head -n 1)
[ -n "$package" ] || fail "cpack made no package"
depends=$(dpkg-deb -f "$package" Depends)
grep -q libncursesw6 <<<"$depends" || fail "the package does not depend on ncursesw: $depends"

dpkg -i "$package" >"$scratch/dpkg.log" 2>&1 || fail "dpkg -i: $(tail -5 "$scratch/dpkg.log")"
version=$(/usr/bin/runeloom --version) || fail "the packaged runeloom --version failed"
[ "$(head -n 1 <<<"$version")" = "runeloom 1.1" ] || fail "--version printed: $version"
[ -f /usr/share/man/man1/runeloom.1.gz ] || [ -f /usr/share/man/man1/runeloom.1 ] ||
  fail "no manual page installed"
echo "installed $(basename "$package"), Depends: $depends"
