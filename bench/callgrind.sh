#!/usr/bin/env bash
# Instruction counts of each chapter's replay under callgrind: the whole frame against the Box2D
# step inside it. Independent of machine noise, slower than ChapterBench (about ten seconds each).
#   bash bench/callgrind.sh [BUILD_DIR]   (default build-tests)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build-tests}/bench/trapline_chapter_bench"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
printf "%-11s %14s %14s %7s\n" chapter "frame Ir" "step Ir" ratio
for scene in SceneOne SceneTwo SceneThree SceneFour; do
  valgrind --tool=callgrind --callgrind-out-file="$out/$scene" "$bin" --once --only "$scene" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes "$out/$scene" 2>/dev/null | awk -v s="$scene" '
    /engine::Engine::Frame\(float\)/ && !f { gsub(",", "", $1); f = $1 }
    /b2World::Step\(float, int, int\)/ && !b { gsub(",", "", $1); b = $1 }
    END { printf "%-11s %14d %14d %7.2f\n", s, f, b, (b > 0 ? f / b : 0) }'
done
