"""Starts a private X server, D-Bus session, accessibility bus and window manager, and the
program on them; everything is ended again on close."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time


# Called before each poll: a listener's events are delivered, so its cached states are fresh.
before_poll = []


def wait_for(what, check, timeout=30.0, interval=0.1):
    """Polls check() until it returns something true; fails with `what` after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        for each in before_poll:
            each()
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


class BusSession:
    def __init__(self):
        self.processes = []
        self.dbus_pid = None
        self.home = tempfile.mkdtemp(prefix="qrv-a11y-")
        self.env = dict(os.environ)

    # ------------------------------------------------------------------ start-up
    def start(self):
        env = self.env
        for key in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            env.pop(key, None)
        env["HOME"] = self.home
        env["XDG_CONFIG_HOME"] = os.path.join(self.home, ".config")
        env["XDG_DATA_HOME"] = os.path.join(self.home, ".local", "share")
        env["XDG_CACHE_HOME"] = os.path.join(self.home, ".cache")
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700)
        env["XDG_RUNTIME_DIR"] = runtime
        env["NO_AT_BRIDGE"] = "0"
        env["GTK_MODULES"] = ""
        self._start_x()
        out = subprocess.run(["dbus-launch", "--sh-syntax"], env=env, capture_output=True, text=True,
                             check=True, timeout=30).stdout
        for line in out.splitlines():
            if "=" not in line:
                continue
            key, value = line.split("=", 1)
            value = value.rstrip(";").strip("'")
            if key == "DBUS_SESSION_BUS_ADDRESS":
                env[key] = value
            elif key == "DBUS_SESSION_BUS_PID":
                self.dbus_pid = int(value)
        if "DBUS_SESSION_BUS_ADDRESS" not in env:
            raise AssertionError("dbus-launch gave no bus address: " + out)
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        wait_for("the accessibility bus", self._a11y_bus_up, 30)
        self._spawn(["openbox", "--sm-disable"])
        # pyatspi finds the buses through the environment when it is first imported.
        os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "HOME",
                                               "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME")})

    def _start_x(self):
        for number in range(71, 120):
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            display = ":%d" % number
            xvfb = self._spawn(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"])
            try:
                wait_for("Xvfb", lambda: xvfb.poll() is not None or os.path.exists("/tmp/.X11-unix/X%d" % number),
                         15)
            except AssertionError:
                continue
            if xvfb.poll() is None:
                self.env["DISPLAY"] = display
                return
        raise AssertionError("no free display for Xvfb")

    def _a11y_bus_up(self):
        result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                 "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, text=True,
                                timeout=10)
        return result.returncode == 0 and "unix:" in result.stdout

    def _spawn(self, command, **kwargs):
        process = subprocess.Popen(command, env=kwargs.pop("env", self.env), stdin=subprocess.DEVNULL,
                                   stdout=kwargs.pop("stdout", subprocess.DEVNULL),
                                   stderr=kwargs.pop("stderr", subprocess.DEVNULL), start_new_session=True,
                                   **kwargs)
        self.processes.append(process)
        return process

    def launch(self, program, arguments=(), log=None):
        env = dict(self.env)
        env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                    "QT_ACCESSIBILITY": "1", "ASAN_OPTIONS": "detect_leaks=0",
                    "QT_QPA_PLATFORMTHEME": "", "QT_STYLE_OVERRIDE": ""})
        self.log = open(log or os.path.join(self.home, "program.log"), "w")
        self.program = self._spawn([program, *arguments], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        return self.program

    # ------------------------------------------------------------------ keys
    def key(self, *keys):
        for each in keys:
            subprocess.run(["xdotool", "key", "--clearmodifiers", each], env=self.env, check=True, timeout=60)
            time.sleep(0.05)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", "--clearmodifiers", text], env=self.env, check=True,
                       timeout=120)
        time.sleep(0.05)

    def activate(self, title, timeout=60.0):
        """Raises the window titled `title`, as after Alt+Tab; waits (bounded) until the window
        manager says it is active, asking again now and then on a slow machine."""
        pattern = "^" + re.escape(title) + "$"
        end = time.monotonic() + timeout
        while True:
            try:
                subprocess.run(["xdotool", "search", "--name", pattern, "windowactivate"], env=self.env,
                               capture_output=True, timeout=20)
            except subprocess.TimeoutExpired:
                pass
            asked = time.monotonic()
            while time.monotonic() < min(end, asked + 3):
                if self.active_window_name() == title:
                    return True
                time.sleep(0.05)
            if time.monotonic() >= end:
                return False

    def active_window_name(self):
        try:
            result = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], env=self.env,
                                    capture_output=True, text=True, timeout=20)
        except subprocess.TimeoutExpired:
            return ""
        return result.stdout.strip() if result.returncode == 0 else ""

    # ------------------------------------------------------------------ close-down
    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait(timeout=10)
        if self.dbus_pid:
            try:
                os.kill(self.dbus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.home, ignore_errors=True)
