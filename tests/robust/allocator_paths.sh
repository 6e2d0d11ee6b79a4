#!/bin/sh
# Fails when a framework or model object calls the heap itself: every block of a plug-in must come from
# the service layer's Mem_Alloc, the one place where a test build can refuse it. The service layer
# (service.cpp) is the only object allowed to name the C heap; nothing may use operator new except the
# service layer's own PrtObject::operator new, which is defined, not called, there.
# Usage: allocator_paths.sh ARCHIVE_OR_OBJECT...
set -eu
heap='^(malloc|calloc|realloc|free|strdup|strndup|memalign|posix_memalign|aligned_alloc|valloc|_Znw.*|_Zna.*)$'
found=0
checked=0
for f in "$@"; do
  # Lines of nm -A -u: "file:member: U symbol" for archives, "file: U symbol" for objects.
  out=$(nm -A -u "$f") || { echo "cannot read $f" >&2; exit 2; }
  checked=$((checked + 1))
  bad=$(printf '%s\n' "$out" | awk -v re="$heap" '
    { sym = $NF; where = $1; sub(/:$/, "", where) }
    sym ~ re && where !~ /(^|[\/:])service\.cpp\.o$/ { print where ": " sym }')
  if [ -n "$bad" ]; then
    printf '%s\n' "$bad"
    found=1
  fi
done
[ "$checked" -gt 0 ] || { echo "nothing to check" >&2; exit 2; }
if [ "$found" -ne 0 ]; then
  echo "these objects allocate around the service layer" >&2
  exit 1
fi
echo "$checked files: every allocation goes through the service layer"
