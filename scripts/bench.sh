#!/usr/bin/env bash
# Runs the benchmarks built in BUILD_DIR and prints one table: each figure beside its
# floor. The Google Benchmark programs run after it with their own output.
# Usage: scripts/bench.sh BUILD_DIR
set -uo pipefail
b=${1:-build-bench}/bench
[ -d "$b" ] || { echo "no benchmarks in $b (make bench builds them)" >&2; exit 1; }
# What the build just wrote goes to the disk first: the runs sync files of their own,
# and would otherwise wait for the build's.
sync
echo "| figure | now | floor | ratio |"
echo "|---|---|---|---|"
"$b/bench_terminal_frames" | grep '^|' | grep -v -e '^| figure' -e '^|---'
"$b/bench_idle_wait" 4 | grep '^|'
"$b/bench_counterpart_search" | grep '^|'
"$b/bench_path_resolve" | grep '^|'
# The console table (every figure in ms, the medians of its repeated runs): the CSV
# form refuses a counter that only some of the benchmarks have.
if out=$("$b/bench_merge_compare" 2>/dev/null); then
  awk '$1 ~ /^BM_PlainReadWriteWithNotes\/.*_median$/ {floor = $2} $1 ~ /^BM_CompareAndMerge\/0\/.*_median$/ {now = $2}
    $1 ~ /^BM_CompareAndMergeJournalled\/0\/.*_median$/ {journalled = $2}
    END {
      if (floor > 0) printf "| merge_compare, 10,000 pairs | %.1f ms | %.1f ms plain read and write | %.2fx |\n", now, floor, now / floor
      if (now > 0 && journalled > 0) printf "| the journal on that merge, before syncing | %.1f ms | %.1f ms without it | %+.0f %% |\n", journalled, now, 100 * (journalled - now) / now
    }' <<<"$out"
fi
echo
for p in "$b"/bench_compare_run "$b"/bench_name_xref "$b"/bench_paf_read "$b"/bench_startup; do
  [ -x "$p" ] && "$p"
done
exit 0
