#!/usr/bin/env bash
# Has an established genealogy program read what pafged writes: each GEDCOM file is
# made into a PAF 2.x file set (pafmake), written back out (pafged) and imported by
# gramps on the command line; its import report must find no errors and its summary
# the same numbers of people and families as pafged wrote.
# Usage: scripts/gramps-check.sh [BUILD_DIR [FILE.ged ...]]   (default: build, the demo
# files and the shared royal92.ged when it is there). Installs gramps when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[ $# -gt 0 ] && shift
case $build in /*) ;; *) build=$top/$build ;; esac
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  files=("$top"/share/demo/*.ged)
  for g in "$top/../shared/data/royal92.ged" "$top/../../shared/data/royal92.ged"; do
    [ -f "$g" ] && { files+=("$g"); break; }
  done
fi
for tool in pafmake pafged; do
  [ -x "$build/$tool" ] || { echo "gramps-check: $build/$tool is missing; build first (make build)" >&2; exit 2; }
done
if ! command -v gramps >/dev/null; then
  echo "gramps-check: installing gramps" >&2
  if [ "$(id -u)" = 0 ]; then apt-get install -y -q gramps >/dev/null; else sudo apt-get install -y -q gramps >/dev/null; fi
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kinloom-gramps.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home LANG=C.UTF-8  # gramps keeps its trees under HOME
mkdir -p "$HOME"
status=0
n=0
for g in "${files[@]}"; do
  n=$((n + 1))
  "$build/pafmake" --quiet "$g" "$work/set$n" >/dev/null
  counts=$("$build/pafged" -o "$work/out$n.ged" "$work/set$n")
  people=$(sed -n 's/.*: \([0-9]*\) individuals.*/\1/p' <<<"$counts")
  families=$(sed -n 's/.*individuals, \([0-9]*\) families.*/\1/p' <<<"$counts")
  gramps -y -C "tree$n" -i "$work/out$n.ged" >"$work/import$n.txt" 2>&1 || true
  gramps -y -O "tree$n" -a report -p "name=summary,off=txt,of=$work/summary$n.txt" >/dev/null 2>&1 || true
  report=$(grep -o "GEDCOM import report:.*" "$work/import$n.txt" | head -1)
  gp=$(sed -n 's/^Number of individuals: *\([0-9]*\).*/\1/p' "$work/summary$n.txt" 2>/dev/null)
  gf=$(sed -n 's/^Number of families: *\([0-9]*\).*/\1/p' "$work/summary$n.txt" 2>/dev/null)
  echo "$(basename "$g"): pafged $people individuals, $families families; gramps ${gp:-?} individuals, ${gf:-?} families; ${report:-no import report}"
  if [ "$gp" != "$people" ] || [ "$gf" != "$families" ] || ! grep -q "No errors detected" <<<"$report"; then
    status=1
  fi
done
exit $status
