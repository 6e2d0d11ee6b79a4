#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine (as root, or with sudo).
set -euo pipefail
packages=(cmake make g++ g++-multilib googletest libbenchmark-dev libpng-dev zlib1g-dev liblcms2-dev liblcms2-dev:i386 icc-profiles-free
          libpng-dev:i386 zlib1g-dev:i386 clang libclang-rt-14-dev binutils)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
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
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
