#!/usr/bin/python3
"""The program as a screen reader and a keyboard user meet it: over the real accessibility bus
(AT-SPI) under Xvfb. Every window reached through the start-up and the main window's menus must
name each control that takes the focus, use each access key once, and let Tab reach every
visible, enabled control and Escape leave it. Then one task is done by keyboard alone: open a
sample, select a risk, change its weight, add a reference in Edit Risk Properties, save."""

import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bus_session import BusSession, wait_for  # noqa: E402

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else "build-test/bin/quorvane"
SAMPLES = sys.argv[2] if len(sys.argv) > 2 else "resources/Risk Profiles"
failures = []

CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "text", "password text", "entry",
                 "combo box", "list", "list box", "tree", "tree table", "table", "spin button", "slider",
                 "page tab list", "scroll pane", "chart", "image", "canvas"}
# Roles whose children are entries of the control rather than controls of the window.
LEAF_ROLES = {"combo box", "list", "list box", "tree", "tree table", "table", "page tab list", "menu bar", "menu",
              "text", "password text", "entry", "spin button", "scroll bar"}


# Menu entries that open a bar in the main window instead of a window, and the name of the
# bar's text box.
BARS = {"Find Risk...": "Find risk"}


def fail(message):
    print("FAIL: " + message, flush=True)
    failures.append(message)


class Node:
    def __init__(self, accessible, path, role, name, states, key):
        self.accessible, self.path, self.role, self.name, self.states, self.key = (accessible, path, role, name,
                                                                                   states, key)


