#!/usr/bin/env bash
# The careful way: a Compare run of the demo answered by script, then the Merge run of
# the same pair taking the Compare run's answers. The Merge run asks no "Are these two
# individuals the same?" question, and its Source #1 is the one a Merge run gets when
# every question is answered by hand the same way.
# Usage: bash run_decisions.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom

e2e_workdir e2e-decisions

# The Merge run answered by hand (here: by script, every question asked).
run_prepare "$work/hand" N
run_through "$work/hand" "hand-answered Merge run"
hand_asked=$(grep -c "^? User defined RIN" "$work/hand/COMPARE.LOG" || true)
[ "$hand_asked" -gt 0 ] || e2e_fail "the demo asks no manual pairing question: nothing to remember"

# Compare first.
run_prepare "$work/pair" Y
run_through "$work/pair" "Compare run"
dec="$work/pair/COMPARE.DEC"
[ -f "$dec" ] || e2e_fail "the Compare run kept no decisions file"
head -n 1 "$dec" | grep -q "^KINLOOM DECISIONS" || e2e_fail "the decisions file has no head"
[ "$(grep -c '^M Y ' "$dec")" = "$hand_asked" ] ||
  e2e_fail "the decisions file holds $(grep -c '^M Y ' "$dec") pairings, the run asked $hand_asked"
cp "$work/pair/COMPARE.LOG" "$work/compare-run.log"

# Then the Merge run of the same pair, which is asked once whether to use them.
sed -i -e "s/^COMPARE \/ MERGE = .*/COMPARE \/ MERGE = N/" "$work/pair/VARK.DEF"
asked_use=0
run_each_turn() {
  if [ $asked_use = 0 ] && e2e_screen | grep -q "answers of earlier runs.  Use them?"; then asked_use=1; fi
}
run_start "$work/pair"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the Merge run did not end"
[ "$(run_exit_status)" = 0 ] || e2e_fail "the Merge run ended with $(run_exit_status)"
unset -f run_each_turn
e2e_end
[ $asked_use = 1 ] || e2e_fail "the Merge run did not ask whether to use the answers held"
log="$work/pair/COMPARE.LOG"
asked=$(grep -c "^? User defined RIN" "$log" || true)
[ "$asked" = 0 ] || e2e_fail "the Merge run asked $asked manual pairing questions"
[ "$(grep -c "^= Remembered Yes RIN" "$log")" = "$hand_asked" ] || e2e_fail "not every pairing was remembered"
grep -qE "^ +$hand_asked Answers taken from the decisions file\. $" <(tr -d '\r' <"$log") ||
  e2e_fail "the summary does not count the remembered answers"

run_same_merge "$work/hand/demo1" "$work/pair/demo1" || e2e_fail "the Merge run with remembered answers differs from the one answered by hand"

# A later merge of the same pair: Source #1 has grown by the first merge, the file is
# still the pair's, and the people that merge added are known as pairs.
grep -q "(added) #" "$dec" || e2e_fail "the people the Merge run added are not kept as pairs"
cp "$log" "$work/merge-run.log"
run_start "$work/pair"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the second Merge run did not end"
[ "$(run_exit_status)" = 0 ] || e2e_fail "the second Merge run ended with $(run_exit_status)"
! grep -q "belongs to another pair" "$log" || e2e_fail "the grown Source #1 made the file foreign"
asked=$(grep -c "^? User defined RIN" "$log" || true)
[ "$asked" = 0 ] || e2e_fail "the second Merge run asked $asked manual pairing questions"

echo "run_decisions: ok ($hand_asked pairings remembered)"
