"""What the end-to-end sessions share: steps and failures, waiting, X input, and the program's
accessibility tree (AT-SPI).
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

steps = 0


def step(name):
    global steps
    steps += 1
    print(f"step {steps}: {name}", flush=True)


def fail(message):
    print(f"FAIL: {message}", flush=True)
    print("what the program showed:", flush=True)
    try:
        for node in walk(application()):
            if showing(node) and node.getRole() in (
                    pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT, pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT,
                    pyatspi.ROLE_FILLER, pyatspi.ROLE_FRAME):
                text = text_of(node) if node.getRole() == pyatspi.ROLE_TEXT else ""
                print(f"  {node.getRoleName()} {node.name!r} {text!r}", flush=True)
    except Exception as error:  # the program may be gone
        print(f"  (no tree: {error})", flush=True)
    sys.exit(1)


def expect(actual, expected, what):
    if actual != expected:
        fail(f"{what}: expected {expected!r}, got {actual!r}")


def pump():
    """Hands the accessibility events that came in to their listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(condition, what, seconds=15):
    deadline = time.monotonic() + seconds
    while True:
        pump()
        try:
            value = condition()
        except Exception:  # the tree changes under us while the program works
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what}")
        time.sleep(0.05)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


# --- the accessibility tree -------------------------------------------------------------

def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Vezora":
            return app
    return None


def find(pred, root=None):
    root = root or application()
    if root is None:
        return None
    for node in walk(root):
        if pred(node):
            return node
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def by_name(name, role):
    return find(lambda n: n.getRole() == role and n.name == name and showing(n))


def label_by_description(description):
    return find(lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.description == description)


def text_of(node):
    return node.queryText().getText(0, -1)


def main_window():
    memo = by_name("Gelen Veriler", pyatspi.ROLE_TEXT)
    return memo.parent if memo else None


def dialog():
    """The modal box or dialog that is showing, if any."""
    return find(lambda n: n.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and showing(n))


def click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    # --sync waits for the pointer to move; one already there never does, and xdotool waits
    # for it for seconds.
    where = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True,
                           text=True, check=True).stdout
    if f"X={x}\n" in where and f"Y={y}\n" in where:
        xdotool("click", "1")
    else:
        xdotool("mousemove", "--sync", str(x), str(y), "click", "1")


def set_combo_text(name_of_text, text):
    combo = find(lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX and any(
        c.getRole() == pyatspi.ROLE_TEXT and text_of(c) == name_of_text for c in n))
    edit = [c for c in combo if c.getRole() == pyatspi.ROLE_TEXT][0]
    click(edit)
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", "10", text)
    wait_for(lambda: text_of(edit) == text, f"the port box to read {text}")


def box_message():
    box = wait_for(dialog, "the error box")
    label = find(lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name, box)
    return box, label.name
