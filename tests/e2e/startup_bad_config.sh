#!/usr/bin/env bash
# The command line and a configuration file that is not there: --help and --version
# print without a terminal; a missing configuration file is asked for, y ends the
# program; a folder given as configuration file ends it with its reason. After each end
# the shell's terminal works again.
# Usage: bash startup_bad_config.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_need kinloom
prog="$build/kinloom"
e2e_workdir badconfig

# No terminal at all: standard input from /dev/null, output to files.
"$prog" --help </dev/null >"$work/help.out" 2>"$work/help.err" || e2e_fail "--help did not exit 0"
grep -q '^Usage: kinloom \[CONFIGURATION-FILE\]' "$work/help.out" || e2e_fail "--help printed no usage"
grep -q -- '--version' "$work/help.out" || e2e_fail "--help does not name --version"
if grep -q $'\e' "$work/help.out" "$work/help.err"; then e2e_fail "--help wrote terminal control codes"; fi
[ "$("$prog" --version </dev/null 2>&1)" = "Kinloom 2.03" ] || e2e_fail "--version is not 'Kinloom 2.03'"

# The rest in a plain shell, so that what the program leaves behind can be seen.
e2e_start "PS1='$ ' sh"
e2e_wait_for '$'
e2e_type "cd $work"
e2e_keys Enter

# A missing file: its name upper-cased in the box, kept with Enter, then y to quit.
e2e_type "$prog nothere.def; echo kinloom-exit=\$?"
e2e_keys Enter
e2e_wait_for "Can't find default File,  Enter new file" 10 || e2e_fail "no box for the missing file"
e2e_wait_for 'NOTHERE.DEF' 1 || e2e_fail "the box does not name the file"
e2e_keys Enter
e2e_wait_for ' Do you want to quit? ' 5 || e2e_fail "no quit question"
e2e_keys y
e2e_wait_for 'kinloom-exit=0' 5 || e2e_fail "y did not end the program with 0"
e2e_check_modes "after the missing configuration file"

# A folder instead of a file ends the program with its reason on the restored terminal.
mkdir "$work/folder.def"
e2e_type "$prog folder.def; echo kinloom-exit=\$?"
e2e_keys Enter
e2e_wait_for 'kinloom-exit=1' 10 || e2e_fail "a folder as configuration did not end the program with 1"
grep -qF 'FOLDER.DEF' <<<"$(e2e_screen)" || e2e_fail "the reason does not name the file"
e2e_check_modes "after the folder"
echo "startup bad config: ok"
