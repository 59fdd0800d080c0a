#!/usr/bin/env python3
"""The game hub inside the real host against devnet: install Star Tap from the library view with
launch it in its frame (served from devnet's origin, without the bridge), play an
automated round, and find the credited hours and the score on devnet; a "_blank" link inside the
game goes to the link opener. King Board's engine thinks in a worker inside the host's frame."""
import os
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devnet_session import SIGN_IN  # noqa: E402
from host_driver import wait_until  # noqa: E402
from host_test_case import DevnetHostTestCase  # noqa: E402

RESULTS = os.environ.get("TAPQUARRY_TEST_OUTPUT") or tempfile.mkdtemp(prefix="tapquarry-ui-games-")
WALLET = "gamer"
CARD = '[data-screen="games"] [data-game-id="star-tap"]'
RUNNER = '[data-screen="game-runner"]'

# Taps every star as it appears, for the rest of the round.
TAP_STARS = """
setInterval(() => {
  for (const star of document.querySelectorAll('.star')) star.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
}, 200);
"""

ADD_BLANK_LINK = """
const link = document.createElement('a');
link.id = 'away'; link.href = arguments[0]; link.target = '_blank'; link.textContent = 'away';
link.style.cssText = 'position:fixed;left:8px;bottom:8px;z-index:9;padding:8px;background:#fff;color:#000';
document.body.appendChild(link);
"""


class DevnetGamesTest(DevnetHostTestCase):
    def api(self, path):
        return self.devnet.request("GET", "/api" + path)

    def total_earned(self):
        return self.api(f"/hours/balance?wallet={WALLET}")["totalEarned"]

    def open_games(self):
        """The host signed in without mining, on the games library."""
        host = self.open_host()
        host.wait_for(SIGN_IN)
        # Today's cookie, the onboarding steps and the one-time gift are done: nothing opens over the hub.
        host.execute("localStorage.setItem('fortune_cookie_shown_date', new Date().toISOString().slice(0, 10));"
                     "localStorage.setItem('tq:gift-arcade-seen', '1');"
                     "localStorage.setItem('tapquarry-onboarding', JSON.stringify({ state: { completed: true }, version: 0 }));")
        host.find(f"{SIGN_IN} input[name=wallet]").type(WALLET)
        host.button("Play without mining", SIGN_IN).click()
        host.button("Games").click()
        return host

    def test_install_launch_and_a_round_credit_hours_and_score(self):
        host = self.open_games()
        host.wait_for(CARD, timeout=30)
        host.button("Install", CARD).click()
        play = host.button("Play", CARD, timeout=30)
        host.screenshot(os.path.join(RESULTS, "host-games-library.png"))

        before = self.total_earned()
        play.click()
        host.wait_for(f'{RUNNER}[data-ready="true"]', timeout=20)
        frame = host.find(f"{RUNNER} iframe")
        origin = urllib.parse.urlsplit(frame.attribute("src"))
        self.assertEqual(f"{origin.scheme}://{origin.netloc}", self.devnet.origin)

        host.switch_to_frame(frame)
        try:
            where = host.execute("return [location.origin, typeof window.__TAPQUARRY_HOST__, "
                                 "Boolean(window.webkit && window.webkit.messageHandlers && "
                                 "window.webkit.messageHandlers.tapquarry)];")
            self.assertEqual(where, [self.devnet.origin, "undefined", False], "the game frame has no bridge")
            away = f"{self.devnet.origin}/games/star-tap/manifest.json?away=1"
            host.execute(ADD_BLANK_LINK, away)
            host.find("#away").click()
            wait_until(lambda: away in host.profile.opened_links(), "the game's _blank link at the link opener")
            host.find("#play").click()
            host.execute(TAP_STARS)
        finally:
            host.switch_to_top()

        # A 30 s round: then the result card, and devnet has the hours (30 s is one hour).
        host.wait_for(".game-result", timeout=60)
        time.sleep(0.5)  # the card's fade-in
        host.screenshot(os.path.join(RESULTS, "host-game-result.png"))
        score = int("".join(ch for ch in host.find(".game-result__score").text if ch.isdigit()))
        self.assertGreater(score, 0)
        wait_until(lambda: self.total_earned() >= before + 1, "the round's hours on devnet")
        # A play-only name holds no mining key: it earns hours but is never ranked.
        self.assertEqual(self.api(f"/leaders?metric=taps&wallet={WALLET}")["myValue"], 0)
        host.button("← Back to Hub").click()
        host.wait_gone(RUNNER)
        self.assertEqual(host.url, "tapquarry://app/")

    def test_king_board_thinks_in_a_worker(self):
        host = self.open_games()
        card = '[data-screen="games"] [data-game-id="king-board"]'
        host.wait_for(card, timeout=30)
        host.button("Install", card).click()
        host.button("Play", card, timeout=30).click()
        host.wait_for(f'{RUNNER}[data-ready="true"]', timeout=20)
        host.switch_to_frame(host.find(f"{RUNNER} iframe"))
        try:
            host.find('[data-kit="play"]').click()
            self.assertEqual(host.execute("return document.documentElement.dataset.engine;"), "worker")
            # e2-e4 from the keyboard (the cursor starts on e2), then the computer's answer from its worker.
            # The thinking flag is recorded as it changes: a quick answer can flip it back between polls.
            host.execute("window.thinkingSeen = [];"
                         "new MutationObserver(() => thinkingSeen.push(document.documentElement.dataset.thinking))"
                         ".observe(document.documentElement, { attributes: true, attributeFilter: ['data-thinking'] });"
                         "for (const key of ['Enter', 'ArrowUp', 'ArrowUp', 'Enter']) "
                         "window.dispatchEvent(new KeyboardEvent('keydown', { key }));")
            wait_until(lambda: host.execute("return thinkingSeen.join(' ');").endswith("yes no"),
                       "the computer's answer", timeout=30)
            self.assertEqual(host.execute("return document.documentElement.dataset.engine;"), "worker")
        finally:
            host.switch_to_top()
        host.screenshot(os.path.join(RESULTS, "host-king-board.png"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
