#!/usr/bin/env bash
# Builds the Debian package with CPack, checks it with lintian (no error, warning or pedantic
# tag; informational ones are listed), installs it with apt-get, runs the installed program,
# and purges it again. apt-get waits for the package manager's lock, which another install may
# hold at the same moment; the system is left with the packages it had, none half removed.
# Needs root, since the package installs into the system.
#   debian_package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps apt-get lintian; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# Whether runeloom is on the system in any way: installed, or removed with its files kept.
on_system() { [[ "$(dpkg-query -W -f='${db:Status-Abbrev}' runeloom 2>/dev/null)" =~ ^.[^n] ]]; }
if on_system; then
  echo "skipped: a runeloom package is on the system already; not touching it"
  exit 77
fi
readonly kLockWait=(-o DPkg::Lock::Timeout=300)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/runeloom-deb-XXXXXX")
# The packages on the system and their states, to find it as it was after the purge.
packages() { dpkg-query -W -f='${binary:Package} ${db:Status-Abbrev}\n' | awk '$2 !~ /^.n/' | sort; }
packages >"$scratch/before"
cleanup() {
  if on_system; then apt-get "${kLockWait[@]}" purge -y runeloom >>"$scratch/apt.log" 2>&1 || true; fi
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
grep -q libfreetype6 <<<"$depends" || fail "the package does not depend on FreeType: $depends"
! dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -qE 'preinst|postinst|prerm|postrm' ||
  fail "the package has maintainer scripts"

# lintian refuses nothing informational; those it reports are in the README, kept on purpose.
lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning,pedantic \
  "$package" >"$scratch/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$scratch/lintian.log")"
echo "lintian: $(grep -c '^I:' "$scratch/lintian.log" || true) informational tags," \
  "no error, warning or pedantic one"

apt-get "${kLockWait[@]}" install -y --no-install-recommends "$package" >"$scratch/apt.log" 2>&1 ||
  fail "apt-get install: $(tail -5 "$scratch/apt.log")"
version=$(/usr/bin/runeloom --version) || fail "the packaged runeloom --version failed"
[ "$(head -n 1 <<<"$version")" = "runeloom 1.1" ] || fail "--version printed: $version"
[ -f /usr/share/man/man1/runeloom.1.gz ] || fail "no gzipped manual page installed"
[ -f /usr/lib/runeloom/modules/runeloom-window.so ] || fail "no window module installed"
[ -f /usr/lib/runeloom/modules/runeloom-freetype.so ] || fail "no font module installed"

apt-get "${kLockWait[@]}" purge -y runeloom >>"$scratch/apt.log" 2>&1 ||
  fail "apt-get purge: $(tail -5 "$scratch/apt.log")"
packages >"$scratch/after"
diff "$scratch/before" "$scratch/after" >"$scratch/changed" ||
  fail "the packages differ after the purge: $(cat "$scratch/changed")"
echo "installed and purged $(basename "$package"), Depends: $depends"
