#!/usr/bin/env bash
# The real terminal: PC characters shown as Unicode, keys decoded into PC key codes,
# Esc without delay, a small window refused with a notice, and the terminal given back
# in working order after a normal end and after SIGTERM.
# Usage: bash terminal_smoke.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_need tests/e2e_console_demo
demo="$build/tests/e2e_console_demo"

# A plain shell in the pane, so that what the demo leaves behind can be seen after it.
e2e_start "PS1='$ ' sh"
e2e_wait_for '$'
e2e_type "$demo; echo demo-exit=\$?"
e2e_keys Enter

# Frame, shadow and accented letters from their PC bytes.
e2e_wait_for 'Ready. Press keys'
screen=$(e2e_screen)
for want in '╔══' '══╗' '║ Kinloom console demo' '╚══' '╝░' '║█' '░░░░' 'Müller Åsa Göran Ñúñez'; do
  grep -qF -- "$want" <<<"$screen" || e2e_fail "missing on screen: $want"
done

# Keys: tmux key name -> PC key code shown by the demo.
n=0
check_key() {
  local name=$1 code=$2
  n=$((n + 1))
  e2e_keys "$name"
  e2e_wait_for "Key #$n: $code" 5 || e2e_fail "key $name should give $code"
}
check_key Up 4800
check_key Down 5000
check_key Left 4B00
check_key Right 4D00
check_key PPage 4900
check_key NPage 5100
check_key Home 4700
check_key End 4F00
check_key IC 5200
check_key DC 5300
check_key C-Left 7300
check_key C-Right 7400
check_key F1 3B00
check_key F5 3F00
check_key F10 4400
check_key Enter 000D
check_key BSpace 0008
check_key Tab 0009
check_key C-a 0001
check_key C-c 4600      # Ctrl+C is Ctrl+Break and ends nothing
check_key C-M-DC A300   # Ctrl+Alt+Del
n=$((n + 1)); e2e_type 'é'; e2e_wait_for "Key #$n: 0082" 5 || e2e_fail "é should give PC byte 82"

# Esc answers about as fast as an ordinary key (a long Esc delay would add ~1 s).
time_key() {  # prints the milliseconds until key number $3 shows
  local name=$1 code=$2 num=$3 t0
  t0=$(e2e_now_ms)
  e2e_keys "$name"
  e2e_wait_for "Key #$num: $code" 5 >&2 || e2e_fail "key $name should give $code"
  echo $(( $(e2e_now_ms) - t0 ))
}
n=$((n + 1)); ref=$(time_key a 0061 $n)
n=$((n + 1)); esc=$(time_key Escape 001B $n)
echo "plain key ${ref} ms, Esc ${esc} ms"
[ "$esc" -lt $((ref + 400)) ] || e2e_fail "Esc took ${esc} ms against ${ref} ms for a plain key"

# An SGR mouse report: cell (10,5) -> pixels (72,32), left button down, then up.
if grep -qF 'Mouse: present' <<<"$(e2e_screen)"; then
  e2e_type $'\e[<0;10;5M'
  e2e_wait_for 'Mouse: x=72 y=32 L-' 5 || e2e_fail "mouse press not seen"
  e2e_type $'\e[<0;10;5m'
  e2e_wait_for 'Mouse: x=72 y=32 --' 5 || e2e_fail "mouse release not seen"
fi

# A child program gets the screen, and the page comes back after it.
e2e_type s
e2e_wait_for 'child-ran-42' 5 || e2e_fail "the child program did not show its output"
e2e_wait_for 'Child status 0' 5 || e2e_fail "the page did not come back after the child"
grep -qF 'Kinloom console demo' <<<"$(e2e_screen)" || e2e_fail "page not redrawn after the child"

# Too small a window: a notice, keys are not taken; large enough again: the page is back.
e2e_tmux resize-window -t "$E2E_TARGET" -x 70 -y 20
e2e_wait_for 'at least' 5 || e2e_fail "no notice for a 70 x 20 window"
e2e_wait_for '80 columns by 25 rows' 1
e2e_keys Up
e2e_tmux resize-window -t "$E2E_TARGET" -x 80 -y 25
e2e_wait_for 'Kinloom console demo' 5 || e2e_fail "page not redrawn after the resize"
grep -qF "Key #$n: 001B" <<<"$(e2e_screen)" || e2e_fail "a key typed into the notice was taken"

# A normal end gives back a working terminal: echo and line editing on again.
e2e_keys q
e2e_wait_for 'demo-exit=0' 5 || e2e_fail "demo did not end with 0"
e2e_check_modes "after a normal end"
e2e_type 'echo typed-text-$((6*7))'
e2e_keys Enter
e2e_wait_for 'typed-text-42' 5 || e2e_fail "typed text not echoed after the demo"

# SIGTERM while the demo waits for a key: it ends as the signal would end it, and the
# terminal is restored too.
e2e_type "$demo; echo demo-exit=\$?"
e2e_keys Enter
e2e_wait_for 'Ready. Press keys'
pid=$(pgrep -P "$(e2e_pid)" -f e2e_console_demo || true)
[ -n "$pid" ] || e2e_fail "cannot find the demo's pid"
kill -TERM "$pid"
e2e_wait_for 'demo-exit=143' 5 || e2e_fail "SIGTERM did not end the demo as a signal would"
e2e_check_modes "after SIGTERM"

# Ending after a child program (the data-check report at the end of a Merge run): the
# child's lines stay on the screen and what follows comes below them.
e2e_type "clear; $demo; echo demo-exit=\$?"
e2e_keys Enter
e2e_wait_for 'Ready. Press keys'
e2e_type v
e2e_wait_for 'demo-exit=0' 5 || e2e_fail "demo did not end after the child"
screen=$(e2e_screen)
r1=$(grep -nx 'child-report-1' <<<"$screen" | cut -d: -f1 || true)
r2=$(grep -nx 'child-report-2' <<<"$screen" | cut -d: -f1 || true)
re=$(grep -n 'demo-exit=0' <<<"$screen" | cut -d: -f1 || true)
[ -n "$r1" ] && [ -n "$r2" ] || e2e_fail "the child's report was overwritten"
[ "$re" -gt "$r2" ] || e2e_fail "the end was written over the child's report (rows $r1 $r2 $re)"

e2e_keys C-d
echo "terminal smoke: ok"
