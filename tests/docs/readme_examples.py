#!/usr/bin/env python3
"""Runs the README's examples as the README writes them.

The README marks the blocks it shows as examples with an HTML comment just before them:
  <!-- example: file NAME -->   the block is a file the examples use, written as NAME
  <!-- example: run -->         the block is a command line, run by bash from the repository's folder
  <!-- example: synopsis -->    the block lists the game's options
Paths under build-tests/ are taken from the build tree under test, so the ASan build runs the
same lines. Each command runs in a scratch folder that stands for the repository's folder (with
an empty docs/), with its own XDG_DATA_HOME, and must exit with code 0; then what the README
says of its output is checked.

  readme_examples.py README BUILD_DIR
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARK = re.compile(r"^<!-- example: (\w+)(?: (\S+))? -->\s*$")


def examples(readme):
    """The marked blocks, in order: (kind, argument, text, line of the mark)."""
    lines = open(readme, encoding="utf-8").read().split("\n")
    found = []
    for n, line in enumerate(lines):
        m = MARK.match(line)
        if not m:
            continue
        if n + 1 >= len(lines) or not lines[n + 1].startswith("```"):
            raise SystemExit("README line %d: an example mark not followed by a fenced block" % (n + 1))
        end = next((k for k in range(n + 2, len(lines)) if lines[k].startswith("```")), None)
        if end is None:
            raise SystemExit("README line %d: the example's block is not closed" % (n + 1))
        found.append((m.group(1), m.group(2), "\n".join(lines[n + 2:end]) + "\n", n + 1))
    return found


def paragraph_after(readme, start):
    """The README's paragraph that begins with start."""
    text = open(readme, encoding="utf-8").read()
    at = text.find("\n" + start)
    if at < 0:
        raise SystemExit("README: no paragraph starting %r" % start)
    return text[at + 1:].split("\n\n", 1)[0]


