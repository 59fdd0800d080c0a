#!/usr/bin/env python3
"""Unattended mining in the real host with its window hidden in the tray, against devnet with a short
epoch: sessions go on, reward ticks claim, the epoch's allowance is reached and mining pauses until the
network resets the epoch, then resumes. The counters are read from the network itself."""
import json
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devnet_session import MINING_ACTIVE, REWARD_TICK, hide_window, sign_in, start_mining  # noqa: E402
from host_test_case import DevnetHostTestCase  # noqa: E402

RESULTS = os.environ.get("TAPQUARRY_TEST_OUTPUT") or tempfile.mkdtemp(prefix="tapquarry-ui-mining-")
# 15 s sessions credit at most 10 taps each and follow each other every 17 s or so: reaching the
# 70-tap allowance took 8 to 10 sessions here (up to 190 s). A 300 s epoch leaves a pause to observe.
EPOCH_SECONDS = 300
FILL_SECONDS = 240
ALLOWANCE = 70
# The engine looks for the epoch reset every 30 s; a session follows within a few seconds.
RESUME_WITHIN = 45
CLAIM_TOO_SOON = "[Mining] get_reward() FAILED: reward claim refused: claims too frequent"


class HiddenMiningTest(DevnetHostTestCase):
    devnet_args = ["--epoch-seconds", str(EPOCH_SECONDS)]

    def sample(self, address):
        return {"at": time.time(), **self.devnet.miner(address),
                "liquid": float(self.devnet.wallet("alice").get("liquid") or 0)}

    def test_mines_in_the_tray_pauses_at_the_allowance_and_resumes_after_the_epoch_reset(self):
        host = self.open_host()
        sign_in(host, host.profile, self.devnet, "alice")
        # devnet's short epochs start at multiples of their length: start early enough in one that
        # it fills with time to spare, so the pause before the reset can be seen.
        into_epoch = time.time() % EPOCH_SECONDS
        if into_epoch > EPOCH_SECONDS - FILL_SECONDS:
            time.sleep(EPOCH_SECONDS - into_epoch + 1)
        first_epoch = int(time.time()) // EPOCH_SECONDS * EPOCH_SECONDS
        start_mining(host, taps_per_epoch=100)
        host.screenshot(os.path.join(RESULTS, "host-mining.png"))
        address = self.devnet.wallet("alice")["minerAddress"]

        hidden_at = time.time()
        hide_window(host)
        at_hide = self.sample(address)

        # Watch until the epoch has filled and the one after it has credited taps again.
        full = resumed = None
        deadline = time.time() + 2 * EPOCH_SECONDS + 60
        while not resumed and time.time() < deadline:
            time.sleep(1)
            now = self.sample(address)
            if not full and now["tapSum5m"] >= ALLOWANCE:
                full = now
            if full and now["epoch5mStart"] > full["epoch5mStart"] and now["tapSum5m"] > 0:
                resumed = now

        starts = [at for at, line in host.timed_log_lines() if line == MINING_ACTIVE and at > hidden_at]
        summary = (f"full={json.dumps(full)} resumed={json.dumps(resumed)} "
                   f"session starts (s after hiding)={[round(at - hidden_at) for at in starts]}")
        print(f"epoch start {first_epoch}: {summary}", file=sys.stderr)
        self.assertIsNotNone(full, summary)
        self.assertIsNotNone(resumed, summary)
        self.assertEqual((full["epoch5mStart"], full["tapSum5m"]), (first_epoch, ALLOWANCE), summary)

        # Sessions ran with the window hidden, and reward ticks claimed: the wallet's balance grew.
        self.assertGreaterEqual(len([at for at in starts if at < full["at"]]), 2, summary)
        ticks = [at for at, line in host.timed_log_lines() if line == REWARD_TICK and at > hidden_at]
        self.assertGreaterEqual(len(ticks), 3)
        self.assertGreater(resumed["liquid"], at_hide["liquid"])

        # Paused: no session starts from shortly after the allowance was reached until the epoch ended
        # (the session under way when the counter reached 70 may still end and one more begin).
        epoch_end = full["epoch5mStart"] + EPOCH_SECONDS
        before_reset = [at for at in starts if at < epoch_end]
        self.assertEqual([at for at in before_reset if at > full["at"] + 40], [], summary)
        self.assertGreater(epoch_end - before_reset[-1], 20, summary)

        # Resumed: a session started soon after the reset, and the window stayed hidden throughout.
        after_reset = [at for at in starts if at >= epoch_end]
        self.assertTrue(after_reset, summary)
        self.assertLess(after_reset[0] - epoch_end, RESUME_WITHIN, summary)
        self.assertEqual(host.window_ids(), [])
        # devnet refuses a claim within 1 s of the previous one, which a reward tick right after a
        # session's own claim can meet: the engine logs it as an error and claims again later.
        self.assert_no_page_errors(host, expected=[CLAIM_TOO_SOON])


if __name__ == "__main__":
    if not os.environ.get("DEVNET_BIN") or not os.environ.get("TAPQUARRY_AUTOMATION_HOST"):
        sys.exit("set DEVNET_BIN, DEVNET_PORT and TAPQUARRY_AUTOMATION_HOST (ctest does)")
    os.makedirs(RESULTS, exist_ok=True)
    unittest.main(verbosity=2)
