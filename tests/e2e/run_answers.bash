# Helpers for the whole-run tests: a Kinloom run in tmux answered by script.
# Source after lib.sh.
#
#   run_prepare DIR MODE        demo databases built with pafmake into DIR/demo1 and
#                               DIR/demo2, and DIR/VARK.DEF from the shipped one with
#                               COMPARE / MERGE = MODE (Y or N)
#   run_start DIR               kinloom started in DIR; "KINLOOM-EXIT=<status>" shows
#                               when it has ended
#   run_answer_until TEXT [S]   answers every question the same way until TEXT is on
#                               the screen (or the program has ended); S seconds at most
#   run_exit_status             the status after KINLOOM-EXIT=
#   run_through DIR WHAT        kinloom started in DIR and answered to its end, which
#                               must be status 0 (WHAT names the run in a failure);
#                               the session is ended afterwards
#   run_stop_in_first_family LOG
#                               the next run is stopped (F3, then q) as soon as LOG
#                               shows that the first family has begun; $stopped is 1
#                               once the keys went
#   run_same_merge DIR1 DIR2    whether two merged Source #1 folders hold the same
#                               records (pafdump), the times in the change notes
#                               aside; a difference's first lines go to standard error
#
# The answers never refuse: values are replaced, changes saved, records added, the
# persons offered by the manual pairing taken. Some answers can be chosen:
#   RUN_CHECK_ANSWER  the data-check question at the end of a Merge run (default n)
#   RUN_MENU_ANSWER   the options menu (default c; r restarts)
#   RUN_QUIT_ANSWER   the question of the quit keys (default c, go on; q stops safely)
# A function run_each_turn, when defined, is called before every look at the screen.

RUN_CHECK_ANSWER=${RUN_CHECK_ANSWER:-n}
RUN_MENU_ANSWER=${RUN_MENU_ANSWER:-c}
RUN_QUIT_ANSWER=${RUN_QUIT_ANSWER:-c}
RUN_KEYS_SENT=0

run_prepare() {
  local dir=$1 mode=$2 g n
  mkdir -p "$dir"
  for g in "$src"/share/demo/*.ged; do
    n=$(basename "$g" .ged)
    rm -rf "${dir:?}/$n"
    mkdir -p "$dir/$n"
    "$build/pafmake" --quiet "$g" "$dir/$n" >/dev/null || e2e_fail "pafmake failed on $g"
  done
  sed -e "s/^COMPARE \/ MERGE = .*/COMPARE \/ MERGE = $mode/" "$src/share/VARK.DEF" >"$dir/VARK.DEF"
}

run_start() {
  local dir=$1
  cat >"$dir/go.sh" <<EOF
#!/usr/bin/env bash
cd "$dir" || exit 99
"$build/kinloom"
echo "KINLOOM-EXIT=\$?"
exec sleep 600
EOF
  chmod +x "$dir/go.sh"
  e2e_start "$dir/go.sh"
}

run_through() {
  run_start "$1"
  run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "the $2 did not end"
  [ "$(run_exit_status)" = 0 ] || e2e_fail "the $2 ended with status $(run_exit_status)"
  e2e_end
}

run_stop_in_first_family() {
  RUN_STOP_LOG=$1
  RUN_QUIT_ANSWER=q
  stopped=0
  # The starting person has been compared (one "<Comp>" line) and the first family
  # has begun (the next).
  run_each_turn() {
    if [ $stopped = 0 ] && [ -f "$RUN_STOP_LOG" ] &&
      [ "$(grep -cE '^ +M?RIN # +[0-9]+ <Comp>' "$RUN_STOP_LOG")" -ge 2 ]; then
      e2e_keys F3
      stopped=1
    fi
  }
}

