#!/usr/bin/env python3
"""The real host and window on a desktop without a tray host (no StatusNotifier watcher) but with a
window manager: closing minimises instead of hiding, a second launch brings the window back, and
neither the tray's "Show" nor `window_ready` un-minimises a minimised window."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_driver import Desktop, wait_until  # noqa: E402
from host_test_case import READY_LINE, HostTestCase  # noqa: E402
from tray_bus import click_entry, find_tray, menu_entries  # noqa: E402

MINIMISING = ("[deskapp] window close requested — no tray host to come back from, minimising instead "
              "(mining continues)")


class TraylessDesktopTest(HostTestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(tray_host=False, window_manager=True).start()

    def window_state(self, host):
        """"Iconic" or "Normal" as the window manager keeps it (ICCCM WM_STATE, set on the one window
        of the host that it manages)."""
        for window in host.window_ids(visible_only=False):
            found = subprocess.run(["xprop", "-id", window, "WM_STATE"], env={**os.environ, **self.desktop.env},
                                   capture_output=True, text=True, timeout=10).stdout
            if "window state:" in found:
                return "Iconic" if "Iconic" in found else "Normal"
        return None

    def wait_state(self, host, state):
        wait_until(lambda: self.window_state(host) == state, f"the window to be {state}", timeout=10)

    def stays(self, host, state, seconds=1.5):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertEqual(self.window_state(host), state)
            time.sleep(0.1)

    def test_close_minimises_and_a_second_launch_brings_the_window_back(self):
        host = self.open_host()
        host.wait_log(READY_LINE)
        self.wait_state(host, "Normal")
        host.request_close()
        host.wait_log(MINIMISING)
        self.wait_state(host, "Iconic")
        self.assertEqual(host.execute("return 'page alive';"), "page alive")

        second = subprocess.run([self.binary], env={**os.environ, **self.desktop.env, **host.profile.env},
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(second.returncode, 0, second.stdout + second.stderr)
        self.wait_state(host, "Normal")
        self.assertEqual(len(host.window_ids()), 1)

    def test_tray_show_and_window_ready_leave_a_minimised_window_minimised(self):
        host = self.open_host()
        host.wait_log(READY_LINE)
        self.wait_state(host, "Normal")
        subprocess.run(["xdotool", "windowminimize", host.window_ids()[0]], env={**os.environ, **self.desktop.env},
                       timeout=10, check=True)
        self.wait_state(host, "Iconic")

        host.invoke("window_ready")
        self.stays(host, "Iconic")

        name, _, menu = find_tray(host.pid, self.desktop.env)
        self.assertIsNotNone(menu, "tray menu on the session bus")
        show = next(e for e in menu_entries(name, menu, self.desktop.env) if e["label"] == "Show Tapquarry")
        click_entry(name, menu, show["id"], self.desktop.env)
        self.stays(host, "Iconic")


if __name__ == "__main__":
    unittest.main(verbosity=2)
