#!/bin/sh
# Builds the blend row kernels and their checks for arm64 with Debian's
# cross compiler and runs them under qemu-user. Exits 77 (which the test
# runner counts as skipped) when the cross compiler or qemu is missing.
# Usage: run_blend_kernels.sh <source dir> <output dir>
set -eu
src="$1"
out="$2"
cxx=aarch64-linux-gnu-g++
sysroot=/usr/aarch64-linux-gnu
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "skipped: no $cxx (Debian package g++-aarch64-linux-gnu)"
  exit 77
fi
if ! command -v qemu-aarch64 >/dev/null 2>&1; then
  echo "skipped: no qemu-aarch64 (Debian package qemu-user)"
  exit 77
fi
mkdir -p "$out"
"$cxx" -std=c++20 -O2 -Wall -Wextra -I"$src/src" -I"$src/tests" \
  "$src"/src/graphics/blend_rows*.cpp "$src/src/graphics/picture.cpp" \
  "$src/tests/arm64/blend_kernels_main.cpp" -o "$out/blend_kernels_arm64"
qemu-aarch64 -L "$sysroot" "$out/blend_kernels_arm64"
