#!/usr/bin/env bash
# A Merge run of the demo databases killed with SIGKILL in the middle of a family (a
# family boundary passed, the journal holding old records of the family being
# written), started again: the opening undoes the family and says so, menu R goes on
# from the last boundary, and Source #1 ends as after the run without a kill.
# Usage: bash run_killed.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom

e2e_workdir e2e-killed

# The run without a kill.
run_prepare "$work/whole" N
sed -i 's/^LINES TO COMPARE = .*/LINES TO COMPARE = Descendants/' "$work/whole/VARK.DEF"
run_through "$work/whole" "uninterrupted run"

# The same run, its program started so that its pid is known, killed while its
# journal holds a family that has changed Source #1. The program may pass a family
# boundary between the look at the journal and the kill: then the whole try is made again.
journal="$work/parts/demo1/KINLOOM.JNL"
# Each family boundary writes the next family's header over the journal; the family
# has changed Source #1 once the files differ from what they were when that header
# was first seen.
seen_header='' seen_files=''
family_changed() {
  [ -f "$journal" ] && [ "$(head -c 8 "$journal" | tr -d '\0')" = KLJRNL01 ] || return 1
  local len header files
  len=$(od -An -tu4 -j8 -N4 "$journal" | tr -d ' ')  # the header's body: the entries after it change
  header=$(head -c $((12 + ${len:-0} + 4)) "$journal" | md5sum)
  files=$(find "$work/parts/demo1" -maxdepth 1 -type f ! -name KINLOOM.JNL -print0 | sort -z | xargs -0 cat | md5sum)
  if [ "$header" != "$seen_header" ]; then
    seen_header=$header seen_files=$files
    return 1
  fi
  [ "$files" != "$seen_files" ]
}
# The kill comes while the program waits for an answer in such a family: a question
# on the screen, the family still under way a moment later.
run_each_turn() {
  [ $killed = 0 ] && [ -f "$work/parts/RESTART.VRK" ] && family_changed || return 0
  e2e_screen | grep -qF "Do you want to save these changes?" || return 0
  sleep 0.1
  family_changed || return 0
  kill -KILL "$(cat "$work/parts/kinloom.pid")"
  killed=1
}
for try in 1 2 3 4 5; do
  rm -rf "$work/parts"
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
  killed=0 seen_header='' seen_files=''
  e2e_start "$work/parts/go.sh"
  run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the killed run did not end"
  [ $killed = 1 ] || e2e_fail "the run ended before it could be killed in a family"
  [ "$(run_exit_status)" = 137 ] || e2e_fail "the killed run ended with $(run_exit_status)"
  e2e_end
  if family_changed; then break; fi
  [ $try -lt 5 ] || e2e_fail "no try left a journal behind"
done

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
run_same_merge "$work/whole/demo1" "$work/parts/demo1" || e2e_fail "the killed and continued merge differs from the uninterrupted one"
echo "run_killed: ok"
