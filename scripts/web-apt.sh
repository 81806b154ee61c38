# Sourced by scripts/web.sh and scripts/web-test.sh: installs the Debian packages they need.
#   web_install KEY PACKAGE...
# installs those of PACKAGE... that are missing, through sudo when not root. KEY is the one the
# rest is for (emscripten, chromium): when it is missing and cannot be installed on this
# machine, the script stops with 3 (skipped), saying so, and writes KEY into the file named by
# TRAPLINE_WEB_SKIPPED when that is set (for CI's message). Any other failure stops it with 1.

web_skip() {  # web_skip KEY WHY
  echo "web: $1 cannot be installed on this machine ($2)" >&2
  if [ -n "${TRAPLINE_WEB_SKIPPED:-}" ]; then echo "$1" >"$TRAPLINE_WEB_SKIPPED"; fi
  exit 3
}

web_install() {
  local key="$1" p sudo="" missing=()
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local key_missing=0
  for p in "${missing[@]}"; do [ "$p" != "$key" ] || key_missing=1; done
  if [ "$(id -u)" != "0" ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      [ $key_missing = 0 ] || web_skip "$key" "not root, and no sudo"
      echo "web: need root or sudo to install ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  local log
  log=$(mktemp)
  # One unreachable archive makes update fail while the rest is read: the install decides.
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -q >"$log" 2>&1 || echo "web: apt-get update reported a problem (going on)" >&2
  if $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
    rm -f "$log"
    return 0
  fi
  # Skipped only if the key package itself is what cannot be installed.
  if [ $key_missing = 1 ] && ! $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "$key" >>"$log" 2>&1; then
    tail -n 5 "$log" >&2
    rm -f "$log"
    web_skip "$key" "apt-get install $key failed"
  fi
  tail -n 20 "$log" >&2
  rm -f "$log"
  echo "web: cannot install ${missing[*]}" >&2
  exit 1
}