run_same_merge() {
  local diffs
  # pafdump names the folder it reads; the date and minute of a change note differ.
  mask() { "$build/pafdump" "$1" | sed -E 's/on [0-9]{2}-[0-9]{2}-[0-9]{4} at [0-9]{2}:[0-9]{2}/on DATE at TIME/g' \
    | sed "s|$1|DIR|g"; }
  diffs=$(diff <(mask "$1") <(mask "$2")) && return 0
  head -40 <<<"$diffs" >&2
  return 1
}

run_exit_status() { e2e_screen | sed -n 's/.*KINLOOM-EXIT=\([0-9]*\).*/\1/p' | tail -1; }

# The key that answers the question on Screen; empty when there is none (working).
run_key_for() {
  local s=$1
  case "$s" in
    *"KINLOOM-EXIT="*) echo "" ;;
    # Dialogs first: each is drawn over the screen it interrupts.
    *"YOU Tried to QUIT"*) echo "$RUN_QUIT_ANSWER" ;;
    *"Program will stop at the end of this family!"*) echo Enter ;;
    *"Do you Want the check data Files?"*) echo "$RUN_CHECK_ANSWER" ;;
    *"Press d/r/n/2/<ESC>"*) echo r ;;
    *"d/r/[n]/<ESC>"*) echo r ;;
    *"Do you want to save these changes?"*) echo y ;;
    *"Press 'S' to skip viewing"*) echo s ;;
    *"Curser Keys to Move, (ESC) to end"*) echo Escape ;;
    *"F2 - SAVE"*) echo F2 ;;
    *"Are these two individuals the same?"*) echo y ;;
    *"Do you want to see the list of Individuals again?"*) echo n ;;
    *"Do you want to truncate this family line?"*) echo n ;;
    *"Press S/Q/[R]"*) echo r ;;
    *"Press s/q/c"*) echo c ;;
    *"Are these the Correct data files?"*) echo y ;;
    *"Quit?  ...  y/[n]"*) echo n ;;
    *"Path and file name for restart file"*) echo Enter ;;
    *"Options & Directories"*) echo "$RUN_MENU_ANSWER" ;;
    *" y/n "*) echo y ;;
    *"Press any key"* | *"Press a key"*) echo Enter ;;
    *) echo "" ;;
  esac
}

run_answer_until() {
  local until=$1 secs=${2:-120}
  local deadline=$(( $(e2e_now_ms) + secs * 1000 ))
  local screen key last="" same=0 settled=""
  while :; do
    if declare -F run_each_turn >/dev/null; then run_each_turn; fi
    screen=$(e2e_screen)
    if grep -qF -- "$until" <<<"$screen"; then return 0; fi
    if grep -qF -- "KINLOOM-EXIT=" <<<"$screen"; then return 0; fi
    if [ "$(e2e_now_ms)" -ge "$deadline" ]; then
      echo "e2e: no end of the run after ${secs}s; waiting for: $until" >&2
      e2e_screen >&2
      return 1
    fi
    key=$(run_key_for "$screen")
    if [ -z "$key" ]; then
      sleep 0.02
      continue
    fi
    # Only a screen that stays the same for one look: tmux may show one half redrawn,
    # the question before still on it, and its answer would go to the next question.
    if [ "$screen" != "$settled" ]; then
      settled=$screen
      sleep 0.02
      continue
    fi
    # One key per question: wait for the screen to move on before answering again;
    # a question that stays (the key came while the screen was being drawn) is
    # answered again after a while.
    if [ "$screen" = "$last" ]; then
      same=$((same + 1))
      if [ $same -lt 50 ]; then
        sleep 0.02
        continue
      fi
    fi
    e2e_keys "$key"
    RUN_KEYS_SENT=$((RUN_KEYS_SENT + 1))
    [ -z "${RUN_TRACE:-}" ] || echo "answer $RUN_KEYS_SENT: $key" \
      "($(grep -oE "[A-Za-z][A-Za-z' ]*(\?|y/n|<ESC>|S/Q/\[R\]|s/q/c|SAVE|to end)" <<<"$screen" | tail -1))" >&2
    last=$screen
    same=0
  done
}
