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
import bus_session  # noqa: E402
from bus_session import BusSession, wait_for  # noqa: E402

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else "build-test/bin/quorvane"
SAMPLES = sys.argv[2] if len(sys.argv) > 2 else "resources/Risk Profiles"
failures = []
BEGUN = time.monotonic()

CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "text", "password text", "entry",
                 "combo box", "list", "list box", "tree", "tree table", "table", "spin button", "slider",
                 "page tab list", "scroll pane", "chart", "image", "canvas"}
# Roles whose children are entries of the control rather than controls of the window.
LEAF_ROLES = {"combo box", "list", "list box", "tree", "tree table", "table", "page tab list", "menu bar", "menu",
              "text", "password text", "entry", "spin button", "scroll bar"}


# Menu entries that open a bar in the main window instead of a window, and the name of the
# bar's text box.
BARS = {"Find Risk...": "Find risk"}


class Heard:
    def __init__(self, kind, source, role, name, detail, data):
        self.kind, self.source, self.role, self.name, self.detail, self.data = kind, source, role, name, detail, data

    def __repr__(self):
        return "%s %s %r %s %r" % (self.kind, self.role, self.name, self.detail, self.data)


class Ear:
    """What a screen reader hears: the bus's events in order, each with its object's role and name
    as they were then, and the last name each object was told to have (window titles from their
    activation, names from their change events), the way a screen reader caches them."""
    # What a screen reader listens to: the program sends only what someone listens for.
    KINDS = ("object:state-changed:focused", "object:property-change:accessible-name", "object:selection-changed",
             "object:state-changed:expanded", "object:state-changed:selected", "window:activate",
             "object:property-change:accessible-value", "object:value-changed")

    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.heard = []
        self.focus = None
        self.names = {}
        pyatspi.Registry.registerEventListener(self._hear, *self.KINDS)

    def _hear(self, event):
        try:
            role, name = event.source.getRoleName(), event.source.name or ""
        except Exception:
            role, name = "", ""
        data = event.any_data if isinstance(event.any_data, str) else None
        if data is None and event.type == "object:property-change:accessible-name":
            data = name
        heard = Heard(event.type, event.source, role, name, event.detail1, data)
        self.heard.append(heard)
        if event.type.startswith("object:state-changed:focused") and event.detail1:
            self.focus = heard
        if event.type in ("window:activate", "object:property-change:accessible-name") and data is not None:
            self.names[event.source] = data
        if os.environ.get("QRV_A11Y_DEBUG"):
            print("  heard:", heard, flush=True)

    def pump(self, seconds=0.0):
        end = time.monotonic() + seconds
        while True:
            while self.context.iteration(False):
                pass
            if time.monotonic() >= end:
                return
            time.sleep(0.02)

    def mark(self):
        self.pump()
        return len(self.heard)

    def since(self, mark):
        self.pump()
        return self.heard[mark:]

    def wait(self, what, predicate, mark=0, timeout=30.0):
        """The first event since `mark` that fits; fails after a generous, bounded wait."""
        end = time.monotonic() + timeout
        while True:
            self.pump()
            for heard in self.heard[mark:]:
                if predicate(heard):
                    return heard
            if time.monotonic() > end:
                raise AssertionError("never heard " + what)
            time.sleep(0.03)

    def focus_after(self, mark, timeout=8.0):
        """The object that gained the focus since `mark`, or None if none did within `timeout`."""
        try:
            return self.wait("a focus change", lambda h: h.kind.startswith("object:state-changed:focused") and
                             h.detail, mark, timeout)
        except AssertionError:
            return None


