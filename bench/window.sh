#!/usr/bin/env bash
# The windowed game under Xvfb with SDL's software renderer: cold start to the first title frame,
# peak memory over a chapter, and the processor time the still title screen takes while visible
# and while its window is hidden (unmapped, as a minimised window is).
#   bash bench/window.sh [BUILD_DIR]   (default build-tests)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TRAPLINE_WINDOW_BENCH_INNER:-}" ]; then
  bash scripts/deps.sh --bench
  bin="${1:-build-tests}/app/trapline"
  [ -x "$bin" ] || { echo "bench/window.sh: no game at $bin (build it first: bash scripts/test.sh)" >&2; exit 2; }
  TRAPLINE_WINDOW_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
bin="$(realpath "${1:-build-tests}/app/trapline")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

# Maps or unmaps a window: SDL reports an unmapped window as hidden.
cat > "$work/mapwin.c" <<'C'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    Display* d = XOpenDisplay(NULL);
    if (!d) return 1;
    Window w = (Window)strtoul(argv[1], NULL, 0);
    if (argv[2][0] == 'h') XUnmapWindow(d, w); else XMapWindow(d, w);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
C
cc -O1 -o "$work/mapwin" "$work/mapwin.c" -lX11

now_ms() { date +%s%3N; }

# Cold start: from launch until the first title frame is shown and the game quits after it.
best=""
for i in 1 2 3 4 5; do
  rm -rf "$work/data"
  t0=$(now_ms)
  "$bin" --scene Start --frames 1 --data-dir "$work/data" >"$work/out" 2>&1 ||
    { echo "bench/window.sh: the game failed to start (exit $?):" >&2; tail -5 "$work/out" >&2; exit 1; }
  t=$(( $(now_ms) - t0 ))
  best="$best $t"
done
echo "cold start to the first title frame and out (ms, five runs):$best"

# Peak memory: chapter one played by its replay for 20 seconds.
rm -rf "$work/data"
/usr/bin/time -f "%M" -o "$work/rss" "$bin" --scene SceneOne --frames 1200 --replay bench/replays/SceneOne.replay \
  --data-dir "$work/data" >"$work/out" 2>&1 ||
  { echo "bench/window.sh: chapter one's run failed (exit $?):" >&2; tail -5 "$work/out" >&2; exit 1; }
rss="$(tail -1 "$work/rss")"
[[ "$rss" =~ ^[0-9]+$ ]] || { echo "bench/window.sh: no peak memory from /usr/bin/time: '$rss'" >&2; exit 1; }
echo "peak memory over chapter one (MB): $((rss / 1024))"

# The still title: processor time over ten seconds, visible and then hidden.
rm -rf "$work/data"
"$bin" --scene Start --data-dir "$work/data" >/dev/null 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || { echo "bench/window.sh: the title run stopped by itself" >&2; exit 1; }
# utime and stime, counted from the end of the line: the name in brackets may hold spaces.
ticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }
hz=$(getconf CLK_TCK)
measure() {
  local a b
  a=$(ticks); sleep 10; b=$(ticks)
  awk -v a="$a" -v b="$b" -v hz="$hz" 'BEGIN { printf "%.1f", (b - a) * 100 / hz / 10 }'
}
echo "idle title, visible: $(measure) % of a core"
win=$(xwininfo -root -tree | awk '/"Trapline"/ && !w { w = $1 } END { print w }')
if [ -n "$win" ] && "$work/mapwin" "$win" hide; then
  sleep 1
  echo "idle title, hidden: $(measure) % of a core"
  "$work/mapwin" "$win" show
else
  echo "idle title, hidden: no window found to hide"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
