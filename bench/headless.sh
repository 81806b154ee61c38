#!/usr/bin/env bash
# The headless host's cost next to Box2D's: instructions (callgrind, so machine noise does not
# count) of the whole frame loop over those of b2World::Step inside it, totals over each chapter's
# golden run from its first checkpoint at 1/60 s frames (target: at most 1.5), then the empty
# frame's time from the frame benchmark (target: under 0.5 us).
#   bash bench/headless.sh [BUILD_DIR] [FRAMES]   (default build-tests, each whole golden run)
# FRAMES cuts each run short (CI uses a small number).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --bench
build="${1:-build-tests}"
for b in "$build/bench/trapline_chapter_bench" "$build/bench/trapline_bench"; do
  [ -x "$b" ] || { echo "bench/headless.sh: no $b (build it first: bash scripts/test.sh)" >&2; exit 2; }
done
frames=()
if [ -n "${2:-}" ]; then
  [[ "$2" =~ ^[1-9][0-9]*$ ]] || { echo "bench/headless.sh: FRAMES must be a positive whole number, not '$2'" >&2; exit 2; }
  frames=(--frames "$2")
fi
bash bench/callgrind.sh "$build" --golden "${frames[@]}"
"$build/bench/trapline_bench" --benchmark_filter='BM_EmptyFrame' --benchmark_min_time=0.2 --benchmark_color=false 2>/dev/null |
  sed 's/\x1b\[[0-9;]*m//g' | awk '/BM_EmptyFrame/ { printf "empty frame: %s %s\n", $2, $3 }'
