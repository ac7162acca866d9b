#!/usr/bin/env bash
# Builds the libraries the browser player links (SDL2, zlib, libpng,
# FreeType, libjpeg-turbo, libogg, libvorbis, mpg123, libgsm, Dear ImGui)
# with Debian's Emscripten, from Debian's own source packages, into a cache
# outside the build tree. A cache entry is keyed by the compiler's version,
# this script and the source versions, so later runs only print its path.
#
#   scripts/build-web-deps.sh            builds (when needed) and prints the prefix
#
# The source entries apt needs are written into a sources file of our own,
# with lists of our own, both under the cache; the system's apt setup is
# never touched, and the sources file is removed when the script ends.
set -euo pipefail

cache_root="${VELLUM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellum-web}"
jobs="${JOBS:-$(nproc)}"
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Source package names in the order they are built (later ones use the
# earlier ones).
packages=(zlib libpng1.6 freetype libjpeg-turbo libogg libvorbis mpg123 libgsm libsdl2 imgui)

for tool in emcc emcmake emconfigure emar node cmake dpkg-source; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-web-deps: '$tool' is missing (apt-get install emscripten cmake dpkg-dev nodejs)" >&2
    exit 1
  fi
done

mkdir -p "$cache_root"
apt_dir="$cache_root/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts"
: >"$apt_dir/none.list"
sources_file="$apt_dir/parts/vellum-web-src.sources"
cleanup() { rm -f "$sources_file"; }
trap cleanup EXIT

# deb-src twins of the system's own Debian entries (same mirrors, suites and
# components), so the sources match the binaries the desktop build uses.
: >"$sources_file"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  grep -q 'debian' "$f" || continue
  sed -e 's/^Types:.*$/Types: deb-src/' "$f" >>"$sources_file"
  echo >>"$sources_file"
done
if [ -f /etc/apt/sources.list ]; then
  list_file="$apt_dir/parts/vellum-web-src.list"
  sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >"$list_file"
  [ -s "$list_file" ] || rm -f "$list_file"
  trap 'rm -f "$sources_file" "$list_file"' EXIT
fi

apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/none.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root" -q)

emcc_version="$(emcc --version | head -n1)"
script_hash="$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-16)"

# Every version apt knows of a source package, newest first.
source_versions() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n "s/^Version: //p" | sort -u -r -V
}

offline=0
if ! apt-get "${apt_opts[@]}" update >"$apt_dir/update.log" 2>&1; then
  offline=1
fi

declare -A chosen_list
key_text="$emcc_version $script_hash"
for p in "${packages[@]}"; do
  versions="$(source_versions "$p" || true)"
  if [ -z "$versions" ]; then offline=1; break; fi
  chosen_list[$p]="$versions"
  key_text+=" $p=$(echo "$versions" | head -n1)"
done

if [ "$offline" = 1 ]; then
  # No source index: a finished build for this compiler and script still serves.
  for done_file in "$cache_root"/*/done; do
    [ -f "$done_file" ] || continue
    if grep -qF "$emcc_version $script_hash" "$done_file"; then
      dirname "$done_file"
      exit 0
    fi
  done
  echo "build-web-deps: cannot read Debian's source index (see $apt_dir/update.log)" >&2
  exit 1
fi

key="$(echo "$key_text" | sha256sum | cut -c1-16)"
prefix="$cache_root/$key"
if [ -f "$prefix/done" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "build-web-deps: $*" >&2; }
start_time=$(date +%s)
# Unfinished builds of earlier keys are of no use.
for old in "$cache_root"/*/; do
  [ -d "$old" ] && [ "$old" != "$apt_dir/" ] && [ ! -f "$old/done" ] && rm -rf "$old"
done
rm -rf "$prefix"
mkdir -p "$prefix/src" "$prefix/lib/pkgconfig" "$prefix/include"
work="$prefix/src"
cd "$work"

# Downloads and unpacks one source package (Debian's patches applied) and
# prints its folder. A version whose files the mirror cannot give is passed
# over for an older one; a missing detached signature of an upstream
# tarball does not matter, since apt checked every file against the signed
# index.
fetch_source() {
  local pkg="$1" v dsc
  local dl="$work/dl-$pkg"
  while read -r v; do
    [ -n "$v" ] || continue
    rm -rf "$dl" && mkdir -p "$dl"
    (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only "$pkg=$v" </dev/null >"$dl.log" 2>&1) || true
    dsc="$(ls "$dl"/*.dsc 2>/dev/null | head -n1)"
    [ -n "$dsc" ] || continue
    local ok=1
    while read -r f; do
      case "$f" in "" | *.asc) continue ;; esac
      [ -f "$dl/$f" ] || ok=0
    done < <(awk '/^Files:/{on=1;next} /^[^ ]/{on=0} on{print $3}' "$dsc")
    [ "$ok" = 1 ] || continue
    (cd "$dl" && dpkg-source -x --no-check "$(basename "$dsc")" src </dev/null >>"$dl.log" 2>&1) || continue
    echo "$pkg $v" >>"$prefix/versions"
    echo "$dl/src"
    return 0
  done <<<"${chosen_list[$pkg]}"
  log "no version of the source package $pkg could be fetched (see $dl.log)"
  return 1
}

