#!/usr/bin/env python3
"""Sign-in inside the real host against devnet: the wallet link goes out through the host's link
opener, the key is approved on devnet, the secret is stored protected by the host, and a restarted
host restores the session."""
import base64
import json
import os
import re
import sys
import tempfile
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_driver import Devnet, Profile, wait_until  # noqa: E402
from host_test_case import HostTestCase  # noqa: E402

DEVNET_BIN = os.environ.get("DEVNET_BIN", "")
DEVNET_PORT = int(os.environ.get("DEVNET_PORT", "0"))
SDK_DIST = os.environ.get("SDK_DIST", "")
RESULTS = os.environ.get("TAPQUARRY_TEST_OUTPUT") or tempfile.mkdtemp(prefix="tapquarry-ui-devnet-")
APP_ID = "0x" + "0" * 63 + "7"
SIGN_IN = '[data-screen="sign-in"]'
CONFIRM = '[data-screen="wallet-confirm"]'
HEX64 = re.compile(r"^[0-9a-f]{64}$")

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


def link_payload(link):
    """The key registration a wallet link carries: {app_id, public, user_id, username}."""
    query = urllib.parse.urlsplit(link).query
    # Standard base64 appended as is: its "+" stays "+".
    raw = dict(part.split("=", 1) for part in query.split("&"))["payload"]
    envelope = json.loads(base64.b64decode(raw))
    return json.loads(base64.b64decode(envelope["data"]))


class DevnetSignInTest(HostTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        args = ["--sdk-dir", SDK_DIST] if SDK_DIST else []
        try:
            cls.devnet = Devnet(DEVNET_BIN, DEVNET_PORT, args).start()
        except BaseException:
            super().tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.devnet.stop()
        super().tearDownClass()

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
        host.find(f"{SIGN_IN} input[name=wallet]").type("demo")
        host.button("Start Mining", SIGN_IN).click()

        host.wait_for(f"{CONFIRM} svg.si-qr", timeout=30)
        host.wait_text("Step 2 of 2", CONFIRM)
        host.screenshot(os.path.join(RESULTS, "host-wallet-confirm.png"))

        # "Open in browser" goes through the host's link opener to the desktop's browser.
        host.button("Open in browser", CONFIRM).click()
        links = wait_until(profile.opened_links, "the wallet link in the default browser", timeout=10)
        self.assertEqual(len(links), 1)
        self.assertTrue(links[0].startswith(f"{self.devnet.origin}/deeplinks/wallet/set-mining-keys?payload="), links[0])
        registration = link_payload(links[0])
        self.assertEqual((registration["username"], registration["app_id"]), ("demo", APP_ID))
        public_key = registration["public"]
        self.assertRegex(public_key, HEX64)

        # The wallet's side, through devnet's loopback approval endpoint.
        self.devnet.request("POST", "/devnet/approve", {"walletName": "demo", "publicKey": public_key, "appId": APP_ID})
        host.button("I've confirmed in Wallet", CONFIRM).click()
        host.wait_script("return localStorage.getItem('lastWalletName') === 'demo';", timeout=30)
        host.wait_gone(CONFIRM)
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


if __name__ == "__main__":
    if not DEVNET_BIN or not os.environ.get("TAPQUARRY_AUTOMATION_HOST"):
        sys.exit("set DEVNET_BIN, DEVNET_PORT and TAPQUARRY_AUTOMATION_HOST (ctest does)")
    os.makedirs(RESULTS, exist_ok=True)
    unittest.main(verbosity=2)
