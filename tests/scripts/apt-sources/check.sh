#!/usr/bin/env bash
# Runs the source-line step of the browser build (scripts/web-sources.py) on each layout here:
# LAYOUT/etc/apt holds the lists as a machine has them, LAYOUT/expected what the step must
# write (or, for a layout it must refuse, LAYOUT/expected/stderr with its message, the lists'
# paths written LIST and PARTS). The step must leave the lists as they were.
#   check.sh [LAYOUT...]     (default: every layout)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
step="$here/../../../scripts/web-sources.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
layouts=("$@")
[ ${#layouts[@]} -gt 0 ] || for d in "$here"/*/; do layouts+=("$(basename "$d")"); done
for layout in "${layouts[@]}"; do
  apt="$here/$layout/etc/apt"
  want="$here/$layout/expected"
  out="$work/$layout"
  before=$(cd "$apt" && find . -type f -exec sha256sum {} + | sort)
  python3 "$step" "$apt/sources.list" "$apt/sources.list.d" "$out" 2>"$work/$layout.stderr"
  rc=$?
  problem=""
  if [ -f "$want/stderr" ]; then
    said=$(sed -e "s|$apt/sources.list.d|PARTS|g" -e "s|$apt/sources.list|LIST|g" "$work/$layout.stderr")
    if [ $rc != 1 ]; then problem="exit $rc where 1 was expected"
    elif [ "$said" != "$(cat "$want/stderr")" ]; then problem="said: $said"
    elif [ -e "$out" ]; then problem="wrote $out although it refused"
    fi
  elif [ $rc != 0 ]; then
    problem="exit $rc: $(cat "$work/$layout.stderr")"
  else
    # An empty parts folder is fine: apt reads a missing one as empty too.
    rmdir "$out/sources.list.d" 2>/dev/null || true
    problem=$(diff -r "$want" "$out" 2>&1)
  fi
  after=$(cd "$apt" && find . -type f -exec sha256sum {} + | sort)
  [ "$before" = "$after" ] || problem+=" (and changed the lists it read)"
  if [ -n "$problem" ]; then
    echo "FAIL $layout: $problem"
    failed=1
  else
    echo "ok   $layout"
  fi
done
exit $failed
