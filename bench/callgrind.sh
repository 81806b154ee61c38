#!/usr/bin/env bash
# Instruction counts of each chapter's replay under callgrind: the replay's frames (loading
# excluded) against the Box2D step inside them. Independent of machine noise; slower than
# ChapterBench (some seconds a chapter).
#   bash bench/callgrind.sh [BUILD_DIR] [BENCH_OPTION...]   (default build-tests; the options go
#                                                          to the chapter bench, e.g. --golden)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --bench
bin="${1:-build-tests}/bench/trapline_chapter_bench"
shift $(($# > 0 ? 1 : 0))
[ -x "$bin" ] || { echo "bench/callgrind.sh: no $bin (build it first: bash scripts/test.sh)" >&2; exit 2; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
printf "%-11s %14s %14s %7s\n" chapter "frame Ir" "step Ir" ratio
for scene in SceneOne SceneTwo SceneThree SceneFour; do
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*ReplayFrames*' \
    --callgrind-out-file="$out/$scene" "$bin" --once --only "$scene" "$@" >/dev/null 2>&1 ||
    { echo "bench/callgrind.sh: callgrind failed on $scene (exit $?)" >&2; exit 1; }
  callgrind_annotate --inclusive=yes "$out/$scene" 2>/dev/null | awk -v s="$scene" '
    /PROGRAM TOTALS/ && !f { gsub(",", "", $1); f = $1 }
    /b2World::Step\(float, int, int\)/ && !b { gsub(",", "", $1); b = $1 }
    END { printf "%-11s %14d %14d %7.2f\n", s, f, b, (b > 0 ? f / b : 0) }'
done
