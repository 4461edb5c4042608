#!/usr/bin/env bash
# A whole Compare run of the demo databases in tmux, every question answered by
# script: it ends with its closing sentence, the working copies are gone and Source #1
# is byte for byte what it was.
# Usage: bash run_compare.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom

e2e_workdir e2e-compare
run_prepare "$work" Y
before=$(cd "$work/demo1" && sha256sum -- *)

run_start "$work"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the Compare run did not end"
screen=$(e2e_screen)
[ "$(run_exit_status)" = 0 ] || e2e_fail "kinloom ended with status $(run_exit_status)"
grep -qE "Successfully completed Comparing data\.|Errors were found examine data closely before using it!" \
  <<<"$screen" || e2e_fail "no closing sentence"

log="$work/COMPARE.LOG"
[ -f "$log" ] || e2e_fail "no log file"
last=$(tail -n 1 "$log" | tr -d '\r')
case "$last" in
  "Successfully completed Comparing data." | " Errors were found examine data closely before using it! ") ;;
  *) e2e_fail "the log ends with: $last" ;;
esac
grep -q "FINAL SUMMARY" "$log" || e2e_fail "no final summary in the log"
grep -q "KINLOOM DOCUMENTATION" "$log" || e2e_fail "no documentation heading in the log"

[ -z "$(find "$work/demo1" -maxdepth 1 -iname tempvark)" ] || e2e_fail "the working copies are still there"
after=$(cd "$work/demo1" && sha256sum -- *)
[ "$before" = "$after" ] || e2e_fail "Source #1 was changed by a Compare run"
[ ! -e "$work/RESTART.VRK" ] || e2e_fail "a completed run wrote a restart file"
echo "run_compare: ok ($RUN_KEYS_SENT answers)"
