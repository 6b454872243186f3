#!/usr/bin/python3
"""Lists what a screen reader sees of a running BraskVPN window, through AT-SPI.

Prints the accessible tree (role, name, states) of the app, then follows the given steps: "press:NAME"
runs the default action of the first control of that name (as a screen reader's "activate" does),
"list" prints the tree again once it has come to rest, "list-when:NAME" as soon as NAME shows, "settle"
only waits for rest, "focus:NAME" moves the focus to a control of that name, on screen or scrolled out of
it (as a screen reader's focus does). Exits 1 when a step names a control that is not there, or when a
listed control that takes input has no name.
"""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Roles a person acts on; each must carry a name.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "list item", "menu item",
                 "link", "switch", "page tab", "combo box", "slider"}
STATES = ("checked", "selected", "focusable", "focused")



# How long the app may take to come up on the bus and to settle: generous, since a loaded machine may
# take many seconds to start it. ATSPI_TOUR_TIMEOUT (seconds) overrides it.
TIMEOUT = float(os.environ.get("ATSPI_TOUR_TIMEOUT", "120"))


def find_app(name, timeout=TIMEOUT):
    """Polls the bus until an application of that name shows a window, or the deadline passes."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_name() == name and app.get_child_count() > 0:
                    return app
        except gi.repository.GLib.Error:
            pass  # the registry is not up yet
        time.sleep(0.2)
    return None


def snapshot(app):
    lines = []
    for depth, node in walk(app):
        try:
            lines.append("  " * depth + describe(node))
        except gi.repository.GLib.Error:
            lines.append("?")
    return lines


def wait_settled(app, ready=lambda lines: True, timeout=TIMEOUT, quiet=1.0):
    """Polls the tree until `ready` holds and nothing has changed for `quiet` seconds (an entrance or a
    sliding screen has come to rest), or the deadline passes."""
    deadline = time.monotonic() + timeout
    last, since = None, time.monotonic()
    while time.monotonic() < deadline:
        lines = snapshot(app)
        if lines != last:
            last, since = lines, time.monotonic()
        elif ready(lines) and time.monotonic() - since >= quiet:
            return True
        time.sleep(0.2)
    return False


def walk(node, only_showing=True, depth=0):
    """Yields (depth, accessible) for every showing node under `node` (every node, if not only_showing)."""
    try:
        showing = node.get_state_set().contains(Atspi.StateType.SHOWING)
    except gi.repository.GLib.Error:
        return
    if depth > 0 and only_showing and not showing:
        return
    yield depth, node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, only_showing, depth + 1)


def describe(node):
    states = node.get_state_set()
    flags = [s for s in STATES if states.contains(getattr(Atspi.StateType, s.upper()))]
    return f"{node.get_role_name()} \"{node.get_name() or ''}\"" + (f" [{', '.join(flags)}]" if flags else "")


def list_tree(app):
    unnamed = 0
    for depth, node in walk(app):
        line = "  " * depth + describe(node)
        if node.get_role_name() in CONTROL_ROLES and not node.get_name():
            line += "   <-- control without a name"
            unnamed += 1
        print(line)
    return unnamed


def wait_for_control(app, name, only_showing=True, timeout=TIMEOUT):
    # A screen that is still coming in may not be on the bus yet: look again until the deadline.
    deadline = time.monotonic() + timeout
    while True:
        node = find_control(app, name, only_showing)
        if node is not None or time.monotonic() > deadline:
            return node
        time.sleep(0.2)


def press(app, name):
    node = wait_for_control(app, name)
    if node is None:
        print(f"atspi: no control named \"{name}\"", file=sys.stderr)
        return False
    if node.get_n_actions() == 0:
        print(f"atspi: \"{name}\" has no action", file=sys.stderr)
        return False
    node.do_action(0)
    return True


def focus(app, name):
    node = wait_for_control(app, name, only_showing=False)
    if node is None or not node.grab_focus():
        print(f"atspi: cannot focus \"{name}\"", file=sys.stderr)
        return False
    return True


def find_control(app, name, only_showing=True):
    # The last match in reading order: a sheet over a screen comes after it, so "Close" is the topmost one.
    found = None
    for _, node in walk(app, only_showing):
        if node.get_name() == name and node.get_role_name() in CONTROL_ROLES:
            found = node
    return found


def main(argv):
    app = find_app("BraskVPN")
    if app is None:
        print("atspi: the BraskVPN window did not appear on the accessibility bus", file=sys.stderr)
        return 1
    # The home screen's entrance ends with the server list.
    if not wait_settled(app, ready=lambda lines: any(line.strip().startswith("list item") for line in lines)):
        print("atspi: the home screen did not settle", file=sys.stderr)
        return 1
    failures = list_tree(app)
    for step in argv[1:]:
        if step == "list":
            print("----")
            wait_settled(app)  # let a screen's entrance come to rest
            failures += list_tree(app)
        elif step.startswith("list-when:"):
            # A screen that keeps changing (an ad's countdown) never comes to rest: list it as soon as
            # the named control shows.
            name = step[len("list-when:"):]
            print("----")
            if not wait_for_control(app, name):
                print(f"atspi: no control named \"{name}\" appeared", file=sys.stderr)
                failures += 1
            failures += list_tree(app)
        elif step.startswith("press:"):
            name = step[len("press:"):]
            print(f"---- press \"{name}\"")
            if not press(app, name):
                failures += 1
        elif step.startswith("focus:"):
            name = step[len("focus:"):]
            print(f"---- focus \"{name}\"")
            if not focus(app, name):
                failures += 1
        elif step == "settle":
            wait_settled(app)
        elif step.startswith("wait:"):
            time.sleep(float(step[len("wait:"):]))
        else:
            print(f"atspi: unknown step {step}", file=sys.stderr)
            return 2
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
