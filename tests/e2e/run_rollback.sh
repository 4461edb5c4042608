#!/usr/bin/env bash
# A whole Merge run of the demo databases backs Source #1 up before it writes; the
# backup is named in the log; menu R afterwards finds no run to continue; and
# `kinloom --rollback` puts the six data files back byte for byte.
# Usage: bash run_rollback.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom

e2e_workdir e2e-rollback
files="INDIV2.DAT MARR2.DAT NAME2.DAT NOTES2.DAT REPTITL2.DAT NAMADD2.DAT"

run_prepare "$work" N
mkdir "$work/before"
for f in $files; do cp "$work/demo1/$f" "$work/before/$f"; done

run_through "$work" "merge"
backup=$(ls -d "$work"/demo1/KLBACKUP/*/ 2>/dev/null | head -1)
[ -n "$backup" ] && [ -f "$backup/KLBACKUP.SUM" ] || e2e_fail "no verified backup in demo1/KLBACKUP"
for f in $files; do cmp -s "$work/before/$f" "$backup/$f" || e2e_fail "the backup's $f is not the file before the run"; done
grep -qF "Source #1 was backed up to" "$work/COMPARE.LOG" || e2e_fail "the log does not name the backup"
changed=0
for f in $files; do cmp -s "$work/before/$f" "$work/demo1/$f" || changed=1; done
[ $changed = 1 ] || e2e_fail "the merge changed nothing, so the rollback shows nothing"

# Menu R after the completed run: nothing to continue, said plainly.
run_start "$work"
e2e_wait_for "Quit?  ...  y/[n]" || e2e_fail "no reminder"
e2e_keys n
e2e_wait_for "Options & Directories" || e2e_fail "no menu"
e2e_keys r
e2e_wait_for "Path and file name for restart file" || e2e_fail "no restart file question"
e2e_keys Enter
e2e_wait_for "No stopped run to continue: there is no restart file" || e2e_fail "menu R did not say there is nothing to continue"
e2e_keys n
e2e_wait_for "Options & Directories" || e2e_fail "not back in the menu"
grep -qF "B - Back to the backup of Source #1" <<<"$(e2e_screen)" || e2e_fail "the menu offers no rollback"
e2e_keys q
e2e_wait_for "YOU Tried to QUIT" || e2e_fail "no quit question"
e2e_keys y
e2e_wait_for "KINLOOM-EXIT=" || e2e_fail "the program did not end"
e2e_end

# The command line: asked, naming the date; then every file as it was.
out=$(cd "$work" && printf 'y\n' | "$build/kinloom" --rollback VARK.DEF) || e2e_fail "--rollback failed: $out"
grep -qE "back to its backup of [0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}" <<<"$out" ||
  e2e_fail "the question does not name the backup's date: $out"
grep -qF "Restored:" <<<"$out" || e2e_fail "--rollback does not say what it restored: $out"
for f in $files; do cmp -s "$work/before/$f" "$work/demo1/$f" || e2e_fail "$f is not as it was before the run"; done
grep -qF "was rolled back to its backup" "$work/COMPARE.LOG" || e2e_fail "the rollback is not logged"
echo "run_rollback: ok"
