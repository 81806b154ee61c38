#!/usr/bin/env bash
# The windowed game's frame times under Xvfb at 1920x1080, with SDL's software renderer and with
# OpenGL: the whole game from the title through the four chapters (their golden runs, checkpoints,
# success panels and chapter entries), then each chapter's bench replay (a death, the failure
# panel and the respawn). Per chapter it prints the longest pass, the 99th percentile and how many
# passes took over 8.3 ms (one frame at 120 Hz). A pass is one trip round the game loop that
# presents a frame: its events, game frames, drawing and presenting, its sleep left out (a pass
# that ends in a sleep without presenting, the screen keeping its frame, counts too: "held"). A small
# probe preloaded into the game measures it from outside (any build of the game can be measured):
# from the end of the loop's last sleep or present to the end of the next present; the scene is
# the one whose file was last opened. Each pass over budget is listed too (at most 12 a run), with
# what the probe saw in it: its number in the run, the files opened, the textures made, the texts
# rendered and the milliseconds spent making texts and textures, in presenting (where SDL runs the
# drawing it queued) and in the sleep-free
# rest of the pass, so a long pass can be told for a scene load, a first paint or a new text.
#   bash bench/frames.sh [BUILD_DIR] [FRAMES]   (default build-tests, the whole run)
# FRAMES cuts each run short (CI uses a small number; the figures are then only a smoke test).
# TRAPLINE_FRAMES_RUNS=whole measures the whole-game runs only (the scene entries), and
# TRAPLINE_FRAMES_KEEP=DIR keeps each run's pass list there (one line a pass, as the probe wrote it);
# TRAPLINE_FRAMES_RENDERERS="opengl" measures with those renderers only.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TRAPLINE_FRAMES_BENCH_INNER:-}" ]; then
  bash scripts/deps.sh --bench
  bin="${1:-build-tests}/app/trapline"
  [ -x "$bin" ] || { echo "bench/frames.sh: no game at $bin (build it first: bash scripts/test.sh)" >&2; exit 2; }
  [[ "${2:-1}" =~ ^[1-9][0-9]*$ ]] || { echo "bench/frames.sh: FRAMES must be a positive whole number, not '$2'" >&2; exit 2; }
  TRAPLINE_FRAMES_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
bin="$(realpath "${1:-build-tests}/app/trapline")"
limit="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
data=tests/e2e/data

cat > "$work/probe.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <pthread.h>
#include <time.h>
static double mark = -1;
static pthread_t game_thread; /* the thread that presents; other threads' sleeps are theirs */
static int in_pass; /* a pass has begun since the last present: a sleep before any present ends it */
static int presented; /* the window's first present is start-up, not a pass: sleeps before it don't count */
static char scene[64] = "Start";
static FILE* out;
/* What the current pass did: files opened, textures made, texts rendered, ms making them. */
static long pass, opens, textures, texts;
static double making, presenting;
static double present_start = -1; /* >= 0 inside a present; a sleep there restarts both clocks */
static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
static void note_path(const char* p) {
    const char* s = p ? strstr(p, "/scenes/") : NULL;
    if (!s) return;
    s += 8;
    size_t n = strcspn(s, ".");
    if (n > 0 && n < sizeof scene) { memcpy(scene, s, n); scene[n] = 0; }
}
#define TIMED(ret, name, params, args, counter)                                 \
    ret name params {                                                           \
        static ret (*real) params;                                              \
        if (!real) real = (ret (*) params)dlsym(RTLD_NEXT, #name);              \
        double t0 = now();                                                      \
        ret result_ = real args;                                                \
        making += now() - t0;                                                   \
        counter++;                                                              \
        return result_;                                                         \
    }
TIMED(void*, SDL_CreateTexture, (void* r, unsigned f, int a, int w, int h), (r, f, a, w, h), textures)
TIMED(void*, SDL_CreateTextureFromSurface, (void* r, void* s), (r, s), textures)
TIMED(void*, TTF_RenderUTF8_Blended_Wrapped, (void* f, const char* t, unsigned c, unsigned w), (f, t, c, w), texts)
TIMED(void*, TTF_RenderUTF8_Blended, (void* f, const char* t, unsigned c), (f, t, c), texts)
void SDL_RenderPresent(void* r) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    present_start = now();
    real(r);
    double t = now();
    presenting = t - present_start;
    present_start = -1;
    if (!out) out = fopen(getenv("TRAPLINE_PROBE_OUT"), "w");
    if (out && mark >= 0)
        fprintf(out, "%s %.3f %ld %ld %ld %ld %.3f %.3f %.3f\n", scene, t - mark, pass, opens, textures, texts,
                making, presenting, t - mark - making - presenting);
    pass++;
    if (!presented) game_thread = pthread_self();
    presented = 1;
    in_pass = 0;
    opens = textures = texts = 0;
    making = 0;
    mark = t;
}
/* A sleep of the game thread outside a present. One that ends a pass which presented nothing (the
   screen kept its frame meanwhile) lists that pass too, its presenting column 0 and "held" after it. */
