#!/usr/bin/env bash
# The browser build's end-to-end test: builds the page (scripts/web.sh), installs Chromium and
# the test driver's one library (Debian's python3-websocket) when missing, then plays the page
# in headless Chromium on a phone-sized touch screen (tests/web/play_test.py, through the
# browser's DevTools protocol). Figures go to build-web/figures.json; TRAPLINE_WEB_SHOTS=FOLDER
# also keeps the screenshots there.
# Exits with 3 (skipped) only when emscripten or chromium cannot be installed here, saying
# which; any other failure exits with 1.
set -euo pipefail
cd "$(dirname "$0")/.."
TRAPLINE_WEB_TARGETS=charconv_check bash scripts/web.sh
# The browser's C++ library stand-ins against the desktop's results, on the node emscripten
# itself runs on (its package depends on nodejs).
# (node's own fetch would try to fetch the wasm file by path: this emscripten expects it off.)
node --no-experimental-fetch build-web/tests/web/charconv_check.js

source scripts/web-apt.sh
web_install chromium chromium python3 python3-websocket
args=(build-web/app --figures build-web/figures.json)
[ -n "${TRAPLINE_WEB_SHOTS:-}" ] && args+=(--shots "$TRAPLINE_WEB_SHOTS")
# Debian's python, which has Debian's websocket library (another python3 may come first on PATH).
exec /usr/bin/python3 tests/web/play_test.py "${args[@]}"
