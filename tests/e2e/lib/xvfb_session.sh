# Shared by the scripts that run the program in a window: a private X server and a work
# directory that go away with the script, whichever way it ends. Source it, then call
# start_session.
#   work         the work directory
#   xvfb_pid     the X server
#   program_pid  the program, set by the caller; killed on exit when still running
# The X tools run through wrappers that give up after kToolTimeout seconds, so that a tool
# waiting for a window that never comes cannot hold the script.

work="" xvfb_pid="" program_pid=""
readonly kToolTimeout=10

xdotool() { timeout "$kToolTimeout" "$(type -P xdotool)" "$@"; }
xwininfo() { timeout "$kToolTimeout" "$(type -P xwininfo)" "$@"; }
xprop() { timeout "$kToolTimeout" "$(type -P xprop)" "$@"; }
import() { timeout "$kToolTimeout" "$(type -P import)" "$@"; }

# Ends a process: politely, then for certain after a second.
stop_process() {
  local pid=$1
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
}

end_session() {
  [ -n "$program_pid" ] && stop_process "$program_pid"
  [ -n "$xvfb_pid" ] && stop_process "$xvfb_pid"
  [ -n "$work" ] && rm -rf "$work"
  return 0
}

# Makes the work directory and starts Xvfb on a display it picks itself (written to file
# descriptor 3), 1600 x 900 so that the window's automatic scale is 2; exports DISPLAY.
# -noreset: by default Xvfb resets when its last client leaves, and a client that connects
# during the reset is turned away (ECONNRESET or EAGAIN). A desktop always has a client (the
# window manager); a test that ends one program and starts the next has none in between.
start_session() {
  work=$(mktemp -d)
  trap end_session EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  Xvfb -noreset -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local deadline=$((SECONDS + 30))
  until [ -s "$work/display" ]; do
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
      return 1
    fi
    sleep 0.05
  done
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}
