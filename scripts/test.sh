#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test.
#   TRAPLINE_SANITIZE=1  build and test with AddressSanitizer and UndefinedBehaviorSanitizer
#   TRAPLINE_BUILD_DIR   where to build (default build-tests, or build-asan when sanitizing)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
sanitize="${TRAPLINE_SANITIZE:-0}"
dir="${TRAPLINE_BUILD_DIR:-build-tests}"
type=RelWithDebInfo
if [ "$sanitize" = "1" ]; then dir="${TRAPLINE_BUILD_DIR:-build-asan}"; type=Debug; fi
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$type \
  -DTRAPLINE_SANITIZE="$([ "$sanitize" = 1 ] && echo ON || echo OFF)" -DTRAPLINE_WERROR=$werror >/dev/null
cmake --build "$dir"
export SDL_AUDIODRIVER=dummy
cd "$dir"
ctest --output-on-failure -j "$(nproc)"
