#!/usr/bin/env bash
# End to end: ./run.sh started from another directory builds (here: finds built) the program and
# runs it there, so that F2 saves brelv.out in the directory the user started it from and none
# lands in the source tree.
# Usage: run_script.sh SOURCE_DIR BUILD_DIR. Skipped (exit 77) when tmux is not installed.
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
kWait=60  # seconds: run.sh may build first
# shellcheck source=lib/tmux_server.sh
source "$(dirname "$0")/lib/tmux_server.sh"
pane=run

before=$(find "$source_dir" -maxdepth 1 -name brelv.out | wc -l)
tmux new-session -d -s run -x 80 -y 25 -c "$work" \
  "env -u DISPLAY -u WAYLAND_DISPLAY RUNELOOM_BUILD_DIR='$build_dir' '$source_dir/run.sh'; \
   echo \$? >'$work/exit-code'; sleep 600"
wait_until "the editor's screen" sh -c "tmux -L '$socket' capture-pane -p -t run | grep -q Runeloom"
tmux send-keys -t run F2
# The comment prompt is the only place the editor shows the terminal's cursor.
wait_until "the comment prompt" sh -c "[ \"\$(tmux -L '$socket' display -p -t run '#{cursor_flag}')\" = 1 ]"
tmux send-keys -t run Enter
wait_until "brelv.out in the starting directory" test -s "$work/brelv.out"
tmux send-keys -t run Escape
wait_until "the program's end" test -s "$work/exit-code"
[ "$(cat "$work/exit-code")" = 0 ] || fail "exit code $(cat "$work/exit-code")"
grep -q '^{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{\*Char #1}' "$work/brelv.out" ||
  fail "brelv.out holds: $(cat "$work/brelv.out")"
after=$(find "$source_dir" -maxdepth 1 -name brelv.out | wc -l)
[ "$after" = "$before" ] || fail "run.sh wrote brelv.out into the source tree"
echo "run.sh from $work saved: $(head -c 60 "$work/brelv.out")"
