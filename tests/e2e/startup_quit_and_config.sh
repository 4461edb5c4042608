#!/usr/bin/env bash
# How Kinloom ends and which configuration it writes, through the real program:
# - menu Q then y is a quit, not an error: exit status 0 and a plain closing line;
# - started in a folder without VARK.DEF, it says so and offers to make one here from
#   the installed copy: y makes it (the same bytes), and menu E edits that one; n runs
#   on the installed copy, and menu E then edits nothing. The installed file never changes;
# - --help lists the exit statuses.
# Usage: bash startup_quit_and_config.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_need kinloom
prog="$build/kinloom"
e2e_workdir quit
shipped="$src/share/VARK.DEF"
before=$(sha256sum <"$shipped")

"$prog" --help </dev/null >"$work/help.out"
for want in 'Exit status:' '0  the run completed, or you quit' '1  an error' '2  the run was stopped safely'; do
  grep -qF -- "$want" "$work/help.out" || e2e_fail "--help lacks: $want"
done

# Kinloom in a folder of its own, its status and output kept in files.
start_in() {
  local dir=$1
  mkdir -p "$dir"
  cat >"$dir/go.sh" <<EOS
#!/usr/bin/env bash
cd "$dir" || exit 99
"$prog" >"$dir/out.txt" 2>"$dir/err.txt"
echo "KINLOOM-EXIT=\$?"
exec sleep 600
EOS
  chmod +x "$dir/go.sh"
  e2e_start "$dir/go.sh"
}
status() { e2e_screen | sed -n 's/.*KINLOOM-EXIT=\([0-9]*\).*/\1/p' | tail -1; }
past_reminder() {
  e2e_wait_for ' BackUp Reminder ' 10 || e2e_fail "no back-up reminder"
  e2e_keys n
  e2e_wait_for 'Options & Directories' 5 || e2e_fail "no options menu"
}
quit_from_menu() {
  e2e_keys Q
  e2e_wait_for 'YOU Tried to QUIT the Program' 5 || e2e_fail "Q asked nothing"
  e2e_keys y
  e2e_wait_for 'KINLOOM-EXIT=' 10 || e2e_fail "y did not end the program"
}

# 1. No VARK.DEF here, y: the copy is made here and menu E edits it.
dir="$work/yes"
start_in "$dir"
e2e_wait_for ' No VARK.DEF here ' 10 || e2e_fail "no offer to make VARK.DEF here"
e2e_wait_for 'There is no VARK.DEF in this folder' 5 || e2e_fail "the box does not say why"
e2e_keys y
e2e_wait_for " Made $dir/VARK.DEF" 5 || e2e_fail "the copy was not reported"
e2e_keys Enter
cmp -s "$shipped" "$dir/VARK.DEF" || e2e_fail "VARK.DEF here is not the installed one's copy"
past_reminder
e2e_keys E
e2e_wait_for "Editing Default file: $dir/VARK.DEF" 5 || e2e_fail "menu E does not edit the copy here"
e2e_keys F4
e2e_wait_for 'Options & Directories' 5 || e2e_fail "no menu after the editor"
quit_from_menu
[ "$(status)" = 0 ] || e2e_fail "a quit from the menu ended with status $(status)"
grep -qE 'Kinloom ended at your request\.$' "$dir/out.txt" || e2e_fail "no plain closing line: $(cat "$dir/out.txt")"
! grep -qi 'error' "$dir/out.txt" "$dir/err.txt" || e2e_fail "a quit reported as an error"
e2e_end

# 2. No VARK.DEF here, n: the installed one is used as it is and menu E edits nothing.
dir="$work/no"
start_in "$dir"
e2e_wait_for ' No VARK.DEF here ' 10 || e2e_fail "no offer to make VARK.DEF here"
e2e_keys n
past_reminder
e2e_keys E
e2e_wait_for ' No VARK.DEF here ' 5 || e2e_fail "menu E on the installed file did not offer the copy"
e2e_keys n
e2e_wait_for 'is left as it is: nothing to edit' 5 || e2e_fail "no word that nothing is edited"
e2e_keys Enter
e2e_wait_for 'Options & Directories' 5
! grep -qF 'Editing Default file' <<<"$(e2e_screen)" || e2e_fail "the installed file is in the editor"
quit_from_menu
[ "$(status)" = 0 ] || e2e_fail "a quit from the menu ended with status $(status)"
[ ! -e "$dir/VARK.DEF" ] || e2e_fail "VARK.DEF made although n was answered"
[ "$(sha256sum <"$shipped")" = "$before" ] || e2e_fail "the installed VARK.DEF changed"
echo "startup quit and config: ok"
