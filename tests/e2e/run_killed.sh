#!/usr/bin/env bash
# A Merge run of the demo databases killed with SIGKILL in the middle of a family (a
# family boundary passed, the journal holding old records of the family being
# written), started again: the opening undoes the family and says so, menu R goes on
# from the last boundary, and Source #1 ends as after the run without a kill.
# Usage: bash run_killed.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
source "$src/tests/e2e/lib.sh"
source "$src/tests/e2e/run_answers.bash"
[ -x "$build/kinloom" ] || e2e_fail "no $build/kinloom"

work=$(mktemp -d "${TMPDIR:-/tmp}/kinloom-e2e-killed.XXXXXX")
trap 'e2e_end; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# The run without a kill.
run_prepare "$work/whole" N
sed -i 's/^LINES TO COMPARE = .*/LINES TO COMPARE = Descendants/' "$work/whole/VARK.DEF"
run_start "$work/whole"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the uninterrupted run did not end"
[ "$(run_exit_status)" = 0 ] || e2e_fail "the uninterrupted run ended with $(run_exit_status)"
e2e_end

# The same run, its program started so that its pid is known.
run_prepare "$work/parts" N
sed -i 's/^LINES TO COMPARE = .*/LINES TO COMPARE = Descendants/' "$work/parts/VARK.DEF"
cat >"$work/parts/go.sh" <<EOF
#!/usr/bin/env bash
cd "$work/parts" || exit 99
bash -c 'echo \$\$ >kinloom.pid; exec "$build/kinloom"'
status=\$?
# A killed program leaves the terminal as it had set it: a fresh screen for the status.
printf '\033c'
stty sane 2>/dev/null
echo "KINLOOM-EXIT=\$status"
exec sleep 600
EOF
chmod +x "$work/parts/go.sh"
journal="$work/parts/demo1/KINLOOM.JNL"
killed=0
journal_hot() { [ -f "$journal" ] && [ "$(head -c 8 "$journal" | tr -d '\0')" = KLJRNL01 ]; }
# The journal begins with its mark while a family is being written (it is cleared at
# each family boundary); the run then waits for an answer in that family.
run_each_turn() {
  if [ $killed = 0 ] && [ -f "$work/parts/RESTART.VRK" ] && journal_hot; then
    kill -KILL "$(cat "$work/parts/kinloom.pid")"
    killed=1
  fi
}
e2e_start "$work/parts/go.sh"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the killed run did not end"
[ $killed = 1 ] || e2e_fail "the run ended before it could be killed in a family"
[ "$(run_exit_status)" = 137 ] || e2e_fail "the killed run ended with $(run_exit_status)"
journal_hot || e2e_fail "no journal was left by the killed run"
e2e_end

# Started again with menu R: the box of the opening, then the rest of the run.
unset -f run_each_turn
RUN_MENU_ANSWER=r
run_start "$work/parts"
run_answer_until "stopped in the middle of a family" 60 || e2e_fail "the restarted run did not open its files"
e2e_screen | grep -qF "stopped in the middle of a family" || e2e_fail "the opening did not say what it undid"
run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the restarted run did not end"
[ "$(run_exit_status)" = 0 ] || e2e_fail "the restarted run ended with $(run_exit_status)"
[ ! -e "$journal" ] || e2e_fail "the journal is left after the completed run"
grep -qF "The last Merge run into Source #1 stopped in the middle of a family; the family's changes were undone" \
  "$work/parts/COMPARE.LOG" || e2e_fail "the log does not say what the opening undid"

"$build/pafdump" --check "$work/parts/demo1" >/dev/null || e2e_fail "pafdump --check fails the continued merge"
mask() { "$build/pafdump" "$1" | sed -E 's/on [0-9]{2}-[0-9]{2}-[0-9]{4} at [0-9]{2}:[0-9]{2}/on DATE at TIME/g' \
  | sed "s|$1|DIR|g"; }
if ! diff <(mask "$work/whole/demo1") <(mask "$work/parts/demo1") >"$work/diff.txt"; then
  head -40 "$work/diff.txt" >&2
  e2e_fail "the killed and continued merge differs from the uninterrupted one"
fi
echo "run_killed: ok"
