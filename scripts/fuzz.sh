#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time.
# Usage: scripts/fuzz.sh SECONDS
set -euo pipefail
secs=${1:-20}
cd "$(dirname "$0")/.."
ls fuzz/*.cpp >/dev/null 2>&1 || { echo "fuzz: no targets"; exit 0; }
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKINLOOM_TESTS=OFF -DKINLOOM_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
fail=0
for f in build-fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=build-fuzz/corpus/$name; mkdir -p "$corpus"
  if "$f" -max_total_time="$secs" -print_final_stats=1 "$corpus" >build-fuzz/$name.log 2>&1; then
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' build-fuzz/$name.log | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $name: ok, $execs execs in ${secs}s"
  else
    echo "fuzz $name: FAILED (see build-fuzz/$name.log)"; tail -30 build-fuzz/$name.log; fail=1
  fi
done
exit $fail
