#!/usr/bin/env bash
# Sets up, builds and runs every test in each configuration: optimised, sanitizers, 32-bit x86.
# Usage: scripts/test.sh [release|asan|m32 ...]   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(release asan m32)
jobs=$(nproc)
for cfg in "${configs[@]}"; do
  case "$cfg" in
    release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLIBPRT_SANITIZE=ON) ;;
    m32)     flags=(-DCMAKE_BUILD_TYPE=Release -DLIBPRT_M32=ON) ;;
    *) echo "unknown configuration: $cfg" >&2; exit 2 ;;
  esac
  # The allocation-failure harness adds only test programs (the plug-ins stay as shipped), so every
  # configuration builds it: under LeakSanitizer in asan, at 32 bits in m32.
  flags+=(-DLIBPRT_FAULT_INJECTION=ON)
  echo "=== $cfg ==="
  cmake -S . -B "build-$cfg" "${flags[@]}" >/dev/null
  cmake --build "build-$cfg" -j "$jobs"
  (cd "build-$cfg" && ctest --output-on-failure -j "$jobs")
done
