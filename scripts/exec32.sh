#!/usr/bin/env bash
# Makes sure that this machine runs 32-bit x86 programs, as the m32 configuration needs: its data
# generators run at build time, its tests after. A kernel built without 32-bit support refuses them
# ("Exec format error"); there they run through qemu-i386 (from scripts/deps.sh), registered with
# binfmt_misc for 32-bit x86 executables, so that every way of starting one (make, ctest, popen) works.
set -euo pipefail
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'int main(void) { return 0; }' >"$probe/probe.c"
cc -m32 -o "$probe/probe" "$probe/probe.c"
if "$probe/probe" 2>/dev/null; then exit 0; fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
if [ ! -e "$binfmt/qemu-i386" ]; then
  # ELF, 32-bit, little-endian, x86 (3), executable or shared object; F: the interpreter is opened now.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-i386:M::$magic:$mask:$(command -v qemu-i386):F" | $sudo tee "$binfmt/register" >/dev/null
fi
"$probe/probe" || { echo "this machine cannot run 32-bit x86 programs" >&2; exit 1; }
echo "32-bit x86 programs run through qemu-i386 (this kernel cannot run them itself)"
