#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only those that are missing.
# Runs apt through sudo when not root. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libbox2d-dev libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-wqy-microhei
)
if [ "${1:-}" = "--fuzz" ]; then
  # The fuzz targets need clang and its libFuzzer and sanitizer runtimes.
  packages+=(clang-14 libclang-rt-14-dev)
fi
if [ "${1:-}" = "--bench" ]; then
  # The scripts in bench/: instruction counts (valgrind), the window under a virtual X server
  # (xvfb, xauth), peak memory (time), finding and hiding the window (x11-utils, libx11-dev for
  # the small helper window.sh compiles).
  packages+=(valgrind xvfb xauth time x11-utils libx11-dev)
fi
if [ "${1:-}" = "--tests" ]; then
  # The window tests run the real game under a virtual X server; the kill test and the soak
  # check their files with Python.
  packages+=(xvfb xauth python3)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" != "0" ]; then
  command -v sudo >/dev/null 2>&1 || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q ||
   ! $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"; then
  echo "Could not install: ${missing[*]}" >&2
  exit 1
fi
