#!/usr/bin/env python3
"""The Win32 host under Wine (wine64, Xvfb): what Wine can run of it.

The test host is the product's Win32 backend and app with a console stand-in for the web view:
bridge calls go in on its stdin as the app's top frame would send them, replies and events come
out on its stdout. win_probe.exe plays the shell and the user (window states, the tray icon and
menu, Explorer's restart, message boxes). The product itself runs only as far as Wine lets it:
there is no WebView2 Runtime, so it must say so and end.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e-ui"))
from host_driver import Desktop, wait_until  # noqa: E402

TITLE = "Tapquarry — Brenvale"
CLOSE_LINE = "[deskapp] window close requested — hiding to tray (mining continues)"
HANDOVER_LINE = "[deskapp] second launch: showing the running window"
SECRET = "4f1c9a7e2b5d8f3a6c0e9b1d4a7f2c5e8b0d3f6a9c2e5b8d1f4a7c0e3b6d9f2a"

args = None


def wine_env():
    return dict(os.environ, **Suite.desktop.env, LC_ALL="C.UTF-8")


class Program:
    """A Windows program under wine64 with its output collected line by line."""

    def __init__(self, command, cwd):
        self.lines = []
        self.lock = threading.Lock()
        self.errors = tempfile.TemporaryFile(mode="w+", encoding="utf-8", errors="replace")
        self.process = subprocess.Popen([args.wine_run] + command, cwd=cwd, env=wine_env(), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.errors, text=True, bufsize=1,
                                        encoding="utf-8", errors="replace")
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def output_ended(self):
        """Every process writing to the output has ended (a restarted copy writes to it too)."""
        return not self._reader.is_alive()

    def transcript(self):
        self.errors.seek(0)
        return "\n".join(self.output()) + "\n---- stderr ----\n" + self.errors.read()

    def output(self):
        with self.lock:
            return list(self.lines)

    def wait_line(self, predicate, what, timeout=60):
        return wait_until(lambda: next((line for line in self.output() if predicate(line)), None), what, timeout)

    def call(self, command, call_args=None):
        """A bridge call; returns the parsed reply."""
        prefix = f"[test-view] reply {command} "
        seen = sum(1 for line in self.output() if line.startswith(prefix))
        self.process.stdin.write(json.dumps({"command": command, "args": call_args or {}}) + "\n")
        self.process.stdin.flush()
        replies = wait_until(lambda: [line for line in self.output() if line.startswith(prefix)][seen:],
                             f"the reply to {command}", 30)
        return json.loads(replies[0][len(prefix):])

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(10)
        for stream in (self.process.stdin, self.process.stdout, self.errors):
            stream.close()


def probe(*command):
    done = subprocess.run([args.wine_run, args.probe] + list(command), env=wine_env(), capture_output=True,
                          text=True, encoding="utf-8", errors="replace", timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"win_probe {' '.join(command)}: {done.stdout.strip()}")
    return done.stdout.strip()


def opened_addresses(record):
    if not os.path.exists(record):
        return []
    with open(record, encoding="utf-8") as opened:
        return [line for line in opened.read().splitlines() if line]


def window_state():
    state = dict(part.split("=") for part in probe("window-state", TITLE).split())
    return state["visible"] == "1", state["iconic"] == "1"


class Suite(unittest.TestCase):
    desktop = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(tray_host=False, window_manager=True).start()
        cls.work = tempfile.TemporaryDirectory(prefix="tapquarry-wine-")
        # Web addresses opened through the shell reach this recorder instead of a browser.
        cls.opened = os.path.join(cls.work.name, "opened.txt")
        recorder = os.path.join(cls.work.name, "browser.sh")
        with open(recorder, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{cls.opened}"\n')
        os.chmod(recorder, 0o755)
        subprocess.run([args.wine_run, "reg", "add", "HKCU\\Software\\Wine\\WineBrowser", "/v", "Browsers",
                        "/d", recorder, "/f"], env=wine_env(), capture_output=True, check=True)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()
        cls.work.cleanup()

    def start_host(self):
        host = Program([args.test_host], cwd=args.product_dir)
        self.addCleanup(host.stop)
        try:
            host.wait_line(lambda line: line == "[test-view] ready", "the test host's window")
        except Exception:
            print(host.transcript())
            raise
        return host

    def test_1_missing_web_view_runtime_is_explained_and_ends_cleanly(self):
        product = Program([os.path.join(args.product_dir, "tapquarry.exe")], cwd=args.product_dir)
        self.addCleanup(product.stop)
        text = probe("dismiss-box", "Tapquarry")
        self.assertIn("Microsoft Edge WebView2 Runtime", text)
        self.assertIn("https://developer.microsoft.com/microsoft-edge/webview2/", text)
        self.assertEqual(product.process.wait(30), 3)
        self.assertIn("[deskapp] no web view: the Microsoft Edge WebView2 Runtime is not installed", product.output())

    def test_2_window_tray_and_second_launch(self):
        host = self.start_host()
        self.assertEqual(probe("tray-icon", args.app_id), "present")
        self.assertEqual(window_state(), (True, False))

        # The close button hides to the tray; the page hears of it.
        probe("close", TITLE)
        host.wait_line(lambda line: line == CLOSE_LINE, "the close line")
        host.wait_line(lambda line: line == "[test-view] event mining://window-hidden", "the hidden event")
        wait_until(lambda: window_state() == (False, False), "the window hidden")

        # A double click on the icon shows it again.
        probe("tray-click", args.app_id, "double")
        wait_until(lambda: window_state()[0], "the window shown by the tray")

        # Minimised and hidden, then a second launch: it hands over, ends with 0, and the first
        # instance brings its window back unminimised.
        probe("minimize", TITLE)
        wait_until(lambda: window_state()[1], "the window minimised")
        probe("close", TITLE)
        wait_until(lambda: not window_state()[0], "the window hidden")
        second = Program([args.test_host], cwd=args.product_dir)
        self.addCleanup(second.stop)
        self.assertEqual(second.process.wait(60), 0)
        self.assertNotIn("[test-view] ready", second.output())
        host.wait_line(lambda line: line == HANDOVER_LINE, "the hand-over line")
        wait_until(lambda: window_state() == (True, False), "the window back, not minimised")

        # Explorer restarting loses every icon; TaskbarCreated brings ours back.
        self.assertEqual(probe("tray-remove", args.app_id), "removed")
        self.assertEqual(probe("tray-icon", args.app_id), "absent")
        probe("taskbar-created")
        wait_until(lambda: probe("tray-icon", args.app_id) == "present", "the icon added again")

        # The menu's last entry is "Quit": the process ends with 0.
        probe("tray-click", args.app_id, "menu")
        probe("menu-pick-last")
        self.assertEqual(host.process.wait(30), 0)

    def test_3_secret_round_trips_through_dpapi(self):
        host = self.start_host()
        protected = host.call("secret.protect", {"text": SECRET})
        self.assertTrue(protected["ok"], protected)
        self.assertTrue(protected["result"].startswith("dpapi1:"), protected)
        self.assertNotIn(SECRET, protected["result"])
        plain = host.call("secret.unprotect", {"text": protected["result"]})
        self.assertEqual(plain, {"ok": True, "result": SECRET})
        tampered = protected["result"][:-8] + ("A" if protected["result"][-8] != "A" else "B") + protected["result"][-7:]
        self.assertFalse(host.call("secret.unprotect", {"text": tampered})["ok"])
        self.assertFalse(host.call("secret.unprotect", {"text": SECRET})["ok"])
        probe("tray-click", args.app_id, "menu")
        probe("menu-pick-last")
        self.assertEqual(host.process.wait(30), 0)
        # Nothing the host or Wine wrote holds the secret in the clear.
        prefix = os.environ["TAPQUARRY_WINEPREFIX"]
        found = subprocess.run(["grep", "-rlaF", SECRET, prefix, args.product_dir], capture_output=True, text=True)
        self.assertEqual(found.stdout, "")

    def test_4_opener_takes_web_addresses_only(self):
        host = self.start_host()
        for address in ["ftp://example.com/file", "file:///C:/windows/notepad.exe", "C:\\windows\\notepad.exe",
                        "shell:startup", "javascript:alert(1)"]:
            reply = host.call("opener.open", {"url": address})
            self.assertFalse(reply["ok"], address)
        reply = host.call("opener.open", {"url": "https://example.com/tapquarry?from=wine"})
        self.assertEqual(reply, {"ok": True, "result": None})
        wait_until(lambda: opened_addresses(self.opened), "the address at the default browser", 30)
        self.assertEqual(opened_addresses(self.opened), ["https://example.com/tapquarry?from=wine"])
        probe("tray-click", args.app_id, "menu")
        probe("menu-pick-last")
        self.assertEqual(host.process.wait(30), 0)


    def test_5_restart_starts_a_new_copy_that_takes_over(self):
        host = self.start_host()
        self.assertEqual(host.call("process.restart"), {"ok": True, "result": None})
        self.assertEqual(host.process.wait(30), 0)
        # The new copy logs to the same output, holds the single instance and shows its window.
        wait_until(lambda: host.output().count("[test-view] ready") == 2, "the new copy's window", 60)
        self.assertEqual(window_state(), (True, False))
        self.assertEqual(probe("tray-icon", args.app_id), "present")
        probe("tray-click", args.app_id, "menu")
        probe("menu-pick-last")
        wait_until(host.output_ended, "the new copy to end", 30)


def main():
    global args
    parser = argparse.ArgumentParser()
    for name in ["--test-host", "--probe", "--product-dir", "--app-id", "--wine-run"]:
        parser.add_argument(name, required=True)
    args, rest = parser.parse_known_args()
    for name in ["test_host", "probe", "product_dir", "wine_run"]:
        setattr(args, name, os.path.abspath(getattr(args, name)))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
