#!/usr/bin/env bash
# Installs the Debian packages the build needs, or says how to.
# Usage: scripts/deps.sh [test|bench]   (what the test suite or the benchmarks need too)
set -euo pipefail
want=(cmake g++ make libncurses-dev)
case "${1:-}" in
  test) want+=(libgtest-dev tmux clang libclang-rt-14-dev man-db clang-format) ;;  # clang: the second compiler and the fuzzers
  bench) want+=(libbenchmark-dev) ;;
esac
missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq </dev/null || true
  apt-get install -y -qq "${missing[@]}" </dev/null
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run:  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
