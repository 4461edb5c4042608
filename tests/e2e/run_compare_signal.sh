#!/usr/bin/env bash
# A Compare run of the demo databases ended by SIGTERM (at the question whether the
# data files are the right ones) and by SIGHUP (in the middle of the run, at a
# question): each time the program ends as a quit does, with status 0, the working
# copies are removed and Source #1 is byte for byte what it was. The log of the run
# ended in the middle says last how it ended.
# Usage: bash run_compare_signal.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
source "$src/tests/e2e/lib.sh"
source "$src/tests/e2e/run_answers.bash"
[ -x "$build/kinloom" ] || e2e_fail "no $build/kinloom"

work=$(mktemp -d "${TMPDIR:-/tmp}/kinloom-e2e-compare-signal.XXXXXX")
trap 'e2e_end; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# Kinloom started so that its pid is known.
start_with_pid() {
  local dir=$1
  cat >"$dir/go.sh" <<EOF
#!/usr/bin/env bash
cd "$dir" || exit 99
bash -c 'echo \$\$ >kinloom.pid; exec "$build/kinloom"'
status=\$?
echo "KINLOOM-EXIT=\$status"
exec sleep 600
EOF
  chmod +x "$dir/go.sh"
  e2e_start "$dir/go.sh"
}

# Signal SIG sent once WHEN (a function) says so; the run answered until it ends.
signalled_run() {
  local name=$1 sig=$2
  local dir="$work/$name"
  run_prepare "$dir" Y
  # Each pair asked about: questions to be at when the signal comes.
  sed -i 's/^PAIR IDENTICAL RECORDS = .*/PAIR IDENTICAL RECORDS = N/' "$dir/VARK.DEF"
  RUN_KEYS_SENT=0
  local before
  before=$(cd "$dir/demo1" && sha256sum -- *)
  sent=0
  run_each_turn() {
    [ $sent = 0 ] && when "$dir" || return 0
    [ -n "$(find "$dir/demo1" -maxdepth 1 -iname tempvark)" ] || e2e_fail "$name: no working copies to remove"
    kill "-$sig" "$(cat "$dir/kinloom.pid")"
    sent=1
  }
  start_with_pid "$dir"
  run_answer_until "KINLOOM-EXIT=" 240 || e2e_fail "$name: the run did not end"
  unset -f run_each_turn
  [ $sent = 1 ] || e2e_fail "$name: the run ended before the signal"
  [ "$(run_exit_status)" = 0 ] || e2e_fail "$name: kinloom ended with status $(run_exit_status)"
  e2e_screen | grep -qF "Kinloom ended at once on signal" || e2e_fail "$name: no word of the signal"
  if [ -f "$dir/COMPARE.LOG" ]; then
    tail -n 1 "$dir/COMPARE.LOG" | grep -qF "Kinloom ended at once on signal" || e2e_fail "$name: the log does not say how the run ended"
  elif [ "$name" = in-the-run ]; then
    e2e_fail "$name: no log"
  fi
  [ -z "$(find "$dir/demo1" -maxdepth 1 -iname tempvark)" ] || e2e_fail "$name: the working copies are still there"
  [ "$before" = "$(cd "$dir/demo1" && sha256sum -- *)" ] || e2e_fail "$name: Source #1 was changed"
  e2e_end
}

when() { e2e_screen | grep -qF "Are these the Correct data files?"; }
signalled_run at-the-files TERM

when() { [ "$RUN_KEYS_SENT" -ge 4 ] && e2e_screen | grep -qF "Are these two individuals the same?"; }
signalled_run in-the-run HUP

echo "run_compare_signal: ok"
