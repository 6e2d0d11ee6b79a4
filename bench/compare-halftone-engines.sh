#!/usr/bin/env bash
# Halftones an A4 page (5953 x 8419 pixels at 720 dpi) into the line buffer through plugin_a's halftone
# engine at 720x720 with two-bit dots and through plugin_b's engine in its modes, and dithers the same page
# in grey with netpbm's Floyd-Steinberg (`pamditherbw -fs`, one bit a dot), on this machine in one run;
# prints each page's time, its ratio to plugin_a's page and to the reference, and the targets.
# Times are CPU seconds, the least of several runs (see compare-pamditherbw.sh).
# Usage: bench/compare-halftone-engines.sh [BUILD_DIR] [RUNS]   (default: build-bench, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-3}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLIBPRT_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target page_halftone_bench make_page >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/pamditherbw-reference.sh
pamditherbw_reference "$build" "$runs" "$work"

"$build/bench/halftone/page_halftone_bench" --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_format=csv >"$work/pages.csv" 2>/dev/null

# Targets: a page's time as a multiple of plugin_a's 720x720 two-bit page.
awk -F, -v p="$best" '
  BEGIN {
    target["plugin_b_720x720_2bit"] = 1.3
    target["plugin_b_1440x720_2bit"] = 2.6
  }
  $1 ~ /_min"$/ {
    name = $1
    gsub(/"/, "", name)
    sub(/^A4_halftone\//, "", name)
    sub(/\/.*$/, "", name)
    t[name] = $4 / 1000
    order[++n] = name
  }
  END {
    a = t["plugin_a_720x720_2bit"]
    if (a == "") { print "the page benchmark gave no result" > "/dev/stderr"; exit 1 }
    printf "pamditherbw -fs, grey A4 page:   %7.3f s\n", p
    for (i = 1; i <= n; ++i) {
      name = order[i]
      line = sprintf("%-26s %7.3f s   x pamditherbw %.3f   x plugin_a %.3f", name, t[name], t[name] / p,
                     t[name] / a)
      if (name in target)
        line = line sprintf("  (target <= %.1f) %s", target[name], t[name] <= target[name] * a ? "met" : "not met")
      print line
    }
  }' "$work/pages.csv"
