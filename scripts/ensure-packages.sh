#!/usr/bin/env bash
# Makes sure the Debian packages a task needs are installed. As root it installs what is
# missing; otherwise it names the packages and stops.
#
#   scripts/ensure-packages.sh run    building and running the program
#   scripts/ensure-packages.sh test   that, and everything the tests, fuzzing and packaging use
set -euo pipefail

run_packages=(
  cmake ninja-build g++ pkg-config
  libncurses-dev libsdl2-dev
)
test_packages=(
  libgtest-dev libbenchmark-dev
  tmux xvfb xdotool imagemagick x11-utils
  clang-format clang libclang-rt-14-dev valgrind
  man-db desktop-file-utils dpkg-dev file
)

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
