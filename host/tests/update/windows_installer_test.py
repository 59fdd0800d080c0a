#!/usr/bin/env python3
"""The Windows release: `package.sh` publishes the installer with its signature, its fallback copy and the
manifest entries; under Wine the installer installs per user, the silent update waits for the running
app and starts the new version, and the uninstaller keeps the user's data. The releases are made here
around a small stand-in for tapquarry.exe (mingw), signed with a throwaway key; one Wine prefix for the
suite; nothing touches the real home folder (HOME points into the suite's folder, no menu entries)."""
import glob
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
PACKAGE = os.path.join(ROOT, "scripts", "package.sh")
WINE = os.environ.get("WINE64", "/usr/lib/wine/wine64")
WINESERVER = os.environ.get("WINESERVER", "/usr/lib/wine/wineserver")
MINGW_CC = os.environ.get("MINGW_CC", "x86_64-w64-mingw32-gcc")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapquarry"
APP_IDENTIFIER = "io.tapquarry.tapquarry"
# The cross-built product (build/windows), when the build made one: its own tree is packed too.
PRODUCT_DIR = os.environ.get("WINDOWS_PRODUCT_DIR", "")


class WindowsInstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tapquarry-installer-")
        home = os.path.join(cls.work, "home")
        os.makedirs(home)
        cls.env = {**os.environ, "HOME": home, "WINEPREFIX": os.path.join(cls.work, "prefix"),
                   "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "winemenubuilder.exe=d;mscoree=;mshtml="}
        cls.env.pop("DISPLAY", None)
        cls.make_settings()
        cls.installers = {v: cls.build_installer(v) for v in ("1.6.32", "1.6.33")}
        subprocess.run([WINE, "wineboot", "-i"], env=cls.env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        cls.wait_for_wine()
        local = glob.glob(os.path.join(cls.work, "prefix", "drive_c", "users", "*", "AppData", "Local"))
        assert len(local) == 1, local
        cls.local = local[0]
        cls.install_dir = os.path.join(cls.local, "Programs", "Tapquarry")
        cls.shortcut = os.path.join(os.path.dirname(cls.local), "Roaming", "Microsoft", "Windows", "Start Menu",
                                    "Programs", "Tapquarry.lnk")

    @classmethod
    def tearDownClass(cls):
        subprocess.run([WINESERVER, "-k"], env=cls.env, check=False)
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def build_installer(cls, version):
        """Publishes `version` with package.sh (the Linux side gets a stand-in too); the installer's path."""
        tree = os.path.join(cls.work, f"tree-{version}")
        os.makedirs(os.path.join(tree, "icons"))
        subprocess.run([MINGW_CC, "-O2", f'-DVERSION="{version}"', "-o", os.path.join(tree, "tapquarry.exe"),
                        os.path.join(os.path.dirname(__file__), "windows_stand_in.c")], check=True)
        shutil.copy(os.path.join(ROOT, "host", "icons", "tray-icon.png"), os.path.join(tree, "icons"))
        if version == "1.6.32":  # a file the next version no longer has
            with open(os.path.join(tree, "icons", "old-only.png"), "wb") as extra:
                extra.write(b"old")
        linux_host = os.path.join(cls.work, "linux-stand-in")
        with open(linux_host, "w") as script:
            script.write("#!/bin/sh\n")
        releases = os.path.join(cls.work, f"releases-{version}")
        subprocess.run([PACKAGE], check=True, stdout=subprocess.DEVNULL, env={
            **os.environ, "TAPQUARRY_SETTINGS": cls.settings, "BUILD_DIR": os.path.join(cls.work, "build"),
            "RELEASES_DIR": releases, "VERSION": version, "HOST_EXE": linux_host, "WINDOWS_TREE": tree})
        return os.path.join(releases, "downloads", f"Tapquarry-{version}-setup.exe")

    @classmethod
    def make_settings(cls):
        """The devnet settings with a throwaway signing key."""
        cls.signing_key = os.path.join(cls.work, "release.key")
        cls.public_key = os.path.join(cls.work, "release.pub")
        subprocess.run(["minisign", "-G", "-W", "-p", cls.public_key, "-s", cls.signing_key], check=True,
                       stdout=subprocess.DEVNULL)
        cls.settings = os.path.join(cls.work, "settings.env")
        with open(os.path.join(ROOT, "config", "devnet.env")) as source, open(cls.settings, "w") as out:
            for line in source:
                if not line.startswith(("UPDATE_SIGNING_KEY=", "UPDATE_PUBKEY=")):
                    out.write(line)
            out.write(f"UPDATE_SIGNING_KEY={cls.signing_key}\n")

    @classmethod
    def wait_for_wine(cls):
        """Every process of the prefix has ended (an uninstaller runs on from a copy of itself)."""
        subprocess.run([WINESERVER, "-w"], env=cls.env, check=True)

    def wine(self, *args, background=False):
        command = [WINE, *args]
        if background:
            return subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(command, env=self.env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_for_wine()
        return None

    def uninstall_key(self):
        """The Uninstall key's values, or None when the key is absent."""
        answer = subprocess.run([WINE, "reg", "query", UNINSTALL_KEY], env=self.env, capture_output=True, text=True)
        if answer.returncode != 0:
            return None
        values = {}
        for line in answer.stdout.splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2]
        return values

    def installed_exe(self):
        with open(os.path.join(self.install_dir, "tapquarry.exe"), "rb") as exe:
            return exe.read()

    def stand_in_log(self):
        path = os.path.join(self.local, "stand-in.log")
        if not os.path.exists(path):
            return []
        with open(path) as log:
            return log.read().split("\n")[:-1]

    def verified_comment(self, path):
        """The trusted comment of the signature beside `path`, once minisign has verified both."""
        answer = subprocess.run(["minisign", "-V", "-p", self.public_key, "-m", path], capture_output=True,
                                text=True, check=True)
        return answer.stdout.split("Trusted comment: ", 1)[1].strip()

    def test_0_the_release_is_published_signed_with_a_fallback(self):
        releases = os.path.dirname(os.path.dirname(self.installers["1.6.33"]))
        with open(os.path.join(releases, "deskapp-latest.json")) as text:
            manifest = json.load(text)
        nsis, plain = manifest["platforms"]["windows-x86_64-nsis"], manifest["platforms"]["windows-x86_64"]
        self.assertEqual(nsis, plain)
        self.assertTrue(nsis["url"].endswith("/download/Tapquarry-1.6.33-setup.exe"), nsis["url"])
        with open(self.installers["1.6.33"] + ".minisig") as signature:
            self.assertEqual(nsis["signature"], signature.read())
        self.assertEqual(self.verified_comment(self.installers["1.6.33"]), "version:1.6.33 file:Tapquarry-1.6.33-setup.exe")
        latest = os.path.join(releases, "downloads", "Tapquarry-latest-setup.exe")
        self.assertEqual(self.verified_comment(latest), "version:1.6.33 file:Tapquarry-latest-setup.exe")
        self.assertEqual(self.verified_comment(os.path.join(releases, "downloads", "tapquarry-latest-linux-x86_64.tar.gz")),
                         "version:1.6.33 file:tapquarry-latest-linux-x86_64.tar.gz")
        self.assertEqual([n for n in os.listdir(releases) if n.startswith(".")], [])  # nothing half-published

    def test_1_installs_for_the_user_alone(self):
        self.wine(self.installers["1.6.32"], "/S")
        self.assertIn(b"1.6.32 started", self.installed_exe())
        self.assertTrue(os.path.exists(os.path.join(self.install_dir, "icons", "tray-icon.png")))
        self.assertTrue(os.path.exists(os.path.join(self.install_dir, "uninstall.exe")))
        self.assertTrue(os.path.exists(self.shortcut))
        key = self.uninstall_key()
        self.assertEqual((key["DisplayName"], key["DisplayVersion"]), ("Tapquarry", "1.6.32"))
        self.assertTrue(key["InstallLocation"].endswith(r"\AppData\Local\Programs\Tapquarry"), key)
        self.assertIn("uninstall.exe", key["UninstallString"])
        self.assertEqual(self.stand_in_log(), [])  # a plain silent install does not start the app

    def test_2_silent_update_waits_for_the_app_then_starts_the_new_version(self):
        running = self.wine(os.path.join(self.install_dir, "tapquarry.exe"), "running", background=True)
        pid_file = os.path.join(self.local, "stand-in.pid")
        deadline = time.monotonic() + 60
        while not os.path.exists(pid_file) and time.monotonic() < deadline:
            time.sleep(0.2)
        with open(pid_file) as text:
            pid = text.read().strip()
        self.wine(self.installers["1.6.33"], "/S", "/UPDATE", f"/PID={pid}")
        running.wait(timeout=60)
        self.assertEqual(self.stand_in_log(), ["1.6.32 started", "1.6.32 ends", "1.6.33 started"])
        self.assertIn(b"1.6.33 started", self.installed_exe())
        self.assertEqual(self.uninstall_key()["DisplayVersion"], "1.6.33")
        self.assertTrue(os.path.exists(self.shortcut))
        self.assertFalse(os.path.exists(os.path.join(self.install_dir, "icons", "old-only.png")))

    def test_3_uninstall_removes_the_app_and_keeps_the_users_data(self):
        profile = os.path.join(self.local, APP_IDENTIFIER)
        os.makedirs(profile, exist_ok=True)
        with open(os.path.join(profile, "settings.json"), "w") as settings:
            settings.write("{}")
        self.wine(os.path.join(self.install_dir, "uninstall.exe"), "/S")
        self.assertFalse(os.path.exists(self.install_dir), os.listdir(self.install_dir)
                         if os.path.exists(self.install_dir) else None)
        self.assertFalse(os.path.exists(self.shortcut))
        self.assertIsNone(self.uninstall_key())
        self.assertTrue(os.path.exists(os.path.join(profile, "settings.json")))

    @unittest.skipUnless(os.path.exists(os.path.join(PRODUCT_DIR, "tapquarry.exe")), "no Windows build")
    def test_4_the_products_own_tree_installs_whole_and_goes_whole(self):
        setup = os.path.join(self.work, "Tapquarry-product-setup.exe")
        subprocess.run([os.path.join(ROOT, "host", "installer", "windows", "build-installer.sh"), PRODUCT_DIR,
                        "1.6.32", setup], check=True, stdout=subprocess.DEVNULL)
        self.wine(setup, "/S")
        shipped = sorted(os.path.relpath(os.path.join(folder, name), PRODUCT_DIR)
                         for folder, _, names in os.walk(PRODUCT_DIR) for name in names)
        installed = sorted(os.path.relpath(os.path.join(folder, name), self.install_dir)
                           for folder, _, names in os.walk(self.install_dir) for name in names)
        self.assertEqual(installed, sorted(shipped + ["uninstall.exe"]))
        self.assertIn("WebView2Loader.dll", installed)
        with open(os.path.join(PRODUCT_DIR, "tapquarry.exe"), "rb") as built:
            self.assertEqual(self.installed_exe(), built.read())
        self.wine(os.path.join(self.install_dir, "uninstall.exe"), "/S")
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertIsNone(self.uninstall_key())


if __name__ == "__main__":
    unittest.main(verbosity=2)
