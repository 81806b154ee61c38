#!/usr/bin/env bash
# Builds the game for the browser into build-web/app/ (index.html, its script, its wasm,
# index.data with the content, the service worker, the manifest and icons, and a gzip twin of
# each), installing what is missing.
#   ./scripts/web.sh          build
#   ./scripts/web.sh serve    build, then serve build-web/app/ to the local network (port
#                             TRAPLINE_WEB_PORT, default 8080) for a phone to open
# The libraries are built once from Debian's source packages and kept in
# ${XDG_CACHE_HOME:-~/.cache}/trapline-web/, one folder per set of versions.
# Exits with 3 (skipped) when emscripten cannot be installed here, and 1 on any other failure.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-build}"
case "$mode" in build|serve) ;; *) echo "usage: $0 [serve]" >&2; exit 2 ;; esac

source scripts/web-apt.sh
web_install emscripten emscripten cmake ninja-build dpkg-dev python3 fonts-dejavu-core
# An earlier version of this script added a list of its own to the machine's apt sources; the
# source download now uses a private apt configuration (scripts/web-libs.sh), so that list goes,
# if it is the one this script wrote (by its name, holding source lines only).
old_list=/etc/apt/sources.list.d/trapline-src.sources
if [ -f "$old_list" ] && grep -q '^Types: deb-src$' "$old_list" && ! grep '^Types:' "$old_list" | grep -qvx 'Types: deb-src'; then
  echo "Removing $old_list (an earlier version's source list; no longer needed)"
  if [ "$(id -u)" = "0" ]; then rm -f "$old_list"; else sudo rm -f "$old_list"; fi
fi

# Emscripten's tools run on node and python. Debian's optimizer needs Debian's acorn, which a
# node from elsewhere on PATH does not see; another python3 first on PATH is slower and may lack
# what emscripten needs.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export EMSDK_PYTHON=/usr/bin/python3

# The libraries, keyed by the toolchain, the package versions and the recipe.
versions="emscripten=$(dpkg-query -W -f='${Version}' emscripten)"
for p in libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfreetype-dev libbox2d-dev nlohmann-json3-dev; do
  versions+=" $p=$(apt-cache policy "$p" | awk '/Candidate:/ {print $2}')"
done
key=$( (echo "$versions"; cat scripts/web-libs.sh) | sha256sum | cut -c1-16)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/trapline-web"
prefix="$cache/$key"
if [ ! -f "$prefix/.done" ]; then
  mkdir -p "$cache"
  echo "Building the web libraries into $prefix (once for these versions)"
  bash scripts/web-libs.sh "$prefix"
  echo "$versions" >"$prefix/.done"
fi

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRAPLINE_WERROR=$werror \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
cmake --build build-web --target trapline ${TRAPLINE_WEB_TARGETS:-}
out=build-web/app
echo "The page: $out/index.html"

if [ "$mode" = serve ]; then
  port="${TRAPLINE_WEB_PORT:-8080}"
  echo "Serving $out on port $port (Ctrl-C stops). Open on a phone on the same network:"
  for ip in $(hostname -I 2>/dev/null); do
    case "$ip" in *:*) ;; *) echo "  http://$ip:$port/" ;; esac
  done
  echo "  http://localhost:$port/ (this machine)"
  # Only the page's own files are served (precompressed, with their types and cache rules).
  exec /usr/bin/python3 scripts/web-serve.py "$out" "$port" 0.0.0.0
fi
