# Sourced by the comparison scripts. pamditherbw_reference BUILD_DIR RUNS WORKDIR: installs netpbm when
# missing, writes the benchmark page as WORKDIR/page.pgm (make_page must be built) and sets `best` to the
# least CPU seconds (user + system) of RUNS runs of `pamditherbw -fs` on it, reading the page and writing
# the dots.
pamditherbw_reference() {
  local build=$1 runs=$2 work=$3 i t
  if ! command -v pamditherbw >/dev/null; then
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    echo "installing netpbm"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq netpbm >/dev/null
  fi
  "$build/bench/page/make_page" grey "$work/page.pgm"
  local TIMEFORMAT='%3U %3S'
  best=""
  for ((i = 0; i < runs; ++i)); do
    t=$({ time pamditherbw -fs "$work/page.pgm" >/dev/null; } 2>&1 | awk '{ print $1 + $2 }')
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
}
