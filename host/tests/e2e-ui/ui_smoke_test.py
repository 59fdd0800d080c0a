#!/usr/bin/env python3
"""The real host with the real web UI under WebDriver: first start, language switch, close request,
and that the product executable refuses automation."""
import os
import re
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_driver import DriverError, free_port, wait_until  # noqa: E402
from host_test_case import READY_LINE, HostTestCase  # noqa: E402

AUTOMATION_HOST = os.environ.get("TAPQUARRY_AUTOMATION_HOST", "")
PRODUCT_HOST = os.environ.get("TAPQUARRY_PRODUCT_HOST", "")
RESULTS = os.environ.get("TAPQUARRY_TEST_OUTPUT") or tempfile.mkdtemp(prefix="tapquarry-ui-smoke-")
SIGN_IN = '[data-screen="sign-in"]'
CLOSE_LINE = "[deskapp] window close requested — hiding to tray (mining continues)"


class FirstStartTest(HostTestCase):
    def test_boots_to_sign_in_in_english_then_russian_after_switching(self):
        host = self.open_host()
        self.assertEqual(host.capabilities.get("browserName"), "Tapquarry")
        host.wait_log(READY_LINE)
        host.wait_for(SIGN_IN)
        host.listen_for_errors()
        host.wait_text("Wallet Name", SIGN_IN)
        self.assertEqual(host.title, "Tapquarry — Brenvale")
        self.assertEqual(host.url, "tapquarry://app/")
        self.assertEqual(host.button("EN", SIGN_IN).attribute("aria-pressed"), "true")
        self.assertEqual(host.find(f"{SIGN_IN} button[type=submit]").text, "Start Mining")
        host.screenshot(os.path.join(RESULTS, "host-sign-in-en.png"))

        host.button("RU", SIGN_IN).click()
        host.wait_text("Имя кошелька", SIGN_IN)
        self.assertEqual(host.execute("return localStorage.getItem('bv_locale');"), "ru")
        self.assertEqual(host.errors(), [])

        # The choice outlives a reload: it is in the host's web view profile.
        host.reload()
        host.wait_text("Имя кошелька", SIGN_IN)
        self.assertEqual(host.button("RU", SIGN_IN).attribute("aria-pressed"), "true")
        host.screenshot(os.path.join(RESULTS, "host-sign-in-ru.png"))
        self.assertEqual(host.log_lines().count(READY_LINE), 2)
        # The page's console reaches the host output from its first script on, so "no errors" is
        # checked over the whole start, not only from the session's first command.
        self.assertTrue([text for _, text in host.console("LOG") if text.startswith("[Tapquarry] v")])
        self.assert_no_page_errors(host)

    def test_close_request_hides_the_window_and_the_page_lives_on(self):
        host = self.open_host()
        host.wait_for(SIGN_IN)
        host.listen_for_errors()
        host.request_close()
        host.wait_log(CLOSE_LINE)
        wait_until(lambda: not host.window_ids(), "the window to hide", timeout=10)
        # The page received mining://window-hidden without trouble and still answers.
        self.assertEqual(host.execute("return document.querySelector('[data-screen=\"sign-in\"]') !== null;"), True)
        self.assertEqual(host.errors(), [])
        self.assert_no_page_errors(host)


class ProductRefusesAutomationTest(HostTestCase):
    @staticmethod
    def imports(binary):
        listing = subprocess.run(["nm", "-D", "--undefined-only", binary], capture_output=True, text=True, check=True)
        return set(re.findall(r"\bU (\w+)", listing.stdout))

    def test_only_the_automation_build_can_allow_automation(self):
        self.assertIn("webkit_web_context_set_automation_allowed", self.imports(AUTOMATION_HOST))
        self.assertNotIn("webkit_web_context_set_automation_allowed", self.imports(PRODUCT_HOST))

    def test_webdriver_gets_no_session_and_no_inspector_from_the_product(self):
        inspector_page = f"127.0.0.1:{free_port()}"
        with self.assertRaises(DriverError):
            self.open_host(PRODUCT_HOST, env={"WEBKIT_INSPECTOR_HTTP_SERVER": inspector_page}, timeout=15)
        host = self.hosts[-1]
        # It did start and show its page; it only refused to be driven.
        host.wait_log(READY_LINE)
        with open(f"/proc/{host.pid}/environ", "rb") as environ:
            given = dict(item.split(b"=", 1) for item in environ.read().split(b"\0") if b"=" in item)
        # Neither the inspector address WebKitWebDriver handed over nor the inspector page opened.
        for address in (given[b"WEBKIT_INSPECTOR_SERVER"].decode(), inspector_page):
            host_name, port = address.split(":")
            with self.assertRaises(ConnectionRefusedError, msg=address):
                socket.create_connection((host_name, int(port)), timeout=5).close()

if __name__ == "__main__":
    if not AUTOMATION_HOST or not PRODUCT_HOST:
        sys.exit("set TAPQUARRY_AUTOMATION_HOST and TAPQUARRY_PRODUCT_HOST (ctest does)")
    os.makedirs(RESULTS, exist_ok=True)
    unittest.main(verbosity=2)
