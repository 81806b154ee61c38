#!/usr/bin/env bash
# Two copies of the game on one data folder: in each round two headless runs die in chapter
# one's first pit a few hundred times each, started together (which one starts first changes
# every round). One copy owns the folder; the other must say in its log that the game is
# already running there and play without saving. After every round the store must hold every
# death of the copy that saved (its die_num, nothing overwritten by the other's), the unlocked
# chapters as they were, and no file set aside as damaged. A last run alone on the folder must
# add its deaths on top.
#   scripts/twocopies.sh [DEATHS] [ROUNDS]   (default 300 deaths a copy, 3 rounds)
#   TRAPLINE_BINARY   the game (default build-tests/app/trapline)
set -euo pipefail
cd "$(dirname "$0")/.."
deaths="${1:-300}"
rounds="${2:-3}"
[[ "$deaths" =~ ^[0-9]+$ && "$rounds" =~ ^[0-9]+$ ]] && ((rounds > 0)) ||
  { echo "twocopies: DEATHS and ROUNDS are whole numbers (scripts/twocopies.sh [DEATHS] [ROUNDS])"; exit 2; }
# The second copy starts 0.2 s after the first; with fewer deaths the first may be done by then,
# and the two copies would never share the folder.
((deaths >= 100)) ||
  { echo "twocopies: $deaths deaths a copy is too short to judge: at least 100 (the copies must overlap)"; exit 2; }
game="${TRAPLINE_BINARY:-build-tests/app/trapline}"
[ -x "$game" ] || { echo "twocopies: no game at $game (build it first: bash scripts/test.sh)"; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/trapline-two.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
data="$work/data"
mkdir -p "$data"
printf '%s' '{"ints":{"level_max_num":3,"level_num":1},"strings":{"level_lock":"0#0#0#1#1#1"}}' >"$data/preferences.store"
printf '%s' '{"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null}' >"$data/LevelOne.json"

# Dies in the first pit every 480 frames (as in the kill test).
die="$work/die.replay"
for ((f = 0; f < 480 * (deaths + 1); f += 480)); do printf '%d joystick 1 0\n%d joystick 0 0\n' $f $((f + 160)); done >"$die"
frames=$((480 * deaths + 100))

run() {  # run NAME: one copy, its dump and its log in $work
  "$game" --headless --scene SceneOne --frames "$frames" --data-dir "$data" --replay "$die" \
    --dump "$work/$1.json" --log "$work/$1.log" >/dev/null 2>&1
}

# Prints "DIE_NUM" of the store on disk, after checking it keeps the unlocks and nothing was
# set aside; or says what is wrong and fails.
check() {
  python3 - "$data" <<'EOF'
import json, os, sys
folder = sys.argv[1]
bad = [n for n in os.listdir(folder) if ".bad" in n]
if bad:
    print("a file was set aside as damaged: %s" % bad); sys.exit(1)
store = json.load(open(os.path.join(folder, "preferences.store")))
ints, strings = store.get("ints", {}), store.get("strings", {})
if ints.get("level_max_num") != 3 or strings.get("level_lock") != "0#0#0#1#1#1":
    print("an unlock is lost: %r" % store); sys.exit(1)
print(ints.get("die_num", 0))
EOF
}

dumped() {  # dumped NAME: die_num in that copy's memory at its end
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["prefs"].get("die_num", 0))' "$work/$1.json"
}

before=$(check)
for ((r = 1; r <= rounds; ++r)); do
  if ((r % 2)); then first=a$r second=b$r; else first=b$r second=a$r; fi
  run "$first" &
  p1=$!
  sleep 0.2
  run "$second" &
  p2=$!
  wait "$p1" || { echo "twocopies round $r: copy $first failed"; exit 1; }
  wait "$p2" || { echo "twocopies round $r: copy $second failed"; exit 1; }
  after=$(check) || { echo "twocopies round $r: $after"; exit 1; }
  owners=0 owner=""
  for c in a$r b$r; do
    if grep -q "already running on the data folder" "$work/$c.log"; then
      grep -q "Preferences not saved" "$work/$c.log" ||
        { echo "twocopies round $r: copy $c did not own the folder but never said it saved nothing"; exit 1; }
    else
      owners=$((owners + 1)) owner=$c
    fi
  done
  if ((owners != 1)); then
    echo "twocopies round $r: $owners copies owned the folder at once (each must see the other)"; exit 1
  fi
  kept=$(dumped "$owner")
  if ((after != kept)); then
    echo "twocopies round $r: the store holds die_num $after, the copy that saved counted $kept"; exit 1
  fi
  if ((after - before < deaths * 9 / 10)); then
    echo "twocopies round $r: only $((after - before)) deaths saved of about $deaths"; exit 1
  fi
  echo "twocopies round $r: copy $owner saved $((after - before)) deaths (die_num $after); the other played without saving"
  before=$after
done

# Alone on the folder, a copy carries on from there.
run alone
after=$(check) || { echo "twocopies: $after"; exit 1; }
if grep -q "already running" "$work/alone.log" || ((after - before < deaths * 9 / 10)); then
  echo "twocopies: a copy alone on the folder saved $((after - before)) deaths"; exit 1
fi
echo "twocopies: every saved death kept (die_num $after), the unlocks kept, nothing set aside"