ear = None
the_session = None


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
        # Not every window's activation comes as an event: its states are read afresh.
        app.clearCache()
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                return window
        # Qt may not call a window active that the window manager has just raised: the window
        # manager's word then counts.
        title = the_session.active_window_name() if the_session else ""
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if title and window is not None and (window.name or "") == title:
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
        print("active window: %r (window manager: %r); windows: %r" % (
            window.name if window is not None else None, session.active_window_name(),
            [(w.name, w.getRoleName()) for w in (app.getChildAtIndex(i) for i in range(app.childCount)) if w]))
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
    """The focused control of the window, read afresh from the tree (slow: the last resort)."""
    try:
        window.clearCache()
    except Exception:
        pass
    found = [n for n in walk(window, into=("page tab list",)) if "focused" in n.states and n.path]
    # A tab keeps its focused state while its bar has not the focus: any other node wins.
    others = [n for n in found if n.role != "page tab"]
    return (others or found or [None])[0]


def ancestors(accessible, limit=12):
    chain = []
    while accessible is not None and len(chain) < limit:
        chain.append(accessible)
        try:
            accessible = accessible.parent
        except Exception:
            break
    return chain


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
        option = node.role == "radio button" or (node.role in ("push button", "toggle button") and
                                                 "checkable" in node.states) or \
            (node.role == "check box" and node.path[:-1] in pressed_sets)
        stops.setdefault(node.path[:-1] + ("options",) if option else node.path, []).append(node)
    reached = set()
    for node in controls:
        if node.role == "combo box":
            check_drop_down(node, where)
    started = time.monotonic()
    first = ear.focus
    # The control that has the focus now is reached.
    if ear.focus is not None:
        chain = ancestors(ear.focus.source)
        for stop, members in stops.items():
            if any(m.accessible in chain for m in members):
                reached.add(stop)
    for _ in range(2 * len(stops) + 6):
        if len(reached) == len(stops):
            break
        mark = ear.mark()
        session.key("Tab")
        # No new focus: it stayed where it was (a window of one stop).
        heard = ear.focus_after(mark, 4) or ear.focus
        if heard is None:
            continue
        chain = ancestors(heard.source)
        if os.environ.get("QRV_A11Y_DEBUG"):
            print("  tab:", heard)
        for stop, members in stops.items():
            # A tab bar's focus shows on the tab widget around it. A named control is also known
            # by its role and name.
            if any(m.accessible in chain or (m.role == "page tab list" and heard.source == m.accessible.parent) or
                   (m.name and (heard.role, heard.name) == (m.role, m.name)) for m in members):
                reached.add(stop)
    # The focus goes back where it was, so Enter does what it did before the walk.
    if first is not None:
        for _ in range(len(stops) + 2):
            if ear.focus is not None and ear.focus.source == first.source:
                break
            mark = ear.mark()
            session.key("Tab")
            ear.focus_after(mark, 4)
    for stop, members in stops.items():
        if stop not in reached:
            fail("%s: Tab never reaches %s '%s'" % (where, members[0].role, members[0].name))
    print("audited %s: %d controls, %d tab stops, keys %s (Tab walk %.1f s, at %.0f s)" % (
        where, len(controls), len(stops), "".join(sorted(keys)), time.monotonic() - started,
        time.monotonic() - BEGUN), flush=True)


def entry_text(accessible):
    try:
        return accessible.queryText().getText(0, -1)
    except Exception:
        return ""


def check_drop_down(node, where):
    """A drop-down list is heard as its label, its chosen entry as its text and as its list's
    selected child."""
    import pyatspi
    combo = node.accessible
    text = entry_text(combo)
    try:
        popup = combo.getChildAtIndex(0) if combo.childCount else None
        entries = [popup.getChildAtIndex(i) for i in range(min(popup.childCount, 80))] if popup else []
        selected = [e.name for e in entries if e is not None and e.getState().contains(pyatspi.STATE_SELECTED)]
    except Exception:
        entries, selected = [], []
    if selected and not text:
        fail("%s: the list '%s' does not say its chosen entry" % (where, node.name))
    elif (text or selected) and selected != [text]:
        fail("%s: the list '%s' shows %r but its selected entry is %r" % (where, node.name, text, selected))
    elif text and node.name == text:
        fail("%s: the list showing %r is named by its entry, not by its label" % (where, text))


