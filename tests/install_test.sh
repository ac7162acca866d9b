#!/bin/sh
# Installs the build into a fresh prefix and checks that everything a
# packaged game needs is there and runs from there; then makes the two
# Debian packages and looks into them.
set -eu
cmake="$1"
build="$2"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "$*" >&2; exit 1; }
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for f in bin/vellum bin/vlmtool share/man/man6/vellum.6.gz share/applications/vellum.desktop \
         share/icons/hicolor/scalable/apps/vellum.svg share/doc/vellum/copyright; do
  [ -s "$prefix/$f" ] || fail "missing after install: $f"
done
"$prefix/bin/vellum" --version | grep -q '^vellum [0-9]' || fail "vellum --version"
"$prefix/bin/vlmtool" --version | grep -q '^vlmtool [0-9]' || fail "vlmtool --version"
grep -q '^Exec=vellum' "$prefix/share/applications/vellum.desktop"
# The manual page is compressed and stands on its own.
gzip -t "$prefix/share/man/man6/vellum.6.gz" || fail "the manual page is not gzip"
if gzip -dc "$prefix/share/man/man6/vellum.6.gz" | grep -qi 'readme'; then
  fail "the manual page sends its reader to a README"
fi

if [ -s "$prefix/share/vellum/demo/vg_data.vlm" ]; then
  # The installed player finds the installed demo by itself.
  grep -q '^Exec=vellum --demo' "$prefix/share/applications/vellum-demo.desktop" ||
    fail "the demo's desktop entry"
  echo "2000 quit" > "$prefix/input.txt"
  "$prefix/bin/vellum" --demo --headless --input "$prefix/input.txt" \
    --config "$prefix/settings.ini" --save-dir "$prefix/saves" --mute ||
    fail "vellum --demo did not play the installed demo"
  [ -e "$prefix/saves/save0.dat" ] || fail "the demo's run kept no system data"
  [ ! -e "$prefix/share/vellum/demo/save0.dat" ] || fail "the installed demo was written to"
fi

# The packages: the player and the demo apart.
command -v dpkg-deb >/dev/null || exit 0
(cd "$prefix" && cpack --config "$build/CPackConfig.cmake" -B "$prefix/packages" >/dev/null 2>&1) ||
  fail "cpack failed"
player=$(ls "$prefix"/packages/vellum_*.deb)
contents=$(dpkg-deb -c "$player")
for f in ./usr/bin/vellum ./usr/share/doc/vellum/copyright ./usr/share/man/man6/vellum.6.gz; do
  echo "$contents" | grep -q " $f\$" || fail "$f is not in $(basename "$player")"
done
if [ -s "$prefix/share/vellum/demo/vg_data.vlm" ]; then
  demo=$(ls "$prefix"/packages/vellum-demo_*.deb)
  dpkg-deb -c "$demo" | grep -q ' ./usr/share/vellum/demo/vg_data.vlm$' ||
    fail "the demo's archives are not in $(basename "$demo")"
  dpkg-deb -f "$demo" Depends | grep -q '^vellum' || fail "vellum-demo does not depend on vellum"
fi