static void slept(double before) {
    if (!presented || !pthread_equal(pthread_self(), game_thread)) return;
    if (present_start >= 0) { mark = present_start = now(); return; }
    if (in_pass && out && mark >= 0) {
        fprintf(out, "%s %.3f %ld %ld %ld %ld %.3f %.3f %.3f held\n", scene, before - mark, pass, opens, textures,
                texts, making, 0.0, before - mark - making);
        pass++;
        opens = textures = texts = 0;
        making = 0;
    }
    mark = now();
    in_pass = 1;
}
int clock_nanosleep(clockid_t c, int f, const struct timespec* a, struct timespec* b) {
    static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
    if (!real) real = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "clock_nanosleep");
    double before = now();
    int rc = real(c, f, a, b);
    slept(before);
    return rc;
}
int nanosleep(const struct timespec* a, struct timespec* b) {
    static int (*real)(const struct timespec*, struct timespec*);
    if (!real) real = (int (*)(const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "nanosleep");
    double before = now();
    int rc = real(a, b);
    slept(before);
    return rc;
}
#define OPENER(name)                                                            \
    int name(const char* p, int flags, ...) {                                   \
        static int (*real)(const char*, int, ...);                              \
        if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #name); \
        va_list ap; va_start(ap, flags); int mode = va_arg(ap, int); va_end(ap); \
        note_path(p);                                                           \
        opens++;                                                                \
        return real(p, flags, mode);                                            \
    }
OPENER(open)
OPENER(open64)
int openat(int d, const char* p, int flags, ...) {
    static int (*real)(int, const char*, int, ...);
    if (!real) real = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
    va_list ap; va_start(ap, flags); int mode = va_arg(ap, int); va_end(ap);
    note_path(p);
    opens++;
    return real(d, p, flags, mode);
}
C
cc -O2 -shared -fPIC -o "$work/probe.so" "$work/probe.c" -ldl -lpthread

# A replay's lines without comments or blank lines, each frame moved on by $2; prints to stdout.
body() { awk -v off="$2" '{ sub(/#.*/, "") } NF { $1 = $1 + off; print }' "$1"; }
# The last frame a replay names.
last() { awk '{ sub(/#.*/, "") } NF && $1 + 0 > m { m = $1 + 0 } END { print m + 0 }' "$1"; }
# After a chapter's last input, the success panel's next button pressed every few frames until
# it takes it.
press() { for ((f = $1 + 10; f < $1 + 1200; f += 10)); do echo "$f press UISuccess.start"; done; }

whole="$work/whole.replay"
{
  # The title and the chapter select each stay up for half a second, so their entries are
  # passes of the run and not its start-up.
  echo "30 press StartController.beginGame"
  echo "60 click Canvas/BgPanel/Panel/LevelOne"
  echo "60 press StartMenu.ok"
  for leg in SceneOne:chapter1_golden_one SceneTwo:chapter2_golden_one SceneThree:chapter3_golden_one \
             SceneFour:chapter4_golden_seven; do
    scene="${leg%%:*}" file="$data/${leg#*:}.replay"
    printf 'then %s\n0 joystick 0 0\n0 key Left up\n0 key Right up\n' "$scene"
    body "$file" 0
    press "$(last "$file")"
  done
  echo "then Start"
} > "$whole"
whole_frames=14000

# run RENDERER NAME SCENE REPLAY FRAMES: one windowed run, its pass times in $work/NAME.times
# (the first present, before which no pass was measured, is left out).
run() {
  local frames="$5"
  [ -n "$limit" ] && [ "$limit" -lt "$frames" ] && frames="$limit"
  rm -rf "$work/data"
  SDL_RENDER_DRIVER="$1" TRAPLINE_PROBE_OUT="$work/$2.times" LD_PRELOAD="$work/probe.so" \
    "$bin" --scene "$3" --replay "$4" --frames "$frames" --size 1920x1080 --data-dir "$work/data" >/dev/null 2>&1 ||
    { echo "the run $2 with $1 failed" >&2; return 1; }
}

# The figures per chapter: longest, 99th percentile and count over 8.3 ms.
report() {
  cat "$@" | sort -k1,1 -k2,2g | awk '
    function flush() {
      if (n == 0) return
      i = int(0.99 * n); if (i >= n) i = n - 1
      printf "  %-11s %7d %9.2f %9.2f %8d\n", s, n, v[n - 1], v[i], over
    }
    $1 != s { flush(); s = $1; n = 0; over = 0 }
    { v[n++] = $2; if ($2 > 8.3) over++ }
    END { flush() }'
}

for renderer in ${TRAPLINE_FRAMES_RENDERERS:-software opengl}; do
  run "$renderer" "$renderer-whole" Start "$whole" "$whole_frames"
  for scene in SceneOne SceneTwo SceneThree SceneFour; do
    [ "${TRAPLINE_FRAMES_RUNS:-}" = whole ] && break
    run "$renderer" "$renderer-$scene" "$scene" "bench/replays/$scene.replay" 1100
  done
  echo "$renderer renderer, 1920x1080, ms per pass${limit:+ (runs cut to $limit frames)}"
  printf "  %-11s %7s %9s %9s %8s\n" scene passes max p99 ">8.3ms"
  report "$work/$renderer"-*.times
  echo "  passes over 8.3 ms: run, scene, ms, pass, files opened, textures made, texts rendered,"
  echo "  ms making textures and texts, ms presenting, ms for the rest"
  for f in "$work/$renderer"-*.times; do
    awk -v run="$(basename "$f" .times)" '$2 > 8.3 && shown++ < 12 {
      printf "    %-18s %-10s %7.2f %6d %4d %4d %4d %7.2f %7.2f %7.2f %s\n", run, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10 }' "$f"
  done
done
if [ -n "${TRAPLINE_FRAMES_KEEP:-}" ]; then mkdir -p "$TRAPLINE_FRAMES_KEEP" && cp "$work"/*.times "$TRAPLINE_FRAMES_KEEP"/; fi
