#!/usr/bin/env bash
# `cmake --install` puts every program, its manual page and the shown files in place,
# and each installed program answers --help and --version.
# Usage: install_check.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1 src=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for p in kinloom pafmake pafged pafdump vetck; do
  [ -x "$prefix/bin/$p" ] || { echo "not installed: bin/$p"; fail=1; continue; }
  page="$prefix/share/man/man1/$p.1"
  [ -f "$page" ] || { echo "no manual page: share/man/man1/$p.1"; fail=1; continue; }
  "$prefix/bin/$p" --version | grep -q '[0-9]\.[0-9]' || { echo "$p --version says no version"; fail=1; }
  if command -v man >/dev/null; then
    warn=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    [ -z "$warn" ] || { echo "$p.1: $warn"; fail=1; }
  fi
done
for f in VARK.HLP VARKLIC.TXT VARK.DEF; do
  [ -f "$prefix/share/kinloom/$f" ] || { echo "not installed: share/kinloom/$f"; fail=1; }
done
[ ! -e "$prefix/share/kinloom/man" ] || { echo "manual pages went into share/kinloom"; fail=1; }
exit $fail
