#!/usr/bin/env bash
# A Merge run with Source #2 named as the demo's second .ged file gives Source #1 the
# same bytes as a Merge run with the file converted first by hand (pafmake), and
# leaves no converted folder behind.
# Usage: bash run_merge_ged_source.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom

e2e_workdir e2e-mergesrc
run_prepare "$work" N
cp -r "$work/demo1" "$work/demo1-before"

# The six files' bytes, the minute in the change notes' "on DATE at HH:MM" aside.
digest() {
  local f
  for f in "$1"/*.DAT; do
    echo "$(basename "$f") $(LC_ALL=C sed -e 's/ at [0-9][0-9]:[0-9][0-9]/ at HH:MM/g' "$f" | sha256sum)"
  done
}

merge() {
  run_through "$work" "Merge run ($1)"
}

merge "folder form"
by_hand=$(digest "$work/demo1")
rm -rf "$work/demo1" "$work"/KLBACKUP* "$work/demo1"/KLBACKUP* "$work/COMPARE.LOG"
cp -r "$work/demo1-before" "$work/demo1"

cp "$src/share/demo/demo2.ged" "$work/demo2.ged"
sed -i -e 's|^PATH2\$ = .*|PATH2$ = demo2.ged|' "$work/VARK.DEF"
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
merge ".ged form"
in_run=$(digest "$work/demo1")
[ "$in_run" = "$by_hand" ] || e2e_fail "Source #1 differs: $(diff <(echo "$by_hand") <(echo "$in_run"))"
[ "$by_hand" != "$(digest "$work/demo1-before")" ] || e2e_fail "the Merge run changed nothing"
[ -z "$(ls -A "$work/tmp")" ] || e2e_fail "left in the temporary folder: $(ls -A "$work/tmp")"
echo "run_merge_ged_source: ok"
