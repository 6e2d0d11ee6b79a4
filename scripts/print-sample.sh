#!/usr/bin/env bash
# Sets up, builds, and prints the built-in sample chart through a plug-in to a printer stream file.
# Usage: scripts/print-sample.sh [plugin] [prt-host options...]   (default plugin: plugin_a)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
plugin=${1:-plugin_a}
shift || true
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc)" --target prt-host "$plugin" >/dev/null
mkdir -p out
build-release/bin/prt-host --plugin "build-release/plugins/$plugin.so" -o "out/$plugin-sample.prn" "$@"
echo "printer stream: out/$plugin-sample.prn"
