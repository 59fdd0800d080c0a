#!/usr/bin/env python3
"""Sign-in inside the real host against devnet: the wallet link goes out through the host's link
opener, the key is approved on devnet, the secret is stored protected by the host, and a restarted
host restores the session. A confirmation the wallet never approved signs in all the same, and the
mining panel says why nothing can mine until the keys are re-installed."""
import json
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devnet_session import (APP_ID, CONFIRM, MINING_ACTIVE, SIGN_IN, approve_link, confirm_in_wallet,  # noqa: E402
                            link_payload, sign_in, start_mining)
from host_driver import Profile  # noqa: E402
from host_test_case import DevnetHostTestCase  # noqa: E402

RESULTS = os.environ.get("TAPQUARRY_TEST_OUTPUT") or tempfile.mkdtemp(prefix="tapquarry-ui-devnet-")
HEX64 = re.compile(r"^[0-9a-f]{64}$")
# As long as devnet allows, in one word: it must wrap or be cut short, never run off the window.
LONG_NAME = ("averylongwalletname" * 4)[:64]

READ_WALLET_RECORD = """
const [name, done] = arguments;
const open = indexedDB.open('MiningApp');
open.onerror = () => done({ error: String(open.error) });
open.onsuccess = () => {
  const get = open.result.transaction('wallet_data').objectStore('wallet_data').get(name);
  get.onsuccess = () => { done({ record: get.result ?? null }); open.result.close(); };
  get.onerror = () => done({ error: String(get.error) });
};
"""


class DevnetSignInTest(DevnetHostTestCase):
    devnet_args = ["--wallet", LONG_NAME]

    def wallet_record(self, host, name):
        answer = host.execute_async(READ_WALLET_RECORD, name)
        self.assertNotIn("error", answer)
        return answer["record"]

    def test_wallet_link_approval_to_an_authorised_session_that_a_restart_restores(self):
        profile = Profile()
        self.addCleanup(profile.remove)
        host = self.open_host(profile=profile)
        host.wait_for(SIGN_IN)
        host.listen_for_errors()
        link = sign_in(host, profile, self.devnet, "demo", screenshots=RESULTS)

        # "Open in browser" went through the host's link opener to the desktop's browser, once.
        self.assertEqual(profile.opened_links(), [link])
        self.assertTrue(link.startswith(f"{self.devnet.origin}/deeplinks/wallet/set-mining-keys?payload="), link)
        registration = link_payload(link)
        self.assertEqual((registration["username"], registration["app_id"]), ("demo", APP_ID))
        public_key = registration["public"]
        self.assertRegex(public_key, HEX64)
        host.wait_text("demo")
        host.screenshot(os.path.join(RESULTS, "host-authorised.png"))

        record = self.wallet_record(host, "demo")
        user = record["user"]
        self.assertTrue(user["isAuthorized"])
        self.assertEqual(user["miningKeys"]["public"], public_key)
        stored = user["miningKeys"]["secret"]
        self.assertTrue(stored.startswith("host1:"), stored[:12])
        plain = host.invoke("secret.unprotect", {"text": stored[len("host1:"):]})
        self.assertRegex(plain, HEX64)
        self.assertNotIn(plain, json.dumps(record))
        self.assertFalse([line for line in host.log_lines() + host.stderr_lines() if plain in line],
                         "the mining secret appeared in the host output")
        wallet = self.devnet.request("GET", "/devnet/wallets/demo")
        self.assertIn(public_key, json.dumps(wallet))
        self.assertEqual(host.errors(), [])
        self.assert_no_page_errors(host)

        # A fresh start of the host on the same profile goes straight to the signed-in wallet.
        host.stop()
        again = self.open_host(profile=profile)
        again.wait_text("demo", timeout=30)
        self.assertEqual(again.find_all(f"{SIGN_IN}, {CONFIRM}"), [])
        self.assertEqual(self.wallet_record(again, "demo")["user"]["miningKeys"]["secret"], stored)
        again.screenshot(os.path.join(RESULTS, "host-restored.png"))
        self.assert_no_page_errors(again)

    def test_an_unapproved_key_signs_in_with_the_keys_banner_until_the_keys_are_re_installed(self):
        host = self.open_host()
        host.wait_for(SIGN_IN)
        host.listen_for_errors()
        # The wallet was never asked: the miner's initialisation is refused with exit code 402.
        link = sign_in(host, host.profile, self.devnet, LONG_NAME, approve=False)
        self.assertTrue(self.wallet_record(host, LONG_NAME)["user"]["isAuthorized"])
        host.wait_text("Mining is failing: keys not registered.", ".mining-panel .keys-banner", timeout=30)
        host.execute("document.querySelector('.keys-banner').scrollIntoView({ block: 'center' });")
        host.screenshot(os.path.join(RESULTS, "host-keys-not-registered.png"))
        self.assertEqual(host.off_the_edge(), [])

        # Re-install keys: back to the waiting screen with the same link, approved this time.
        host.button("Re-install keys →", ".keys-banner").click()
        host.wait_text("Re-confirm", CONFIRM)
        self.assertEqual(host.off_the_edge(), [])
        approve_link(self.devnet, link, LONG_NAME)
        confirm_in_wallet(host, LONG_NAME)
        host.wait_gone(".keys-banner")
        start_mining(host)

        # The shell's other places for the name: the leaders in hours, the row's details, the profile.
        host.button("Leaders", "nav").click()
        host.button("Hours").click()
        host.wait_text(LONG_NAME, ".leader-row.is-mine")
        # The first sign-in's confetti lies over the screen for a while, and WebDriver will not click
        # through it.
        host.execute("document.querySelector('.leader-row.is-mine').click();")
        host.wait_text(LONG_NAME, ".leader-details")
        self.assertEqual(host.off_the_edge(), [])
        host.button("Close", ".leader-details").click()
        host.button("Profile", "nav").click()
        host.wait_text(LONG_NAME, ".identity-card")
        self.assertEqual(host.off_the_edge(), [])
        self.assertEqual(host.errors(), [])
        self.assert_no_page_errors(host)


if __name__ == "__main__":
    if not os.environ.get("DEVNET_BIN") or not os.environ.get("TAPQUARRY_AUTOMATION_HOST"):
        sys.exit("set DEVNET_BIN, DEVNET_PORT and TAPQUARRY_AUTOMATION_HOST (ctest does)")
    os.makedirs(RESULTS, exist_ok=True)
    unittest.main(verbosity=2)
