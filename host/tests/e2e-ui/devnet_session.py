"""What a person does in the host against devnet, for the suites and benchmarks that need a signed-in,
mining app: sign in through the wallet link (devnet's approval endpoint stands in for the wallet),
start mining and pick the tap speed."""
import base64
import json
import os
import urllib.parse

from host_driver import DriverError, wait_until

APP_ID = "0x" + "0" * 63 + "7"
SIGN_IN = '[data-screen="sign-in"]'
CONFIRM = '[data-screen="wallet-confirm"]'
MINING_ACTIVE = "[deskapp] tray status: ⛏ Mining: Active"
HIDE_LINE = "[deskapp] window close requested — hiding to tray (mining continues)"
REWARD_TICK = "[deskapp] reward-tick → emit"
SESSION_ACCEPTED = "[Mining] session accepted by network, fetching chain data..."


def link_payload(link):
    """The key registration a wallet link carries: {app_id, public, user_id, username}."""
    query = urllib.parse.urlsplit(link).query
    # Standard base64 appended as is: its "+" stays "+".
    raw = dict(part.split("=", 1) for part in query.split("&"))["payload"]
    envelope = json.loads(base64.b64decode(raw))
    return json.loads(base64.b64decode(envelope["data"]))


def sign_in(host, profile, devnet, wallet_name, screenshots=None, approve=True):
    """From the sign-in form to the signed-in wallet. The wallet link goes out through the host's link
    opener to the profile's default browser, and its key is approved on devnet (unless `approve` is
    false: the wallet then never registered it). Returns the link.
    With `screenshots` (a folder), the waiting screen is saved as host-wallet-confirm.png."""
    host.wait_for(SIGN_IN)
    host.find(f"{SIGN_IN} input[name=wallet]").type(wallet_name)
    host.button("Start Mining", SIGN_IN).click()

    # Key generation and the address lookup come first: the QR code shows the waiting screen is done.
    host.wait_for(f"{CONFIRM} svg.si-qr", timeout=30)
    host.wait_text("Step 2 of 2", CONFIRM)
    if screenshots:
        host.screenshot(os.path.join(screenshots, "host-wallet-confirm.png"))

    host.button("Open in browser", CONFIRM).click()
    links = wait_until(profile.opened_links, "the wallet link in the default browser", timeout=10)
    if approve:
        approve_link(devnet, links[-1], wallet_name)
    confirm_in_wallet(host, wallet_name)
    dismiss_hub_welcome(host)
    return links[-1]


def approve_link(devnet, link, wallet_name):
    """What the wallet does when its user approves the link: registers the link's key on devnet."""
    registration = link_payload(link)
    if registration.get("username") != wallet_name:
        raise DriverError(f"the wallet link is for {registration.get('username')!r}, not {wallet_name!r}")
    devnet.request("POST", "/devnet/approve",
                   {"walletName": wallet_name, "publicKey": registration["public"], "appId": registration["app_id"]})


def confirm_in_wallet(host, wallet_name):
    """Presses "I've confirmed in Wallet" and waits until the app has left the waiting screen."""
    host.button("I've confirmed in Wallet", CONFIRM).click()
    host.wait_script("return localStorage.getItem('lastWalletName') === arguments[0];", wallet_name, timeout=30)
    host.wait_gone(CONFIRM)


def dismiss_hub_welcome(host):
    """A new profile's first visit to the hub opens the day's fortune cookie, the one-time skin gift
    and the onboarding steps; closes them from the top down as a person would."""
    host.wait_for(".hub-shell", timeout=30)
    host.button("✕", ".cookie-modal", timeout=15).click()
    host.button("Later — I'll find it in Skins", ".gift-card", timeout=15).click()
    host.button("Skip", ".onboarding", timeout=15).click()
    host.wait_gone(".cookie-modal, .onboarding")


def start_mining(host, taps_per_epoch=None):
    """Presses Start on the mining panel and waits for the tray to say mining is active; then picks
    the tap speed, which applies from the next session."""
    host.wait_for('.mining-panel button[aria-label="Start mining"]', timeout=30).click()
    host.wait_log(MINING_ACTIVE, timeout=60)
    if taps_per_epoch is not None:
        host.find(".mining-panel .chip-button").click()
        host.button(str(taps_per_epoch), ".tap-picker").click()
        host.wait_script("return document.querySelector('.mining-panel .chip-button')"
                         ".textContent.trim() === arguments[0] + ' ▾';", str(taps_per_epoch),
                         what=f"tap speed {taps_per_epoch}")


def wait_for_accepted_session(host, devnet, wallet_name, timeout=60):
    """Waits until the engine reports a session the network accepted, then reads the miner's taps from
    the network itself; returns its counters. A session lasts 15 s, so the first ends soon after Start."""
    wait_until(lambda: ("LOG", SESSION_ACCEPTED) in host.console("LOG"), "a session accepted by the network",
               timeout=timeout)
    miner = devnet.miner(devnet.wallet(wallet_name)["minerAddress"])
    if miner["tapSum"] <= 0:
        raise DriverError(f"the network accepted a session but credited no taps: {miner}")
    return miner


def hide_window(host):
    """Closes the window as a window manager would: the host hides it to the tray and keeps mining."""
    host.request_close()
    host.wait_log(HIDE_LINE, timeout=10)
    wait_until(lambda: not host.window_ids(), "the window to be hidden", timeout=10)
