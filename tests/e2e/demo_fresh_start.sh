#!/usr/bin/env bash
# The run command's demo folder and a stopped run's restart file: without
# KINLOOM_DEMO_FRESH the folder is kept (menu R can continue the run); with
# KINLOOM_DEMO_FRESH=1 the start is fresh: the old restart file and log are gone and
# the databases made anew. (That a completed continued run removes its restart file
# is run_restart.sh's.)
# Usage: bash demo_fresh_start.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_need kinloom pafmake
e2e_workdir demo-fresh
demo="$work/demo"

# The demo script started as `make run` starts it; quit at the menu.
demo_and_quit() {
  cat >"$work/go.sh" <<EOS
#!/usr/bin/env bash
env KINLOOM_DEMO_DIR="$demo" $1 bash "$src/scripts/run-demo.sh" "$build" 2>"$work/demo.err"
echo "DEMO-EXIT=\$?"
exec sleep 600
EOS
  chmod +x "$work/go.sh"
  e2e_start "$work/go.sh"
  e2e_wait_for ' BackUp Reminder ' 15 || e2e_fail "no back-up reminder"
  e2e_keys n
  e2e_wait_for 'Options & Directories' 5 || e2e_fail "no options menu"
  e2e_keys Q
  e2e_wait_for 'YOU Tried to QUIT the Program' 5
  e2e_keys y
  e2e_wait_for 'DEMO-EXIT=0' 10 || e2e_fail "the demo did not end with 0 after a quit"
  e2e_end
}

demo_and_quit ""
[ -f "$demo/VARK.DEF" ] && [ -d "$demo/demo1" ] || e2e_fail "no demo folder made"
# What a stopped run leaves there.
printf 'PATH1$ =DEMO1/\r\nEND DEF FILE = True\r\n' >"$demo/RESTART.VRK"
echo "old log" >"$demo/COMPARE.LOG"
touch "$demo/demo1/marker"

demo_and_quit ""
grep -qF "continuing in $demo" "$work/demo.err" || e2e_fail "the stopped run was not kept: $(cat "$work/demo.err")"
[ -f "$demo/RESTART.VRK" ] && [ -f "$demo/demo1/marker" ] || e2e_fail "the stopped run's folder was not kept"

demo_and_quit "KINLOOM_DEMO_FRESH=1"
! grep -qF "continuing" "$work/demo.err" || e2e_fail "a fresh start continued the old run"
[ ! -e "$demo/RESTART.VRK" ] || e2e_fail "a fresh start kept the old restart file"
[ ! -e "$demo/COMPARE.LOG" ] || e2e_fail "a fresh start kept the old log"
[ ! -e "$demo/demo1/marker" ] || e2e_fail "a fresh start kept the old databases"
[ -f "$demo/VARK.DEF" ] || e2e_fail "a fresh start made no VARK.DEF"
echo "demo fresh start: ok"
