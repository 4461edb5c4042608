#!/usr/bin/env bash
# A newcomer's path with the run command's program on the demo databases: the title and
# the back-up reminder, n, the options menu, C, the title box with both demo titles and
# submitters, y. Then the same in Compare mode (M in the menu): TEMPVARK is made under
# Source #1 and the demo Source #1 files are byte for byte as pafmake made them.
# What follows "y" is not checked: the session is killed there.
# Usage: bash startup_newcomer.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_need kinloom pafmake
e2e_workdir newcomer

# The demo Source #1 as pafmake makes it, to compare with afterwards.
mkdir -p "$work/pristine"
"$build/pafmake" --quiet "$src/share/demo/demo1.ged" "$work/pristine" >/dev/null 2>&1

# Starts the run command's script on a fresh scratch folder and walks to the options menu.
to_menu() {
  e2e_start "env KINLOOM_DEMO_DIR=$1 bash $src/scripts/run-demo.sh $build"
  e2e_wait_for 'Kinloom, Ver 2.03' 15 || e2e_fail "no title screen"
  e2e_wait_for 'for PAF DATA FILES 2.x' 1
  e2e_wait_for ' BackUp Reminder ' 1
  e2e_wait_for 'Have you made a back up of your PAF Data files?' 1
  e2e_wait_for 'Quit?  ...  y/[n]' 1
  e2e_keys n
  e2e_wait_for 'Options & Directories' 5 || e2e_fail "no options menu after n"
  local screen want
  screen=$(e2e_screen)
  for want in 'C - Continue' '.   :DEMO1/' ',   :DEMO2/' "'   :COMPARE.LOG" 'E - Edit Configuration File' 'Q - Quit'; do
    grep -qF -- "$want" <<<"$screen" || e2e_fail "menu line missing: $want"
  done
}

# The title box of the two demo databases and the question under it.
check_title_box() {
  e2e_wait_for 'Are these the Correct data files?' 10 || e2e_fail "no title box after C"
  local screen want
  screen=$(e2e_screen)
  for want in ' Original / Source #1 ' ' Compared / Source #2 ' 'Title     :Ashgrove family, first r' \
              'Title     :Ashgrove family, cousin' 'Submitter :Ruth Ashgrove' 'Submitter :Harold Ashgrove' ' y/[n] '; do
    grep -qF -- "$want" <<<"$screen" || e2e_fail "title box lacks: $want"
  done
}

answer_yes() {
  e2e_keys y
  e2e_wait_gone 'Are these the Correct data files?' 10 || e2e_fail "y did not answer the question"
  e2e_end
}

# Merge mode, as the shipped configuration has it.
to_menu "$work/merge"
grep -qF 'M - Mode of Operation  ................  : Merge' <<<"$(e2e_screen)" || e2e_fail "not in Merge mode"
e2e_keys C
check_title_box
answer_yes
[ ! -e "$work/merge/demo1/TEMPVARK" ] || e2e_fail "Merge mode made working copies"

# Compare mode: the run opens copies in TEMPVARK and Source #1 stays as it was.
to_menu "$work/compare"
e2e_keys M
e2e_wait_for 'M - Mode of Operation  ................  : Compare' 5 || e2e_fail "M did not switch to Compare"
e2e_keys C
check_title_box
n=0
for f in "$work/pristine"/*.DAT; do
  copy="$work/compare/demo1/TEMPVARK/$(basename "$f")"
  cmp -s "$f" "$copy" || e2e_fail "working copy differs or is missing: $copy"
  n=$((n + 1))
done
[ "$n" -eq 6 ] || e2e_fail "expected 6 data files, found $n"
e2e_keys Escape  # n is the default answer: the menu again, showing the working directory
e2e_wait_for '.   :DEMO1/TEMPVARK/' 5 || e2e_fail "menu does not show the working directory"
e2e_keys C
check_title_box
[ ! -e "$work/compare/demo1/TEMPVARK/TEMPVARK" ] || e2e_fail "copies made a second time"
answer_yes
for f in "$work/pristine"/*.DAT; do
  cmp -s "$f" "$work/compare/demo1/$(basename "$f")" || e2e_fail "Source #1 changed: $(basename "$f")"
done
echo "startup newcomer: ok"
