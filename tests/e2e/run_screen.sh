#!/usr/bin/env bash
# The run screen and the progress screens on the demo databases, in Merge mode.
#  1. A whole run: F5 at the first record screen shows the progress screen with the name
#     counts of both NAME2.DAT files as pafdump reads them (Source #1 with the names the
#     cross-reference added); F7 the family page; one notes screen and its F9 swap; the
#     progress display of the run end against the log's final summary. Afterwards every
#     Source #2 name is in Source #1 once, its files are in order and Source #2 is as it
#     was.
#  2. The same databases with MAX NAME SIZE one short of what the names need: the
#     cross-reference stops with its message over the run screen, which shows the scale,
#     the bars and the name counts under them; the names added before the stop are
#     undone as the program ends (the run never reached its first family boundary).
# Usage: bash run_screen.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$src/tests/e2e/run_answers.bash"
e2e_need kinloom pafmake pafdump
e2e_workdir e2e-runscreen

# --- what pafdump reads --------------------------------------------------------------
# The record count of one file of a set: count DIR NAME2.DAT
count() { "$build/pafdump" "$1" | awk -v f="$2" '$1 == f && n == "" { n = $3; sub(",", "", n) } END { print n }'; }
# The keys of the name tree (texts upper-cased), sorted, one a line.
name_keys() {
  "$build/pafdump" "$1" | sed -n 's/^name [0-9]* *less [0-9-]* *greater [0-9-]* *"\(.*\)"$/\1/p' \
    | tr 'a-z' 'A-Z' | LC_ALL=C sort
}

