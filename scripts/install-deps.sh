#!/usr/bin/env bash
# Installs the Debian packages the player needs: to build it, to build the
# demo game and to play. With --test, also what only the tests, the fuzz
# targets and the benchmarks need. Does nothing when they are all present,
# so `make` can call it every time. With --web, what building the browser
# player needs.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libjpeg62-turbo-dev libvorbis-dev libpng-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-mincho fonts-ipafont-gothic fonts-dejavu-core
  libgsm1-dev libmpg123-dev libwebsockets-dev libgettextpo-dev
  libimgui-dev
)
test_packages=(
  clang libclang-rt-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core
  xvfb xauth xdotool xclip python3-xlib python3-websockets
  sox lame sound-theme-freedesktop
  g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user
)
# The browser build: Debian's Emscripten, and what unpacks Debian's source
# packages of the libraries it builds (scripts/build-web-deps.sh).
web_packages=(emscripten dpkg-dev)
# Its tests: the page in headless Chromium (driven by puppeteer-core from npm).
# npm comes with node where node is not Debian's own; only a machine without
# it gets Debian's.
web_test_packages=(chromium)
command -v npm >/dev/null || web_test_packages+=(npm)

case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}") ;;
  --web) packages+=("${web_packages[@]}") ;;
  *) echo "usage: $0 [--test | --web]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
