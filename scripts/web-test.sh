#!/usr/bin/env bash
# The browser build's end-to-end test: builds the page (scripts/web.sh), installs Chromium and
# the pinned test driver (tests/web/package-lock.json) when missing, then plays the page in
# headless Chromium on a phone-sized touch screen. Figures go to build-web/figures.json;
# TRAPLINE_WEB_SHOTS=FOLDER also keeps the screenshots there.
# Exits with 3 when the toolchain or the browser cannot be installed here.
set -euo pipefail
cd "$(dirname "$0")/.."
TRAPLINE_WEB_TARGETS=charconv_check bash scripts/web.sh
# The browser's C++ library stand-ins against the desktop's results.
# (node's own fetch would try to fetch the wasm file by path: this emscripten expects it off.)
node --no-experimental-fetch build-web/tests/web/charconv_check.js

if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  [ "$(id -u)" = "0" ] || SUDO="sudo"
  echo "Installing chromium"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends chromium \
    || { echo "web: cannot install chromium" >&2; exit 3; }
fi
command -v npm >/dev/null 2>&1 || { echo "web: npm is missing (install npm)" >&2; exit 3; }

# The driver, installed again only when the lock file changed.
cd tests/web
stamp=node_modules/.lock-sha
want=$(sha256sum package-lock.json | cut -c1-64)
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  npm ci --no-audit --no-fund --ignore-scripts --loglevel=error || { echo "web: cannot install the test driver" >&2; exit 3; }
  echo "$want" >"$stamp"
fi
args=(../../build-web/app --figures ../../build-web/figures.json)
[ -n "${TRAPLINE_WEB_SHOTS:-}" ] && args+=(--shots "$TRAPLINE_WEB_SHOTS")
# The shell's node may not be Debian's; the driver runs on any recent one.
exec node play.test.mjs "${args[@]}"
