#!/usr/bin/env bash
# Runs the printer-stream decoder's libFuzzer target (address and undefined-behaviour sanitizers) for a
# bounded time over the committed seed corpus. The target comes from the sanitizer configuration's tree
# (scripts/configure.sh asan), which this builds first.
#
#   fuzz/run-decode.sh [SECONDS]        build and fuzz (default 60 seconds); exit status 0 = no finding
#   fuzz/run-decode.sh --make-corpus    rebuild the seed corpus fuzz/corpus/decode from its generator, with
#                                       a page from each plug-in of the optimised build (build-release,
#                                       which this builds first; LIBPRT_PLUGIN_BUILD names another tree)
#
# Environment: FUZZ_BUILD_DIR, the sanitizer build tree (default build-asan in the source tree);
# FUZZ_PREBUILT=1 runs the target as built there, without building (.ci/run builds it with the tests);
# FUZZ_TIMEOUT_SCALE multiplies the time an input may take (the timer counts wall time, so a run that
# shares its cores with others allows more).
# New inputs found while fuzzing go to $FUZZ_BUILD_DIR/fuzz/corpus-decode, crash inputs to
# $FUZZ_BUILD_DIR/fuzz/decode-*.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${FUZZ_BUILD_DIR:-$root/build-asan}
out=$build/fuzz
mkdir -p "$out"

if [ "${1:-}" = "--make-corpus" ]; then
  plugins=${LIBPRT_PLUGIN_BUILD:-$root/build-release}
  bash "$root/scripts/configure.sh" release "$plugins"
  cmake --build "$plugins" --target plugin_a plugin_b plugin_c plugin_d plugin_e plugin_f plugin_g plugin_h plugin_i \
    -j "$(nproc)"
  c++ -std=c++17 -O1 -Wall -Wextra -rdynamic -o "$out/make_decode_corpus" "$here/make_decode_corpus.cpp" -ldl
  rm -f "$here"/corpus/decode/*
  mkdir -p "$here/corpus/decode"
  "$out/make_decode_corpus" "$here/corpus/decode" "$plugins/plugins"
  ls -l "$here/corpus/decode"
  exit 0
fi

seconds=${1:-60}
if [ "${FUZZ_PREBUILT:-}" != 1 ]; then
  bash "$root/scripts/configure.sh" asan "$build"
  cmake --build "$build" --target decode_fuzz -j "$(nproc)"
fi

mkdir -p "$out/corpus-decode"
exec "$out/decode_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=$((10 * ${FUZZ_TIMEOUT_SCALE:-1})) -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/decode-" "$out/corpus-decode" "$here/corpus/decode"
