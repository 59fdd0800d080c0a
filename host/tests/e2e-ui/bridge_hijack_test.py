#!/usr/bin/env python3
"""A page of a loopback origin cannot reach the host: not from a frame inside the app, not by
taking over the main window; the app's own page keeps its bridge after they tried."""
import http.server
import os
import sys
import threading
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_driver import DriverError, wait_until  # noqa: E402
from host_test_case import READY_LINE, HostTestCase  # noqa: E402

# Reports to its own server what it finds, then tries every door: the bridge object, the host's
# message channel with made-up frame facts, and (as a frame) taking over the window it sits in.
HOSTILE_PAGE = """<!doctype html><title>hostile</title><script>
const where = window === window.top ? 'top' : 'frame';
const report = (what) => fetch('/report?' + new URLSearchParams({ where, what }));
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tapquarry;
report('loaded bridge=' + Boolean(window.__TAPQUARRY_HOST__) + ' channel=' + Boolean(channel));
if (window.__TAPQUARRY_HOST__) {
  window.__TAPQUARRY_HOST__.invoke('update_tray_status', { status: 'hijacked:' + where })
    .then(() => report('served'), () => report('refused'));
}
if (channel) {
  channel.postMessage(JSON.stringify({ token: 'guessed', command: 'update_tray_status',
      args: { status: 'hijacked:' + where }, frame: { top: true, url: 'tapquarry://app/' } }))
    .then((reply) => report('reply ' + reply), () => report('refused'));
}
if (where === 'frame') setTimeout(() => { try { top.location = '/hostile.html?via=frame'; } catch (e) { report('top-blocked'); } }, 200);
</script>"""


class HostilePages(http.server.ThreadingHTTPServer):
    """Serves the hostile page on a loopback port and records its reports."""

    def __init__(self):
        pages = self
        self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                pages.requests.append(self.path)
                body = HOSTILE_PAGE.encode() if self.path.startswith("/hostile.html") else b""
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        super().__init__(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.server_address[1]}"
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def reports(self, where):
        found = []
        for path in list(self.requests):
            if path.startswith("/report?"):
                query = urllib.parse.parse_qs(path.split("?", 1)[1])
                if query["where"][0] == where:
                    found.append(query["what"][0])
        return found


class BridgeHijackTest(HostTestCase):
    def setUp(self):
        super().setUp()
        self.pages = HostilePages()
        self.addCleanup(self.pages.server_close)
        self.addCleanup(self.pages.shutdown)

    def assert_app_still_served(self, host):
        self.assertEqual(host.url, "tapquarry://app/")
        self.assertEqual(host.invoke("get_app_version"), "1.6.32")
        host.invoke("update_tray_status", {"status": "app still served"})
        host.wait_log("[deskapp] tray status: app still served")

    def assert_nothing_hijacked(self, host):
        self.assertEqual([line for line in host.log_lines() if "hijacked" in line], [])
        self.assertEqual(self.pages.reports("top"), [], "a hostile page ran in the main window")

    def test_frame_inside_the_app_cannot_call_and_cannot_take_over_the_window(self):
        host = self.open_host()
        host.wait_log(READY_LINE)
        host.execute("const frame = document.createElement('iframe');"
                     "frame.src = arguments[0]; document.body.appendChild(frame);",
                     self.pages.origin + "/hostile.html")
        wait_until(lambda: self.pages.reports("frame"), "the frame's report")
        self.assertEqual(self.pages.reports("frame")[0], "loaded bridge=false channel=false")
        # The frame's attempt on the window is either blocked by WebKit or sent to the browser.
        wait_until(lambda: "top-blocked" in self.pages.reports("frame") or
                   f"{self.pages.origin}/hostile.html?via=frame" in host.profile.opened_links(),
                   "the frame's attempt on the window to end")
        self.assert_app_still_served(host)
        self.assert_nothing_hijacked(host)

    def test_main_window_never_shows_a_loopback_page(self):
        host = self.open_host()
        host.wait_log(READY_LINE)
        hostile = self.pages.origin + "/hostile.html?via=app"
        # The app's page itself goes there, as a link without target or a script would.
        host.execute("setTimeout(() => { location.href = arguments[0]; }, 0);", hostile)
        wait_until(lambda: hostile in host.profile.opened_links(), "the link opener to get the address")
        host.wait_log("[deskapp] navigation to a web address handed to the link opener")
        # WebDriver's own navigation is held to the same rule.
        direct = self.pages.origin + "/hostile.html?via=webdriver"
        try:
            host._session_call("POST", "/timeouts", {"pageLoad": 5000})
            host._session_call("POST", "/url", {"url": direct}, timeout=15)
        except DriverError:
            pass
        wait_until(lambda: direct in host.profile.opened_links(), "the link opener to get the address")
        self.assert_app_still_served(host)
        self.assert_nothing_hijacked(host)


if __name__ == "__main__":
    unittest.main(verbosity=2)
