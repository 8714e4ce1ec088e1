# Shared by the scripts that run the program in a window: a private X server and a work
# directory that go away with the script. Source it, then call start_session.
#   work         the work directory
#   xvfb_pid     the X server
#   program_pid  the program, set by the caller; killed on exit when still running

work="" xvfb_pid="" program_pid=""

end_session() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
  return 0
}

# Makes the work directory and starts Xvfb on a display it picks itself (written to file
# descriptor 3), 1600 x 900 so that the window's automatic scale is 2; exports DISPLAY.
start_session() {
  work=$(mktemp -d)
  trap end_session EXIT
  Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local deadline=$((SECONDS + 30))
  until [ -s "$work/display" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
      return 1
    fi
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$work/display")"
}
