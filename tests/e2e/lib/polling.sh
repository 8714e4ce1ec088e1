# Shared by the end-to-end scripts. Source it after defining kWait (seconds) and fail.
: "${kWait:?polling.sh needs kWait}"

# wait_until WHAT COMMAND...: runs the command every 50 ms until it succeeds; after kWait
# seconds fails the test, saying what it waited for.
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + kWait))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}
