#!/usr/bin/env bash
# Runs one of the engine-level libFuzzer targets (address and undefined-behaviour sanitizers) for a
# bounded time over its committed seed corpus: weave_framework, weave_rev, weave_seg and weave_sets feed
# a weave engine directly (fuzz/weave_fuzz.h), cmd_table plugin_i's command-table interpreter. The
# target comes from the sanitizer configuration's tree (scripts/configure.sh asan), which this builds
# first.
#
#   fuzz/run-engine.sh TARGET [SECONDS]  build and fuzz (default 60 seconds); exit status 0 = no finding
#   fuzz/run-engine.sh --make-corpus     rebuild the seed corpora fuzz/corpus/weave (the four weave
#                                        targets') and fuzz/corpus/cmd_table from their generator
#
# Environment: FUZZ_BUILD_DIR, the sanitizer build tree (default build-asan in the source tree);
# FUZZ_PREBUILT=1 runs the target as built there, without building (.ci/run builds it with the tests);
# FUZZ_TIMEOUT_SCALE multiplies the time an input may take (the timer counts wall time, so a run that
# shares its cores with others allows more); LIBPRT_FUZZ_DESCRIBED=1 lets the weave targets make their
# tables from changed model descriptions (fuzz/weave_describe.h).
# New inputs found while fuzzing go to $FUZZ_BUILD_DIR/fuzz/corpus-TARGET, crash inputs to
# $FUZZ_BUILD_DIR/fuzz/TARGET-*.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${FUZZ_BUILD_DIR:-$root/build-asan}
out=$build/fuzz
mkdir -p "$out"

if [ "${1:-}" = "--make-corpus" ]; then
  c++ -std=c++17 -O1 -Wall -Wextra -o "$out/make_engine_corpus" "$here/make_engine_corpus.cpp"
  rm -rf "$here/corpus/weave" "$here/corpus/cmd_table"
  "$out/make_engine_corpus" "$here/corpus"
  exit 0
fi

target=${1:?usage: fuzz/run-engine.sh TARGET [SECONDS]}
case "$target" in
  weave_framework|weave_rev|weave_seg|weave_sets|cmd_table) ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac
seconds=${2:-60}
seeds=$here/corpus/${target%%_*}
[ "$target" = cmd_table ] && seeds=$here/corpus/cmd_table
if [ "${FUZZ_PREBUILT:-}" != 1 ]; then
  bash "$root/scripts/configure.sh" asan "$build"
  cmake --build "$build" --target "${target}_fuzz" -j "$(nproc)"
fi

mkdir -p "$out/corpus-$target"
# A page of an engine takes milliseconds; two seconds per input or 2 GB is a finding.
exec "$out/${target}_fuzz" -max_total_time="$seconds" -max_len=256 -timeout=$((2 * ${FUZZ_TIMEOUT_SCALE:-1})) -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/$target-" "$out/corpus-$target" "$seeds"
