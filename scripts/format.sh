#!/usr/bin/env bash
# Checks the C++ sources against the repository's .clang-format; `--fix` rewrites them.
# The check is pinned to the clang-format that scripts/deps.sh installs, since other
# versions break lines differently.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests tools bench fuzz -name '*.cpp' -o -name '*.h')
fi
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/kinloom-format.$$; then
  head -40 /tmp/kinloom-format.$$ >&2
  rm -f /tmp/kinloom-format.$$
  echo "Formatting differs from .clang-format: run scripts/format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/kinloom-format.$$