def leave_with_escape(session, app, main, where):
    # A window of pages (the overview) turns a page for each Escape: press until the main window
    # is active again, waiting a little each time and in all as long as a slow machine needs.
    mark = ear.mark()
    end = time.monotonic() + 40
    while time.monotonic() < end:
        session.key("Escape")
        try:
            ear.wait("the main window", lambda h: h.kind == "window:activate" and h.source == main, mark, 1.5)
            return True
        except AssertionError:
            pass
        window = active_window(app)
        if window is not None and (window == main or (window.name or "") == (main.name or "")):
            return True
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
    completed = False
    try:
        run(session)
        completed = True
    finally:
        log = os.path.join(session.home, "program.log")
        if (failures or not completed) and os.path.exists(log):
            print("--- program output ---\n" + open(log, errors="replace").read()[-3000:])
        session.close()
    print("%d passed, %d failed" % (0 if failures else 1, len(failures)))
    return 1 if failures else 0


def run(session):
    session.start()
    import pyatspi  # noqa: F401  (after the buses are known)
    global ear, the_session
    the_session = session
    ear = Ear()
    bus_session.before_poll.append(ear.pump)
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
    ear.wait("a password box with the focus", lambda h: is_focus(h, ("password text",)), 0, 30)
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
    answer_messages(session, app, 1.5)
    session.activate(main.name)
    session.key("alt+h", "t")
    answer_messages(session, app, 1.5)
    session.activate(main.name)
    wait_for("the focus in the main window", lambda: ear.focus is not None and main in ancestors(ear.focus.source),
             30)
    audit(session, app, main, "main window")
    check_tree_levels(main)

    # Every window the menus open: named, its own keys, Tab through all, left with Escape.
    # QRV_A11Y_TASK_ONLY=1 leaves the menus' windows out while one works on the task.
    for menu, menu_key, entry, position, entry_key in ([] if os.environ.get("QRV_A11Y_TASK_ONLY") else
                                                       menu_entries(main)):
        if not entry.endswith("...") or "Training" in entry or "Print" in entry or "Exit" in entry:
            continue
        if not menu_key:
            fail("menu %s has no access key" % menu)
            continue
        session.activate(main.name)
        mark = ear.mark()
        session.key("alt+" + menu_key.lower())
        # The menu is open when its entry has the focus (a slow machine takes its time).
        try:
            ear.wait("the %s menu's first entry" % menu, lambda h: is_focus(h, ("menu item", "check menu item")),
                     mark, 10)
        except AssertionError as error:
            fail(str(error))
        if entry_key:
            session.key(entry_key.lower())
        else:
            for _ in range(position):
                step = ear.mark()
                session.key("Down")
                ear.focus_after(step, 3)
            session.key("Return")
        if entry in BARS:
            # Opens a bar inside the main window: the window is audited again with it, and
            # Escape closes the bar.
            ear.wait(BARS[entry], lambda h: is_focus(h, name=lambda n: n == BARS[entry]), mark)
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
    # The rows on show are enough: reading every row over the bus costs minutes.
    tree = trees[0].accessible
    for i in range(min(tree.childCount, 60)):
        row = tree.getChildAtIndex(i)
        if row is not None and row.getRoleName() in ("tree item", "table cell"):
            heard.append((row.name, row.description or ""))
    levels = [description.split(",")[0] for _, description in heard]
    if "Level 1" not in levels or "Level 2" not in levels:
        fail("the risk tree's rows do not say their level: %r" % heard[:6])
    elif not all(re.fullmatch(r"Level \d+, \d+ of \d+, (no subrisks|1 subrisk|\d+ subrisks)", d) for _, d in heard):
        fail("a risk tree row says something else: %r" % heard[:6])
    print("tree rows heard: %s" % "; ".join("%s (%s)" % pair for pair in heard[:4]), flush=True)


