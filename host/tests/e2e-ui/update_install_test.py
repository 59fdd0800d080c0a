#!/usr/bin/env python3
"""Self-update of an installed copy against devnet: version A installed with the install script into a
temporary prefix, devnet offers version B (same sources, another version setting) signed with a
throwaway key; the banner's button installs B with progress, the host restarts into B, and B then
refuses A offered again as a downgrade. A tampered B is refused in the banner, and no download opens. ctest passes the two hosts (UPDATE_HOST_A/B and their versions)
and the signing key of the throwaway pair."""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_driver import Host, Profile, wait_until  # noqa: E402
from host_test_case import READY_LINE, DevnetHostTestCase  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
HOST_A, VERSION_A = os.environ.get("UPDATE_HOST_A", ""), os.environ.get("UPDATE_VERSION_A", "")
HOST_B, VERSION_B = os.environ.get("UPDATE_HOST_B", ""), os.environ.get("UPDATE_VERSION_B", "")
SIGNING_KEY = os.environ.get("UPDATE_SIGNING_KEY_FILE", "")
WORK = tempfile.mkdtemp(prefix="tapquarry-update-e2e-")
RELEASES = os.path.join(WORK, "releases")

RECORD_PROGRESS = """
const done = arguments[0];
window.__TAPQUARRY_HOST__.listen('updater://progress', (message) => {
  const seen = JSON.parse(localStorage.getItem('e2e-progress') || '[]');
  localStorage.setItem('e2e-progress', JSON.stringify([...seen, message.event]));
}).then(() => done(true), (error) => done(String(error)));
"""


def running_copies(executable):
    """Processes running this installed executable (a restarted host is no child of WebKitWebDriver)."""
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.path.realpath(f"/proc/{entry}/exe") == os.path.realpath(executable):
                found.append(int(entry))
        except OSError:
            pass
    return found


