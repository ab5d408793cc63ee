#!/usr/bin/env python3
"""Opens an exported spin's index.html from the disk in headless Chromium,
waits for every frame to load, drags across the view and presses an arrow key, and checks
through the page that the frame shown followed.

usage: spin_viewer_browser.py CHROMIUM INDEX_HTML FRAMES CLOCKWISE(1|0)
Exit 0 when the page behaved, 1 with the reason on stderr when it did not.
Talks to the browser over its debugging pipe (file descriptors 3 and 4)."""

import json
import os
import subprocess
import sys
import tempfile
import time

chromium, page, frames, clockwise = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == "1"
DEADLINE = time.monotonic() + 25


def fail(why):
    sys.stderr.write("viewer: " + why + "\n")
    sys.exit(1)


to_browser_r, to_browser_w = os.pipe()
from_browser_r, from_browser_w = os.pipe()
profile = tempfile.mkdtemp(prefix="korva-chromium-")
args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
        "--user-data-dir=" + profile, "--remote-debugging-pipe", "--window-size=1000,900",
        "about:blank"]


def child_fds():
    os.dup2(to_browser_r, 3)
    os.dup2(from_browser_w, 4)


browser = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=child_fds,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(to_browser_r)
os.close(from_browser_w)
buffered = b""
next_id = 0


def send(method, params=None, session=None):
    global next_id, buffered
    next_id += 1
    message = {"id": next_id, "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    os.write(to_browser_w, json.dumps(message).encode() + b"\0")
    while True:
        while b"\0" not in buffered:
            if time.monotonic() > DEADLINE:
                fail("the browser did not answer " + method + " in time")
            chunk = os.read(from_browser_r, 65536)
            if not chunk:
                fail("the browser closed its pipe during " + method)
            buffered += chunk
        raw, buffered = buffered.split(b"\0", 1)
        reply = json.loads(raw)
        if reply.get("id") == next_id:
            if "error" in reply:
                fail(method + ": " + json.dumps(reply["error"]))
            return reply.get("result", {})


try:
    # Without the first turn the page plays by itself, so that the frame
    # shown is the one the drag and the key made.
    target = send("Target.createTarget",
                  {"url": "file://" + os.path.abspath(page) + "?autoplay=0"})["targetId"]
    session = send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]

    def evaluate(expression):
        result = send("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                      session)
        return result.get("result", {}).get("value")

    def state():
        return evaluate("(function(){var s=document.getElementById('spin');"
                        "if(!s)return null;return {frame:+s.dataset.frame,"
                        "loaded:+s.dataset.loaded,failed:+s.dataset.failed,"
                        "number:document.querySelector('#spin .ks-num').textContent};})()")

    while True:
        s = state()
        if s and s["loaded"] + s["failed"] == frames:
            break
        if time.monotonic() > DEADLINE:
            fail("frames did not load in time: " + json.dumps(s))
        time.sleep(0.1)
    if s["failed"] != 0 or s["loaded"] != frames:
        fail("not every frame loaded: " + json.dumps(s))
    if s["frame"] != 1:
        fail("the first frame shown is not frame 1: " + json.dumps(s))

    box = evaluate("(function(){var r=document.querySelector('#spin .ks-view').getBoundingClientRect();"
                   "return {x:r.left,y:r.top,w:r.width,h:r.height};})()")
    # A quarter of the view to the right: a quarter of a turn.
    x0, y = box["x"] + box["w"] * 0.3, box["y"] + box["h"] * 0.5
    x1 = x0 + box["w"] / 4
    send("Input.dispatchMouseEvent", {"type": "mousePressed", "x": x0, "y": y,
                                      "button": "left", "buttons": 1, "clickCount": 1}, session)
    for i in range(1, 11):
        send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x0 + (x1 - x0) * i / 10,
                                          "y": y, "button": "left", "buttons": 1}, session)
    send("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": x1, "y": y,
                                      "button": "left", "buttons": 0, "clickCount": 1}, session)
    steps = round(frames / 4)
    # A clockwise table carries the front to the left, so following the
    # pointer to the right goes back through the frames.
    expected = ((-steps if clockwise else steps) % frames) + 1
    s = state()
    if s["frame"] != expected:
        fail("after a drag of a quarter of the view the page shows frame %d, expected %d (%s)"
             % (s["frame"], expected, json.dumps(s)))
    if s["number"] != "Frame %d / %d" % (expected, frames):
        fail("the frame number reads " + repr(s["number"]))

    # One step with the arrow key, the same way as the drag.
    for kind in ("rawKeyDown", "keyUp"):
        send("Input.dispatchKeyEvent", {"type": kind, "key": "ArrowRight", "code": "ArrowRight",
                                        "windowsVirtualKeyCode": 39}, session)
    after_key = ((expected - 1 + (-1 if clockwise else 1)) % frames) + 1
    s = state()
    if s["frame"] != after_key:
        fail("after the right arrow key the page shows frame %d, expected %d"
             % (s["frame"], after_key))
    print("viewer: %d frames loaded; drag showed frame %d, arrow key frame %d"
          % (frames, expected, after_key))
finally:
    try:
        os.write(to_browser_w, json.dumps({"id": 999999, "method": "Browser.close"}).encode()
                 + b"\0")
    except OSError:
        pass
    try:
        browser.wait(timeout=5)
    except subprocess.TimeoutExpired:
        browser.kill()
        browser.wait()
    subprocess.run(["rm", "-rf", profile])
