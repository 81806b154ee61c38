#!/usr/bin/env bash
# The soak: one hour of game time in one headless run over every chapter. Each 40 s cycle
# starts at the title, picks a chapter in the chapter select (four once, then one, two, three
# in turn), walks, jumps, dies and respawns, and leaves through the failure panel's exit back
# to the title; the last two cycles run chapter one's route to the goal and take the success
# panel's next chapter into chapter two. The run counts its objects every 10 s of game time;
# the count at the title must be the same in every cycle and no later count may pass the
# highest of the first quarter hour. Under the sanitizer build any report fails the run.
#   scripts/soak.sh [MINUTES]   (default 60 minutes of game time)
#   TRAPLINE_BINARY   the game (default build-asan/app/trapline, else build-tests/app/trapline)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-60}"
game="${TRAPLINE_BINARY:-}"
if [ -z "$game" ]; then
  game=build-asan/app/trapline
  [ -x "$game" ] || game=build-tests/app/trapline
fi
[ -x "$game" ] || { echo "soak: no game at $game (build it first: bash scripts/test.sh)"; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/trapline-soak.XXXXXX")"
[ -n "${TRAPLINE_SOAK_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=23"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=23"

cycle=2400 every=600
frames=$((minutes * 3600))
python3 - "$frames" "$cycle" tests/e2e/data/chapter1_golden_one.replay "$work/titles" >"$work/soak.replay" <<'EOF'
import sys
frames, cycle, route_file = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
route = []
for line in open(route_file):
    body = line.split("#", 1)[0].split()
    if body:
        route.append((int(body[0]), " ".join(body[1:])))
out = []
def at(frame, what):
    out.append((frame, what))
def play(start, stop, jump=45, ahead=1):
    # Walk ahead (every third time back) jumping now and then, let go, walk on again: the pits
    # and traps do the rest, and the failure panel replays by itself back to the checkpoint.
    # Chapter four turns the stick around: there ahead is -1.
    for k, f in enumerate(range(start, stop, 500)):
        at(f, "joystick %d 0" % (-ahead if k % 3 == 2 else ahead))
        for j in range(f + 30, min(f + 400, stop - 2), jump):
            at(j, "key Space down")
            at(j + 1, "key Space up")
        at(min(f + 420, stop - 1), "joystick 0 0")
def leave(start, stop, jump=30, ahead=1):
    # Keep dying (quick jumps meet the traps soonest; chapter four's without jumping) until the
    # failure panel's exit, or the success panel's if the goal was reached, takes the run back
    # to the title.
    for f in range(start, stop - 20, 500):
        at(f, "joystick %d 0" % ahead)
        at(min(f + 400, stop - 20), "joystick 0 0")
    for f in range(start + 30, stop - 20, jump or stop):
        at(f, "key Space down")
        at(f + 1, "key Space up")
    for f in range(start + 10, stop - 20, 5):
        at(f, "press UILose.exit" if f % 2 else "press UISuccess.exit")
    at(stop - 15, "joystick 0 0")
def select(t0, chapter):
    at(t0 + 1, "press StartController.beginGame")
    at(t0 + 3, "click Canvas/BgPanel/Panel/Level" + chapter)
    at(t0 + 3, "press StartMenu.ok")
cycles = frames // cycle
titles = []  # frames at which the run must stand at the title: where a cycle begins
for n in range(cycles):
    t0 = n * cycle
    if n == 0:
        # Chapter four first: chapters one to three keep their player across scene loads, and
        # in a chapter four started after them it falls beside chapter four's own.
        select(t0, "Four")
        play(t0 + 10, t0 + 810, ahead=-1)
        leave(t0 + 810, t0 + cycle, jump=0, ahead=-1)
    elif n == cycles - 2:
        # Chapter one's route to the goal and the success panel's next chapter, over the last
        # two cycles. It comes last: finishing chapter one sets the highest open chapter to two.
        select(t0, "One")
        for f, what in route:
            at(t0 + 10 + f, what)
        at(t0 + 2760, "press UISuccess.start")
        at(t0 + 2800, "joystick 0 0")
        leave(t0 + 2820, t0 + 2 * cycle)
    elif n == cycles - 1:
        continue
    else:
        select(t0, ["One", "Two", "Three"][n % 3])
        play(t0 + 10, t0 + 810)
        leave(t0 + 810, t0 + cycle)
    if n > 0:
        titles.append(t0)
with open(sys.argv[4], "w") as f:
    f.write(" ".join(map(str, titles)))
out.sort(key=lambda x: x[0])
for f, what in out:
    print(f, what)
EOF

mkdir -p "$work/data"
# Every chapter open, as after finishing chapter three.
printf '%s' '{"ints":{"level_max_num":4,"level_num":4},"strings":{"level_lock":"0#0#0#0#1#1","level_name":"LevelFour"}}' \
  >"$work/data/preferences.store"
start=$(date +%s)
set +e
"$game" --headless --scene Start --frames "$frames" --data-dir "$work/data" --replay "$work/soak.replay" \
  --log "$work/soak.log" --counts "$work/counts" --count-every "$every" --dump "$work/dump.json" \
  >"$work/stdout" 2>"$work/stderr"
rc=$?
set -e
seconds=$(($(date +%s) - start))
if [ $rc != 0 ] || grep -Eq 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/stderr"; then
  echo "soak: FAILED (exit $rc)"; tail -60 "$work/stderr"; exit 1
fi

python3 - "$work/counts" "$cycle" "$every" "$frames" "$work/soak.log" "$work/titles" <<'EOF'
import sys
counts, cycle, every, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rows = [line.split() for line in open(counts)]
samples = {int(f): (int(n), s) for f, n, s in rows}
deaths = open(sys.argv[5], encoding="utf-8", errors="replace").read().count("失败场景：DoOnEntering")
fail = []
if max(samples) != frames:
    fail.append("the run stopped at frame %d of %d" % (max(samples), frames))
cycles = frames // cycle
title = [samples.get(int(f), (-1, "nothing")) for f in open(sys.argv[6]).read().split()]
if any(s != "Start" for _, s in title):
    fail.append("a cycle did not get back to the title: %r" % [s for _, s in title])
# After chapter four the title holds no player yet; from the first chapter one to three on it
# keeps the one that survives scene loads, and then the count must never change.
if len({n for n, _ in title[1:]}) > 1 or title[0][0] > title[1][0]:
    fail.append("the object count at the title changed: %r" % [n for n, _ in title])
seen = {s for _, s in samples.values()}
for scene in ("SceneOne", "SceneTwo", "SceneThree", "SceneFour"):
    if scene not in seen:
        fail.append("the run never reached " + scene)
first = max(n for f, (n, _) in samples.items() if f <= frames // 4)
late = max(n for f, (n, _) in samples.items() if f > frames // 4)
if late > first:
    fail.append("the object count grew: the highest count was %d in the first quarter, %d later" % (first, late))
if deaths < len(title):
    fail.append("only %d deaths in %d cycles" % (deaths, cycles))
print("soak: %d frames (%d min of game time), %d cycles, %d deaths; objects at the title %s, highest %d"
      % (frames, frames // 3600, cycles, deaths, title[-1][0] if title else "?", max(first, late)))
if fail:
    print("soak: FAILED\n  " + "\n  ".join(fail))
    sys.exit(1)
EOF
echo "soak: $seconds s of wall time with $game, no sanitizer report"
