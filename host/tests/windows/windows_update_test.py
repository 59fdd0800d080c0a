#!/usr/bin/env python3
"""The Windows update service under Wine, against devnet: the Win32 test host (the product's app and
update service with a console stand-in for the web view) running 1.6.32, an installed 1.6.32, and
releases of 1.6.33 made here: NSIS installers around a small stand-in for tapquarry.exe, signed with a
throwaway key. Every release that fails a check is refused before any installer starts; a download
killed midway leaves the installed version as it was and its folder goes at the next start; a good
release starts the installer, the app ends, and the installer puts 1.6.33 in place and starts it.

ctest passes the test host, wine_run.sh with its prefix, devnet and the MinGW compiler."""
import base64
import glob
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "host", "tests", "e2e-ui"))
from host_driver import Desktop, Devnet, wait_until  # noqa: E402

TEST_HOST = os.environ.get("TAPQUARRY_TEST_HOST", "")
WINE_RUN = os.environ.get("TAPQUARRY_WINE_RUN", os.path.join(HERE, "wine_run.sh"))
DEVNET_BIN = os.environ.get("DEVNET_BIN", "")
MINGW_CC = os.environ.get("MINGW_CC", "x86_64-w64-mingw32-gcc")
WINESERVER = "/usr/lib/wine/wineserver"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapquarry"
RUNNING, NEXT = "1.6.32", "1.6.33"
SETUP = f"Tapquarry-{NEXT}-setup.exe"


class Program:
    """The test host under wine64, its output collected line by line; bridge calls go in on stdin."""

    def __init__(self, env):
        self.lines = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen([WINE_RUN, TEST_HOST], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1, encoding="utf-8",
                                        errors="replace")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def output(self):
        with self.lock:
            return list(self.lines)

    def send(self, command):
        self.process.stdin.write(json.dumps({"command": command, "args": {}}) + "\n")
        self.process.stdin.flush()

    def call(self, command, timeout=60):
        prefix = f"[test-view] reply {command} "
        seen = sum(1 for line in self.output() if line.startswith(prefix))
        self.send(command)
        replies = wait_until(lambda: [line for line in self.output() if line.startswith(prefix)][seen:],
                             f"the reply to {command}", timeout)
        return json.loads(replies[0][len(prefix):])

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(20)
        self.process.stdin.close()
        self.process.stdout.close()


class StallingServer:
    """Serves the first half of a file, then holds the connection open: a download caught midway."""

    def __init__(self, path):
        with open(path, "rb") as source:
            body = source.read()
        self.half_sent = threading.Event()
        self.release = threading.Event()
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                outer.half_sent.set()
                outer.release.wait(60)

            def log_message(self, *_):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.release.set()
        self.server.shutdown()
        self.server.server_close()


def run(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)


class WindowsUpdateTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tapquarry-win-update-")
        cls.releases = os.path.join(cls.work, "releases")
        os.makedirs(os.path.join(cls.releases, "downloads"))
        cls.keys = {name: cls.make_key(name) for name in ("release", "other")}
        cls.installers = {version: cls.build_installer(version) for version in (RUNNING, NEXT)}
        cls.desktop = Desktop(tray_host=False).start()
        cls.devnet = Devnet(DEVNET_BIN, 0, ["--releases-dir", cls.releases, "--ui-dir", ""]).start()
        with open(cls.keys["release"][1], "rb") as public:
            pubkey = base64.b64encode(public.read()).decode()
        cls.env = {**os.environ, **cls.desktop.env, "TAPQUARRY_TEST_UPDATE_ORIGIN": cls.devnet.origin,
                   "TAPQUARRY_TEST_UPDATE_PUBKEY": pubkey, "WINEPREFIX": os.environ["TAPQUARRY_WINEPREFIX"],
                   "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=,winemenubuilder.exe=d"}
        # The installed version the update must leave alone until its installer runs.
        cls.wine(cls.installers[RUNNING], "/S")
        cls.local = cls.windows_folder("%LOCALAPPDATA%")
        if os.path.exists(os.path.join(cls.local, "stand-in.log")):  # a prefix used before
            os.remove(os.path.join(cls.local, "stand-in.log"))
        cls.temp = cls.windows_folder("%TEMP%")
        cls.install_dir = os.path.join(cls.local, "Programs", "Tapquarry")

    @classmethod
    def tearDownClass(cls):
        cls.devnet.stop()
        cls.desktop.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def make_key(cls, name):
        secret, public = (os.path.join(cls.work, f"{name}.{ext}") for ext in ("key", "pub"))
        run(["minisign", "-G", "-W", "-p", public, "-s", secret])
        return secret, public

    @classmethod
    def build_installer(cls, version):
        tree = os.path.join(cls.work, f"tree-{version}")
        os.makedirs(os.path.join(tree, "icons"))
        run([MINGW_CC, "-O2", f'-DVERSION="{version}"', "-o", os.path.join(tree, "tapquarry.exe"),
             os.path.join(ROOT, "host", "tests", "update", "windows_stand_in.c")])
        shutil.copy(os.path.join(ROOT, "host", "icons", "tray-icon.png"), os.path.join(tree, "icons"))
        out = os.path.join(cls.work, f"Tapquarry-{version}-setup.exe")
        run([os.path.join(ROOT, "host", "installer", "windows", "build-installer.sh"), tree, version, out])
        return out

    @classmethod
    def windows_folder(cls, variable):
        """Where a folder named by a Windows variable (C:\\...) lies in the prefix."""
        answer = subprocess.run([WINE_RUN, "cmd", "/c", "echo", variable], env=cls.env, capture_output=True,
                                text=True, check=True)
        drive, rest = answer.stdout.strip().split(":\\", 1)
        assert drive.upper() == "C", answer.stdout
        return os.path.join(os.environ["TAPQUARRY_WINEPREFIX"], "drive_c", *rest.split("\\"))

    @classmethod
    def wine(cls, *command):
        run([WINE_RUN, *command], env=cls.env)
        run([WINESERVER, "-w"], env=cls.env)

    def publish(self, version=NEXT, comment=None, key="release", tamper=False, alter_comment=False, url=None):
        """Offers the 1.6.33 installer as `version`, signed with `key` and `comment`; `tamper` changes a
        byte of the installer after signing, `alter_comment` the trusted comment."""
        served = os.path.join(self.releases, "downloads", SETUP)
        shutil.copy(self.installers[NEXT], served)
        signature = served + ".minisig"
        run(["minisign", "-S", "-s", self.keys[key][0], "-t", comment or f"version:{version} file:{SETUP}",
             "-x", signature, "-m", served])
        if tamper:
            with open(served, "r+b") as installer:
                installer.seek(4096)
                byte = installer.read(1)
                installer.seek(4096)
                installer.write(bytes([byte[0] ^ 1]))
        with open(signature) as text:
            signed = text.read()
        if alter_comment:
            signed = signed.replace(f"version:{version} ", f"version:{version}  ")
        entry = {"url": url or f"{self.devnet.origin}/download/{SETUP}", "signature": signed}
        manifest = {"version": version, "notes": "", "platforms": {"windows-x86_64-nsis": entry}}
        with open(os.path.join(self.releases, "deskapp-latest.json"), "w") as out:
            json.dump(manifest, out)

    def start_host(self):
        host = Program(self.env)
        self.addCleanup(host.stop)
        wait_until(lambda: "[test-view] ready" in host.output(), "the test host's window", 60)
        return host

    def installed(self):
        """The installed stand-in's version and the Uninstall key's."""
        with open(os.path.join(self.install_dir, "tapquarry.exe"), "rb") as exe:
            program = exe.read()
        answer = subprocess.run([WINE_RUN, "reg", "query", UNINSTALL_KEY, "/v", "DisplayVersion"], env=self.env,
                                capture_output=True, text=True)
        registered = answer.stdout.split()[-1] if answer.returncode == 0 else None
        return ("1.6.33" if b"1.6.33 started" in program else "1.6.32"), registered

    def download_dirs(self):
        return sorted(glob.glob(os.path.join(self.temp, "tapquarry-download-*")))

    def stand_in_log(self):
        path = os.path.join(self.local, "stand-in.log")
        if not os.path.exists(path):
            return []
        with open(path) as log:
            return log.read().split("\n")[:-1]

    def test_1_a_release_that_fails_a_check_is_refused_before_any_installer_starts(self):
        host = self.start_host()
        cases = [
            ("tampered installer", dict(tamper=True), "signature does not match the file"),
            ("another key", dict(key="other"), "signed with another key"),
            ("altered trusted comment", dict(alter_comment=True), "trusted comment signature does not match"),
            ("signed as another version", dict(comment=f"version:1.6.34 file:{SETUP}"),
             "signature is for another version"),
            ("signed as another file", dict(comment=f"version:{NEXT} file:Tapquarry-1.6.34-setup.exe"),
             "signature is for another file"),
            ("an older version", dict(version="1.6.31", comment=f"version:1.6.31 file:{SETUP}"),
             "no newer version is offered"),
        ]
        for name, publish_args, refusal in cases:
            with self.subTest(name):
                self.publish(**publish_args)
                answer = host.call("updater.install")
                self.assertFalse(answer["ok"], answer)
                self.assertIn(refusal, answer["error"])
                self.assertEqual(self.download_dirs(), [])  # the refused file is gone with its folder
        self.assertIsNone(host.process.poll())  # no installer took over
        self.assertEqual(self.installed(), (RUNNING, RUNNING))
        self.assertNotIn(f"{NEXT} started", self.stand_in_log())

    def start_stalled_download(self):
        """A host whose update download has received half the installer and waits for the rest."""
        stalling = StallingServer(self.installers[NEXT])
        self.addCleanup(stalling.stop)
        self.publish(url=f"{stalling.origin}/download/{SETUP}")
        host = self.start_host()
        host.send("updater.install")
        self.assertTrue(stalling.half_sent.wait(60), "the download did not start")
        wait_until(lambda: any("updater://progress" in line for line in host.output()), "a progress event", 30)
        return host

    def test_2_a_download_killed_midway_leaves_the_install_and_its_folder_goes_at_next_start(self):
        host = self.start_stalled_download()
        self.assertEqual(len(self.download_dirs()), 1)
        host.stop()
        self.assertEqual(self.installed(), (RUNNING, RUNNING))
        self.assertEqual(len(self.download_dirs()), 1)  # killed: nothing removed it
        host = self.start_host()
        host.call("window_ready")
        wait_until(lambda: self.download_dirs() == [], "the stale download folder to go", 20)

    def test_2b_quitting_during_a_stalled_download_ends_the_app_at_once(self):
        host = self.start_stalled_download()
        asked = time.monotonic()
        host.process.stdin.close()  # the test host's Quit
        self.assertEqual(host.process.wait(60), 0)
        # The server still holds the connection; WinHTTP alone would wait out its 30 s step timeout.
        self.assertLess(time.monotonic() - asked, 10)
        self.assertEqual(self.installed(), (RUNNING, RUNNING))
        self.assertEqual(self.download_dirs(), [])  # a quit, unlike a kill, takes its folder along

    def test_3_a_good_release_starts_the_installer_which_replaces_the_ended_app(self):
        self.publish()
        host = self.start_host()
        self.assertEqual(host.call("updater.check")["result"]["version"], NEXT)
        answer = host.call("updater.install", timeout=120)
        self.assertTrue(answer["ok"], answer)
        self.assertTrue(answer["result"]["installerStarted"])
        progress = [line for line in host.output() if line == "[test-view] event updater://progress"]
        self.assertGreaterEqual(len(progress), 2)  # Started … Finished
        self.assertEqual(host.process.wait(30), 0)  # the app ends by itself
        run([WINESERVER, "-w"], env=self.env)  # the installer, then the new version it starts
        self.assertEqual(self.installed(), (NEXT, NEXT))
        self.assertEqual(self.stand_in_log()[-1], f"{NEXT} started")
        self.assertEqual(len(self.download_dirs()), 1)  # the installer ran from it
        host = self.start_host()
        host.call("window_ready")
        wait_until(lambda: self.download_dirs() == [], "the installer's folder to go", 20)


if __name__ == "__main__":
    unittest.main(verbosity=2)
