#!/usr/bin/env python3
"""Plays the browser build as a phone player would, in headless Chromium driven through its
DevTools protocol (cdp.py), served by the game's own server (scripts/web-serve.py): a
phone-sized touch screen, the title drawn, Play, chapter one, Start, the stick held with one
finger while another taps jump, and the progress still there after a reload (and a damaged
stored file handled as on the desktop). On the way: every button of every panel reached big
enough for a thumb at phone sizes, the page idle when nothing changes, held upright the game
paused and untouchable, the back button and a return from the background pausing, Quit not
offered, a problem report kept and downloaded, a second tab kept off the progress, an offline
start after one visit, what is sent over the network and how much, and the log kept off the
console.

    play_test.py PAGE_FOLDER [--shots FOLDER] [--figures FILE]

The game's state is read through the hooks the page exposes (trapline_dump: the headless
runner's dump; trapline_where: where a UI object and the touch controls are on the page).
Needs only Debian's python3 and python3-websocket, and chromium (CHROMIUM overrides its path).
"""
import base64
import gzip
import http.client
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, ProtocolError  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.normpath(os.path.join(HERE, "..", "..", "scripts", "web-serve.py"))
VIEWPORT = {"width": 844, "height": 390, "scale": 1}
MIN_TAP = 44  # CSS pixels
# Phone screens (CSS pixels and pixel ratio), on their side: the smallest, common ones, a wide one.
PHONES = [{"width": 640, "height": 360, "scale": 2}, {"width": 844, "height": 390, "scale": 3},
          {"width": 915, "height": 412, "scale": 2.625}, {"width": 800, "height": 360, "scale": 3}]

failures = 0


class Fatal(Exception):
    pass


def check(ok, what, detail=""):
    global failures
    print("%s %s%s" % ("ok  " if ok else "FAIL", what, ": " + str(detail) if detail else ""), flush=True)
    if not ok:
        failures += 1
    return ok


def fatal(what):
    print("FAIL " + what, flush=True)
    raise Fatal(what)


def sleep(ms):
    time.sleep(ms / 1000)


def compact(value):
    return json.dumps(value, separators=(",", ":"))


