#!/usr/bin/env python3
"""Drives the real desktop host under Xvfb and a private session bus.

The host shows a fixture page that reports what it receives through `update_tray_status`, so every
observation arrives as a "[deskapp] tray status: e2e:..." line on the host's stdout.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e-ui"))
from host_driver import library_criticals  # noqa: E402
from tray_bus import click_entry, find_tray, gdbus, menu_entries  # noqa: E402

WINDOW_TITLE = "^Tapquarry — Brenvale$"
CLOSE_LINE = "[deskapp] window close requested — hiding to tray (mining continues)"
STATUS_PREFIX = "[deskapp] tray status: "


class Host:
    def __init__(self, command, cwd, env):
        self.lines = []
        self.errors = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, bufsize=1, errors="replace")
        threading.Thread(target=self._read, args=(self.process.stdout, self.lines), daemon=True).start()
        threading.Thread(target=self._read, args=(self.process.stderr, self.errors), daemon=True).start()

    def _read(self, stream, lines):
        for line in stream:
            with self.lock:
                lines.append(line.rstrip("\n"))

    def criticals(self):
        """The libraries' complaints about how the host calls them (Gdk, Gtk, GLib, GIO, ...)."""
        with self.lock:
            return library_criticals(self.errors)

    def snapshot(self):
        with self.lock:
            return list(self.lines)

    def wait_for(self, predicate, what, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.snapshot():
                found = predicate(line)
                if found:
                    return found
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        fail(f"timed out waiting for {what}", self)

    def wait_line(self, text, timeout=20.0):
        return self.wait_for(lambda line: line == text, repr(text), timeout)

    def count(self, text):
        return sum(1 for line in self.snapshot() if line == text)


def fail(message, host=None):
    print(f"FAIL: {message}")
    if host:
        print("---- host stdout ----")
        print("\n".join(host.snapshot()))
        print("---- host stderr ----")
        with host.lock:
            print("\n".join(host.errors))
        if host.process.poll() is None:
            host.process.kill()
    sys.exit(1)


def check(condition, message, host):
    if not condition:
        fail(message, host)
    print(f"ok: {message}")


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=30, **kwargs)


