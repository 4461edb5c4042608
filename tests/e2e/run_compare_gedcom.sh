#!/usr/bin/env bash
# A whole Compare run with Source #2 named as the demo's second .ged file instead of a
# folder: Kinloom converts it itself, the run ends like the folder form, the same
# people and families are compared, and no converted folder is left behind.
# Usage: bash run_compare_gedcom.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom

e2e_workdir e2e-cmpged
run_prepare "$work" Y
# The folder form first: its summary is what the .ged form must give.
run_start "$work"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the Compare run of the folders did not end"
[ "$(run_exit_status)" = 0 ] || e2e_fail "the folder form ended with status $(run_exit_status)"
summary() { sed -n '/FINAL SUMMARY/,/Execution time/p' "$1" | grep -v 'Execution time'; }
folder_summary=$(summary "$work/COMPARE.LOG")
[ -n "$folder_summary" ] || e2e_fail "no final summary in the folder form's log"
e2e_end
# Its answers too: the .ged form is to ask the same questions, not take them remembered.
rm -f "$work/COMPARE.LOG" "$work/COMPARE.DEC"

cp "$src/share/demo/demo2.ged" "$work/Demo2.ged"
sed -i -e 's|^PATH2\$ = .*|PATH2$ = Demo2.ged|' "$work/VARK.DEF"
before=$(cd "$work/demo1" && sha256sum -- *)
# The converted set goes to the temporary folder: one of the test's own, to see it go.
mkdir "$work/tmp"
export TMPDIR="$work/tmp"

run_start "$work"
run_answer_until "Are these the Correct data files?" 30 || e2e_fail "no title box"
# Made while the title box asks, read-only, with the demo's title.
made=$(find "$work/tmp" -mindepth 1 -maxdepth 1 -name 'kinloom-ged-*')
[ -n "$made" ] && [ -f "$made/INDIV2.DAT" ] || e2e_fail "no converted set in the temporary folder"
[ "$(stat -c %a "$made/INDIV2.DAT")" = 444 ] || e2e_fail "the converted files can be written"
e2e_screen | grep -q "Ashgrove family" || e2e_fail "the title box does not show Source #2's title"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the Compare run did not end"
screen=$(e2e_screen)
[ "$(run_exit_status)" = 0 ] || e2e_fail "kinloom ended with status $(run_exit_status)"
grep -qE "Successfully completed Comparing data\.|Errors were found examine data closely before using it!" \
  <<<"$screen" || e2e_fail "no closing sentence"

log="$work/COMPARE.LOG"
[ "$(summary "$log")" = "$folder_summary" ] ||
  e2e_fail "the summary differs from the folder form's: $(diff <(echo "$folder_summary") <(summary "$log"))"
grep -q "Source #2 is the GEDCOM file .*Demo2.ged" "$log" || e2e_fail "the log does not name the GEDCOM file"
[ -z "$(ls -A "$work/tmp")" ] || e2e_fail "left in the temporary folder: $(ls -A "$work/tmp")"
[ -z "$(find "$work/demo1" -maxdepth 1 -iname tempvark)" ] || e2e_fail "the working copies are still there"
after=$(cd "$work/demo1" && sha256sum -- *)
[ "$before" = "$after" ] || e2e_fail "Source #1 was changed by a Compare run"
[ ! -e "$work/RESTART.VRK" ] || e2e_fail "a completed run wrote a restart file"
echo "run_compare_gedcom: ok ($RUN_KEYS_SENT answers)"
