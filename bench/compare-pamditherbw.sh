#!/usr/bin/env bash
# Prints an A4 page (5953 x 8419 pixels at 720 dpi) through plugin_a at 720x720 with two-bit dots (and
# through plugin_b, plugin_c and plugin_i at 720x720, 1440x720 and 2880x720, plugin_i's 720x720 also on
# plain paper, and plugin_c's on colour mode AUTO), in colour and in grey, and dithers the same page in grey
# with netpbm's Floyd-Steinberg (`pamditherbw -fs`, one bit a dot), on this machine in one run; prints the
# times and the ratios against the targets (colour page <= 0.5 x, mono page <= 0.2 x the reference).
# Times are CPU seconds (user + system), the least of several runs: both programs run on one thread, and
# CPU time holds steadier than wall time on a shared machine.
# Usage: [JOBS=n] bench/compare-pamditherbw.sh [BUILD_DIR] [RUNS] [FILTER]   (default: build-bench, 3 runs, every page, 2 build jobs;
# FILTER, a benchmark filter, picks pages: plugin_a's are always printed, the others' rows show when run)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-3}
filter=${3:-.}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLIBPRT_BENCH=ON >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target page_bench make_page >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/pamditherbw-reference.sh
pamditherbw_reference "$build" "$runs" "$work"

# The plug-in: the least CPU time over the repetitions, from the benchmark's "_min" rows (milliseconds).
"$build/bench/page/page_bench" --benchmark_filter="^A4_720x720_2bit/|$filter" \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$work/page.csv" 2>/dev/null
cpu() { awk -F, -v n="\"$1_min\"" '$1 == n { print $4 / 1000 }' "$work/page.csv"; }
colour=$(cpu A4_720x720_2bit/colour)
mono=$(cpu A4_720x720_2bit/mono)
[ -n "$colour" ] && [ -n "$mono" ] || { echo "the page benchmark gave no result" >&2; exit 1; }

awk -v p="$best" -v c="$colour" -v m="$mono" 'BEGIN {
  printf "pamditherbw -fs, grey A4 page:         %7.3f s\n", p
  printf "plugin_a colour A4 720x720 two-bit:     %7.3f s   ratio %.3f (target <= 0.5)  %s\n", c, c / p,
         c <= 0.5 * p ? "met" : "not met"
  printf "plugin_a mono A4 720x720 two-bit:       %7.3f s   ratio %.3f (target <= 0.2)  %s\n", m, m / p,
         m <= 0.2 * p ? "met" : "not met"
}'

# plugin_b's and plugin_c's pages against plugin_a's of the same ink set, measured in the same run
# (targets: 720x720 1.3 x, 1440x720 2.6 x, 2880x720 6 x); a page that failed gives no row.
for plugin in plugin_b plugin_c; do
  for grid in 720x720:1.3 1440x720:2.6 2880x720:6; do
    for ink in colour mono; do
      t=$(cpu "$plugin/A4_${grid%%:*}_2bit/$ink")
      [ -n "$t" ] || continue
      ref=$colour
      [ "$ink" = mono ] && ref=$mono
      awk -v t="$t" -v r="$ref" -v p="$best" -v g="${grid%%:*}" -v k="$ink" -v lim="${grid##*:}" -v n="$plugin" 'BEGIN {
        printf "%s %-6s A4 %-8s two-bit: %7.3f s   %.3f x plugin_a (target <= %s)  %s   %.3f x pamditherbw\n",
               n, k, g, t, t / r, lim, t / r <= lim ? "met" : "not met", t / p
      }'
    done
  done
done

# plugin_i's pages against plugin_a's of the same ink set, in the same run: 720x720 on a coated medium and
# (colour only) on plain paper, 1440x720 and 2880x720.
for grid in 720x720_2bit:1.3 720x720_plain:1.3 1440x720_2bit:2.6 2880x720_2bit:6; do
  for ink in colour mono; do
    t=$(cpu "plugin_i/A4_${grid%%:*}/$ink")
    [ -n "$t" ] || continue
    ref=$colour
    [ "$ink" = mono ] && ref=$mono
    awk -v t="$t" -v r="$ref" -v p="$best" -v g="${grid%%:*}" -v k="$ink" -v lim="${grid##*:}" 'BEGIN {
      printf "plugin_i %-6s A4 %-14s %7.3f s   %.3f x plugin_a (target <= %s)  %s   %.3f x pamditherbw\n",
             k, g, t, t / r, lim, t / r <= lim ? "met" : "not met", t / p
    }'
  done
done

# plugin_c's AUTO page against its PHOTO page (target 1.5 x).
photo=$(cpu plugin_c/A4_720x720_2bit/colour)
auto=$(cpu plugin_c/A4_720x720_2bit_auto/colour)
if [ -n "$photo" ] && [ -n "$auto" ]; then
  awk -v a="$auto" -v p="$photo" 'BEGIN {
    printf "plugin_c colour A4 720x720 AUTO:        %7.3f s   %.3f x its PHOTO page (target <= 1.5)  %s\n",
           a, a / p, a / p <= 1.5 ? "met" : "not met"
  }'
fi
