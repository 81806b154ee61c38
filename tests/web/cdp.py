"""A small client of the browser's DevTools protocol over its websocket (Debian's
python3-websocket), enough for the browser test: launch headless Chromium, open tabs, navigate
and wait for the load, evaluate, emulate a phone's screen, dispatch touch, mouse and key input,
take screenshots and listen to events.

One websocket carries the browser's own commands and every tab's (each tab is a flattened
session of it); a reader thread hands answers to the waiting callers and events to listeners.
Listeners run on the reader thread: they must only record, never send.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

import websocket


class ProtocolError(Exception):
    pass


class Connection:
    def __init__(self, url, timeout=60.0):
        self.timeout = timeout
        self.ws = websocket.create_connection(url, suppress_origin=True, enable_multithread=True)
        self.lock = threading.Lock()
        self.next_id = 0
        self.pending = {}  # id -> [threading.Event, answer]
        self.listeners = []  # [session or None, method, callback]
        self.closed = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                raw = self.ws.recv()
            except Exception:  # closed by either side
                break
            if not raw:
                continue
            msg = json.loads(raw)
            if "id" in msg:
                with self.lock:
                    waiter = self.pending.pop(msg["id"], None)
                if waiter:
                    waiter[1] = msg
                    waiter[0].set()
                continue
            for session, method, callback in list(self.listeners):
                if method == msg.get("method") and (session is None or session == msg.get("sessionId")):
                    try:
                        callback(msg.get("params", {}))
                    except Exception as e:  # a listener's fault must not stop the reader
                        print("cdp: listener for %s failed: %s" % (method, e))
        self.closed = True
        with self.lock:
            waiting = list(self.pending.values())
            self.pending.clear()
        for w in waiting:
            w[1] = {"error": {"message": "the browser closed the connection"}}
            w[0].set()

    def send(self, method, params=None, session=None, timeout=None):
        if self.closed:
            raise ProtocolError("%s: the browser closed the connection" % method)
        with self.lock:
            self.next_id += 1
            mid = self.next_id
            waiter = [threading.Event(), None]
            self.pending[mid] = waiter
        msg = {"id": mid, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        self.ws.send(json.dumps(msg))
        if not waiter[0].wait(timeout or self.timeout):
            with self.lock:
                self.pending.pop(mid, None)
            raise ProtocolError("%s: no answer in %.0f s" % (method, timeout or self.timeout))
        answer = waiter[1]
        if "error" in answer:
            raise ProtocolError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def on(self, method, callback, session=None):
        self.listeners.append([session, method, callback])

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass


# Keys the test presses: the DOM's key and code and the virtual key code.
KEYS = {"ArrowRight": 39, "ArrowLeft": 37, "ArrowUp": 38, "ArrowDown": 40, "Space": 32, "Enter": 13, "Escape": 27}


class Page:
    """One tab, driven through its own session."""

    def __init__(self, browser, target, session):
        self.browser = browser
        self.conn = browser.conn
        self.target = target
        self.session = session
        self.cond = threading.Condition()
        self.main_frame = None
        self.loader = None
        self.loaded = set()
        self.current_url = "about:blank"
        self.on("Page.frameNavigated", self._navigated)
        self.on("Page.navigatedWithinDocument", self._within)
        self.on("Page.lifecycleEvent", self._lifecycle)
        self.send("Page.enable")
        self.send("Page.setLifecycleEventsEnabled", {"enabled": True})
        self.send("Runtime.enable")
        tree = self.send("Page.getFrameTree")["frameTree"]["frame"]
        with self.cond:
            self.main_frame = tree["id"]
            self.loader = tree.get("loaderId")
            self.current_url = tree.get("url", self.current_url)

    # ---- events
    def _navigated(self, p):
        f = p["frame"]
        if f.get("parentId"):
            return
        with self.cond:
            self.main_frame = f["id"]
            self.loader = f.get("loaderId")
            self.current_url = f.get("url", "") + f.get("urlFragment", "")
            self.cond.notify_all()

    def _within(self, p):
        if p.get("frameId") == self.main_frame:
            with self.cond:
                self.current_url = p["url"]

    def _lifecycle(self, p):
        if p.get("name") == "load" and p.get("frameId") == self.main_frame:
            with self.cond:
                self.loaded.add(p.get("loaderId"))
                self.cond.notify_all()

    def on(self, method, callback):
        self.conn.on(method, callback, self.session)

    def send(self, method, params=None, timeout=None):
        return self.conn.send(method, params, self.session, timeout)

    # ---- navigation
    def _wait_load(self, test, what, timeout=30.0):
        with self.cond:
            if not self.cond.wait_for(test, timeout):
                raise ProtocolError("%s: no load in %.0f s" % (what, timeout))

    def goto(self, url, timeout=30.0):
        r = self.send("Page.navigate", {"url": url})
        if r.get("errorText"):
            raise ProtocolError("cannot open %s: %s" % (url, r["errorText"]))
        loader = r.get("loaderId")
        if loader:  # a new document: wait for its load event
            self._wait_load(lambda: loader in self.loaded, "open " + url, timeout)

    def reload(self, timeout=30.0):
        with self.cond:
            before = self.loader
        self.send("Page.reload")
        self._wait_load(lambda: self.loader != before and self.loader in self.loaded, "reload", timeout)

    def url(self):
        with self.cond:
            return self.current_url

    # ---- script
    def evaluate(self, expression, timeout=None):
        """The value of a JavaScript expression (a promise is awaited), run as if the user had
        acted, as a page's own handlers would be."""
        r = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True, "returnByValue": True,
                                           "userGesture": True}, timeout)
        if r.get("exceptionDetails"):
            d = r["exceptionDetails"]
            raise ProtocolError("script failed: %s" % (d.get("exception", {}).get("description") or d.get("text")))
        return r.get("result", {}).get("value")

    def call(self, fn, *args):
        """Calls a JavaScript function source with JSON arguments."""
        return self.evaluate("(%s)(%s)" % (fn, ", ".join(json.dumps(a) for a in args)))

    def title(self):
        return self.evaluate("document.title")

    # ---- screen and input
    def emulate(self, width, height, scale=1, mobile=True, touch=True, landscape=None, user_agent=None):
        if landscape is None:
            landscape = width > height
        orientation = {"angle": 90, "type": "landscapePrimary"} if landscape else {"angle": 0, "type": "portraitPrimary"}
        self.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height, "deviceScaleFactor": scale,
                                                         "mobile": mobile, "screenOrientation": orientation})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": touch})
        if user_agent:
            self.send("Emulation.setUserAgentOverride", {"userAgent": user_agent})

    def touch(self, kind, points):
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def key(self, down, name):
        code = KEYS[name]
        self.send("Input.dispatchKeyEvent", {"type": "rawKeyDown" if down else "keyUp", "key": name, "code": name,
                                             "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code})

    def click(self, selector):
        at = self.call("""(s) => {
          const e = document.querySelector(s);
          if (!e) return null;
          e.scrollIntoView({ block: 'center', inline: 'center' });
          const r = e.getBoundingClientRect();
          return [r.x + r.width / 2, r.y + r.height / 2];
        }""", selector)
        if not at:
            raise ProtocolError("nothing on the page matches %s" % selector)
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": at[0], "y": at[1], "button": "left",
                                                   "buttons": 1 if kind == "mousePressed" else 0, "clickCount": 1})

    def screenshot(self):
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])

    def close(self):
        self.conn.send("Target.closeTarget", {"targetId": self.target})


