#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are installed. As root it
# installs what is missing; otherwise it names the packages and stops.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libncurses-dev libsdl2-dev
  libgtest-dev libbenchmark-dev
  tmux xvfb xdotool imagemagick x11-utils
  clang-format clang libclang-rt-14-dev valgrind
)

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
