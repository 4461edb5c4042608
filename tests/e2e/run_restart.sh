#!/usr/bin/env bash
# A Merge run of the demo databases stopped with F3 -> Q during the first family,
# restarted with menu entry R and completed, against the same run without a stop:
# the merged Source #1 passes vetck (started by the run end) and the two results are
# the same apart from the times in the change notes. Every answer is the same in both.
# Usage: bash run_restart.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
source "$src/tests/e2e/lib.sh"
source "$src/tests/e2e/run_answers.bash"
[ -x "$build/kinloom" ] || e2e_fail "no $build/kinloom"
[ -x "$build/vetck" ] || e2e_fail "no $build/vetck"

work=$(mktemp -d "${TMPDIR:-/tmp}/kinloom-e2e-restart.XXXXXX")
trap 'e2e_end; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# The run without a stop.
run_prepare "$work/whole" N
run_start "$work/whole"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the uninterrupted run did not end"
[ "$(run_exit_status)" = 0 ] || e2e_fail "the uninterrupted run ended with $(run_exit_status)"
e2e_end

# The same run, stopped while the first family is processed: the starting person
# has been compared (one "<Comp>" line) and the first family has begun (the next).
run_prepare "$work/parts" N
log="$work/parts/COMPARE.LOG"
stopped=0
run_each_turn() {
  if [ $stopped = 0 ] && [ -f "$log" ] && [ "$(grep -cE '^ +M?RIN # +[0-9]+ <Comp>' "$log")" -ge 2 ]; then
    e2e_keys F3
    stopped=1
  fi
}
RUN_QUIT_ANSWER=q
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
mask() { "$build/pafdump" "$1" | sed -E 's/on [0-9]{2}-[0-9]{2}-[0-9]{4} at [0-9]{2}:[0-9]{2}/on DATE at TIME/g' \
  | sed "s|$1|DIR|g"; }
if ! diff <(mask "$work/whole/demo1") <(mask "$work/parts/demo1") >"$work/diff.txt"; then
  head -40 "$work/diff.txt" >&2
  e2e_fail "the stopped and restarted merge differs from the uninterrupted one"
fi
echo "run_restart: ok"
