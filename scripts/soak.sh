#!/usr/bin/env bash
# The soak: one hour of game time in one headless run over every chapter. Each 40 s cycle
# starts at the title, picks a chapter in the chapter select (four once, then two, three and one
# in turn), walks, jumps, dies and respawns, and leaves through the failure panel's exit back
# to the title; the last two cycles run chapter one's route to the goal and take the success
# panel's next chapter into chapter two. The run counts its objects every 5 s of game time and
# compares like with like: every count at the title from the first chapter one to three on is
# the same (that first visit leaves the player that chapters one to three carry across scene
# loads), and a chapter's count at a moment of its cycle is never higher than at that moment of
# the chapter's first cycle. Under the sanitizer build any report fails the run.
#   scripts/soak.sh [MINUTES]   (minutes of game time, 60 by default; a run shorter than those
#                                comparisons need says so and exits 2)
#   TRAPLINE_BINARY   the game (default build-asan/app/trapline, else build-tests/app/trapline)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-60}"
cycle=2400 every=300
# Chapter four, chapters two, three and one, one of them again and the route's two cycles.
least_cycles=7
least_minutes=$(((least_cycles * cycle + 3599) / 3600))
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "soak: MINUTES must be a whole number of minutes from $least_minutes on, not '$minutes'" >&2
  exit 2
fi
if [ "$minutes" -lt "$least_minutes" ]; then
  echo "soak: $minutes min is too short to judge: comparing like with like takes at least $least_minutes min of game time" \
    "(chapter four, chapters two, three and one, one of them again, and chapter one's route to the goal)" >&2
  exit 2
fi
game="${TRAPLINE_BINARY:-}"
if [ -z "$game" ]; then
  game=build-asan/app/trapline
  [ -x "$game" ] || game=build-tests/app/trapline
fi
[ -x "$game" ] || { echo "soak: no game at $game (build it first: bash scripts/test.sh)" >&2; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/trapline-soak.XXXXXX")"
[ -n "${TRAPLINE_SOAK_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=23"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=23"

frames=$((minutes * 3600))
python3 - "$frames" "$cycle" tests/e2e/data/chapter1_golden_one.replay "$work/plan" >"$work/soak.replay" <<'EOF'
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
plan = []  # each cycle's first frame and what it plays, for the judgement
for n in range(cycles):
    t0 = n * cycle
    if n == 0:
        # Chapter four first: chapters one to three keep their player across scene loads, and
        # in a chapter four started after them it falls beside chapter four's own.
        select(t0, "Four")
        play(t0 + 10, t0 + 810, ahead=-1)
        leave(t0 + 810, t0 + cycle, jump=0, ahead=-1)
        plan.append((t0, "Four"))
    elif n == cycles - 2:
        # Chapter one's route to the goal and the success panel's next chapter, over the last
        # two cycles. It comes last: finishing chapter one sets the highest open chapter to two.
        select(t0, "One")
        for f, what in route:
            at(t0 + 10 + f, what)
        at(t0 + 2760, "press UISuccess.start")
        at(t0 + 2800, "joystick 0 0")
        leave(t0 + 2820, t0 + 2 * cycle)
        plan.append((t0, "Route"))
    elif n == cycles - 1:
        plan.append((t0, "RouteEnd"))
    else:
        chapter = ["One", "Two", "Three"][n % 3]
        select(t0, chapter)
        play(t0 + 10, t0 + 810)
        leave(t0 + 810, t0 + cycle)
        plan.append((t0, chapter))
with open(sys.argv[4], "w") as f:
    for t0, what in plan:
        f.write("%d %s\n" % (t0, what))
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

python3 - "$work/counts" "$cycle" "$frames" "$work/soak.log" "$work/plan" <<'EOF'
import sys
counts, cycle, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
samples = {}
for line in open(counts):
    f, n, s = line.split()
    samples[int(f)] = (int(n), s)
deaths = open(sys.argv[4], encoding="utf-8", errors="replace").read().count("失败场景：DoOnEntering")
plan = [(int(t0), what) for t0, what in (line.split() for line in open(sys.argv[5]))]
fail = []
if not samples or max(samples) != frames:
    fail.append("the run stopped at frame %d of %d" % (max(samples, default=0), frames))

def cycle_of(frame):
    # The cycle a sample belongs to: the one that was playing up to that frame, so a sample at
    # a cycle's first frame still shows how the one before it ended.
    return plan[min(max(frame - 1, 0) // cycle, len(plan) - 1)]

# Every cycle but the route's second half starts at the title, and the route ends there.
ends = [t0 for t0, what in plan[1:] if what != "RouteEnd"] + [len(plan) * cycle]
away = ["%d (%s)" % (f, samples[f][1]) for f in ends if f in samples and samples[f][1] != "Start"]
if away:
    fail.append("a cycle did not get back to the title, at frame " + ", ".join(away))

# Like with like. At the title: after chapter four the title holds no player yet; from the first
# chapter one to three on it keeps the one that survives scene loads, and then the count must
# never change.
first_visit = plan[1][0]
before = [n for f, (n, s) in samples.items() if s == "Start" and f <= first_visit]
after = [(f, n) for f, (n, s) in sorted(samples.items()) if s == "Start" and f > first_visit]
changes = [(f, n) for k, (f, n) in enumerate(after) if k == 0 or n != after[k - 1][1]]
if len(changes) > 1:
    fail.append("the object count at the title changed: " +
                ", ".join("%d at frame %d" % (n, f) for f, n in changes[:6]) + (", ..." if len(changes) > 6 else ""))
if before and after and max(before) > after[0][1]:
    fail.append("the title held %d objects after chapter four and %d later" % (max(before), after[0][1]))
# In a chapter: the same chapter at the same moment of its cycle, never more than the first time.
firsts, grew, compared = {}, [], 0
for f, (n, s) in sorted(samples.items()):
    if s == "Start":
        continue
    t0, what = cycle_of(f)
    key = (what, f - t0, s)
    if key not in firsts:
        firsts[key] = (f, n)
        continue
    compared += 1
    if n > firsts[key][1]:
        grew.append("%s %d s into its cycle: %d at frame %d, %d at frame %d"
                    % (s, (f - t0) // 60, firsts[key][1], firsts[key][0], n, f))
if grew:
    fail.append("the object count grew: " + "; ".join(grew[:5]))
if not compared or len(after) < 2:
    fail.append("nothing was sampled twice at the same point of a cycle, so nothing was compared")
seen = {s for _, s in samples.values()}
for scene in ("SceneOne", "SceneTwo", "SceneThree", "SceneFour"):
    if scene not in seen:
        fail.append("the run never reached " + scene)
dying = sum(1 for _, what in plan if what != "RouteEnd")
if deaths < dying:
    fail.append("only %d deaths in %d cycles" % (deaths, len(plan)))
print("soak: %d frames (%d min of game time), %d cycles, %d deaths; objects at the title %s, highest %d;"
      " %d chapter counts compared with the first at the same point of a cycle"
      % (frames, frames // 3600, len(plan), deaths, after[-1][1] if after else "?",
         max(n for n, _ in samples.values()), compared))
if fail:
    print("soak: FAILED\n  " + "\n  ".join(fail))
    sys.exit(1)
EOF
echo "soak: $seconds s of wall time with $game, no sanitizer report"
