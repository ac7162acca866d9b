#!/usr/bin/env bash
# Builds the browser player into build/web (a static site: the page, the
# program, the demo game and the packed faces) and the headless program for
# node (build/wasm/vellum-node.js). The demo game comes from the native
# build (build/demo); the libraries from scripts/build-web-deps.sh.
#
#   scripts/build-web.sh [OUT_DIR]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/web}"
build="$root/build/wasm"
demo="$root/build/demo"
jobs="${JOBS:-$(nproc)}"

# Emscripten's optimiser needs Debian's acorn, which node finds only here.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

if [ ! -f "$demo/vg_data.vlm" ] || [ ! -f "$root/build/demo-en/vg_data2.vlm" ]; then
  echo "build-web: the demo game is not built ($demo); run 'make build-release' first" >&2
  exit 1
fi

prefix="$("$root/scripts/build-web-deps.sh")"

if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q "VELLUM_WEB_DEPS:PATH=$prefix\$" "$build/CMakeCache.txt"; then
  rm -rf "$build"
  emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELLUM_WEB_DEPS="$prefix" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
fi
nice cmake --build "$build" -j "$jobs" --target vellum_web vellum_node

rm -rf "$out"
mkdir -p "$out/demo" "$out/fonts"
cp "$root"/web/index.html "$root"/web/player.js "$root"/web/player.css "$root"/web/zip.js "$out/"
cp "$build/vellum.js" "$build/vellum.wasm" "$out/"

# The demo game, file by file, with the list the page fetches.
(cd "$demo" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$out/demo.list"
while read -r f; do
  mkdir -p "$out/demo/$(dirname "$f")"
  cp "$demo/$f" "$out/demo/$f"
done <"$out/demo.list"
python3 - "$out/demo.list" "$out/demo/manifest.json" <<'PY'
import json, sys
names = [l.strip() for l in open(sys.argv[1]) if l.strip()]
json.dump(names, open(sys.argv[2], "w"), indent=0)
PY
rm "$out/demo.list"
# The English demo adds its translation's patch to the same files.
mkdir -p "$out/demo-en"
cp "$root/build/demo-en/vg_data2.vlm" "$out/demo-en/"

# The IPA faces (the text's and the menus', as on the desktop) and DejaVu
# Serif (a translation's text), placed in the program's file system where
# Debian installs them.
fonts=()
for f in /usr/share/fonts/opentype/ipafont-mincho/ipam.ttf /usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf \
         /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf \
         /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf; do
  if [ ! -f "$f" ]; then
    echo "build-web: $f is missing (apt-get install fonts-ipafont-mincho fonts-ipafont-gothic fonts-dejavu-core)" >&2
    exit 1
  fi
  cp -L "$f" "$out/fonts/"
  fonts+=("$f")
done
python3 - "$out/fonts/manifest.json" "${fonts[@]}" <<'PY'
import json, os, sys
json.dump([{"file": os.path.basename(p), "path": p} for p in sys.argv[2:]], open(sys.argv[1], "w"), indent=1)
PY

echo "build-web: the player is in $out ($(du -sh "$out" | cut -f1))"
