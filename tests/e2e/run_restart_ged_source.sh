#!/usr/bin/env bash
# A Merge run with Source #2 named as a .ged file, stopped during the first family:
# the converted folder stays for the restart, the restart file's PATH2$ names it, the
# restarted run finds it and completes, and then the folder is gone.
# Usage: bash run_restart_ged_source.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom

e2e_workdir e2e-restartged
run_prepare "$work" N
cp "$src/share/demo/demo2.ged" "$work/demo2.ged"
sed -i -e 's|^PATH2\$ = .*|PATH2$ = demo2.ged|' "$work/VARK.DEF"
mkdir "$work/tmp"
export TMPDIR="$work/tmp"

log="$work/COMPARE.LOG"
run_stop_in_first_family "$log"
run_start "$work"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the stopped run did not end"
[ $stopped = 1 ] || e2e_fail "the run ended before the first family"
[ "$(run_exit_status)" = 2 ] || e2e_fail "the stopped run ended with $(run_exit_status), not 2"
kept=$(find "$work/tmp" -mindepth 1 -maxdepth 1 -name 'kinloom-ged-*')
[ -n "$kept" ] && [ -f "$kept/INDIV2.DAT" ] || e2e_fail "the converted folder did not stay for the restart"
path2=$(tr -d '\r' <"$work/RESTART.VRK" | sed -n 's/^PATH2\$ =//p')
[ "${path2^^}" = "${kept^^}/" ] || e2e_fail "the restart file's PATH2\$ is $path2, not the converted folder $kept"
e2e_end

unset -f run_each_turn
RUN_QUIT_ANSWER=c RUN_MENU_ANSWER=r
run_start "$work"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the restarted run did not end"
[ "$(run_exit_status)" = 0 ] || e2e_fail "the restarted run ended with $(run_exit_status)"
tail -n 1 "$log" | grep -qE "Successfully completed Comparing data\.|Errors were found" ||
  e2e_fail "the restarted run has no closing sentence"
grep -q "Source #2 is the GEDCOM file .*demo2.ged, converted before the stop" "$log" ||
  e2e_fail "the restarted run's log does not name the GEDCOM file"
[ -z "$(ls -A "$work/tmp")" ] || e2e_fail "left in the temporary folder: $(ls -A "$work/tmp")"
echo "run_restart_ged_source: ok"