def visible_windows():
    found = run("xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE)
    return found.stdout.split()


def wait_visible(expected, host, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if bool(visible_windows()) == expected:
            return
        time.sleep(0.1)
    fail(f"window visible should be {expected}", host)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--icons", required=True)
    parser.add_argument("--tray-host", required=True)
    options = parser.parse_args()
    # The desktop's panel: with a tray host, closing the window hides it to the tray.
    tray_host = subprocess.Popen([options.tray_host], stdout=subprocess.PIPE, text=True)
    if tray_host.stdout.readline().strip() != "ready":
        fail("the tray host did not start")

    root = tempfile.mkdtemp(prefix="tapquarry-e2e-")
    try:
        env = dict(os.environ)
        for key, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "run")):
            os.makedirs(os.path.join(root, sub), mode=0o700)
            env[key] = os.path.join(root, sub)
        # Started from a folder without icons/tray-icon.png: the tray shows the window icon.
        bare = os.path.join(root, "bare")
        os.makedirs(bare)
        with_icons = os.path.join(root, "with-icons")
        os.makedirs(os.path.join(with_icons, "icons"))
        shutil.copy(os.path.join(options.icons, "tray-icon.png"), os.path.join(with_icons, "icons"))

        # The desktop's default browser is a recorder, so the test sees what the link opener opens.
        opened_file = os.path.join(root, "opened.txt")
        recorder = os.path.join(root, "record-open")
        with open(recorder, "w") as script:
            script.write(f'#!/bin/sh\necho "$1" >> "{opened_file}"\n')
        os.chmod(recorder, 0o755)
        os.makedirs(os.path.join(env["XDG_DATA_HOME"], "applications"))
        with open(os.path.join(env["XDG_DATA_HOME"], "applications", "e2e-browser.desktop"), "w") as entry:
            entry.write(f"[Desktop Entry]\nType=Application\nName=e2e browser\nExec={recorder} %u\n"
                        "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
        with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\nx-scheme-handler/https=e2e-browser.desktop\n"
                           "x-scheme-handler/http=e2e-browser.desktop\n")

        started = time.monotonic()
        host = Host([options.host], bare, env)
        host.wait_line("[deskapp] window_ready called")
        print(f"ok: window_ready after {time.monotonic() - started:.2f}s")
        page = host.wait_for(lambda l: re.fullmatch(r"\[deskapp\] tray status: e2e:loaded page=(\w+) run=1", l), "page load")
        page_id = page.group(1)
        host.wait_line("[deskapp] tray status: e2e:version=1.6.32")
        host.wait_line("[deskapp] tray status: e2e:origin=tapquarry://app secure=true subtle=true indexedDB=true")
        host.wait_line("[deskapp] tray status: e2e:unknown-refused=unknown command: no_such_command")
        check(True, "page talks to the host over the bridge", host)
        host.wait_line("[deskapp] tray status: e2e:secret-roundtrip=true")
        check(not any("e2e-secret-5eed" in line for line in host.snapshot()), "secret round trip, never logged", host)
        key_file = os.path.join(env["XDG_DATA_HOME"], "io.tapquarry.tapquarry", "secret.key")
        check(os.path.exists(key_file) and os.stat(key_file).st_mode & 0o077 == 0, "key file private to the user", host)

        # Link clicks: a primary click on a target=_blank https link goes to the default browser;
        # a middle click on the same link is left to the web view.
        wait_visible(True, host)
        window_id = visible_windows()[0]
        run("xdotool", "mousemove", "--window", window_id, "60", "40", "click", "2")
        host.wait_line("[deskapp] tray status: e2e:link-auxclick button=1")
        run("xdotool", "mousemove", "--window", window_id, "60", "40", "click", "1")
        host.wait_line("[deskapp] tray status: e2e:link-click button=0")
        deadline = time.monotonic() + 10
        while not os.path.exists(opened_file) and time.monotonic() < deadline:
            time.sleep(0.1)
        time.sleep(0.5)
        opened = open(opened_file).read().split() if os.path.exists(opened_file) else []
        check(opened == ["https://example.org/e2e-link"], f"link opened once in the default browser ({opened})", host)

        # A frame of another origin has neither the bridge nor the host's channel.
        frame = host.wait_for(lambda l: re.fullmatch(r"\[deskapp\] tray status: e2e:frame:(\S+)", l), "frame report")
        check(frame.group(1) == "no-channel", f"foreign frame has no channel ({frame.group(1)})", host)
        check(host.count("[deskapp] tray status: e2e:frame:has-bridge") == 0, "foreign frame has no bridge object", host)

        # Close request through the X server, as a window manager sends it.
        wait_visible(True, host)
        window_id = visible_windows()[0]
        run(options.send_close, window_id)
        host.wait_line(CLOSE_LINE)
        host.wait_line(f"[deskapp] tray status: e2e:window-hidden page={page_id}")
        wait_visible(False, host)
        check(host.process.poll() is None, "close hides the window; process and page live on", host)

        # A second launch hands over and ends; the first brings its window back.
        # It needs neither a display nor a session bus to hand over.
        bare_env = {k: v for k, v in env.items() if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        second = subprocess.run([options.host], cwd=with_icons, env=bare_env, capture_output=True, text=True, timeout=30)
        check(second.returncode == 0, "second launch ends with code 0", host)
        check("window_ready" not in second.stdout, "second launch opens no window", host)
        wait_visible(True, host)
        check(len(visible_windows()) == 1 and host.process.poll() is None, "one window, first process still running", host)

        # The tray over D-Bus: its menu, its image, its entries' actions.
        name, item, menu = find_tray(host.process.pid)
        check(menu is not None, f"tray exported on the session bus at {item}", host)
        entries = [e for e in menu_entries(name, menu)]
        labels = [(e["label"], e["enabled"]) for e in entries if not e["separator"]]
        check([label for label, _ in labels[::2]] == ["Show Tapquarry", "Quit"] and labels[0][1] and labels[2][1],
              f"tray menu entries {labels}", host)
        # The status entry shows a status the page sent (this page sends its reports as statuses).
        sent = [line[len(STATUS_PREFIX):] for line in host.snapshot() if line.startswith(STATUS_PREFIX)]
        check(labels[1][0] in sent and not labels[1][1], f"tray status entry {labels[1]} is one the page sent", host)
        check(any(e["separator"] for e in entries), "tray menu has a separator", host)
        icon = gdbus("--dest", name, "--object-path", item, "--method", "org.freedesktop.DBus.Properties.Get",
                     "org.kde.StatusNotifierItem", "IconName")
        check("window-icon.png" in icon, f"tray falls back to the window icon ({icon.strip()})", host)

        run(options.send_close, visible_windows()[0])
        wait_visible(False, host)
        show = next(e for e in entries if e["label"] == "Show Tapquarry")
        click_entry(name, menu, show["id"])
        wait_visible(True, host)
        check(True, "tray 'Show Tapquarry' shows the window", host)

        # Reward ticks reach the page; afterwards the page navigates away and is refused.
        host.wait_line("[deskapp] reward poll thread started")
        host.wait_line("[deskapp] reward-tick → emit", timeout=25)
        host.wait_line(f"[deskapp] tray status: e2e:reward-tick page={page_id}", timeout=5)
        check(host.count("[deskapp] reward poll thread started") == 1, "one reward poll thread", host)
        host.wait_line('[deskapp] navigation refused: address with scheme "blob"')
        host.wait_line(f"[deskapp] tray status: e2e:stayed page={page_id}")
        check(host.count("[deskapp] tray status: e2e:navigated-page-was-served") == 0, "navigation away refused", host)

        quit_entry = next(e for e in entries if e["label"] == "Quit")
        click_entry(name, menu, quit_entry["id"])
        try:
            code = host.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            fail("Quit did not end the process", host)
        check(code == 0, "tray 'Quit' ends the process with code 0", host)
        # Start-up with a tray host, hiding, showing, a second launch, the tray menu: no library had a
        # complaint about the order the host did them in.
        time.sleep(0.5)  # the reader thread drains the last lines
        check(host.criticals() == [], "no criticals in the host's output", host)

        # Started where icons/tray-icon.png exists, the tray shows that file.
        host = Host([options.host], with_icons, env)
        host.wait_line("[deskapp] window_ready called")
        name, item, menu = find_tray(host.process.pid)
        icon = gdbus("--dest", name, "--object-path", item, "--method", "org.freedesktop.DBus.Properties.Get",
                     "org.kde.StatusNotifierItem", "IconName")
        check(os.path.join(with_icons, "icons", "tray-icon.png") in icon, f"tray shows icons/tray-icon.png ({icon.strip()})", host)
        host.wait_for(lambda l: re.fullmatch(r"\[deskapp\] tray status: e2e:loaded page=\w+ run=2", l), "second run")

        # process.restart: the same process starts afresh and finds its profile again.
        pid = host.process.pid
        run(options.send_close, visible_windows()[0])
        host.wait_for(lambda l: re.fullmatch(r"\[deskapp\] tray status: e2e:loaded page=\w+ run=3", l), "run after restart")
        check(host.process.poll() is None and host.count("[deskapp] window_ready called") == 2,
              "restart re-executes the host, local storage kept", host)
        wait_visible(True, host)

        # Ctrl-C in a terminal: the host ends the way Quit ends it, and says why. In `make run` the
        # script's SIGTERM follows at once; it must not cut the tear-down short.
        host.process.send_signal(signal.SIGINT)
        host.process.send_signal(signal.SIGTERM)
        try:
            code = host.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            fail("SIGINT did not end the process", host)
        time.sleep(0.5)  # the reader thread drains the last lines
        check(code == 0 and host.count("[deskapp] SIGINT received — quitting") == 1
              and host.count("[deskapp] SIGTERM received — quitting") == 0,
              "SIGINT and a SIGTERM right after end the process cleanly with code 0 and one log line", host)
        check(host.criticals() == [], "no criticals after a restart and Ctrl-C", host)
        print("1 passed, 0 failed")
    finally:
        tray_host.terminate()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
