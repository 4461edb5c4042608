#!/usr/bin/env bash
# Starts Kinloom on a scratch copy of the demo databases, so the shipped files stay as they are.
# Usage: scripts/run-demo.sh [BUILD_DIR [KINLOOM-ARGUMENTS...]]
# The scratch folder is BUILD_DIR/demo-run (or $KINLOOM_DEMO_DIR); each start makes it afresh:
# demo1/ and demo2/ built by pafmake from share/demo/*.ged, and a copy of share/VARK.DEF
# pointing at them (so menu entry E edits the copy, not the shipped file).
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
