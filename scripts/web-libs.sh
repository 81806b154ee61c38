#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2 and its image, mixer and ttf companions,
# freetype, Box2D, nlohmann-json) for WebAssembly from Debian's own source packages, into a
# prefix given as the first argument. Emscripten's own ports download at build time, which is
# not possible here, so nothing comes from them. Called by scripts/web.sh when its cache misses.
set -euo pipefail
prefix="$1"
work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work/src"
trap 'rm -rf "$work"' EXIT

# The source packages, from the machine's archives (any apt layout; see web-download.sh).
bash "$(dirname "$0")/web-download.sh" "$work/src" libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype box2d nlohmann-json3

src() {  # the unpacked folder of a source package, e.g. "libsdl2" -> libsdl2-2.26.5+dfsg
  local d
  d=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  [ -n "$d" ] || { echo "source of $1 not found" >&2; exit 1; }
  echo "$d"
}

jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
build() {  # build NAME SOURCE FLAGS...
  local name="$1" source="$2"
  shift 2
  echo "web libraries: building $name"
  # CMAKE_FIND_ROOT_PATH: emscripten's toolchain file only searches its own sysroot, so the
  # prefix must be named there too or freetype and the companions' config files are not found.
  # CMAKE_CROSSCOMPILING_EMULATOR: emcmake's default passes node a flag newer node rejects.
  emcmake cmake -S "$source" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" "$@" \
    >"$work/$name.configure.log" 2>&1 || { tail -n 40 "$work/$name.configure.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >"$work/$name.build.log" 2>&1 \
    || { tail -n 40 "$work/$name.build.log" >&2; exit 1; }
  cmake --install "$work/build-$name" >/dev/null
}

# SDL with the smallest feature set that keeps the browser's video, audio and gamepad drivers
# and the WebGL renderer; no threads, since the page runs on the browser's main thread only.
build sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF -DSDL_HIDAPI=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
  -DSDL_MISC=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=ON -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF \
  -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF
build freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build box2d "$(src box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
build json "$(src nlohmann-json3)" -DJSON_BuildTests=OFF -DJSON_Install=ON
# The mixer only needs WAV: every sound of the game is a WAV.
build mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
build ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
# The image library is kept only for writing PNG screenshots (sprites are text); with its
# built-in decoder and no format libraries it needs nothing else.
build image "$(src libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_PNG=ON
echo "web libraries: done in $prefix"
