#!/usr/bin/env python3
"""The hub inside the real host against devnet: a new profile lands on the hub with the day's fortune
cookie and onboarding (closed by sign_in), the login bonus toast, no second cookie after a reload,
all four views with devnet's leaderboard, and logout back to the sign-in form."""
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devnet_session import SIGN_IN, sign_in  # noqa: E402
from host_test_case import DevnetHostTestCase  # noqa: E402

RESULTS = os.environ.get("TAPQUARRY_TEST_OUTPUT") or tempfile.mkdtemp(prefix="tapquarry-ui-hub-")

# The page lives on from the sign-in form into the hub: keep every toast it shows.
KEEP_TOASTS = """
window.__toasts = [];
new MutationObserver(() => {
  for (const el of document.querySelectorAll('.toast-message')) {
    if (!window.__toasts.includes(el.textContent)) window.__toasts.push(el.textContent);
  }
}).observe(document.body, { childList: true, subtree: true });
"""

VIEWS = [("Games", '[data-screen="games"]'), ("Leaders", ".leaders-view"), ("Profile", ".profile-view"), ("Mining", ".home-view")]


class DevnetHubTest(DevnetHostTestCase):
    def test_lands_on_the_hub_switches_views_and_logs_out(self):
        for wallet, taps in (("alice", 4200), ("bob", 1300)):
            self.devnet.signed_write(wallet, "/api/scores",
                                     {"walletName": wallet, "totalTaps": taps, "streak": 3, "sessionTaps": 10})
        host = self.open_host()
        host.wait_for(SIGN_IN)
        host.execute(KEEP_TOASTS)
        sign_in(host, host.profile, self.devnet, "demo")
        toasts = host.wait_script("return window.__toasts.filter(t => t.includes('for logging in')).length && window.__toasts;",
                                  what="the login bonus toast", timeout=20)
        self.assertRegex(" | ".join(toasts), r"\+\d+(\.\d+)?h for logging in \(streak: 1d\)")
        host.screenshot(os.path.join(RESULTS, "host-hub-home.png"))

        # The day's cookie is claimed once per profile and UTC day.
        host.reload()
        host.wait_for(".home-view", timeout=30)
        time.sleep(2.5)
        self.assertEqual(host.find_all(".cookie-modal, .onboarding"), [])

        for label, view in VIEWS:
            host.button(label, ".bottom-bar").click()
            host.wait_for(view)
            self.assertEqual(host.button(label, ".bottom-bar").attribute("aria-current"), "page")
            host.screenshot(os.path.join(RESULTS, f"host-hub-{label.lower()}.png"))

        host.button("Leaders", ".bottom-bar").click()
        host.wait_text("alice", ".leader-rows", timeout=30)
        host.wait_text("bob", ".leader-rows")

        host.button("Mining", ".bottom-bar").click()
        host.button("Logout", ".home-head").click()
        host.wait_for(SIGN_IN)


if __name__ == "__main__":
    unittest.main()
