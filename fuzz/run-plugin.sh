#!/usr/bin/env bash
# Runs the libFuzzer target over the plug-ins' exports (all nine, picked by the input, or the one that
# LIBPRT_FUZZ_MODEL names; plugin_i also through its C-level entry points; address and undefined-behaviour
# sanitizers, the fault-injection service layer) for a bounded time over the committed seed corpus. The target comes from the sanitizer configuration's tree
# (scripts/configure.sh asan), which this builds first.
#
#   fuzz/run-plugin.sh [SECONDS]        build and fuzz (default 60 seconds); exit status 0 = no finding
#   fuzz/run-plugin.sh --make-corpus    rebuild the seed corpus fuzz/corpus/plugin from its generator
#
# Environment: FUZZ_BUILD_DIR, the sanitizer build tree (default build-asan in the source tree);
# FUZZ_PREBUILT=1 runs the target as built there, without building (.ci/run builds it with the tests);
# FUZZ_TIMEOUT_SCALE multiplies the time an input may take (the timer counts wall time, so a run that
# shares its cores with others allows more).
# New inputs found while fuzzing go to $FUZZ_BUILD_DIR/fuzz/corpus-plugin, crash inputs to
# $FUZZ_BUILD_DIR/fuzz/plugin-*.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${FUZZ_BUILD_DIR:-$root/build-asan}
out=$build/fuzz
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
if [ "${FUZZ_PREBUILT:-}" != 1 ]; then
  bash "$root/scripts/configure.sh" asan "$build"
  cmake --build "$build" --target plugin_fuzz -j "$(nproc)"
fi

mkdir -p "$out/corpus-plugin"
# Bounds per input: the fuzzer's own caps on page and band sizes keep a job well under a second; a
# second per input or 2 GB is a finding.
exec "$out/plugin_fuzz" -max_total_time="$seconds" -max_len=512 -len_control=0 -timeout=$((1 * ${FUZZ_TIMEOUT_SCALE:-1})) -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/plugin-" "$out/corpus-plugin" "$here/corpus/plugin"