# CMake runs its try-run checks (type sizes, among others) under node; the
# emulator emcmake would set passes a flag node 20 refuses, and node's own
# fetch cannot load the .wasm from a path.
node_bin="$(command -v node)"
cmake_common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$node_bin;--no-experimental-fetch"
  # Typed as a string: a relative path given untyped for a PATH variable
  # (libjpeg-turbo's) is taken from the current folder instead of the prefix.
  -DCMAKE_INSTALL_LIBDIR:STRING=lib -DBUILD_TESTING=OFF)
export CFLAGS="-O2" CXXFLAGS="-O2"
# Emscripten's optimiser needs Debian's acorn, which node finds only here.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=""

cmake_build() {  # cmake_build SOURCE_DIR [cmake args...]
  local src="$1" build
  shift
  build="$src/_build"
  emcmake cmake -S "$src" -B "$build" "${cmake_common[@]}" "$@" >"$build.log" 2>&1 ||
    { log "configure failed, see $build.log"; tail -20 "$build.log" >&2; return 1; }
  nice cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 ||
    { log "build failed, see $build.log"; tail -30 "$build.log" >&2; return 1; }
  cmake --install "$build" >>"$build.log" 2>&1
}

for p in "${packages[@]}"; do
  log "building $p"
  src="$(fetch_source "$p")"
  case "$p" in
    zlib)
      (cd "$src" && emconfigure ./configure --static --prefix="$prefix" >"$src.log" 2>&1 &&
        nice emmake make -j "$jobs" libz.a >>"$src.log" 2>&1 && emmake make install >>"$src.log" 2>&1) ||
        { log "zlib failed, see $src.log"; exit 1; }
      ;;
    libpng1.6)
      cmake_build "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        -DZLIB_INCLUDE_DIR="$prefix/include" -DSKIP_INSTALL_PROGRAMS=ON
      ;;
    freetype)
      # With the zlib built above, as Debian's is: without it FreeType's own
      # copy of zlib clashes with it at link time.
      cmake_build "$src" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        -DZLIB_INCLUDE_DIR="$prefix/include"
      ;;
    libjpeg-turbo)
      cmake_build "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
      ;;
    libogg)
      cmake_build "$src" -DINSTALL_DOCS=OFF
      ;;
    libvorbis)
      cmake_build "$src" -DOGG_INCLUDE_DIR="$prefix/include" -DOGG_LIBRARY="$prefix/lib/libogg.a"
      ;;
    mpg123)
      # Its CMake port uses check_type_size without including the module.
      sed -i '1i include(CheckTypeSize)' "$src/ports/cmake/src/CMakeLists.txt"
      cmake_build "$src/ports/cmake" -DBUILD_LIBOUT123=OFF -DBUILD_PROGRAMS=OFF -DNETWORK=OFF \
        -DUSE_MODULES=OFF
      ;;
    libgsm)
      # The two switches Debian's build uses: WAV49 framing and a signed
      # right shift.
      objs=()
      for c in "$src"/src/*.c; do
        case "$(basename "$c")" in toast*.c) continue ;; esac
        o="${c%.c}.o"
        nice emcc -O2 -DNeedFunctionPrototypes=1 -DWAV49 -DSASR -I"$src/inc" -c "$c" -o "$o"
        objs+=("$o")
      done
      emar rcs "$prefix/lib/libgsm.a" "${objs[@]}"
      mkdir -p "$prefix/include/gsm"
      cp "$src/inc/gsm.h" "$prefix/include/gsm/gsm.h"
      ;;
    libsdl2)
      cmake_build "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
      ;;
    imgui)
      # The core only: the engine rasterises ImGui's draw lists itself and
      # needs none of the backends. Its own stb copies are used (Debian's
      # build swaps in the stb package's).
      objs=()
      for c in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp misc/cpp/imgui_stdlib.cpp; do
        o="$src/$(basename "${c%.cpp}").o"
        nice em++ -O2 -I"$src" -c "$src/$c" -o "$o"
        objs+=("$o")
      done
      emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
      mkdir -p "$prefix/include/imgui"
      cp "$src"/*.h "$src"/misc/cpp/imgui_stdlib.h "$prefix/include/imgui/"
      version="$(sed -n 's/^#define IMGUI_VERSION *"\(.*\)"/\1/p' "$src/imgui.h")"
      cat >"$prefix/lib/pkgconfig/imgui.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/imgui

Name: imgui
Description: Dear ImGui core, built for the browser
Version: $version
Libs: -L\${libdir} -limgui
Cflags: -I\${includedir}
EOF
      ;;
  esac
done

# The sources are not needed once everything is installed.
rm -rf "$work"
echo "$key_text" >"$prefix/done"
log "built in $(($(date +%s) - start_time)) s into $prefix"
echo "$prefix"
