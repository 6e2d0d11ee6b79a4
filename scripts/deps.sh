#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian machine (as root, or with sudo).
# Usage: scripts/deps.sh [print|test]   (default test)
#   print  the compiler, CMake, libpng, LittleCMS and the ICC data sets the build-time generators read: enough to build the plug-ins and tools and print a sample
#   test   everything the tests need besides: GoogleTest, Google Benchmark, 32-bit libraries, clang
set -euo pipefail
packages=(cmake make ninja-build g++ g++-multilib googletest libbenchmark-dev libpng-dev zlib1g-dev liblcms2-dev
          liblcms2-dev:i386 icc-profiles-free libpng-dev:i386 zlib1g-dev:i386 clang libclang-rt-14-dev binutils qemu-user)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

purpose=${1:-test}
case "$purpose" in
  print) packages=(cmake make g++ libpng-dev liblcms2-dev icc-profiles-free) ;;
  test) ;;
  *) echo "usage: scripts/deps.sh [print|test]" >&2; exit 2 ;;
esac

# apt and dpkg refuse to start while another run holds the package lock (an unattended upgrade, a
# second terminal). Such a run is waited for, for this many seconds at most.
lock_wait=300
run_waiting() {
  local err told=""
  local deadline=$((SECONDS + lock_wait))
  err=$(mktemp)
  until "$@" 2>"$err"; do
    if ! grep -qiE 'could not get lock|unable to lock|frontend lock' "$err" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$err" >&2
      if [ -n "$told" ]; then echo "deps.sh: the package lock was still held after ${lock_wait} s; try again later" >&2; fi
      rm -f "$err"
      return 1
    fi
    if [ -z "$told" ]; then
      echo "deps.sh: another apt or dpkg run holds the package lock; waiting for it (at most ${lock_wait} s)" >&2
      told=1
    fi
    sleep 5
  done
  rm -f "$err"
}

if [ "$purpose" = test ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  run_waiting $sudo dpkg --add-architecture i386
fi
missing=()
native=$(dpkg --print-architecture)
installed() {
  # A name installed for two architectures must be asked with its architecture.
  dpkg -s "$1" 2>/dev/null | grep -q '^Status: install ok installed' ||
    dpkg -s "$1:$native" 2>/dev/null | grep -q '^Status: install ok installed'
}
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  run_waiting $sudo apt-get update -qq
  run_waiting $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
