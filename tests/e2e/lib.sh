# Helpers for end-to-end tests that drive a program in tmux at 80 x 25.
# Source it from a test script run as `bash TEST.sh BUILD_DIR SOURCE_DIR`; it sets
# $build and $src to those folders (absolute). Every test gets its own tmux server (own
# socket), which is killed on every way out. Works without a terminal or standard
# input (CI).
#
#   e2e_need PROG...        fail unless each PROG (a path in the build folder) is there
#   e2e_workdir NAME        $work: a fresh scratch folder, removed on every way out
#                           (kept when KEEP is set)
#   e2e_start CMD...        start CMD in a fresh 80 x 25 session (LANG=C.UTF-8)
#   e2e_keys KEY...         tmux send-keys (key names: Up, F1, C-c, Escape, ...)
#   e2e_type TEXT           send TEXT literally
#   e2e_wait_for TEXT [S]   wait until TEXT is on the screen (S seconds, default 10)
#   e2e_wait_gone TEXT [S]  wait until TEXT is no longer on the screen
#   e2e_screen              print the screen
#   e2e_pid                 pid of the process in the pane
#   e2e_fail MSG            print MSG and the screen, exit 1
#   e2e_check_modes WHEN    with a shell in the pane: fail unless the terminal modes a
#                           program must give back (echo, line editing, signals, line
#                           ends) are on again; WHEN says after what
#   e2e_end                 kill the session and the server

build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
E2E_SOCKET="kinloom-e2e-$$"
E2E_TARGET="e2e"
export LANG=C.UTF-8
export TERM="${TERM:-xterm-256color}"
[ "$TERM" = dumb ] && export TERM=xterm-256color

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@" </dev/null; }

e2e_end() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"
}
trap e2e_end EXIT
# Under set -e a failing command ends the test: say which one.
trap 'echo "e2e: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
trap 'exit 130' INT TERM HUP

# Milliseconds since the epoch.
e2e_now_ms() { date +%s%3N; }

e2e_start() {
  local term=tmux-256color
  infocmp "$term" >/dev/null 2>&1 || term=screen
  # The server starts with the session; options that matter are set before any input.
  e2e_tmux new-session -d -s "$E2E_TARGET" -x 80 -y 25 \
    "env LANG=C.UTF-8 TERM=$term $*" || { echo "e2e: tmux would not start" >&2; exit 1; }
  e2e_tmux set-option -g escape-time 0 >/dev/null
  e2e_tmux set-option -g remain-on-exit on >/dev/null
  e2e_tmux set-option -g default-terminal "$term" >/dev/null
}

e2e_need() {
  local p
  for p in "$@"; do [ -x "$build/$p" ] || e2e_fail "no $build/$p"; done
}

e2e_workdir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/kinloom-$1.XXXXXX")
  trap 'e2e_end; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
}

e2e_keys() { e2e_tmux send-keys -t "$E2E_TARGET" "$@"; }
e2e_type() { e2e_tmux send-keys -t "$E2E_TARGET" -l -- "$1"; }
e2e_screen() { e2e_tmux capture-pane -p -t "$E2E_TARGET"; }
e2e_pid() { e2e_tmux display-message -p -t "$E2E_TARGET" '#{pane_pid}'; }

e2e_wait_for() {
  local text=$1 secs=${2:-10}
  local deadline=$(( $(e2e_now_ms) + secs * 1000 ))
  local screen
  while :; do
    # Captured first: with pipefail an early grep exit could fail the pipe.
    screen=$(e2e_screen)
    if grep -qF -- "$text" <<<"$screen"; then return 0; fi
    if [ "$(e2e_now_ms)" -ge "$deadline" ]; then
      echo "e2e: timed out after ${secs}s waiting for: $text" >&2
      e2e_screen >&2
      return 1
    fi
    sleep 0.02
  done
}

e2e_wait_gone() {
  local text=$1 secs=${2:-10}
  local deadline=$(( $(e2e_now_ms) + secs * 1000 ))
  local screen
  while screen=$(e2e_screen) && grep -qF -- "$text" <<<"$screen"; do
    if [ "$(e2e_now_ms)" -ge "$deadline" ]; then
      echo "e2e: timed out after ${secs}s waiting for this to go: $text" >&2
      e2e_screen >&2
      return 1
    fi
    sleep 0.02
  done
}

E2E_MODE_CHECKS=0
e2e_check_modes() {
  E2E_MODE_CHECKS=$((E2E_MODE_CHECKS + 1))
  local n=$E2E_MODE_CHECKS line want
  # Each check's marker has its own number, typed in two halves so that the command
  # line itself never matches.
  e2e_type 'stty -a | tr " ;" "\n\n" | grep -xE -- "-?(echo|icanon|isig|icrnl|opost)" | tr "\n" " "; echo ":mo""des'"$n\""
  e2e_keys Enter
  e2e_wait_for " :modes$n" 5 || e2e_fail "no terminal modes shown $1"
  line=$(e2e_screen | grep -E "^(-?(echo|icanon|isig|icrnl|opost) )+:modes$n\$" | tail -1 || true)
  for want in isig icanon echo icrnl opost; do
    grep -qw -- "$want" <<<"${line//-$want/}" || e2e_fail "terminal mode $want not restored $1: $line"
  done
}

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2
  exit 1
}
