#!/bin/sh
# Builds the printer-stream decoder's libFuzzer target with clang++ (address and undefined-behaviour
# sanitizers) and runs it for a bounded time over the committed seed corpus.
#
#   fuzz/run-decode.sh [SECONDS]        build and fuzz (default 60 seconds); exit status 0 = no finding
#   fuzz/run-decode.sh --make-corpus    rebuild the seed corpus fuzz/corpus/decode from its generator
#
# Environment: CXX_FUZZ (default clang++), FUZZ_BUILD_DIR (default build-fuzz in the source tree).
# New inputs found while fuzzing go to $FUZZ_BUILD_DIR/corpus-decode, crash inputs to $FUZZ_BUILD_DIR.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_BUILD_DIR:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
src=$root/tools/decode/src
mkdir -p "$out"

if [ "${1:-}" = "--make-corpus" ]; then
  c++ -std=c++17 -O1 -Wall -Wextra -o "$out/make_decode_corpus" "$here/make_decode_corpus.cpp"
  rm -f "$here"/corpus/decode/*
  mkdir -p "$here/corpus/decode"
  "$out/make_decode_corpus" "$here/corpus/decode"
  ls -l "$here/corpus/decode"
  exit 0
fi

seconds=${1:-60}
"$cxx" -std=c++17 -g -O1 -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  -I "$root/tools/decode/include" \
  "$here/decode_fuzz.cpp" "$src/decoder.cpp" "$src/geometry.cpp" "$src/report.cpp" "$src/preview.cpp" \
  -o "$out/decode_fuzz"

mkdir -p "$out/corpus-decode"
exec "$out/decode_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/corpus-decode" "$here/corpus/decode"
