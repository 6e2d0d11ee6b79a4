#!/usr/bin/env bash
# Sets up, builds and runs every test in each configuration: optimised, sanitizers, 32-bit x86
# (scripts/configure.sh says how each is built), and prints the wall time of each build and test run.
# Usage: scripts/test.sh [release|asan|m32 ...]   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
. scripts/stage.sh
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(release asan m32)
jobs=$(nproc)
for cfg in "${configs[@]}"; do
  echo "=== $cfg ==="
  stage "$cfg-build" bash -c 'bash scripts/configure.sh "$1" && cmake --build "build-$1" -j "$2"' _ "$cfg" "$jobs"
  stage "$cfg-test" ctest --test-dir "build-$cfg" --output-on-failure -j "$jobs"
done
