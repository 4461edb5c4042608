#!/usr/bin/env bash
# A Merge run of the demo databases stopped with F3 -> Q during the first family,
# restarted with menu entry R and completed, against the same run without a stop:
# the merged Source #1 passes vetck (started by the run end) and the two results are
# the same apart from the times in the change notes. Every answer is the same in both.
# Usage: bash run_restart.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom vetck

e2e_workdir e2e-restart

# The run without a stop.
run_prepare "$work/whole" N
run_through "$work/whole" "uninterrupted run"

# The same run, stopped while the first family is processed: the starting person
# has been compared (one "<Comp>" line) and the first family has begun (the next).
run_prepare "$work/parts" N
log="$work/parts/COMPARE.LOG"
run_stop_in_first_family "$log"
run_start "$work/parts"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the stopped run did not end"
[ $stopped = 1 ] || e2e_fail "the run ended before the first family"
[ "$(run_exit_status)" = 2 ] || e2e_fail "the stopped run ended with $(run_exit_status), not 2 (stopped, to be continued)"
[ -f "$work/parts/RESTART.VRK" ] || e2e_fail "no restart file after the stop"
! grep -q "Successfully completed" "$log" || e2e_fail "a stopped run has a closing sentence"
grep -q "^NumStack # = [1-9]" "$work/parts/RESTART.VRK" || e2e_fail "the restart file holds no families to do"
grep -qE "MRIN # +[0-9]+ <Comp>" "$log" || e2e_fail "no family was finished before the stop"
e2e_end

# Menu entry R, the restart file's name as offered, and the rest of the run; the
# data check at the end.
unset -f run_each_turn
RUN_QUIT_ANSWER=c RUN_MENU_ANSWER=r RUN_CHECK_ANSWER=y
run_start "$work/parts"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the restarted run did not end"
screen=$(e2e_screen)
[ "$(run_exit_status)" = 0 ] || e2e_fail "the restarted run ended with $(run_exit_status)"
grep -qF "No problems found" <<<"$screen" || e2e_fail "vetck did not pass the merged Source #1"
grep -qE "^ {17}Restarted [0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}" "$log" ||
  e2e_fail "no Restarted line in the log"
[ "$(grep -c "KINLOOM DOCUMENTATION" "$log")" = 1 ] || e2e_fail "the log was not continued"
tail -n 1 "$log" | grep -qE "Successfully completed Comparing data\.|Errors were found" ||
  e2e_fail "the restarted run has no closing sentence"
# The run it continued is done: nothing is left that would offer to continue it again.
[ ! -e "$work/parts/RESTART.VRK" ] || e2e_fail "the completed run left its restart file"

# Both merged file sets are sound and alike; change notes carry their own date and time.
"$build/vetck" "$work/whole/demo1" >/dev/null || e2e_fail "vetck fails the uninterrupted merge"
run_same_merge "$work/whole/demo1" "$work/parts/demo1" || e2e_fail "the stopped and restarted merge differs from the uninterrupted one"
echo "run_restart: ok"
