#!/bin/sh
# Builds the libFuzzer target over the plug-ins' exports (plugin_a and plugin_h, picked by the input) with clang (address and undefined-behaviour
# sanitizers, the fault-injection service layer) and runs it for a bounded time over the committed seed
# corpus.
#
#   fuzz/run-plugin.sh [SECONDS]        build and fuzz (default 60 seconds); exit status 0 = no finding
#   fuzz/run-plugin.sh --make-corpus    rebuild the seed corpus fuzz/corpus/plugin from its generator
#
# Environment: CC_FUZZ, CXX_FUZZ (default clang, clang++), FUZZ_BUILD_DIR (default build-fuzz in the
# source tree), FUZZ_JOBS (parallel build jobs, default 4).
# New inputs found while fuzzing go to $FUZZ_BUILD_DIR/corpus-plugin, crash inputs to $FUZZ_BUILD_DIR.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_BUILD_DIR:-$root/build-fuzz}
cc=${CC_FUZZ:-clang}
cxx=${CXX_FUZZ:-clang++}
mkdir -p "$out"

if [ "${1:-}" = "--make-corpus" ]; then
  c++ -std=c++17 -O1 -Wall -Wextra -o "$out/make_plugin_corpus" "$here/make_plugin_corpus.cpp"
  rm -f "$here"/corpus/plugin/*
  mkdir -p "$here/corpus/plugin"
  "$out/make_plugin_corpus" "$here/corpus/plugin"
  ls -l "$here/corpus/plugin"
  exit 0
fi

seconds=${1:-60}
cmake -S "$root" -B "$out/plugin" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
  -DLIBPRT_SANITIZE=ON -DLIBPRT_FUZZ=ON -DLIBPRT_FAULT_INJECTION=ON -DLIBPRT_TESTS=OFF -DLIBPRT_TOOLS=OFF >/dev/null
cmake --build "$out/plugin" --target plugin_fuzz -j "${FUZZ_JOBS:-4}"

mkdir -p "$out/corpus-plugin"
# Bounds per input: the fuzzer's own caps on page and band sizes keep a job well under a second; a
# second per input or 2 GB is a finding.
exec "$out/plugin/fuzz/plugin_fuzz" -max_total_time="$seconds" -max_len=512 -len_control=0 -timeout=1 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus-plugin" "$here/corpus/plugin"