def answer_messages(session, app, quiet):
    """Enter answers each message box that comes up, until no window has come up for `quiet`
    seconds (bounded: a slow machine gets a minute in all)."""
    last = time.monotonic()
    seen = ear.mark()
    limit = last + 60
    while time.monotonic() < min(last + quiet, limit):
        ear.pump()
        if len(ear.heard) != seen and any(h.kind == "window:activate" for h in ear.heard[seen:]):
            last = time.monotonic()
        seen = len(ear.heard)
        window = active_window(app)
        if window is not None and window.getRoleName() == "alert":
            session.key("Return")
            last = time.monotonic()
        time.sleep(0.1)


def focused(window):
    return focused_path(window) or Node(None, (), "", "", set(), "")


def tab_to(session, predicate, what, limit=60):
    """Tabs until the object that the bus says has the focus fits `predicate`."""
    heard = ear.focus
    for _ in range(limit):
        if heard is not None and predicate(heard):
            return heard
        mark = ear.mark()
        session.key("Tab")
        heard = ear.focus_after(mark) or heard
        if os.environ.get("QRV_A11Y_DEBUG"):
            print("  focus:", heard)
    raise AssertionError("Tab never reaches " + what)


def press_and_hear(session, keys, what, predicate, timeout=30.0):
    mark = ear.mark()
    session.key(*keys)
    return ear.wait(what, predicate, mark, timeout)


def is_focus(h, role=None, name=None):
    return (h.kind.startswith("object:state-changed:focused") and h.detail and (role is None or h.role in role)
            and (name is None or name(h.name)))


ROWS = ("tree item", "table cell", "list item", "tree", "tree table")


