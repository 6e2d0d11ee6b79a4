#!/usr/bin/env bash
# Configures the build tree of one test configuration (default directory build-<cfg>):
#   release  optimised, as shipped
#   asan     AddressSanitizer+UBSan (LeakSanitizer included), built with clang so that the fuzz targets
#            come from this tree too: every object carries libFuzzer's coverage hooks; the build-time
#            data generators alone are built optimised and uninstrumented (LIBPRT_HOST_GENERATORS)
#   m32      optimised, 32-bit x86; the data generators are native (LIBPRT_HOST_GENERATORS), so the data
#            are the release build's bytes
# Usage: scripts/configure.sh release|asan|m32 [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
cfg=${1:?usage: scripts/configure.sh release|asan|m32 [DIR]}
dir=${2:-build-$cfg}
case "$cfg" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  # Line tables are all that the sanitizers' reports read: full debug information would cost a fifth
  # of the build for nothing they print.
  asan)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
                  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
                  -DLIBPRT_SANITIZE=ON -DLIBPRT_FUZZ=ON) ;;
  m32)     flags=(-DCMAKE_BUILD_TYPE=Release -DLIBPRT_M32=ON -DLIBPRT_HOST_GENERATORS=ON)
           bash scripts/exec32.sh ;;
  *) echo "unknown configuration: $cfg" >&2; exit 2 ;;
esac
# The allocation-failure harness adds only test programs (the plug-ins stay as shipped), so every
# configuration builds it: under LeakSanitizer in asan, at 32 bits in m32.
flags+=(-DLIBPRT_FAULT_INJECTION=ON)
# Ninja where installed; a tree configured before keeps its generator.
if command -v ninja >/dev/null && [ ! -f "$dir/CMakeCache.txt" ]; then flags+=(-G Ninja); fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
