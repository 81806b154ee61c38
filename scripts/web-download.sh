#!/usr/bin/env bash
# Downloads and unpacks Debian source packages into a folder, whatever the layout of the
# machine's apt lists and whether or not they have source (deb-src) lines:
#   web-download.sh FOLDER PACKAGE...
# Source lines are made from the machine's binary ones (scripts/web-sources.py) into an apt
# configuration of this script's own, with its own package lists and cache, in a temporary
# folder given to apt with -o. The machine's lists are read, never changed; no root is needed.
# Called by scripts/web-libs.sh.
set -euo pipefail
dest="$1"
shift
here="$(cd "$(dirname "$0")" && pwd)"
apt_dir=$(mktemp -d "${TMPDIR:-/tmp}/trapline-apt.XXXXXX")
trap 'rm -rf "$apt_dir"' EXIT
chmod 755 "$apt_dir"  # as root, apt downloads as its own user, which must reach the lists
eval "$(apt-config shell apt_list Dir::Etc::sourcelist/f apt_parts Dir::Etc::sourceparts/d)"
python3 "$here/web-sources.py" "$apt_list" "$apt_parts" "$apt_dir/etc"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
own=(-o Dir::Etc::sourcelist="$apt_dir/etc/sources.list" -o Dir::Etc::sourceparts="$apt_dir/etc/sources.list.d"
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")
# An archive that offers no sources (or is out of reach) only matters if a package is then
# missing: the download says so, with the update's own report.
apt-get "${own[@]}" update -q >"$apt_dir/update.log" 2>&1 || true
mkdir -p "$dest"
if ! (cd "$dest" && apt-get "${own[@]}" source -q "$@" >"$apt_dir/source.log" 2>&1); then
  cat "$apt_dir/update.log" "$apt_dir/source.log" >&2
  echo "web: cannot download the source packages $*" >&2
  exit 1
fi
