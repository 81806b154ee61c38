#!/usr/bin/env python3
"""Where the player is along a replay: runs the game headless from a seeded checkpoint, stopped at
every STEP-th frame (several games at once), and prints frame, player x and y, deaths so far and
the fire bolts within reach.

  python3 tools/trace/trace.py --binary build-tests/app/trapline --scene SceneThree --chapter 3 \
      --level LevelThree --node NodeTwo --at 7,7.48 --replay my.replay --frames 600 --step 10
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import tempfile


def run(args, work, frames):
    data = os.path.join(work, "data-%d" % frames)
    os.makedirs(data, exist_ok=True)
    x, y = (float(v) for v in args.at.split(","))
    with open(os.path.join(data, "preferences.store"), "w") as f:
        json.dump({"ints": {"level_num": args.chapter, "level_max_num": args.chapter},
                   "strings": {"level_name": args.level}}, f)
    with open(os.path.join(data, args.level + ".json"), "w") as f:
        json.dump({"type": args.level, "name": args.node, "tag": str(args.chapter), "x": x, "y": y, "z": 0}, f)
    dump = os.path.join(work, "dump-%d.json" % frames)
    log = os.path.join(work, "log-%d.txt" % frames)
    cmd = [args.binary, "--headless", "--scene", args.scene, "--frames", str(frames), "--data-dir", data,
           "--log", log, "--dump", dump]
    if args.replay:
        cmd += ["--replay", args.replay]
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(dump) as f:
        d = json.load(f)
    with open(log, encoding="utf-8", errors="replace") as f:
        deaths = f.read().count("开始死亡了")
    player, bolts = None, []
    for o in d.get("objects", []):
        if o.get("path") == "Player":
            player = o["position"]
        elif o.get("path", "").endswith("/Hfire") or "Hfire" in o.get("path", "").split("/")[-1]:
            bolts.append(o["position"])
    return frames, player, deaths, bolts


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--binary", required=True)
    p.add_argument("--scene", required=True)
    p.add_argument("--chapter", type=int, required=True)
    p.add_argument("--level", required=True, help="checkpoint file name without .json, e.g. LevelThree")
    p.add_argument("--node", default="NodeOne")
    p.add_argument("--at", default="0,0", help="checkpoint x,y")
    p.add_argument("--replay")
    p.add_argument("--frames", type=int, required=True)
    p.add_argument("--step", type=int, default=10)
    p.add_argument("--first", type=int, default=0)
    p.add_argument("--near", type=float, default=3.0, help="list bolts within this many units of the player's y")
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        frames = list(range(max(args.first, 1), args.frames + 1, args.step))
        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            for n, player, deaths, bolts in pool.map(lambda f: run(args, work, f), frames):
                if player is None:
                    print("%5d  no player  deaths %d" % (n, deaths))
                    continue
                near = ["(%.1f,%.1f)" % (b[0], b[1]) for b in bolts if abs(b[1] - player[1]) < args.near]
                print("%5d  x %7.2f  y %7.2f  deaths %d  %s" % (n, player[0], player[1], deaths, " ".join(near)))


if __name__ == "__main__":
    main()
