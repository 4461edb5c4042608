#!/usr/bin/env bash
# A whole Merge run of the demo databases in tmux where every difference is only
# documented (d), never replaced: each documented conflict must end in a saved note
# block of Source #1 and a "* Changes" line of the log, and the links stay sound.
# Usage: bash run_document.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom pafdump

# The merge menus get d; every other question the usual answer.
eval "answer_as_usual$(declare -f run_key_for | sed 1s/^run_key_for//)"
run_key_for() {
  local k
  k=$(answer_as_usual "$1")
  case "$1" in
    *"Press S/Q/[R]"* | *"Press s/q/c"*) ;;
    *"Press d/r/n/2/<ESC>"* | *"d/r/[n]/<ESC>"*) k=d ;;
  esac
  echo "$k"
}

e2e_workdir e2e-document
run_prepare "$work" N

run_start "$work"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the Merge run did not end"
[ "$(run_exit_status)" = 0 ] || e2e_fail "kinloom ended with status $(run_exit_status)"

log="$work/COMPARE.LOG"
[ -f "$log" ] || e2e_fail "no log file"
documented=$(tr -d '\r' <"$log" | grep -c "^\* Changes: .*Conflicting" || true)
[ "$documented" -gt 0 ] || e2e_fail "no documented conflict in a * Changes line of the log"
tr -d '\r' <"$log" | grep -q " Changed from \| changed from; " &&
  e2e_fail "a value was replaced although every choice was Document"

dump=$("$build/pafdump" "$work/demo1")
grep -q "Conflicting" <<<"$dump" || e2e_fail "no documented conflict in the notes of Source #1"
grep -q "Changes made by VARK: on" <<<"$dump" || e2e_fail "no dated change block in the notes of Source #1"
"$build/pafdump" --check "$work/demo1" >/dev/null || e2e_fail "the links of Source #1 are not sound"
echo "run_document: ok ($RUN_KEYS_SENT answers, $documented documented changes)"
