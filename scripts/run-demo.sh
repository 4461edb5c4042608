#!/usr/bin/env bash
# Starts Kinloom on a scratch copy of the demo databases, so the shipped files stay as they are.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
demo=$top/$build/demo-run
mkdir -p "$demo"
if [ -d "$top/share/demo" ] && [ -x "$top/$build/pafmake" ]; then
  for g in "$top"/share/demo/*.ged; do
    [ -e "$g" ] || continue
    n=$(basename "$g" .ged)
    rm -rf "$demo/$n"; mkdir -p "$demo/$n"
    "$top/$build/pafmake" "$g" "$demo/$n" >/dev/null
  done
fi
cd "$demo"
exec "$top/$build/kinloom" "$@"