# --- the screen ----------------------------------------------------------------------
# Row R of the screen (trailing blanks dropped, as tmux gives it).
row() { e2e_screen | sed -n "$1p"; }
# Substrings count characters, not bytes: the screen holds box and block characters.
at() { local line=$1 col=$2 len=$3; printf '%s' "${line:col-1:len}"; }
# A row that does not show what it should at once gets a moment: a screen reaches tmux
# in more than one piece.
expect_row() {
  local r=$1 want=$2 got deadline=$(( $(e2e_now_ms) + 3000 ))
  while got=$(row "$r") && [ "$got" != "$want" ]; do
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "row $r is
  '$got', expected
  '$want'"
    sleep 0.02
  done
}
expect_at() {
  local r=$1 col=$2 want=$3 got deadline=$(( $(e2e_now_ms) + 3000 ))
  while got=$(at "$(row "$r")" "$col" "${#want}") && [ "$got" != "$want" ]; do
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "row $r, column $col shows '$got', expected '$want'"
    sleep 0.02
  done
}
repeat() { local s="" i; for ((i = 0; i < $2; i++)); do s+=$1; done; printf '%s' "$s"; }
# A progress bar as drawn from its column: Count of Total of 36 full blocks, the rest shade.
bar() {
  local c=$1 t=$2 len=0
  [ "$t" -gt 0 ] && [ "$c" -gt 0 ] && len=$(( (c * 72 + t) / (2 * t) ))
  [ $len -gt 36 ] && len=36
  repeat █ $len
  repeat ░ $((36 - len))
}
# One count line of a half: "    CCCCC /TTTTT :Label" in a 33-column field.
counts() { printf '    %5d /%5d :%-15s' "$1" "$2" "$3"; }
# A bar row and its count row for both halves (the divider between them).
expect_bars() {
  local r=$1 label=$2 c1=$3 t1=$4 c2=$5 t2=$6
  expect_row "$r" " $(bar "$c1" "$t1") * $(bar "$c2" "$t2")"
  local line; line="$(counts "$c1" "$t1" "$label")     *$(counts "$c2" "$t2" "$label")"
  expect_row $((r + 1)) "${line%"${line##*[! ]}"}"
}
scale='0       25%      50%      75%     100%'

wait_exit() {
  e2e_wait_for "KINLOOM-EXIT=" "${2:-10}" || e2e_fail "kinloom did not end"
  [ "$(run_exit_status)" = "$1" ] || e2e_fail "kinloom ended with $(run_exit_status), expected $1"
}

# --- the demo databases as pafmake makes them -----------------------------------------
mkdir -p "$work/pristine1" "$work/pristine2"
"$build/pafmake" --quiet "$src/share/demo/demo1.ged" "$work/pristine1" >/dev/null
"$build/pafmake" --quiet "$src/share/demo/demo2.ged" "$work/pristine2" >/dev/null
names1=$(count "$work/pristine1" NAME2.DAT) names2=$(count "$work/pristine2" NAME2.DAT)
indiv1=$(count "$work/pristine1" INDIV2.DAT) indiv2=$(count "$work/pristine2" INDIV2.DAT)
marr1=$(count "$work/pristine1" MARR2.DAT) marr2=$(count "$work/pristine2" MARR2.DAT)
notes1=$(count "$work/pristine1" NOTES2.DAT) notes2=$(count "$work/pristine2" NOTES2.DAT)
name_keys "$work/pristine1" >"$work/keys1"
name_keys "$work/pristine2" | uniq >"$work/keys2"
# The texts of Source #2 that Source #1 lacks: each is added once.
missing=$(LC_ALL=C comm -13 "$work/keys1" "$work/keys2" | wc -l)
[ "$missing" -gt 0 ] || e2e_fail "the demo databases have no names to add"

# --- 1. a whole Merge run -------------------------------------------------------------
dir="$work/merge"
run_prepare "$dir" N
run_start "$dir"
run_answer_until "F5 - DISPLAY PROGRESS" 30 || e2e_fail "no record screen with F5 offered"
e2e_wait_for "INDIVIDUAL INFORMATION" 5 || e2e_fail "the first record screen is not the individual screen"

# The names were cross-referenced and written at once: NAME2.DAT of Source #1 has grown.
now1=$(count "$dir/demo1" NAME2.DAT)
[ "$now1" = $((names1 + missing)) ] || e2e_fail "Source #1 has $now1 names, expected $names1 + $missing"

e2e_keys F5
e2e_wait_for "Press any key to Continue" 5 || e2e_fail "F5 showed no progress screen"
e2e_wait_for ":Note Segments" 2 || e2e_fail "the progress screen has no note bars"
expect_at 4 32 "Kinloom, Ver 2.03"
expect_at 6 29 "for PAF DATA FILES 2.x"
expect_row 11 "*** Original / Source #1 ****************************** Compared / Source #2 **"
expect_at 12 2 " Title     :Ashgrove family, first r *"
expect_at 13 2 " Submitter :Ruth Ashgrove            *"
expect_row 15 "$scale*$scale"
# Nothing compared yet: the first person is being compared; each note count starts at 1.
expect_bars 16 "Name Entries" "$now1" "$now1" "$names2" "$names2"
expect_bars 18 "RIN Entries" 0 "$indiv1" 0 "$indiv2"
expect_bars 20 "MRIN entries" 0 "$marr1" 0 "$marr2"
expect_bars 22 "Note Segments" 1 "$notes1" 1 "$notes2"
legends=$(row 25)
grep -qF "F1 - HELP" <<<"$legends" && grep -qF "F3 = STOP PROGRAM" <<<"$legends" || e2e_fail "F1 and F3 not offered: $legends"
! grep -qF "F5 - DISPLAY PROGRESS" <<<"$legends" || e2e_fail "F5 still offered on its own screen"
e2e_keys Enter
e2e_wait_gone "Press any key to Continue" 5 || e2e_fail "a key did not close the progress screen"
e2e_wait_for "INDIVIDUAL INFORMATION" 5 || e2e_fail "the individual screen did not come back"

# F7: the family page, page 0, as the run start left it: no parents, the starting
# person as the one child of each source.
e2e_keys F7
e2e_wait_for "Press any key to Continue" 5 || e2e_fail "F7 showed no family page"
expect_row 5 ",$(repeat ' ' 37)*,"
expect_at 7 36 "CHILDREN"
expect_row 8 " ASHGROVE, Leonard$(repeat ' ' 20)* ASHGROVE, Leonard"
e2e_keys Enter
e2e_wait_gone "Press any key to Continue" 5 || e2e_fail "a key did not close the family page"

# The individual screen: labels centred on column 40, values in their columns.
e2e_wait_for "INDIVIDUAL INFORMATION" 5 || e2e_fail "the individual screen did not come back"
expect_at 1 29 "INDIVIDUAL INFORMATION"
expect_row 3 "*** Original / Source #1 ****************************** Compared / Source #2 **"
expect_row 4 " #    1$(repeat ' ' 31)RIN$(repeat ' ' 29)#    1"
expect_row 5 "ASHGROVE, Leonard$(repeat ' ' 20)NAME ASHGROVE, Leonard"
expect_at 6 38 "ID #  LA-1897"
expect_at 7 1 " 10 Jul 1897$(repeat ' ' 22)BIRTH DATE  10 Jul 1897"
expect_at 15 37 "SPOUSE Not Available"
expect_at 16 37 "MOTHER HOLMES, Gertrude"
expect_at 17 37 "FATHER ASHGROVE, Arthur"

# The first notes screen: both halves, the header bars, F9 swapping them.
run_answer_until "Press 'S' to skip viewing" 20 || e2e_fail "no notes question"
e2e_keys Enter
e2e_wait_for "Curser Keys to Move, (ESC) to end" 5 || e2e_fail "no notes screen"
# The name has the blanks of its missing name parts.
name="ASHGROVE, Leonard   "
expect_row 1 "Curser Keys to Move, (ESC) to end       Notes #1 for ASHGROVE, Leonard"
expect_row 13 "$(repeat ░ 23) Notes #2 for $name $(repeat ░ 22)"
expect_row 3 "Leonard kept the family bible; the dates of the older"
expect_row 15 "Leonard kept the family bible; the dates of the older"
expect_at 25 57 " F9 - SWAP SCREEN"
e2e_keys F9
expect_row 13 "Curser Keys to Move, (ESC) to end       Notes #2 for ASHGROVE, Leonard"
expect_row 1 "$(repeat ░ 23) Notes #1 for $name $(repeat ░ 22)"
e2e_keys Down  # the lower half scrolls now, by one line
expect_row 14 "Leonard kept the family bible; the dates of the older"
expect_row 3 "Leonard kept the family bible; the dates of the older"
e2e_keys Escape
e2e_wait_gone "Curser Keys to Move" 5 || e2e_fail "Esc did not close the notes screen"

# The rest of the run; the progress display of its end against the log's summary.
run_answer_until "Do you Want the check data Files?" 60 || e2e_fail "the run did not reach its end"
e2e_wait_for "Execution time was" 5 || e2e_fail "no execution time at the end"
log="$dir/COMPARE.LOG"
# The last "##### RIN Entries" line with two numbers is the final summary's.
summary() { tr -d '\r' <"$log" | awk -v l="$1" '$2 == l && $3 == "Entries" && $4 ~ /^[0-9]+$/ { v = $1 " " $4 } END { print v }'; }
read -r cmp1 cmp2 <<<"$(summary RIN)"
read -r mcmp1 mcmp2 <<<"$(summary MRIN)"
[ -n "$cmp1" ] && [ -n "$mcmp1" ] || e2e_fail "no counts in the final summary of the log"
end1=$(count "$dir/demo1" NAME2.DAT)
[ "$end1" = "$now1" ] || e2e_fail "names were added after the cross-reference"
expect_bars 16 "Name Entries" "$end1" "$end1" "$names2" "$names2"
expect_bars 18 "RIN Entries" "$cmp1" "$(count "$dir/demo1" INDIV2.DAT)" "$cmp2" "$indiv2"
expect_bars 20 "MRIN entries" "$mcmp1" "$(count "$dir/demo1" MARR2.DAT)" "$mcmp2" "$marr2"
e2e_keys n
wait_exit 0

"$build/pafdump" --check "$dir/demo1" >"$work/check.txt" || { cat "$work/check.txt" >&2; e2e_fail "Source #1 is not in order"; }
for f in "$work/pristine2"/*; do
  cmp -s "$f" "$dir/demo2/$(basename "$f")" || e2e_fail "Source #2 changed: $(basename "$f")"
done
name_keys "$dir/demo1" >"$work/keys1.after"
dups=$(uniq -d "$work/keys1.after")
[ -z "$dups" ] || e2e_fail "names twice in Source #1: $dups"
lacking=$(LC_ALL=C comm -13 "$work/keys1.after" "$work/keys2")
[ -z "$lacking" ] || e2e_fail "Source #2 names not in Source #1: $lacking"
e2e_end

# --- 2. the run screen, held by the names that do not fit ------------------------------
dir="$work/small"
max=$((names1 + missing - 1))
[ "$max" -ge "$names2" ] || e2e_fail "the demo databases cannot show the stop: $max < $names2"
run_prepare "$dir" N
sed -i "s/^MAX NAME SIZE = .*/MAX NAME SIZE = $max/" "$dir/VARK.DEF"
run_start "$dir"
run_answer_until "Change so MAX NAME SIZE" 30 || e2e_fail "the cross-reference did not stop"
e2e_wait_for " Change so MAX NAME SIZE in 'VARK.DEF' is larger than  $((max + 1)) " 1 ||
  e2e_fail "the message does not name $((max + 1))"
expect_row 11 "*** Original / Source #1 ****************************** Compared / Source #2 **"
expect_at 12 2 " Title     :Ashgrove family, first r * Title     :Ashgrove family, cousin"
expect_row 15 "$scale*$scale"
# Source #1's names loaded (their bar full); Source #2 at the name that did not fit.
line=$(row 17)
at_name=$(at "$line" 44 5)
at_name=${at_name// /}
[[ "$at_name" =~ ^[0-9]+$ ]] && [ "$at_name" -ge 1 ] && [ "$at_name" -le "$names2" ] ||
  e2e_fail "no name number under the Source #2 bar: $line"
expect_bars 16 "Name Entries" "$names1" "$names1" "$at_name" "$names2"
! grep -qF "F3 = STOP PROGRAM" <<<"$(row 25)" || e2e_fail "F3 offered while the names are cross-referenced"
e2e_keys r
wait_exit 1
# A Merge run that ends before its first family is done leaves Source #1 as it was:
# the names added before the stop are undone with the rest of that first step.
for f in "$work/pristine1"/*; do
  cmp -s "$f" "$dir/demo1/$(basename "$f")" || e2e_fail "Source #1 changed by the stopped run: $(basename "$f")"
done
[ ! -e "$dir/demo1/KINLOOM.JNL" ] || e2e_fail "the journal is left after the stop"
"$build/pafdump" --check "$dir/demo1" >"$work/check.txt" || { cat "$work/check.txt" >&2; e2e_fail "Source #1 is not in order after the stop"; }
for f in "$work/pristine2"/*; do
  cmp -s "$f" "$dir/demo2/$(basename "$f")" || e2e_fail "Source #2 changed: $(basename "$f")"
done
echo "run_screen: ok"
