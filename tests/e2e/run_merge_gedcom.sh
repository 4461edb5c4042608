#!/usr/bin/env bash
# A whole Merge run of the demo databases with EXPORT GEDCOM AFTER MERGE set: after
# the data-check question it offers the GEDCOM file, writes it beside Source #1, and
# the file is what pafged makes of the merged folder and reads back through pafmake.
# Usage: bash run_merge_gedcom.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom pafged pafmake

e2e_workdir e2e-mergeged
run_prepare "$work" N
# The setting is not in the shipped file (it is full); added before its end line.
sed -i -e "s/^END DEF FILE/EXPORT GEDCOM AFTER MERGE = merged.ged\nEND DEF FILE/" "$work/VARK.DEF"
grep -q "^EXPORT GEDCOM AFTER MERGE = merged.ged" "$work/VARK.DEF" || e2e_fail "the EXPORT GEDCOM line was not added"

run_start "$work"
question="Write Source #1 as the GEDCOM file merged.ged?"
run_answer_until "$question" 240 || e2e_fail "the Merge run did not reach the GEDCOM question"
screen=$(e2e_screen)
grep -qF "$question" <<<"$screen" || { echo "$screen" >&2; e2e_fail "no GEDCOM question at the end of the Merge run"; }
[ ! -e "$work/merged.ged" ] || e2e_fail "the file was written before the answer"
e2e_keys y
e2e_wait_for "KINLOOM-EXIT=" 30 || e2e_fail "kinloom did not end after the answer"
[ "$(run_exit_status)" = 0 ] || e2e_fail "kinloom ended with status $(run_exit_status)"
e2e_screen | grep -qF "Source #1 written as GEDCOM: $work/merged.ged" || e2e_fail "the end message does not name the file"

[ -f "$work/merged.ged" ] || e2e_fail "no merged.ged beside demo1"
"$build/pafged" "$work/demo1" >"$work/check.ged" 2>/dev/null || e2e_fail "pafged failed on the merged folder"
cmp -s "$work/merged.ged" "$work/check.ged" || e2e_fail "merged.ged differs from pafged of the merged folder"
"$build/pafmake" --quiet --keep-rin "$work/merged.ged" "$work/back" >/dev/null || e2e_fail "pafmake cannot read merged.ged"
"$build/pafged" "$work/back" >"$work/again.ged" 2>/dev/null
cmp -s "$work/merged.ged" "$work/again.ged" || e2e_fail "merged.ged does not come back the same through pafmake"
echo "run_merge_gedcom: ok ($RUN_KEYS_SENT answers)"
