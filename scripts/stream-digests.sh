#!/usr/bin/env bash
# Prints the stream digest of every print mode of every plug-in (built in build-release).
# Compare the output before and after a change that must not change printed bytes:
#   scripts/stream-digests.sh > before.txt; ...change...; scripts/stream-digests.sh | diff before.txt -
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-release}
[ -d "$dir" ] || cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j "$(nproc)" --target stream_digests >/dev/null
"$dir/tests/digest/stream_digests"
