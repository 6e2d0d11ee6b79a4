#!/usr/bin/env bash
# Sets up, builds, and prints the built-in sample chart through a plug-in to a printer stream file.
# Usage: scripts/print-sample.sh [plugin] [prt-host options...]   (plugin_a or plugin_h; default plugin_a)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
plugin=${1:-plugin_a}
shift || true
case "$plugin" in
  plugin_a|plugin_h) ;;
  *) echo "unknown plugin: $plugin (plugin_a or plugin_h)" >&2; exit 2 ;;
esac
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc)" --target prt-host prt-decode "$plugin" >/dev/null
mkdir -p out
stream="out/$plugin-sample.prn"
build-release/bin/prt-host --plugin "build-release/plugins/$plugin.so" -o "$stream" "$@"
echo "printer stream: $stream"
# Rebuild the printed page from the stream: a report and a preview a person can look at.
build-release/tools/decode/prt-decode -g "models/$plugin/$plugin.geom" -s 1/4 --preview="out/$plugin-sample.png" "$stream"
echo "preview: out/$plugin-sample.png"
