#!/usr/bin/env bash
# The kill test: the game plays chapter one headless in a loop (dying in the first pit, which
# counts "die_num" in the preference store, and running the route past the checkpoint flags,
# which rewrites LevelOne.json) and is killed with SIGKILL at a random moment of each run.
# After every kill each file of the data folder must be whole and parseable and hold the old
# or the new content ("die_num" never goes back, the checkpoint is one the game writes, no file
# was ever set aside as damaged); every few kills, and at the end, a run that finishes must
# leave no temporary file behind. It fails unless deaths and checkpoints were really written.
#   scripts/killtest.sh [KILLS] [LOOPS]   (default 600 kills over 6 loops run side by side,
#                                          each in its own data folder)
#   TRAPLINE_BINARY   the game (default build-tests/app/trapline)
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-600}"
loops="${2:-6}"
[[ "$kills" =~ ^[0-9]+$ && "$loops" =~ ^[0-9]+$ ]] && ((loops > 0)) ||
  { echo "killtest: KILLS and LOOPS are whole numbers (scripts/killtest.sh [KILLS] [LOOPS])"; exit 2; }
# Every third run of a loop crosses the flags, so a loop needs three runs to rewrite a checkpoint.
((kills >= 3 * loops)) ||
  { echo "killtest: $kills kills over $loops loops is too short to judge: at least 3 kills a loop"; exit 2; }
game="${TRAPLINE_BINARY:-build-tests/app/trapline}"
[ -x "$game" ] || { echo "killtest: no game at $game (build it first: bash scripts/test.sh)"; exit 2; }
game="$(cd "$(dirname "$game")" && pwd)/$(basename "$game")"
work="$(mktemp -d "${TMPDIR:-/tmp}/trapline-kill.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

# Dies in the first pit every 480 frames: walk right off the start floor, let go over the pit,
# and the failure panel replays by itself back to the checkpoint.
die="$work/die.replay"
for ((f = 0; f < 200000; f += 480)); do printf '%d joystick 1 0\n%d joystick 0 0\n' $f $((f + 160)); done >"$die"
route="tests/e2e/data/chapter1_golden_one.replay"  # the golden run from the start past both flags

# Checks one data folder; prints "die_num checkpoint-name" or says what is wrong and fails.
cat >"$work/check.py" <<'EOF'
import json, os, re, sys
folder = sys.argv[1]
temporary = re.compile(r".+\.tmp\.\d+\.\d+\.\d+$")
checkpoints = {"NodeOne": (-7.17, 0.0), "NodeTwo": (56.0, 0.0), "NodeThree": (101.0, 2.0)}
def fail(why):
    print(why)
    sys.exit(1)
names = sorted(os.listdir(folder))
for n in names:
    if ".bad" in n:
        fail("the game found a damaged file and set it aside: " + n)
stores = {}
for n in names:
    if temporary.match(n) or n in ("trapline.log", "trapline.lock"):
        continue
    with open(os.path.join(folder, n), "rb") as f:
        text = f.read()
    if not text:
        fail(n + " is empty")
    try:
        stores[n] = json.loads(text.decode("utf-8"))
    except Exception as e:
        fail("%s does not parse (%s): %r" % (n, e, text[:200]))
    if not isinstance(stores[n], dict):
        fail(n + " is not a JSON object")
for n in ("preferences.store", "LevelOne.json"):
    if n not in stores:
        fail(n + " is gone")
ints = stores["preferences.store"].get("ints", {})
if ints.get("level_num") != 1:
    fail("level_num is lost: %r" % stores["preferences.store"])
record = stores["LevelOne.json"]
where = checkpoints.get(record.get("name"))
if record.get("type") != "LevelOne" or where is None or abs(record.get("x") - where[0]) > 1e-3 \
        or abs(record.get("y") - where[1]) > 1e-3:
    fail("LevelOne.json holds no checkpoint the game writes: %r" % record)
print(ints.get("die_num", 0), record["name"], sum(1 for n in names if temporary.match(n)))
EOF

# One loop: KILLS runs in its own data folder, each killed after a random wait.
loop() {
  local id=$1 count=$2 dir="$work/loop$1" data="$work/loop$1/data"
  mkdir -p "$data"
  printf '%s' '{"ints":{"level_max_num":1,"level_num":1},"strings":{}}' >"$data/preferences.store"
  printf '%s' '{"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null}' >"$data/LevelOne.json"
  local deaths=0 torn=0 seen="" run scene replay pid wait out
  RANDOM=$((id * 7919 + $$))
  for ((run = 1; run <= count; ++run)); do
    # Two runs in three die in the first pit; the third runs the golden route past the flags.
    if ((run % 3)); then scene=SceneOne replay="$die"; else scene=SceneOne replay="$route"; fi
    "$game" --headless --scene "$scene" --frames 1000000 --data-dir "$data" --replay "$replay" >/dev/null 2>&1 &
    pid=$!
    # Dying in the pit costs a few milliseconds of wall time, so half a second holds many saves;
    # the route gets up to a second and a half, so that a slow start still reaches its flags.
    if ((run % 3)); then wait=$((RANDOM % 500)); else wait=$((RANDOM % 1500)); fi
    sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! out=$(python3 "$work/check.py" "$data"); then
      echo "killtest loop $id, kill $run ($scene): $out"; ls -la "$data"; return 1
    fi
    read -r now name temps <<<"$out"
    if ((now < deaths)); then echo "killtest loop $id, kill $run: die_num went back from $deaths to $now"; return 1; fi
    deaths=$now
    ((temps > 0)) && torn=$((torn + 1))
    case " $seen " in *" $name "*) ;; *) seen="$seen $name" ;; esac
    # A start that finishes removes what killed writes left.
    if ((run % 25 == 0 || run == count)); then
      "$game" --headless --scene Demo --frames 1 --data-dir "$data" >/dev/null 2>&1 ||
        { echo "killtest loop $id: a clean start failed"; return 1; }
      if ls "$data" | grep -Eq '\.tmp\.[0-9]+\.[0-9]+\.[0-9]+$'; then
        echo "killtest loop $id, after kill $run: a temporary file outlived the next start"; ls -la "$data"; return 1
      fi
    fi
  done
  echo "$id $count $deaths $torn$seen" >"$dir/summary"
}

per=$(((kills + loops - 1) / loops))
pids=()
for ((i = 0; i < loops; ++i)); do
  loop "$i" "$per" &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
((failed)) && { echo "killtest: FAILED"; exit 1; }

total=0 deaths=0 torn=0 flags=0
while read -r id count d t names; do
  total=$((total + count)) deaths=$((deaths + d)) torn=$((torn + t))
  case "$names" in *NodeTwo* | *NodeThree*) flags=$((flags + 1)) ;; esac
  if ((d == 0)); then echo "killtest loop $id: no death was ever saved: the runs wrote nothing"; failed=1; fi
done < <(cat "$work"/loop*/summary)
if ((flags == 0)); then echo "killtest: no run ever saved a checkpoint past the first"; failed=1; fi
echo "killtest: $total kills in $loops loops; $deaths deaths saved; $torn kills left a temporary file" \
  "(removed by the next start); checkpoints rewritten in $flags loops; every file whole"
exit $failed
