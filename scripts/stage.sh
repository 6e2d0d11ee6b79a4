# Sourced by scripts/test.sh and .ci/run.
# stage NAME COMMAND...: runs the command and prints its wall time; with LIBPRT_STAGE_LOG set, also
# appends "NAME SECONDS" to that file, for .ci/run's table and budget. Returns the command's status.
stage() {
  local name=$1 start end status=0
  shift
  start=$(date +%s.%N)
  "$@" || status=$?
  end=$(date +%s.%N)
  local secs
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  echo "--- $name: $secs s"
  if [ -n "${LIBPRT_STAGE_LOG:-}" ]; then echo "$name $secs" >>"$LIBPRT_STAGE_LOG"; fi
  return "$status"
}
