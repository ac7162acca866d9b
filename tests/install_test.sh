#!/bin/sh
# Installs the build into a fresh prefix and checks that everything a
# packaged game needs is there and runs from there.
set -eu
cmake="$1"
build="$2"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for f in bin/vellum bin/vlmtool share/man/man6/vellum.6 share/applications/vellum.desktop \
         share/icons/hicolor/scalable/apps/vellum.svg; do
  [ -s "$prefix/$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done
"$prefix/bin/vellum" --version | grep -q '^vellum [0-9]' || { echo "vellum --version" >&2; exit 1; }
grep -q '^Exec=vellum' "$prefix/share/applications/vellum.desktop"