def keyboard_task(session, app, main, profile):
    """A blind user's task by keys alone, hearing only the bus: find a risk, change its weight,
    add a reference in Edit Risk Properties, save."""
    print("keyboard task begins (at %.0f s)" % (time.monotonic() - BEGUN), flush=True)
    session.activate(main.name)
    # A profile opened after the window came up: the title a listener keeps is the new one.
    if "Suppliers" not in ear.names.get(main, main.name or ""):
        fail("a listener still calls the main window %r" % ear.names.get(main))
    # Into the tree: the reader names the row, not only the tree; the arrows that close and open
    # a branch are heard.
    tab_to(session, lambda h: h.role in ROWS[:3] and (h.source.parent.name or "") == "Risk Hierarchy",
           "a row of the risk tree")
    mark = ear.mark()
    session.key("Home")
    top = ear.focus_after(mark, 5) or ear.focus  # no event when the top row was current already
    import pyatspi
    for key, expanded in (("Left", False), ("Right", True)):
        try:
            heard = press_and_hear(session, [key], "the top risk %s" % ("expanded" if expanded else "collapsed"),
                                   lambda h: h.name == top.name and (h.kind.startswith("object:state-changed:expanded")
                                                                     or is_focus(h)), 10)
            if heard.source.getState().contains(pyatspi.STATE_EXPANDED) != expanded:
                fail("the top risk is heard %s after %s" % ("collapsed" if expanded else "expanded", key))
        except AssertionError as error:
            fail(str(error))
    if not re.search(r"\d+ of \d+", ear.focus.source.description or ""):
        fail("the tree's row %r does not say its place among its siblings" % top.name)
    # Find as you type: the keys stay in the find box and the reader says so, while the tree's
    # row follows the text only as a selection.
    press_and_hear(session, ["ctrl+f"], "the find box's focus", lambda h: is_focus(h, ("text", "entry"),
                                                                                  lambda n: n == "Find risk"))
    mark = ear.mark()
    session.type("Payroll")
    ear.wait("the tree's selection following the find", lambda h: h.kind.startswith("object:state-changed:selected")
             and h.detail and "Payroll" in h.name, mark)
    ear.pump(0.5)
    wrong = [h for h in ear.since(mark) if is_focus(h, ROWS)]
    if wrong:
        fail("find as you type: the reader hears the focus on %r while the keys stay in the find box" % wrong[0].name)
    if ear.focus is None or ear.focus.name != "Find risk":
        fail("find as you type: the focus heard last is %r, not the find box" % (ear.focus,))
    # Escape leaves the bar for the tree, on the row found.
    row = press_and_hear(session, ["Escape"], "the focus back in the tree", lambda h: is_focus(h, ROWS))
    if "Payroll" not in row.name or row.role not in ROWS[:3]:
        fail("after the find the tree's focused row is %r, not the Payroll risk" % row.name)
    # The context menu from the keyboard starts on an entry the reader names.
    try:
        press_and_hear(session, ["shift+F10"], "a focused entry of the context menu",
                       lambda h: is_focus(h, ("menu item", "check menu item")) and h.name, 10)
    except AssertionError as error:
        fail(str(error))
    mark = ear.mark()
    session.key("Escape")
    ear.focus_after(mark, 5)
    weight = tab_to(session, lambda h: h.name == "Weight" and h.role in ("text", "entry"), "the weight box")
    if not entry_text(weight.source).strip():
        fail("the weight box is heard without its value")
    # (Ctrl+A belongs to the main window's menu here.)
    session.key("End", "shift+Home")
    session.type("7")
    mark = ear.mark()
    session.key("Return")
    # The Undo entry's new name is announced, not only changed.
    try:
        ear.wait("the Undo entry's new name", lambda h: h.kind == "object:property-change:accessible-name" and
                 h.role == "menu item" and (h.data or "").startswith("Undo "), mark, 20)
    except AssertionError as error:
        fail(str(error))
    session.key("Tab")
    edit_heard = press_and_hear(session, ["ctrl+e"], "Edit Risk Properties",
                                lambda h: h.kind == "window:activate" and "Edit Risk" in (h.data or ""))
    edit = wait_window(session, app, lambda w: "Edit Risk" in (w.name or ""), "Edit Risk Properties", 30)
    audit(session, app, edit, "Edit Risk Properties")
    session.key("alt+m")
    change_a_list(session, edit)
    session.key("alt+r")
    tab_to(session, lambda h: h.role == "push button" and h.name == "Add URL", "the Add URL button")
    mark = ear.mark()
    session.key("space")
    prompt = ear.wait("the URL prompt", lambda h: h.kind == "window:activate" and "Edit Risk" not in (h.data or ""),
                      mark)
    box = ear.wait("the focus in the URL prompt", lambda h: is_focus(h, ("text", "entry")), mark)
    if not box.name:
        fail("the URL prompt's box has no name")
    session.key("ctrl+a")
    session.type("https://example.org/keyboard-plan")
    press_and_hear(session, ["Return"], "Edit Risk Properties again",
                   lambda h: h.kind == "window:activate" and "Edit Risk" in (h.data or ""))
    press_and_hear(session, ["alt+o"], "the main window",
                   lambda h: h.kind == "window:activate" and "Suppliers" in (h.data or ""))
    session.key("ctrl+s")
    wait_for("the saved reference", lambda: "keyboard-plan" in open(profile, errors="replace").read(), 30)
    text = open(profile, errors="replace").read()
    if "ReferenceURL=https://example.org/keyboard-plan" not in text:
        fail("the saved profile lacks the new reference")
    if not re.search(r"^\s*Weight=7\s*$", text, re.M):
        fail("the saved profile lacks the new weight 7")
    print("keyboard task done (at %.0f s)" % (time.monotonic() - BEGUN), flush=True)


def change_a_list(session, window):
    """A drop-down list's new entry is announced and then read as its text."""
    combo = tab_to(session, lambda h: h.role == "combo box", "a drop-down list")
    before = entry_text(combo.source)
    for keys, back in ((["Down"], "Up"), (["Up"], "Down")):
        mark = ear.mark()
        session.key(*keys)
        try:
            ear.wait("the list's change", lambda h: h.source == combo.source and
                     h.kind in ("object:selection-changed", "object:property-change:accessible-name"), mark, 5)
        except AssertionError:
            continue  # at the end of the list: the other way
        after = entry_text(combo.source)
        if after == before:
            fail("the list '%s' still reads %r after its entry changed" % (combo.name, before))
        session.key(back)
        ear.pump(0.3)
        return
    fail("a new entry of the list '%s' is not announced" % combo.name)


if __name__ == "__main__":
    sys.exit(main())