class Check:
    def __init__(self):
        self.failures = []

    def that(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok


def player(dump):
    return next((o for o in dump["objects"] if o["path"] == "Player"), None)


def main():
    readme, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    repo = os.path.dirname(readme)
    game = os.path.join(build, "app", "trapline")
    check = Check()
    blocks = examples(readme)
    work = tempfile.mkdtemp(prefix="trapline-readme.")
    os.makedirs(os.path.join(work, "docs"))
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=os.path.join(work, "xdg"),
               HOME=os.path.join(work, "home"))

    files = [b for b in blocks if b[0] == "file"]
    runs = [b for b in blocks if b[0] == "run"]
    synopsis = [b for b in blocks if b[0] == "synopsis"]
    check.that(any(name == "run.replay" for _, name, _, _ in files), "no replay example marked as run.replay")
    check.that(runs, "no command marked to run")
    check.that(synopsis, "no synopsis marked")
    for _, name, text, _ in files:
        with open(os.path.join(work, name), "w", encoding="utf-8") as f:
            f.write(text)

    # The synopsis names only options the game knows.
    r = subprocess.run([game, "--help"], capture_output=True, text=True, env=env)
    usage = r.stdout + r.stderr
    for _, _, text, at in synopsis:
        for option in sorted(set(re.findall(r"--[a-z][a-z-]*", text))):
            check.that(option in usage, "README line %d: %s is no option of the game (its --help: %s)"
                       % (at, option, usage.strip()))

    # The key names the README gives are exactly those a replay takes.
    keys_text = paragraph_after(readme, "Keys: ")
    listed = set(re.findall(r"`([A-Za-z0-9]+)`", keys_text))
    source = open(os.path.join(repo, "engine", "input", "Input.cpp"), encoding="utf-8").read()
    names = re.search(r"kKeyNames\[\] = \{([^}]*)\}", source)
    if not names:
        raise SystemExit("engine/input/Input.cpp has no kKeyNames list to hold the README's keys against")
    known = set(re.findall(r'"([^"]+)"', names.group(1)))
    check.that(listed == known, "the README's keys %s, a replay's %s" % (sorted(listed), sorted(known)))
    with open(os.path.join(work, "keys.replay"), "w") as f:
        for k in sorted(listed):
            f.write("0 key %s down\n1 key %s up\n" % (k, k))
    r = subprocess.run([game, "--headless", "--frames", "3", "--replay", "keys.replay", "--data-dir", "keys"],
                       cwd=work, capture_output=True, text=True, env=env)
    check.that(r.returncode == 0, "a replay of the README's keys: exit %d: %s" % (r.returncode, r.stderr.strip()))

    # Every command, in the README's order; what it writes is checked right after it.
    dumps, folders = {}, {}
    for _, _, text, at in runs:
        command = re.sub(r"(?<![\w./-])build-tests/", build + "/", text.replace("\\\n", " "))
        r = subprocess.run(["bash", "-euo", "pipefail", "-c", command], cwd=work, capture_output=True,
                           text=True, env=env, timeout=600)
        if not check.that(r.returncode == 0, "README line %d: exit %d\n%s\n%s" % (at, r.returncode, text, r.stderr[-2000:])):
            continue
        for name in re.findall(r"--dump (\S+)", command):
            with open(os.path.join(work, name), encoding="utf-8") as f:
                dumps[name] = json.load(f)
            data = re.search(r"--data-dir (\S+)", command)
            folders[name] = sorted(os.listdir(os.path.join(work, data.group(1)))) if data else None
        for name in re.findall(r"--log (\S+)", command):
            log = open(os.path.join(work, name), encoding="utf-8", errors="replace").read()
            bad = [line for line in log.splitlines() if line.startswith("replay line")]
            check.that(not bad, "README line %d: the replay names what is not there: %s" % (at, bad))
        for name in re.findall(r"--overview \S+ (\S+)", command):
            with open(os.path.join(work, name), "rb") as f:
                check.that(f.read(8) == b"\x89PNG\r\n\x1a\n", "README line %d: %s is no PNG" % (at, name))

    # What the README says the replay example's runs end with.
    one, rate = dumps.get("run.json"), dumps.get("run-120.json")
    if check.that(one is not None, "no example writes run.json"):
        check.that(one["scene"] == "SceneOne", "run.json: scene %s, not SceneOne" % one["scene"])
        check.that(one["frame"] == 1800, "run.json: frame %s" % one["frame"])
        check.that(one["timeScale"] == 0, "run.json: not paused by the report (timeScale %s)" % one["timeScale"])
        check.that("report-001.json" in one["files"], "run.json: no report among %s" % sorted(one["files"]))
        p = player(one)
        check.that(p is not None and p["position"][0] > -5, "run.json: the player did not walk right: %s" % p)
        # "files": every file of the folder but the preference store and the lock.
        folder = folders["run.json"]
        check.that(folder is not None and sorted(one["files"]) == [f for f in folder if f not in
                   ("preferences.store", "trapline.lock")],
                   "run.json: \"files\" %s for the folder %s" % (sorted(one["files"]), folder))
        check.that(one["prefs"].get("level_num") == 1, "run.json: prefs %s" % one["prefs"])
    if check.that(rate is not None, "no example writes run-120.json") and one is not None:
        check.that(rate["scene"] == "SceneOne", "run-120.json: scene %s" % rate["scene"])
        a, b = player(one), player(rate)
        check.that(a and b and all(abs(x - y) < 0.05 for x, y in zip(a["position"], b["position"])),
                   "the player at 120 Hz %s, at 60 Hz %s" % (b and b["position"], a and a["position"]))

    if check.failures:
        print("README examples: FAILED (files kept in %s)\n  " % work + "\n  ".join(check.failures))
        return 1
    shutil.rmtree(work)
    print("README examples: %d commands, the replay example and the key list as the README gives them" % len(runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