# ---- the page's server
class Server:
    """The game's own server (the one `web.sh serve` runs) on a local port; 0 takes a free one."""

    def __init__(self, folder, port=0):
        env = dict(os.environ, TRAPLINE_WEB_QUIET="1")
        self.child = subprocess.Popen([sys.executable, SERVER, folder, str(port), "127.0.0.1"], env=env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        line = self.child.stdout.readline()
        m = re.search(r"serving on port (\d+)", line)
        if not m:
            self.child.wait()
            raise Fatal("the page server stopped (%s)" % self.child.returncode)
        self.port = int(m.group(1))

    def close(self):
        if self.child.poll() is None:
            self.child.terminate()
            self.child.wait()


def head(port, name, encoding="gzip"):
    """What the server sends for a name, asked for as written (no path clean-up on the way)."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        c.putrequest("GET", "/" + name, skip_accept_encoding=True)
        c.putheader("Accept-Encoding", encoding)
        c.endheaders()
        r = c.getresponse()
        body = r.read()
        return {"status": r.status, "type": r.getheader("content-type"), "encoding": r.getheader("content-encoding"),
                "cache": r.getheader("cache-control"), "bytes": len(body)}
    finally:
        c.close()


# ---- the tap targets
def tap_problems(buttons, w, h):
    """The shown buttons at their page rectangles: each at least MIN_TAP on its shorter side,
    inside the viewport, and none over another."""
    bad = []
    for b in buttons:
        x, y, bw, bh = b["rect"]
        if min(bw, bh) < MIN_TAP - 0.01:
            bad.append("%s %.0fx%.0f" % (b["path"], bw, bh))
        if x < -0.5 or y < -0.5 or x + bw > w + 0.5 or y + bh > h + 0.5:
            bad.append("%s off screen" % b["path"])
    for i in range(len(buttons)):
        for j in range(i + 1, len(buttons)):
            ax, ay, aw, ah = buttons[i]["rect"]
            bx, by, bw, bh = buttons[j]["rect"]
            if ax < bx + bw - 0.5 and bx < ax + aw - 0.5 and ay < by + bh - 0.5 and by < ay + ah - 0.5:
                bad.append("%s over %s" % (buttons[i]["path"], buttons[j]["path"]))
    return bad


# ---- the browser's processes
def _stat_fields(pid):
    with open("/proc/%d/stat" % pid, encoding="utf-8") as f:
        stat = f.read()
    return stat[stat.rindex(")") + 2:].split(" ")


def descends(pid, ancestor):
    p, n = pid, 0
    while p > 1 and n < 20:
        if p == ancestor:
            return True
        p = int(_stat_fields(p)[1])
        n += 1
    return False


def _browser_children(browser_pid, pattern):
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        pid = int(name)
        try:
            with open("/proc/%d/cmdline" % pid, encoding="utf-8", errors="replace") as f:
                cmd = f.read()
            if re.search(pattern, cmd) and descends(pid, browser_pid):
                yield pid
        except (OSError, ValueError, IndexError):
            pass  # gone meanwhile


def cpu_seconds(browser_pid, pattern=r"--type=(renderer|gpu-process)"):
    """CPU seconds used so far by the browser's page and GPU processes."""
    ticks = 0
    for pid in _browser_children(browser_pid, pattern):
        try:
            f = _stat_fields(pid)
            ticks += int(f[11]) + int(f[12])
        except (OSError, ValueError, IndexError):
            pass
    return ticks / os.sysconf("SC_CLK_TCK")


def renderer_pss(browser_pid):
    """Proportional memory of the browser's page (renderer) processes, in MiB."""
    total = 0
    for pid in _browser_children(browser_pid, r"--type=renderer"):
        try:
            with open("/proc/%d/smaps_rollup" % pid, encoding="utf-8") as f:
                m = re.search(r"^Pss:\s+(\d+) kB", f.read(), re.M)
            if m:
                total += int(m.group(1))
        except OSError:
            pass
    return round(total / 1024, 1)


def sizes(root):
    """What a player downloads: raw and gzip-compressed."""
    out = {}
    for f in ["index.wasm", "index.js", "index.data", "index.html"]:
        with open(os.path.join(root, f), "rb") as fh:
            buf = fh.read()
        gz = os.path.join(root, f + ".gz")
        out[f] = {"raw": len(buf), "gzip": os.path.getsize(gz) if os.path.exists(gz) else len(gzip.compress(buf, 9))}
    return out


def console_text(params):
    """A console message as the page's console shows it: its arguments, spaced."""
    parts = []
    for a in params.get("args", []):
        if "value" in a:
            v = a["value"]
            parts.append(v if isinstance(v, str) else json.dumps(v) if not isinstance(v, bool) else str(v).lower())
        else:
            parts.append(a.get("description") or a.get("unserializableValue") or a.get("type", ""))
    return " ".join(parts)


def play(root, shots, figures):
    if not os.path.exists(os.path.join(root, "index.html")):
        fatal("no page in %s" % root)
    # The page folder holds the page's own files and nothing else.
    allowed = re.compile(r"^(index\.(html|js|wasm|data)|sw\.js|manifest\.webmanifest|icon[\w-]*\.(svg|png)|"
                         r"apple-touch-icon\.png)(\.gz)?$|^files\.txt$")
    strays = [f for f in sorted(os.listdir(root)) if not allowed.match(f)]
    check(not strays, "the page folder holds only the page", " ".join(strays))
    server = Server(root)
    port = server.port
    origin = "http://127.0.0.1:%d" % port
    url = origin + "/index.html"
    downloads = tempfile.mkdtemp(prefix="trapline-downloads-")
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader", "--mute-audio",
             "--autoplay-policy=user-gesture-required"]
    if os.getuid() == 0:
        flags.append("--no-sandbox")  # root cannot use the sandbox
    try:
        browser = Browser(os.environ.get("CHROMIUM", "/usr/bin/chromium"), flags)
    except BaseException:
        server.close()
        shutil.rmtree(downloads, ignore_errors=True)
        raise
    log = []
    try:
        # What the server sends: types, compression, cache rules, and nothing beyond the page.
        wasm = head(port, "index.wasm")
        check(wasm["status"] == 200 and wasm["type"] == "application/wasm" and wasm["encoding"] == "gzip"
              and "no-cache" in (wasm["cache"] or ""),
              "the server sends the wasm compressed, with its type and cache rule", compact(wasm))
        html = head(port, "index.html")
        check((html["type"] or "").startswith("text/html") and html["encoding"] == "gzip",
              "the page is sent compressed as HTML", compact(html))
        sw = head(port, "sw.js")
        check(sw["status"] == 200 and (sw["type"] or "").startswith("text/javascript"), "the service worker is served",
              compact(sw))
        refused = [n for n in ["CMakeFiles/", "cmake_install.cmake", "files.txt", "../CMakeCache.txt",
                               "%2e%2e/CMakeCache.txt", "index.wasm.gz", ".icons"] if head(port, n)["status"] != 404]
        check(not refused, "the server hands out nothing but the page", " ".join(refused))

        page = browser.new_page()
        mobile_agent = browser.user_agent().replace("Headless", "") + " Mobile"

        def emulate(p, v):
            p.emulate(v["width"], v["height"], v.get("scale", 1), landscape=v.get("landscape"), user_agent=mobile_agent)

        emulate(page, VIEWPORT)
        page.send("Network.enable")
        try:
            browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        except ProtocolError:
            page.send("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        transferred = [0]
        page.on("Network.loadingFinished", lambda e: transferred.__setitem__(0, transferred[0] + e.get("encodedDataLength", 0)))
        page.on("Runtime.consoleAPICalled", lambda e: log.append(console_text(e)))
        page.on("Runtime.exceptionThrown", lambda e: log.append(
            "page error: " + (e["exceptionDetails"].get("exception", {}).get("description") or e["exceptionDetails"].get("text", ""))))

        def call(name, *a, p=page):
            return p.call("(n, a) => Module.ccall(n, 'string', a.map(() => 'string'), a)", name, list(a))

        def dump(p=page):
            return json.loads(call("trapline_dump", p=p))

        def where(path=""):
            return json.loads(call("trapline_where", path))

        def buttons():
            """The buttons a tap can reach now (those under a panel's shade are out of reach)."""
            return [b for b in json.loads(call("trapline_buttons")) if b.get("reachable")]

        def obj(d, name):
            return next((o for o in d["objects"] if o.get("path") == name or o.get("name") == name), None)

        def shown_in(d, name):
            o = obj(d, name)
            return bool(o and o.get("activeInHierarchy"))

        def poll(test, ms):
            end = time.time() + ms / 1000
            while True:
                try:
                    v = test()
                except (ProtocolError, KeyError, TypeError, IndexError, ValueError):
                    v = None  # the page is between documents, or the object is not there yet
                if v or time.time() > end:
                    return v
                sleep(50)

        def wait_for(what, test, ms=10000):
            v = poll(test, ms)
            if not v:
                fatal("%s (waited %d ms)\n  last log lines:\n    %s" % (what, ms, "\n    ".join(log[-8:])))
            return v

        def maybe(test, ms, otherwise=False):
            """What test gives within ms, or `otherwise` (a check that follows says what failed)."""
            v = poll(test, ms)
            if v:
                return v
            return otherwise() if callable(otherwise) else otherwise

        def first_frame(p=page):
            return wait_for("the first frame is drawn", lambda: p.evaluate("window.Module && Module.firstFrameMs"), 30000)

        def scene(name):
            return wait_for("scene %s runs" % name, lambda: dump()["scene"] == name and name)

        def tap(at, ident=1):
            point = {"x": at[0], "y": at[1], "id": ident, "radiusX": 8, "radiusY": 8, "force": 1}
            page.touch("touchStart", [point])
            sleep(80)
            page.touch("touchEnd", [])

        def tap_object(path):
            w = wait_for("%s is on screen" % path, lambda: (lambda w: w.get("at") and w)(where(path)))
            tap(w["at"])

        def shot(name):
            png = page.screenshot()
            if shots:
                os.makedirs(shots, exist_ok=True)
                with open(os.path.join(shots, name), "wb") as f:
                    f.write(png)
            return png

        def look(png, rect=None):
            return page.call("""async (b64, rect) => {
              const img = new Image();
              img.src = 'data:image/png;base64,' + b64;
              await img.decode();
              const c = document.createElement('canvas');
              c.width = img.width; c.height = img.height;
              const g = c.getContext('2d');
              g.drawImage(img, 0, 0);
              const r = rect ?? [0, 0, img.width, img.height];
              const px = g.getImageData(r[0], r[1], r[2], r[3]).data;
              const colours = new Set();
              let lit = 0;
              for (let i = 0; i < px.length; i += 4) {
                colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
                if (px[i] + px[i + 1] + px[i + 2] > 30) lit++;
              }
              return { colours: colours.size, lit: lit / (px.length / 4) };
            }""", base64.b64encode(png).decode("ascii"), rect)

        def set_viewport(v):
            emulate(page, v)
            wait_for("the canvas is %dx%d" % (v["width"], v["height"]),
                     lambda: (lambda w: w["css"][0] == v["width"] and w["css"][1] == v["height"])(where()), 3000)
            sleep(150)

        tap_sizes = {}

        def check_taps(panel, shot_name=None, phones=PHONES, upright=True):
            """The panel on screen now, at every phone size: big enough, on screen, apart."""
            bad = []
            least = float("inf")
            for v in phones:
                set_viewport(v)
                b = buttons()
                for x in b:
                    least = min(least, x["rect"][2], x["rect"][3])
                bad += ["%dx%d: %s" % (v["width"], v["height"], p) for p in tap_problems(b, v["width"], v["height"])]
                if not b:
                    bad.append("%dx%d: no buttons" % (v["width"], v["height"]))
            set_viewport(VIEWPORT)
            tap_sizes[panel] = round(least, 1) if least != float("inf") else None
            check(not bad, "every button of the %s is at least %d CSS px and apart from the others at phone sizes"
                  % (panel, MIN_TAP), "; ".join(bad[:6]))
            if shot_name and shots:
                shot("web-%s-844x390.png" % shot_name)
                if not upright:
                    return
                emulate(page, {"width": 390, "height": 844, "scale": 3, "landscape": False})
                sleep(400)
                shot("web-%s-390x844.png" % shot_name)
                set_viewport(VIEWPORT)

        def idle_cost(what):
            """CPU of the page and the GPU process over a stretch with nothing happening, and the
            frames the game presented then. (Two stretches, the lower counts: the browser's own
            housekeeping, a save or a collection, may land in one.)"""
            sleep(1500)  # what came before (a save, a resize) settles
            best = None
            for _ in range(2):
                page.evaluate("Module.ccall('trapline_stats_reset', null, [], [])")
                g0 = cpu_seconds(browser.pid, r"--type=gpu-process")
                c0, t0 = cpu_seconds(browser.pid), time.time()
                sleep(3000)
                c1, t1 = cpu_seconds(browser.pid), time.time()
                g1 = cpu_seconds(browser.pid, r"--type=gpu-process")
                stats = json.loads(call("trapline_stats"))
                s = t1 - t0
                m = {"share": 100 * (c1 - c0) / s, "gpu": 100 * (g1 - g0) / s, "stats": stats}
                if best is None or m["share"] < best["share"]:
                    best = m
            figures["idle_%s_percentOfCore" % what] = round(best["share"], 1)
            figures["idle_%s_gpuPercent" % what] = round(best["gpu"], 1)
            st = best["stats"]
            check(best["share"] < 5, "%s: page and GPU under 5 %% of a core" % what,
                  "%.1f %%, %s frames presented in %s passes" % (best["share"], st["frames"], st["passes"]))
            check(st["frames"] <= 1, "%s: nothing is presented when nothing changes" % what,
                  "%s of %s" % (st["frames"], st["passes"]))

        # ---- first visit: the title
        page.goto("about:blank")
        t0 = time.time()
        page.goto(url)
        figures["firstTitleFrameMs"] = round(first_frame())
        figures["firstTitleFrameWallMs"] = round((time.time() - t0) * 1000)
        scene("Start")
        sleep(800)
        figures["firstVisitBytes"] = transferred[0]
        check(transferred[0] < 3e6, "the first visit transfers under 3 MB", "%d bytes" % transferred[0])
        title = look(shot("web-title.png"))
        check(title["colours"] > 50 and title["lit"] > 0.5, "the title screen is drawn", compact(title))
        d = dump()
        check(shown_in(d, "Canvas/TitlePanel"), "the title panel is up")
        check(not shown_in(d, "Canvas/QuitButton"), "the browser offers no Quit")
        begin = where("Canvas/BeginButton")
        check(begin["css"][0] == VIEWPORT["width"] and begin["css"][1] == VIEWPORT["height"], "the canvas fills the viewport",
              compact(begin["css"]))
        idle_cost("still title")
        check_taps("title", "title")

        # Icons and the manifest for installing.
        manifest = page.evaluate("fetch('manifest.webmanifest').then((r) => r.json())")
        icon_sizes = page.call("""async (icons) => {
          const out = {};
          for (const i of icons.concat([{ src: 'apple-touch-icon.png' }])) {
            if (!i.src.endsWith('.png')) continue;
            const img = new Image();
            img.src = i.src;
            await img.decode().catch(() => {});
            out[i.src] = `${img.naturalWidth}x${img.naturalHeight}${i.purpose === 'maskable' ? ' maskable' : ''}`;
          }
          out.appleLink = document.querySelector('link[rel=apple-touch-icon]')?.getAttribute('href');
          return out;
        }""", manifest.get("icons", []))
        check(icon_sizes.get("icon-192.png") == "192x192" and icon_sizes.get("icon-512.png") == "512x512"
              and icon_sizes.get("icon-maskable-512.png") == "512x512 maskable"
              and icon_sizes.get("apple-touch-icon.png") == "180x180"
              and icon_sizes.get("appleLink") == "apple-touch-icon.png" and manifest.get("orientation") == "landscape",
              "PNG icons at 192 and 512, a maskable one, an apple-touch-icon, landscape when installed", compact(icon_sizes))

        # The settings from the title.
        tap_object("Canvas/SettingsButton")
        wait_for("the settings open", lambda: shown_in(dump(), "SettingsPanel/Panel"))
        check_taps("settings", "settings")
        vibrations = lambda: page.evaluate("Module.vibrations || 0")  # noqa: E731
        vibrations_before = vibrations()
        tap_object("SettingsPanel/Panel/Box/VibrationRow/Vibration")  # off
        sleep(150)
        off_pref = dump()["prefs"].get("settings_vibration")
        tap_object("SettingsPanel/Panel/Box/VibrationRow/Vibration")  # on again: a sample buzz
        sleep(150)
        vibrations_after = vibrations()
        check(off_pref == 0 and dump()["prefs"].get("settings_vibration") == 1 and vibrations_after == vibrations_before + 1,
              "the vibration setting turns off and on, and buzzes when turned on",
              "pref off %s, buzzes %s -> %s" % (off_pref, vibrations_before, vibrations_after))
        tap_object("SettingsPanel/Panel/Box/Close")
        sleep(200)

        # Sound waits for the first touch (the browser's rule), then plays; full screen is asked for.
        def audio_state():
            return page.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")

        check(bool(page.evaluate("!!Module.askedFullscreen")), "the first tap asks for full screen")

        # Play: the chapter select shows the four chapters.
        tap_object("Canvas/BeginButton")
        audio_after = maybe(lambda: audio_state() == "running" and "running", 3000,
                            audio_state)
        check(audio_after == "running", "sound plays after the first touch", audio_after)
        scene("StartMenu")
        sleep(300)
        d = dump()
        tiles = [o["name"] for o in d["objects"]
                 if re.match(r"^Canvas/BgPanel/Panel/Level\w+$", o.get("path", "")) and o.get("activeInHierarchy")]
        check(" ".join(tiles) == "LevelOne LevelTwo LevelThree LevelFour", "the chapter select shows the four chapters",
              " ".join(tiles))
        check_taps("chapter select", "chapter-select")
        tap_object("Canvas/BgPanel/Panel/LevelOne")
        sleep(200)
        tap_object("Canvas/BgPanel/Panel/Ok")
        scene("SceneOne")
        sleep(1200)  # the player lands
        shot("web-chapter-one.png")
        deaths_at_start = dump()["prefs"].get("die_num") or 0
        buzzes_at_start = vibrations()
        check_taps("chapter (pause button)", "chapter-one")
        if dump()["timeScale"] == 0:  # the upright picture paused it
            tap_object("GamePanelHome/PanelGame/Panel/Continue")
            wait_for("the game goes on", lambda: dump()["timeScale"] > 0)
            sleep(300)

        # The keyboard still walks on a desktop browser.
        x0 = obj(dump(), "Player")["position"][0]
        page.key(True, "ArrowRight")
        sleep(400)
        page.key(False, "ArrowRight")
        x1 = obj(dump(), "Player")["position"][0]
        check(x1 > x0 + 0.3, "the Right key walks", "x %.2f -> %.2f" % (x0, x1))

        # Stick held right with one finger; jump tapped with another while it is held.
        kit = wait_for("the touch controls are on screen", lambda: (lambda w: w.get("stick") and w.get("button") and w)(where()))
        before = obj(dump(), "Player")
        if not before:
            fatal("no Player in chapter one")
        stick = {"x": kit["stick"][0], "y": kit["stick"][1], "id": 1, "radiusX": 10, "radiusY": 10, "force": 1}
        page.evaluate("Module.ccall('trapline_stats_reset', null, [], [])")
        page.touch("touchStart", [stick])
        for i in range(1, 5):
            sleep(30)
            page.touch("touchMove", [dict(stick, x=stick["x"] + 15 * i)])
        held = dict(stick, x=stick["x"] + 60)
        sleep(500)
        jump = {"x": kit["button"][0], "y": kit["button"][1], "id": 2, "radiusX": 10, "radiusY": 10, "force": 1}
        page.touch("touchStart", [held, jump])
        highest, moved_right, last_x = float("-inf"), False, before["position"][0]
        start_y = before["position"][1]
        for i in range(16):
            if i == 3:
                page.touch("touchMove", [held])  # jump finger up
            sleep(50)
            p = obj(dump(), "Player")
            highest = max(highest, p["position"][1])
            last_x = p["position"][0]
            if last_x > before["position"][0] + 0.5:
                moved_right = True
        during = dump()
        stick_still_held = where()
        sleep(1500)
        stats = json.loads(call("trapline_stats"))
        page.touch("touchEnd", [])
        check(moved_right, "the player walks right while the stick is held", "x %.2f -> %.2f" % (before["position"][0], last_x))
        check(highest > start_y + 0.5, "the player jumps while walking", "y %.2f -> highest %.2f" % (start_y, highest))
        check(during["scene"] == "SceneOne" and bool(stick_still_held.get("stick")), "two fingers at once keep the chapter running")
        figures["chapterFrame"] = stats

        # A death (walked into the first pit, unless the jump above found it already): the
        # failure panel counts down with its buttons, and the phone buzzed for each death.
        page.key(True, "ArrowRight")
        died = maybe(lambda: shown_in(dump(), "UILose"), 8000)
        page.key(False, "ArrowRight")
        if died:
            check_taps("failure panel", "failure", PHONES[:2], False)
            deaths = (dump()["prefs"].get("die_num") or 0) - deaths_at_start
            buzzes = vibrations() - buzzes_at_start
            check(deaths >= 1 and buzzes >= deaths, "each death buzzes the phone", "%d deaths, %d buzzes" % (deaths, buzzes))
            wait_for("the player is back", lambda: not shown_in(dump(), "UILose") and dump()["timeScale"] > 0, 8000)
            sleep(500)
        else:
            check(False, "the player dies in the first pit")

        def paused():
            d = dump()
            return d["timeScale"] == 0 and shown_in(d, "GamePanelHome/PanelGame")

        def resume():
            tap_object("GamePanelHome/PanelGame/Panel/Continue")
            wait_for("the game goes on", lambda: dump()["timeScale"] > 0)

        # Hidden, the game stands still and the sound is held; shown again, the pause panel is there.
        def set_hidden(hidden):
            page.call("""(hidden) => {
              Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
              Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
              document.dispatchEvent(new Event('visibilitychange'));
            }""", hidden)

        set_hidden(True)
        sleep(100)
        audio_hidden = audio_state()
        sleep(300)
        set_hidden(False)
        sleep(400)
        audio_shown = audio_state()
        check(paused(), "back from the background, the pause panel is up")
        check(audio_hidden == "suspended" and audio_shown == "running", "sound is held while hidden",
              "%s -> %s" % (audio_hidden, audio_shown))
        idle_cost("open pause panel")
        check_taps("pause panel", "pause")

        # The problem report: kept in browser storage, downloaded, and the panel says where.
        tap_object("GamePanelHome/PanelGame/Panel/Report")
        report = wait_for("the report is offered as a download", lambda: page.evaluate("Module.lastReportDownload"), 5000)
        d = dump()
        say_text = where("GamePanelHome/PanelGame/ReportSaved").get("text") or ""
        report_path = os.path.join(downloads, report)
        downloaded = maybe(lambda: os.path.exists(report_path) and os.path.getsize(report_path) > 100, 5000)
        check(report in d["files"] or bool(page.call("(n) => FS.analyzePath('/data/' + n).exists", report)),
              "the report is kept in browser storage", report)
        check(bool(downloaded), "the report is downloaded as a file", report)
        check("browser" in say_text and report in say_text, "the panel says where the report went", say_text)
        check_taps("pause panel with a report", "report")

        # The settings from the pause panel.
        tap_object("GamePanelHome/PanelGame/Panel/Settings")
        wait_for("the settings open", lambda: shown_in(dump(), "SettingsPanel/Panel"))
        check_taps("settings over the pause panel")
        tap_object("SettingsPanel/Panel/Box/Close")
        sleep(200)
        resume()

        # Turned upright: the game pauses under the notice, which takes every touch.
        upright = {"width": VIEWPORT["height"], "height": VIEWPORT["width"], "scale": VIEWPORT["scale"], "landscape": False}
        emulate(page, upright)
        rotated = maybe(lambda: (lambda w: w["css"][0] == upright["width"] and w["css"][1] == upright["height"] and w)(where()),
                        3000, None)
        check(rotated is not None, "the canvas follows the rotation", compact(rotated["css"]) if rotated else "")
        sleep(300)
        hint = page.evaluate("getComputedStyle(document.getElementById('turn')).display")
        check(hint != "none", "upright, the page asks to turn the phone", hint)
        frame_up = dump()["frame"]
        x_up = obj(dump(), "Player")["position"][0]
        kit_up = where()
        if kit_up.get("stick"):
            f = {"x": kit_up["stick"][0], "y": kit_up["stick"][1], "id": 1, "radiusX": 10, "radiusY": 10, "force": 1}
            page.touch("touchStart", [f])
            page.touch("touchMove", [dict(f, x=f["x"] + 60)])
            sleep(500)
            page.touch("touchEnd", [])
        cont = where("GamePanelHome/PanelGame/Panel/Continue")
        if cont.get("at"):
            tap(cont["at"])
        sleep(300)
        d = dump()
        check(d["timeScale"] == 0 and abs(obj(d, "Player")["position"][0] - x_up) < 0.01,
              "upright, the game is paused and taps under the notice do nothing",
              "frame %s -> %s, timeScale %s" % (frame_up, d["frame"], d["timeScale"]))
        if shots:
            shot("web-upright.png")
        emulate(page, VIEWPORT)
        sleep(400)
        back = page.evaluate("getComputedStyle(document.getElementById('turn')).display")
        check(back == "none" and paused(), "sideways again, the notice goes and the pause panel is up", back)
        resume()

        # The game's log lines went to its own log, not to the console (no ?debug in the address).
        game_lines = page.evaluate("Module.lines.slice()")
        leaked = [line for line in log if line in game_lines]
        check(len(game_lines) > 0 and not leaked, "the game's log lines stay off the console without ?debug",
              "%d kept, %d on the console" % (len(game_lines), len(leaked)))

        # The back button: first the pause panel, then, pressed again, away from the game.
        page.evaluate("history.back()")
        sleep(500)
        check(page.url() == url and paused(), "the back button opens the pause panel first", page.url())
        page.evaluate("history.back()")
        maybe(lambda: page.url() != url, 3000)
        check(page.url() != url, "a second back leaves the game", page.url())
        page.goto(url)
        first_frame()

        # Memory: the wasm heap and the page's process.
        figures["wasmHeapMiB"] = round(page.evaluate("Module.HEAP8.length / 1048576"), 1)
        page.send("Performance.enable")
        metrics = page.send("Performance.getMetrics")["metrics"]
        js = next((m for m in metrics if m["name"] == "JSHeapUsedSize"), None)
        figures["jsHeapMiB"] = round(js["value"] / 1048576, 1) if js else None
        figures["rendererPssMiB"] = renderer_pss(browser.pid)

        # The progress is in browser storage: reload and find it.
        wait_for("the progress is saved", lambda: page.evaluate("Module.storage.loaded && !Module.storage.saving"))
        transferred[0] = 0
        tr = time.time()
        page.reload()
        figures["repeatTitleFrameMs"] = round(first_frame())
        figures["repeatTitleFrameWallMs"] = round((time.time() - tr) * 1000)
        figures["repeatVisitBytes"] = transferred[0]
        d = dump()
        check(d["prefs"].get("level_name") == "LevelOne" and d["prefs"].get("level_num") == 1,
              "the chosen chapter is kept across a reload", compact(d["prefs"]))
        checkpoint = ('{"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,'
                      '"enable":null,"flag":null,"flagTwo":null}')
        check(d["files"].get("LevelOne.json") == checkpoint, "the chapter checkpoint file is kept across a reload",
              d["files"].get("LevelOne.json") or " ".join(d["files"].keys()))

        # A second tab: told the game is open elsewhere, it loads nothing until it takes over,
        # and then goes on from the first tab's progress.
        page.evaluate("FS.writeFile('/data/tab-test.txt', 'one'); Module.ccall('trapline_flush', null, [], []); "
                      "Module.saveProgress()")
        deaths_first = dump()["prefs"].get("die_num") or 0
        second = browser.new_page()
        emulate(second, VIEWPORT)
        second.goto(url)
        sleep(1500)
        second_state = second.evaluate("({ other: getComputedStyle(document.getElementById('other')).display, "
                                       "text: document.getElementById('other-text').textContent, running: !!Module.running })")
        check(second_state["other"] != "none" and not second_state["running"] and "another tab" in second_state["text"],
              "a second tab says the game is open in another tab and does not start", compact(second_state))
        second.click("#other-here")
        first_frame(second)
        second_dump = dump(second)
        first_state = page.evaluate("({ other: getComputedStyle(document.getElementById('other')).display, "
                                    "text: document.getElementById('other-text').textContent, stopped: Module.storage.stopped })")
        check(bool(first_state.get("stopped")) and first_state["other"] != "none" and "another tab" in first_state["text"],
              "the first tab stops and says the game goes on in the other", compact(first_state))
        check(second_dump["files"].get("tab-test.txt") == "one" and (second_dump["prefs"].get("die_num") or 0) == deaths_first
              and second_dump["files"].get("LevelOne.json") == checkpoint,
              "the taking tab goes on from the latest progress", compact(second_dump["prefs"]))
        second.close()

        # Offline: with the server stopped, the page still starts (from the service worker's copy).
        page.reload()
        first_frame()
        controlled = maybe(lambda: page.evaluate("!!navigator.serviceWorker.controller"), 10000)
        check(bool(controlled), "a service worker keeps the page")
        server.close()
        sleep(300)
        to = time.time()
        try:
            page.reload()
            first_frame()
            offline = True
        except (Fatal, ProtocolError):
            offline = False
        figures["offlineTitleFrameWallMs"] = round((time.time() - to) * 1000)
        check(offline and dump()["scene"] == "Start", "with no server, the page starts from its offline copy")

        # A new build on the next start: a changed page and worker are taken.
        copy = tempfile.mkdtemp(prefix="trapline-newbuild-")
        for f in os.listdir(root):
            if not f.endswith(".gz") and os.path.isfile(os.path.join(root, f)):
                shutil.copyfile(os.path.join(root, f), os.path.join(copy, f))
        for name, old, new in [("index.html", "<title>Trapline</title>", "<title>Trapline new</title>"),
                               ("sw.js", None, "const VERSION = 'newbuild'")]:
            with open(os.path.join(copy, name), encoding="utf-8") as fh:
                text = fh.read()
            text = text.replace(old, new) if old else re.sub(r"const VERSION = '[^']*'", new, text)
            with open(os.path.join(copy, name), "w", encoding="utf-8") as fh:
                fh.write(text)
        server = Server(copy, port)
        page.reload()
        fresh = maybe(lambda: page.title() == "Trapline new", 15000)
        check(bool(fresh), "a new build is taken on the next start", page.title())
        server.close()
        server = Server(root, port)
        shutil.rmtree(copy, ignore_errors=True)

        # A damaged store: kept aside, the game starts afresh, as on the desktop.
        page.goto(url + "?debug")
        first_frame()
        page.evaluate("FS.writeFile('/data/preferences.store', '{ not a store'); Module.saveProgress()")
        wait_for("the damaged file is saved", lambda: page.evaluate("!Module.storage.saving"))
        sleep(200)
        wait_for("the damaged file is saved", lambda: page.evaluate("!Module.storage.saving"))
        del log[:]
        page.reload()
        first_frame()
        d = dump()
        check(d["scene"] == "Start" and any("is damaged" in line for line in log),
              "a damaged store is reported (on the console with ?debug) and the title comes up",
              next((line for line in log if "damaged" in line), ""))
        check(any(f.startswith("preferences.store.bad") for f in d["files"]), "the damaged store is kept aside",
              " ".join(d["files"].keys()))
        errors = [line for line in log if re.search(r"Aborted|page error|exception", line, re.I)]
        check(not errors, "no errors on the page", " | ".join(errors))
        figures["tapSizesMinCss"] = tap_sizes
    finally:
        browser.close()
        server.close()
        shutil.rmtree(downloads, ignore_errors=True)
    figures["download"] = sizes(root)


def main(argv):
    args = argv[1:]
    if not args or args[0].startswith("--"):
        print("usage: play_test.py PAGE_FOLDER [--shots FOLDER] [--figures FILE]", file=sys.stderr)
        return 2

    def opt(name):
        return args[args.index(name) + 1] if name in args and args.index(name) + 1 < len(args) else None

    root = os.path.abspath(args[0])
    figures_file = opt("--figures")
    figures = {}
    try:
        play(root, opt("--shots"), figures)
    except (Fatal, ProtocolError) as e:
        print(str(e), file=sys.stderr)
        return 1
    print("figures: " + compact(figures))
    if figures_file:
        with open(figures_file, "w", encoding="utf-8") as f:
            f.write(json.dumps(figures, indent=2) + "\n")
    if failures:
        print("%d check(s) failed" % failures, file=sys.stderr)
        return 1
    print("web: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
