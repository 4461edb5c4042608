#!/usr/bin/env bash
# Help scrolls with the shipped settings (USE MOUSE IF PRESENT = Y): on the options
# menu, F1 opens the help; PgDn then brings its last lines into view, and Esc closes it.
# Every window parks the program's own pointer on its corner; that must not hold the
# help list still.
# Usage: bash help_scrolls.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_need kinloom pafmake
grep -q '^USE MOUSE IF PRESENT = Y' "$src/share/VARK.DEF" || e2e_fail "the shipped VARK.DEF does not ask for the mouse"
e2e_workdir help

e2e_start "env KINLOOM_DEMO_DIR=$work bash $src/scripts/run-demo.sh $build"
e2e_wait_for 'Quit?  ...  y/[n]' 15 || e2e_fail "no back-up reminder"
e2e_keys n
e2e_wait_for 'Options & Directories' 5 || e2e_fail "no options menu after n"

last='q, Esc or Enter close it.'  # the last line of the main help file
e2e_keys F1
e2e_wait_for '<<<<< HELP >>>>>' 5 || e2e_fail "F1 opened no help"
! grep -qF -- "$last" <<<"$(e2e_screen)" || e2e_fail "the help's last line is shown before scrolling"
for _ in 1 2 3; do e2e_keys PageDown; sleep 0.1; done
e2e_wait_for "$last" 5 || e2e_fail "PgDn did not scroll the help"
e2e_keys Up
sleep 0.2
e2e_keys Home
e2e_wait_gone "$last" 5 || e2e_fail "Home did not go back to the top of the help"
e2e_keys Escape
e2e_wait_gone '<<<<< HELP >>>>>' 5 || e2e_fail "Esc did not close the help"
e2e_wait_for 'Options & Directories' 2 || e2e_fail "not back on the options menu"
