# Shared by the end-to-end scripts in a terminal: a work directory and one tmux server of their
# own, with a placeholder session that keeps it alive between runs, fail (which shows the pane
# named by $pane) and the cleanup on exit. A failure ends the script within seconds, and the
# tmux server and the work directory go with it.
# kWait: seconds a wait may take (polling.sh); a script may set its own before sourcing this.
# Without tmux the script is skipped (exit 77).

if ! command -v tmux >/dev/null; then
  echo "skipped: tmux is not installed"
  exit 77
fi
kWait=${kWait:-8}  # ample on a loaded machine, short enough to fail quickly
export LC_ALL=C.UTF-8

work=$(mktemp -d)
socket="runeloom-e2e-$$-$RANDOM"
tmux() { command tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux kill-server 2>/dev/null || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
  # A shell in a pane may still be writing as the server goes.
  rm -rf "$work" 2>/dev/null || { sleep 0.2 && rm -rf "$work"; }
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${pane:-}" ]; then
    echo "  the terminal shows:" >&2
    tmux capture-pane -p -t "$pane" 2>/dev/null | sed 's/^/  | /' >&2 || true
  fi
  exit 1
}

# shellcheck source=polling.sh
source "$(dirname "${BASH_SOURCE[0]}")/polling.sh"

# One server for the whole test; a placeholder session keeps it alive between the runs.
tmux new-session -d -s keep -x 80 -y 25
tmux set -g default-terminal tmux-256color

