#!/usr/bin/env bash
# Makes sure the Debian packages a task needs are installed. As root it installs what is
# missing; otherwise it names the packages and stops.
#
#   scripts/ensure-packages.sh run    building and running the program
#   scripts/ensure-packages.sh web    building the web page (scripts/build-web.sh)
#   scripts/ensure-packages.sh test   all of that, and everything the tests, fuzzing, packaging
#                                     and the web page's test use, with its node modules, and
#                                     the benchmarks' peers
set -euo pipefail
cd "$(dirname "$0")/.."

run_packages=(
  cmake ninja-build g++ pkg-config
  libncurses-dev libsdl2-dev libpng-dev libfreetype-dev zlib1g-dev
)
test_packages=(
  libgtest-dev libbenchmark-dev libxdamage-dev libxtst-dev gbdfed
  tmux ncurses-term xvfb xdotool imagemagick x11-utils openbox kbd xfonts-utils strace
  xterm xfonts-terminus
  clang-format clang libclang-rt-14-dev valgrind shellcheck cmake-format
  man-db desktop-file-utils dpkg-dev file lintian
  chromium
  console-setup-linux xfonts-terminus fonts-terminus-otb unifont pcf2bdf
  fontconfig pango1.0-tools fonttools opentype-sanitizer freetype2-demos x11-xserver-utils
)
web_packages=(cmake ninja-build emscripten node-terser python3)
# node and npm may come from elsewhere than Debian (whose nodejs then conflicts with them).
command -v node >/dev/null || test_packages+=(nodejs)
command -v npm >/dev/null || test_packages+=(npm)

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}" "${web_packages[@]}") ;;
  *)
    echo "usage: $0 run|web|test" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

# The web page's test drives Chromium with puppeteer-core, and scripts/check-format.sh formats
# JavaScript with prettier, both pinned in tests/web/package-lock.json.
install_node_modules() {
  if [ "$1" = test ] && { [ ! -d tests/web/node_modules/puppeteer-core ] ||
    [ ! -x tests/web/node_modules/.bin/prettier ]; }; then
    echo "Installing the web test's node modules (npm ci in tests/web)"
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  install_node_modules "$1"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  install_node_modules "$1"
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
