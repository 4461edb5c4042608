#!/usr/bin/env bash
# Starts Kinloom on a scratch copy of the demo databases, so the shipped files stay as they are.
# Usage: scripts/run-demo.sh [BUILD_DIR [KINLOOM-ARGUMENTS...]]
# The scratch folder is BUILD_DIR/demo-run (or $KINLOOM_DEMO_DIR); each start makes it afresh:
# demo1/ and demo2/ built by pafmake from share/demo/*.ged, and a copy of share/VARK.DEF
# pointing at them (so menu entry E edits the copy, not the shipped file). A stopped run
# is kept: while its restart file is there, the folder is left as it is, so that menu
# entry R can continue it (Kinloom removes the file once the continued run completes).
# KINLOOM_DEMO_FRESH=1 starts afresh all the same: the old run's restart file, log and
# RIN list go too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[ $# -gt 0 ] && shift  # the rest goes to kinloom (a configuration file name)
case $build in /*) ;; *) build=$top/$build ;; esac
demo=${KINLOOM_DEMO_DIR:-$build/demo-run}
for tool in pafmake kinloom; do
  [ -x "$build/$tool" ] || { echo "run-demo: $build/$tool is missing; build first (make build)" >&2; exit 1; }
done
mkdir -p "$demo"
if [ -z "${KINLOOM_DEMO_FRESH:-}" ] && [ -n "$(find "$demo" -maxdepth 1 -iname restart.vrk 2>/dev/null)" ] \
   && [ -d "$demo/demo1" ] && [ -d "$demo/demo2" ]; then
  echo "run-demo: continuing in $demo (a stopped run's restart file is there; menu R continues it)" >&2
  cd "$demo"
  exec "$build/kinloom" "$@"
fi
# What an earlier run left: a fresh start must not offer to continue it.
find "$demo" -maxdepth 1 -type f \( -iname 'restart.vrk' -o -iname 'restart.vrk.new' -o -iname 'compare.log' \
  -o -iname 'rins2chg.dat' \) -delete
for g in "$top"/share/demo/*.ged; do
  [ -e "$g" ] || continue
  n=$(basename "$g" .ged)
  rm -rf "${demo:?}/$n"
  mkdir -p "$demo/$n"
  "$build/pafmake" --quiet "$g" "$demo/$n" >/dev/null
done
cp "$top/share/VARK.DEF" "$demo/VARK.DEF"
cd "$demo"
exec "$build/kinloom" "$@"
