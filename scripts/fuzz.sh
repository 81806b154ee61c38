#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each of them, all at
# once, for SECONDS (default 60) on a copy of its seed corpus. Fails on any crash; a crashing
# input is left in build-fuzz/crashes/.
#   scripts/fuzz.sh [SECONDS]
# Under CI (CI=true) each target starts from the seeds alone with a fixed random seed and a cap
# on its runs, so CI replays a search that was run to its end before the change was submitted:
# a green main stays green on a slower or faster machine. By hand it explores anew every time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/deps.sh --fuzz
dir="${TRAPLINE_FUZZ_DIR:-build-fuzz}"
targets=(checkpoint preferences replay report scene)
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAPLINE_FUZZ=ON \
  -DTRAPLINE_WERROR=OFF >/dev/null
cmake --build "$dir" --target "${targets[@]/#/fuzz_}"

# Seeds: the chapters' own checkpoint records, preference files and replays from the tests,
# and the scenes and templates of content/.
seeds="$dir/seeds"
rm -rf "$seeds" "$dir/crashes"
mkdir -p "$dir/crashes" "${targets[@]/#/$seeds/}"
printf '%s' '{"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null}' >"$seeds/checkpoint/node"
printf '%s' '{"type":"LevelTwo","name":"NodeTwo","tag":"2","x":56.0,"y":2.5,"z":0.0}' >"$seeds/checkpoint/short"
printf '%s' '{"ints":{"die_num":3,"level_num":2},"strings":{"level_name":"LevelTwo"}}' >"$seeds/preferences/store"
printf '%s' '{"ints":{},"strings":{},"later":[1,2]}' >"$seeds/preferences/later"
n=0
for f in $(find tests content \( -name '*.replay' -o -name '*replay*.txt' \) | sort | head -20); do cp "$f" "$seeds/replay/$((n++))"; done
printf '0 key Space down\n30 key Space up\n' >"$seeds/replay/keys"
printf '%s' '{"report":1,"scene":"Demo","dts":[[0.016666668,20]],"replay":"0 key Right down\n10 key Space down\n","start":{"clock":{"timeScale":1,"frameCount":40},"prefs":{"level_num":1},"files":{"LevelOne.json":"{}"}},"dump":null}' >"$seeds/report/short"
printf '%s' '{"report":1,"scene":"Start","dts":[[0.02,5],[0.0333,3]],"replay":"","start":{"gravity":[0,-9.81],"random":"1"}}' >"$seeds/report/start"
n=0
for f in $(find content/scenes content/templates -name '*.json' | sort | head -40); do
  [ "$(stat -c %s "$f")" -lt 60000 ] && cp "$f" "$seeds/scene/$((n++))"
done

export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Runs each target makes in about a minute on a 15-core machine; CI stops at whichever comes first.
declare -A cap=([checkpoint]=2000000 [preferences]=30000 [replay]=1500000 [report]=20000 [scene]=300000)
pids=()
for t in "${targets[@]}"; do
  fixed=()
  if [ "${CI:-}" = "true" ] || [ -n "${TRAPLINE_FUZZ_FIXED:-}" ]; then
    rm -rf "$dir/corpus/$t"
    fixed=(-seed=1 -runs="${cap[$t]}")
  fi
  mkdir -p "$dir/corpus/$t"
  "$dir/fuzz/fuzz_$t" "${fixed[@]}" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$dir/crashes/$t-" "$dir/corpus/$t" "$seeds/$t" >"$dir/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${targets[$i]}: $(grep -o 'Done [0-9]* runs' "$dir/${targets[$i]}.log" | tail -1)"
  else
    echo "fuzz ${targets[$i]}: FAILED (see $dir/${targets[$i]}.log)"; tail -30 "$dir/${targets[$i]}.log"; failed=1
  fi
done
exit $failed