def access_key(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return ""
    except Exception:
        return ""
    for i in range(action.nActions):
        binding = action.getKeyBinding(i) or ""
        match = re.search(r"(?:<Alt>|Alt\+)(.)", binding)
        if match:
            return match.group(1).upper()
    return ""


def walk(root, into=()):
    """The window's nodes down to its controls, with their path of child indexes."""
    import pyatspi
    found = []
    # The client's cache misses changes while no main loop runs: read afresh.
    try:
        root.clearCache()
    except Exception:
        pass

    def visit(accessible, path):
        try:
            role = accessible.getRoleName()
            name = accessible.name or ""
            state = accessible.getState()
            states = {s for s in ("focusable", "focused", "showing", "enabled", "sensitive", "checkable", "active",
                                  "checked", "read_only")
                      if state.contains(getattr(pyatspi, "STATE_" + s.upper()))}
        except Exception:
            return
        found.append(Node(accessible, path, role, name, states, access_key(accessible) if path else ""))
        if role in LEAF_ROLES and path and role not in into:
            return
        try:
            count = accessible.childCount
        except Exception:
            return
        for i in range(min(count, 400)):
            try:
                child = accessible.getChildAtIndex(i)
            except Exception:
                continue
            if child is not None:
                visit(child, path + (i,))

    visit(root, ())
    return found


def application():
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and (app.name or "").lower() == "quorvane":
            return app
    return None


def active_window(app):
    import pyatspi
    try:
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                return window
    except Exception:
        return None
    return None


def wait_window(session, app, predicate, what, timeout=30):
    def check():
        window = active_window(app)
        return window if window is not None and predicate(window) else None
    try:
        return wait_for(what, check, timeout)
    except AssertionError:
        window = active_window(app)
        print("active window: %r" % (window.name if window is not None else None))
        if window is not None:
            for node in walk(window):
                print("   ", node.path, node.role, repr(node.name), sorted(node.states))
        raise


def titled(title):
    return lambda window: (window.name or "") == title


def controls_of(nodes):
    return [n for n in nodes if n.path and n.role in CONTROL_ROLES and "showing" in n.states and
            "focusable" in n.states]


def focused_path(window):
    # The client's cache misses state changes while no main loop runs: read afresh.
    try:
        window.clearCache()
    except Exception:
        pass
    found = [n for n in walk(window, into=("page tab list",)) if "focused" in n.states and n.path]
    # A tab keeps its focused state while its bar has not the focus: any other node wins.
    others = [n for n in found if n.role != "page tab"]
    return (others or found or [None])[0]


def audit(session, app, window, where):
    """Names, access keys and the Tab cycle of the active window."""
    # Keys go to this window, as after Alt+Tab (the training window may have taken the focus).
    session.activate(window.name or "")
    nodes = walk(window)
    controls = controls_of(nodes)
    if not controls:
        fail(where + ": no control found on the bus")
        return
    for node in controls:
        if not node.name.strip():
            fail("%s: %s at %s has no name" % (where, node.role, node.path))
    keys = {}
    for node in nodes:
        if node.key and "showing" in node.states:
            if node.key in keys and keys[node.key] != node.name:
                fail("%s: '%s' and '%s' share the access key %s" % (where, keys[node.key], node.name, node.key))
            keys.setdefault(node.key, node.name)
    # Option buttons of one parent are one stop; the arrows move between them. Push buttons that
    # stay pressed read as check boxes: a set of them with one pressed counts as options.
    boxes = {}
    for node in controls:
        if node.role == "check box":
            boxes.setdefault(node.path[:-1], []).append(node)
    pressed_sets = {parent for parent, members in boxes.items()
                    if len(members) > 1 and sum("checked" in m.states for m in members) == 1}
    stops = {}
    for node in controls:
        if "enabled" not in node.states and "sensitive" not in node.states:
            continue
        if node.role in ("image", "canvas", "chart", "scroll pane"):
            continue
        # A read-only box that only a click focuses (Summary Information's) is text to read.
        if node.role == "text" and "read_only" in node.states and "focusable" in node.states and \
                node.name not in ("Help", "Levels"):
            continue
        option = node.role == "radio button" or (node.role in ("push button", "toggle button") and
                                                 "checkable" in node.states) or \
            (node.role == "check box" and node.path[:-1] in pressed_sets)
        stops.setdefault(node.path[:-1] + ("options",) if option else node.path, []).append(node)
    reached = set()
    for _ in range(2 * len(stops) + 6):
        session.key("Tab")
        now = focused_path(window)
        if os.environ.get("QRV_A11Y_DEBUG"):
            print("  tab:", session.active_window_name(), now and (now.role, now.name, now.path))
        if now is None:
            continue
        for stop, members in stops.items():
            # A tab bar's focus shows on the tab widget around it.
            # Paths shift when the window gains a child meanwhile: a named control is also known
            # by its role and name.
            if any(now.path[:len(m.path)] == m.path or (m.role == "page tab list" and now.path == m.path[:-1]) or
                   (m.name and (now.role, now.name) == (m.role, m.name)) for m in members):
                reached.add(stop)
    for stop, members in stops.items():
        if stop not in reached:
            fail("%s: Tab never reaches %s '%s'" % (where, members[0].role, members[0].name))
    print("audited %s: %d controls, %d tab stops, keys %s" % (where, len(controls), len(stops),
                                                              "".join(sorted(keys))), flush=True)


def leave_with_escape(session, app, main, where):
    for _ in range(4):
        session.key("Escape")
        try:
            wait_window(session, app, lambda w: w == main or (w.name or "") == (main.name or ""), where, 4)
            return True
        except AssertionError:
            continue
    fail(where + ": Escape does not lead back to the main window")
    return False


def menu_entries(window):
    """(menu index, menu key, entry name, entry's position among enabled entries) of every entry."""
    entries = []
    for node in walk(window):
        if node.role != "menu bar":
            continue
        bar = node.accessible
        for m in range(bar.childCount):
            title = bar.getChildAtIndex(m)
            key = access_key(title) or ""
            menu = title.getChildAtIndex(0) if title.childCount == 1 else title
            position = 0
            for e in range(menu.childCount):
                entry = menu.getChildAtIndex(e)
                role = entry.getRoleName()
                if role == "separator" or not (entry.name or "").strip():
                    continue
                import pyatspi
                enabled = entry.getState().contains(pyatspi.STATE_ENABLED)
                if role in ("menu item", "check menu item") and enabled:
                    entries.append((title.name, key, entry.name, position, access_key(entry)))
                if enabled or True:
                    position += 1 if enabled else 0
    return entries


def main():
    session = BusSession()
    try:
        run(session)
    finally:
        log = os.path.join(session.home, "program.log")
        if failures and os.path.exists(log):
            print("--- program output ---\n" + open(log, errors="replace").read()[-3000:])
        session.close()
    print("%d passed, %d failed" % (0 if failures else 1, len(failures)))
    return 1 if failures else 0


def run(session):
    session.start()
    import pyatspi  # noqa: F401  (after the buses are known)
    work = os.path.join(session.home, "work")
    os.makedirs(work)
    profile = os.path.join(work, "Suppliers.qrv")
    shutil.copy(os.path.join(SAMPLES, "Suppliers.qrv"), profile)
    session.launch(os.path.abspath(PROGRAM))
    app = wait_for("the program on the accessibility bus", application, 60)

    # Start-up: the overview, then the first password, then Select Risk Profile.
    window = wait_window(session, app, lambda w: True, "the first window", 60)
    audit(session, app, window, "Overview")
    for _ in range(6):
        if (window.name or "") == "Set Password" or "Password" in (window.name or ""):
            break
        session.key("Return")
        time.sleep(0.5)
        window = wait_window(session, app, lambda w: True, "the next window", 20)
    window = wait_window(session, app, lambda w: "Password" in (w.name or ""), "the password window", 20)
    audit(session, app, window, window.name)
    # The first password, twice; its first box has the focus.
    session.key("shift+Tab", "shift+Tab", "shift+Tab")
    wait_for("a password box with the focus", lambda: (focused_path(window) or Node(0, (), "", "", set(), "")).role
             == "password text", 10)
    session.type("Secret123")
    session.key("Tab")
    session.type("Secret123")
    session.key("Return")
    # "Your password has been updated...": a message box, answered by Enter.
    wait_window(session, app, lambda w: w.getRoleName() == "alert", "the password message", 20)
    session.key("Return")
    window = wait_window(session, app, titled("Select Risk Profile"), "Select Risk Profile", 30)
    audit(session, app, window, "Select Risk Profile")
    session.key("alt+b")
    dialog = wait_window(session, app, lambda w: (w.name or "") != "Select Risk Profile", "the file dialog", 20)
    session.key("ctrl+a")
    session.type(profile)
    session.key("Return")
    window = wait_window(session, app, lambda w: (w.name or "") != (dialog.name or ""), "the file dialog to close",
                         20)
    if (window.name or "") == "Select Risk Profile":
        session.key("alt+o")
    # "The system will start up in Training Mode...": answered by Enter.
    def main_or_message(w):
        if w.getRoleName() == "alert":
            session.key("Return")
            return False
        return "Suppliers" in (w.name or "")
    main = wait_window(session, app, main_or_message, "the main window with the profile", 30)
    # A first run starts in training mode; Help > Exit Training Mode (Alt+H, T) leaves it, so the
    # keys stay with the main window. The offscreen tests cover the window pair.
    answer_messages(session, app, 4)
    session.activate(main.name)
    session.key("alt+h", "t")
    answer_messages(session, app, 2)
    time.sleep(1)
    session.activate(main.name)
    wait_for("the focus in the main window", lambda: focused_path(main), 20)
    audit(session, app, main, "main window")
    check_tree_levels(main)

    # Every window the menus open: named, its own keys, Tab through all, left with Escape.
    for menu, menu_key, entry, position, entry_key in menu_entries(main):
        if not entry.endswith("...") or "Training" in entry or "Print" in entry or "Exit" in entry:
            continue
        if not menu_key:
            fail("menu %s has no access key" % menu)
            continue
        session.activate(main.name)
        session.key("alt+" + menu_key.lower())
        time.sleep(0.3)
        if entry_key:
            session.key(entry_key.lower())
        else:
            session.key(*(["Down"] * position), "Return")
        if entry in BARS:
            # Opens a bar inside the main window: the window is audited again with it, and
            # Escape closes the bar.
            wait_for(BARS[entry], lambda: any(n.name == BARS[entry] and "showing" in n.states
                                              for n in walk(main)), 15)
            audit(session, app, main, "main window with %s (%s > %s)" % (BARS[entry], menu, entry))
            # The audit's Tab walk leaves the focus anywhere: back into the bar, then Escape.
            session.key("ctrl+f")
            time.sleep(0.3)
            session.key("Escape")
            wait_for(BARS[entry] + " to close", lambda: not any(n.name == BARS[entry] and "showing" in n.states
                                                                for n in walk(main)), 15)
            continue
        try:
            window = wait_window(session, app, lambda w: (w.name or "") != (main.name or ""), entry, 15)
        except AssertionError:
            fail("%s > %s opens no window" % (menu, entry))
            session.key("Escape", "Escape")
            continue
        title = window.name or ""
        if window.getRoleName() not in ("dialog", "frame", "window"):
            fail("%s has the role %s" % (title, window.getRoleName()))
        # The program's own windows; Qt's file dialog is left as Qt builds it.
        if not any(n.role == "label" and n.name == "Look in:" for n in walk(window)):
            audit(session, app, window, "%s (%s > %s)" % (title, menu, entry))
        leave_with_escape(session, app, main, title)

    keyboard_task(session, app, main, profile)


def check_tree_levels(main):
    """Each row of the risk tree says its level beside its text: the top risk level 1, its
    subrisks level 2."""
    trees = [n for n in walk(main) if n.role in ("tree", "tree table")]
    if not trees:
        fail("main window: no risk tree on the bus")
        return
    heard = []
    for node in walk(main, into=("tree", "tree table")):
        if node.path[:len(trees[0].path)] == trees[0].path and node.role in ("tree item", "table cell"):
            heard.append((node.name, node.accessible.description or ""))
    levels = [description.split(",")[0] for _, description in heard]
    if "Level 1" not in levels or "Level 2" not in levels:
        fail("the risk tree's rows do not say their level: %r" % heard[:6])
    elif not all(re.fullmatch(r"Level \d+, (no subrisks|1 subrisk|\d+ subrisks)", d) for _, d in heard):
        fail("a risk tree row says something else: %r" % heard[:6])
    print("tree rows heard: %s" % "; ".join("%s (%s)" % pair for pair in heard[:4]), flush=True)


def answer_messages(session, app, seconds):
    """Enter answers each message box that comes up within `seconds`."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        window = active_window(app)
        if window is not None and window.getRoleName() == "alert":
            session.key("Return")
            end = time.monotonic() + 2
        time.sleep(0.2)


def focused(window):
    return focused_path(window) or Node(None, (), "", "", set(), "")


def tab_to(session, window, predicate, what, limit=60):
    for _ in range(limit):
        node = focused(window)
        if os.environ.get("QRV_A11Y_DEBUG"):
            print("  focus:", node.role, repr(node.name), node.path)
        if node.path and predicate(node):
            return node
        session.key("Tab")
    raise AssertionError("Tab never reaches " + what)


def keyboard_task(session, app, main, profile):
    """Select a risk, change its weight, add a reference, save: keys only."""
    session.activate(main.name)
    tree = tab_to(session, main, lambda n: n.role in ("tree", "tree table"), "the risk tree")
    weight_shown = lambda: any(n.name == "Weight" and n.role == "text" and "showing" in n.states for n in walk(main))
    session.key("Home", "Right", "Down")  # a risk below the top
    for _ in range(3):
        try:
            wait_for("a risk below the top", weight_shown, 5)
            break
        except AssertionError:
            session.activate(main.name)
            tab_to(session, main, lambda n: n.role in ("tree", "tree table"), "the risk tree")
            session.key("Down")
    else:
        fail("the keyboard selects no risk below the top")
        return
    weight = tab_to(session, main, lambda n: n.name == "Weight" and n.role == "text", "the weight box")
    session.key("ctrl+a")
    session.type("7")
    session.key("Return", "Tab")
    session.key("ctrl+e")
    edit = wait_window(session, app, lambda w: "Edit Risk" in (w.name or ""), "Edit Risk Properties", 20)
    audit(session, app, edit, "Edit Risk Properties")
    session.key("alt+r")
    time.sleep(0.5)
    # The second "Add..." adds a web address.
    adds = [n for n in walk(edit) if n.name == "Add..." and "showing" in n.states]
    if len(adds) < 2:
        fail("Edit Risk Properties shows no two Add... buttons on References")
        return
    seen = 0
    for _ in range(60):
        node = focused(edit)
        if node.name == "Add..." and node.path == adds[1].path:
            break
        session.key("Tab")
    else:
        fail("Tab never reaches the URL Add... button")
        return
    session.key("space")
    prompt = wait_window(session, app, lambda w: "Edit Risk" not in (w.name or ""), "the URL prompt", 20)
    session.key("ctrl+a")
    session.type("https://example.org/keyboard-plan")
    session.key("Return")
    wait_window(session, app, lambda w: "Edit Risk" in (w.name or ""), "Edit Risk Properties again", 20)
    session.key("alt+o")
    wait_window(session, app, lambda w: w.name == main.name or "Suppliers" in (w.name or ""), "the main window", 20)
    session.key("ctrl+s")
    saved = wait_for("the saved reference", lambda: "keyboard-plan" in open(profile, errors="replace").read(), 20)
    text = open(profile, errors="replace").read()
    if "ReferenceURL=https://example.org/keyboard-plan" not in text:
        fail("the saved profile lacks the new reference")
    if not re.search(r"^\s*Weight=7\s*$", text, re.M):
        fail("the saved profile lacks the new weight 7")
    print("keyboard task done", flush=True)

if __name__ == "__main__":
    sys.exit(main())
