#!/usr/bin/env bash
# Sets up and builds what printing needs, prints the built-in sample chart (or the images given) through
# a plug-in to a printer stream file, and decodes that stream into a report and a preview of the sheet.
# Usage: scripts/print-sample.sh [plugin_a|plugin_b|plugin_c|plugin_d|plugin_e|plugin_f|plugin_g|plugin_h|plugin_i]
#        [prt-host options] [IMAGE...]
# Paths are taken from the directory it is run in. Without -o the stream goes to out/PLUGIN-sample.prn
# in the repository; the preview is the stream's name with .png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
plugin=plugin_a
case "${1:-}" in
  plugin_*) plugin=$1; shift ;;
esac
# The plug-ins that print pages: each has the head geometry the decoder reads.
# The head geometry the decoder reads: committed beside the model, or (plugin_i) written with its weave
# tables at build time.
geometry="$root/models/$plugin/$plugin.geom"
[ "$plugin" = plugin_i ] && geometry="$root/build-release/models/plugin_i/plugin_i_head.geom"
if [[ ! "$plugin" =~ ^plugin_[a-i]$ ]] || { [ "$plugin" != plugin_i ] && [ ! -f "$geometry" ]; }; then
  echo "unknown plug-in: $plugin (plugin_a to plugin_i)" >&2
  exit 2
fi

# The stream goes where the host's -o says; the preview is made from that stream, proofed on the class
# of paper the media type (-t, default PLAIN) is: plain and fine paper uncoated, the others coated.
stream=""
media=PLAIN
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --) break ;;
    -o|--output) stream=${args[i + 1]:-}; i=$((i + 1)) ;;
    --output=*) stream=${args[i]#--output=} ;;
    -o?*) stream=${args[i]#-o} ;;
    -t|--media-type) media=${args[i + 1]:-}; i=$((i + 1)) ;;
    --media-type=*) media=${args[i]#--media-type=} ;;
    -t?*) media=${args[i]#-t} ;;
  esac
done
case "$media" in
  PLAIN|FINE) paper=uncoated ;;
  *) paper=coated ;;
esac
if [ "$stream" = "-" ]; then
  echo "print-sample.sh decodes the stream it prints: give -o a file name (or use prt-host for standard output)" >&2
  exit 2
fi
if [ -z "$stream" ]; then
  mkdir -p "$root/out"
  stream="$root/out/$plugin-sample.prn"
  args=(-o "$stream" "${args[@]}")
fi
name=${stream##*/}
if [[ "$name" == ?*.* ]]; then preview="${stream%.*}.png"; else preview="$stream.png"; fi

bash "$root/scripts/deps.sh" print
echo "building prt-host, prt-decode and $plugin in $root/build-release"
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-release" -j "$(nproc)" --target prt-host prt-decode "$plugin" >/dev/null
"$root/build-release/bin/prt-host" --plugin "$root/build-release/plugins/$plugin.so" "${args[@]}"
echo "printer stream: $stream"
# Rebuild the printed sheet from the stream: a report and a preview a person can look at.
"$root/build-release/tools/decode/prt-decode" -g "$geometry" -m "$paper" -s 1/4 --preview "$preview" "$stream"
echo "preview: $preview"
