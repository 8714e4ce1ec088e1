#!/usr/bin/env bash
# Makes docs/window.png, the README's picture of the window: the real program under a private
# Xvfb with the letter A loaded, a dot added under it, and the glyph saved once.
# Usage: scripts/make-screenshot.sh path/to/runeloom [output.png]
set -euo pipefail
binary=$(realpath "$1")
output=$(realpath -m "${2:-$(dirname "$0")/../docs/window.png}")
# shellcheck source=../tests/e2e/lib/xvfb_session.sh
source "$(dirname "$0")/../tests/e2e/lib/xvfb_session.sh"
start_session
(cd "$work" && exec "$binary" --window --scale 1) &
program_pid=$!
until window=$(xdotool search --pid "$program_pid" --classname runeloom 2>/dev/null | head -n1) &&
  [ -n "$window" ]; do sleep 0.1; done
sleep 1
press() { xdotool key --delay 80 "$@"; }
# Active character 1, six steps of 10 and four of 1: 65, the letter A, loaded into the grid.
press shift+period shift+period shift+period shift+period shift+period shift+period
press period period period period
press Down Down Down Down Down Down Down Down Down Down Down Down Down Right Right Right space
press F2
sleep 1
press Return
press Up Up Right
sleep 1
import -window "$window" "$output"
press Escape
wait "$program_pid" || true
program_pid=""
echo "wrote $output"
