#!/usr/bin/env bash
# Windows on the real terminal: box lines and shadows shown as Unicode box-drawing
# characters, a line chosen by its hot key and by arrows + Enter, the next list opened
# on the line chosen last, and a working terminal after the program ends.
# Usage: bash windows_smoke.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_need tests/e2e_window_demo
demo="$build/tests/e2e_window_demo"

e2e_start "PS1='$ ' sh"
e2e_wait_for '$'
e2e_type "$demo; echo demo-exit=\$?"
e2e_keys Enter

e2e_wait_for ' Fruit '
screen=$(e2e_screen)
# The list (single lines) on top of the message box (double lines), both with shadows.
for want in '┌─ Fruit ──┐' '│ Apples   │█' '│ Bananas  │█' '└── Key ───┘░' ' ░░░░░░░░░░░░' \
            '╔══════ Help ═══════╗' '║ hot key or arrows ║█' '╚═══════════════════╝░' 'Kinloom window demo'; do
  grep -qF -- "$want" <<<"$screen" || e2e_fail "missing on screen: $want"
done

# Hot key (lower case works as upper case).
e2e_keys c
e2e_wait_for 'Chosen: 3 Cherries' 5 || e2e_fail "hot key c did not choose Cherries"
# The list opens again on Cherries: Up twice and Enter is Apples.
e2e_keys Up Up Enter
e2e_wait_for 'Chosen: 1 Apples' 5 || e2e_fail "arrows + Enter did not choose Apples"
e2e_keys Down Enter
e2e_wait_for 'Chosen: 2 Bananas' 5 || e2e_fail "Down + Enter did not choose Bananas"
e2e_keys Escape
e2e_wait_for 'window-demo: last result -1' 5 || e2e_fail "Esc did not end the list with -1"
e2e_wait_for 'demo-exit=0' 5 || e2e_fail "demo did not end with 0"

# The terminal works again: typed text is echoed and the line discipline is back.
e2e_type 'stty -a | grep -qw icanon && stty -a | grep -qw echo && echo modes-ok-$((6*7))'
e2e_keys Enter
e2e_wait_for 'modes-ok-42' 5 || e2e_fail "terminal not usable after the demo"
e2e_keys C-d
echo "windows smoke: ok"