class Browser:
    """Headless Chromium with a profile of its own, for as long as the object lives."""

    def __init__(self, executable, flags, timeout=60.0):
        self.profile = tempfile.mkdtemp(prefix="trapline-chromium-")
        self.log = open(self.profile + ".log", "wb")
        args = [executable] + flags + ["--user-data-dir=" + self.profile, "--remote-debugging-port=0", "about:blank"]
        try:
            self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        except OSError as e:
            self._remove()
            raise ProtocolError("cannot start %s: %s" % (executable, e))
        # The browser writes the port it took and its own address into the profile.
        active = os.path.join(self.profile, "DevToolsActivePort")
        end = time.time() + 30
        while True:
            if self.process.poll() is not None:
                tail = self.log_tail()
                self._remove()
                raise ProtocolError("chromium stopped at start (%d): %s" % (self.process.returncode, tail))
            try:
                with open(active, encoding="utf-8") as f:
                    lines = f.read().split()
                if len(lines) >= 2:
                    break
            except OSError:
                pass
            if time.time() > end:
                tail = self.log_tail()
                self.process.kill()
                self.process.wait()
                self._remove()
                raise ProtocolError("chromium did not open its DevTools port: %s" % tail)
            time.sleep(0.05)
        self.conn = Connection("ws://127.0.0.1:%s%s" % (lines[0], lines[1]), timeout)

    def log_tail(self):
        self.log.flush()
        try:
            with open(self.log.name, "rb") as f:
                return f.read()[-2000:].decode("utf-8", "replace")
        except OSError:
            return ""

    @property
    def pid(self):
        return self.process.pid

    def send(self, method, params=None):
        return self.conn.send(method, params)

    def user_agent(self):
        return self.send("Browser.getVersion")["userAgent"]

    def new_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, target, session)

    def close(self):
        try:
            self.conn.send("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.conn.close()
        self._remove()

    def _remove(self):
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
        try:
            os.remove(self.log.name)
        except OSError:
            pass