class UpdateInstallTest(DevnetHostTestCase):
    devnet_args = ["--releases-dir", RELEASES]

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(WORK, ignore_errors=True)

    def setUp(self):
        super().setUp()
        self.prefix = os.path.join(WORK, "prefix")
        shutil.rmtree(self.prefix, ignore_errors=True)  # each case installs from scratch
        self.lib = os.path.join(self.prefix, "lib", "tapquarry")
        # The build settings of this test: devnet's origin and the throwaway signing key.
        self.settings = os.path.join(WORK, "settings.env")
        with open(os.path.join(ROOT, "config", "devnet.env")) as source, open(self.settings, "w") as out:
            for line in source:
                if not line.startswith(("SERVER_ORIGIN=", "UPDATE_SIGNING_KEY=", "UPDATE_PUBKEY=")):
                    out.write(line)
            out.write(f"SERVER_ORIGIN={self.devnet.origin}\nUPDATE_SIGNING_KEY={SIGNING_KEY}\n")

    def script(self, name, **env):
        subprocess.run([os.path.join(ROOT, "scripts", name)], check=True, stdout=subprocess.DEVNULL,
                       env={**os.environ, "TAPQUARRY_SETTINGS": self.settings, "BUILD_DIR": WORK,
                            "PREFIX": self.prefix, "RELEASES_DIR": RELEASES, **env})

    def open_installed(self, profile, version):
        """The launcher under WebDriver; the host it starts is the installed tree of `version`."""
        host = Host(os.path.join(self.prefix, "bin", "tapquarry"), self.desktop, profile)
        self.addCleanup(self.kill_installed)
        self.hosts.append(host)
        host.start(timeout=60)
        host.binary = os.path.join(self.lib, version, "tapquarry")  # for the driver's process checks
        host.pid = host._host_pid()
        return host

    def kill_installed(self):
        for version in (VERSION_A, VERSION_B):
            for pid in running_copies(os.path.join(self.lib, version, "tapquarry")):
                os.kill(pid, signal.SIGKILL)

    def test_banner_installs_the_signed_release_restarts_into_it_and_refuses_a_downgrade(self):
        self.script("install.sh", HOST_EXE=HOST_A, VERSION=VERSION_A)
        self.script("package.sh", HOST_EXE=HOST_B, VERSION=VERSION_B, RELEASE_NOTES="Update channel")
        profile = Profile()
        self.addCleanup(profile.remove)

        host = self.open_installed(profile, VERSION_A)
        self.assertEqual(host.invoke("get_app_version"), VERSION_A)
        self.assertTrue(host.execute_async(RECORD_PROGRESS))
        banner = f'[role="status"][aria-label="Update v{VERSION_B} available"]'
        host.wait_for(banner, timeout=60)
        host.button("Download", within=banner).click()

        # The host installs, switches `current` and restarts itself into B, which then prunes A.
        host.wait_log(f"[deskapp] update {VERSION_B} installed in {self.lib}", timeout=120)
        wait_until(lambda: running_copies(os.path.join(self.lib, VERSION_B, "tapquarry")),
                   "the restarted host", timeout=30)
        wait_until(lambda: host.log_lines().count(READY_LINE) >= 2, "the new version's window", timeout=60)
        wait_until(lambda: not os.path.exists(os.path.join(self.lib, VERSION_A)), "the old tree pruned", timeout=30)
        self.assertEqual(os.readlink(os.path.join(self.lib, "current")), VERSION_B)
        self.kill_installed()
        host.stop()

        host = self.open_installed(profile, VERSION_B)
        self.assertEqual(host.invoke("get_app_version"), VERSION_B)
        progress = json.loads(host.execute("return localStorage.getItem('e2e-progress') || '[]'"))
        self.assertEqual((progress[0], progress[-1]), ("Started", "Finished"))
        self.assertIn("Progress", progress)

        # Round two: A, validly signed, offered again.
        self.script("package.sh", HOST_EXE=HOST_A, VERSION=VERSION_A)
        self.assertIsNone(host.invoke("updater.check"))
        with self.assertRaisesRegex(Exception, re.escape("no newer version is offered")):
            host.invoke("updater.install")
        self.assertEqual(os.readlink(os.path.join(self.lib, "current")), VERSION_B)
        self.assertEqual(sorted(os.listdir(self.lib)), [VERSION_B, "current"])

    def test_a_tampered_release_is_refused_in_the_banner_and_no_download_is_opened(self):
        self.script("install.sh", HOST_EXE=HOST_A, VERSION=VERSION_A)
        self.script("package.sh", HOST_EXE=HOST_B, VERSION=VERSION_B)
        # One byte changed after signing: the file an attacker replaced, its fallback copy included.
        for name in (f"tapquarry-{VERSION_B}-linux-x86_64.tar.gz", "tapquarry-latest-linux-x86_64.tar.gz"):
            with open(os.path.join(RELEASES, "downloads", name), "r+b") as archive:
                archive.seek(1000)
                byte = archive.read(1)
                archive.seek(1000)
                archive.write(bytes([byte[0] ^ 1]))
        profile = Profile()
        self.addCleanup(profile.remove)

        host = self.open_installed(profile, VERSION_A)
        banner = f'[role="status"][aria-label="Update v{VERSION_B} available"]'
        host.wait_for(banner, timeout=60)
        host.button("Download", within=banner).click()
        alert = host.wait_for(f'{banner} [role="alert"]', timeout=120)
        self.assertIn("The update was refused", alert.text)
        self.assertEqual(profile.opened_links(), [])
        self.assertEqual(os.readlink(os.path.join(self.lib, "current")), VERSION_A)
        self.assertFalse(os.path.exists(os.path.join(self.lib, "pending")))
        self.assertFalse(os.path.exists(os.path.join(self.lib, VERSION_B)))


if __name__ == "__main__":
    unittest.main(verbosity=2)
