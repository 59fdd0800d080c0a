#!/usr/bin/env python3
"""The product's own artefacts as `make run` leaves them: the web UI packed into the product host
(ui/dist) and the SDK files devnet serves by default (sdk/dist), against a devnet on the port the
product's UI is built for. The host is the product's build with only the WebDriver switch added."""
import glob
import hashlib
import os
import sys
import tempfile
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devnet_session import SIGN_IN, sign_in, start_mining, wait_for_accepted_session  # noqa: E402
from host_driver import Profile  # noqa: E402
from host_test_case import DevnetHostTestCase  # noqa: E402

UI_DIST = os.environ.get("UI_DIST", "")
RESULTS = os.environ.get("TAPQUARRY_TEST_OUTPUT") or tempfile.mkdtemp(prefix="tapquarry-product-")
SDK_FILES = ("quill_sdk.js", "quill_sdk_bg.wasm")


class ProductArtefactsTest(DevnetHostTestCase):
    # No --sdk-dir: devnet serves the SDK from where `make run` finds it.
    binary = os.environ.get("TAPQUARRY_AUTOMATION_HOST", "")

    def served_digest(self, name):
        with urllib.request.urlopen(f"{self.devnet.origin}/quill-sdk-v2/{name}", timeout=10) as answer:
            return hashlib.sha256(answer.read()).hexdigest()

    def test_the_product_ui_carries_the_digests_of_the_sdk_devnet_serves(self):
        scripts = glob.glob(os.path.join(UI_DIST, "**", "*.js"), recursive=True)
        self.assertTrue(scripts, f"no built UI in {UI_DIST}")
        text = "".join(open(path, encoding="utf-8", errors="replace").read() for path in scripts)
        for name in SDK_FILES:
            self.assertIn(self.served_digest(name), text, f"the product UI lacks the digest of {name}")

    def test_the_product_host_loads_the_sdk_signs_in_and_mines_an_accepted_session(self):
        profile = Profile()
        self.addCleanup(profile.remove)
        host = self.open_host(profile=profile)
        host.wait_for(SIGN_IN)
        host.listen_for_errors()
        # Sign-in looks the wallet up through the SDK, so it fails here when the SDK does not verify.
        sign_in(host, profile, self.devnet, "demo")
        start_mining(host)
        host.screenshot(os.path.join(RESULTS, "product-mining.png"))
        wait_for_accepted_session(host, self.devnet, "demo")
        self.assertEqual(host.errors(), [])
        self.assert_no_page_errors(host)


if __name__ == "__main__":
    if not (UI_DIST and os.environ.get("DEVNET_BIN") and os.environ.get("TAPQUARRY_AUTOMATION_HOST")):
        sys.exit("set UI_DIST, DEVNET_BIN, DEVNET_PORT and TAPQUARRY_AUTOMATION_HOST (ctest does)")
    os.makedirs(RESULTS, exist_ok=True)
    unittest.main(verbosity=2)
