"""unittest base for host end-to-end suites: one private desktop per class, hosts stopped after
each case, and the host's output printed when a case fails."""
import os
import sys
import unittest

from host_driver import Desktop, Devnet, Host, Profile, library_criticals

READY_LINE = "[deskapp] window_ready called"


class HostTestCase(unittest.TestCase):
    # The host binary a suite drives; ctest passes it.
    binary = os.environ.get("TAPQUARRY_AUTOMATION_HOST", "")

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop().start()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def setUp(self):
        self.hosts = []

    def open_host(self, binary=None, profile=None, env=None, timeout=60.0):
        """Starts a host under WebDriver on a fresh profile (or the one given); stopped after the case."""
        if profile is None:
            profile = Profile()
            self.addCleanup(profile.remove)
        host = Host(binary or self.binary, self.desktop, profile, env=env)
        self.addCleanup(host.stop)
        self.hosts.append(host)
        host.start(timeout=timeout)
        return host

    def run(self, result=None):
        before = len(result.failures) + len(result.errors) if result else 0
        outcome = super().run(result)
        if result and len(result.failures) + len(result.errors) > before:
            for host in getattr(self, "hosts", []):
                print(host.transcript(), file=sys.stderr)
        return outcome

    def assert_no_page_errors(self, host, expected=()):
        """No console errors from the page, no refused bridge calls and no library criticals, from the
        host's first line on.
        Errors starting with one of the `expected` texts are let through."""
        errors = [text for _, text in host.console("ERROR") if not text.startswith(tuple(expected))]
        self.assertEqual(errors, [], "console errors in the host output")
        refused = [line for line in host.log_lines() if line.startswith("[deskapp]") and "refused" in line]
        self.assertEqual(refused, [], "refused bridge calls")
        # The libraries' complaints about how the host drives its window, tray and bus.
        criticals = library_criticals(host.stderr_lines())
        self.assertEqual(criticals, [], "criticals in the host output")

class DevnetHostTestCase(HostTestCase):
    """A host test case with one devnet per class, on the port the test host's web UI is built for
    (ctest passes DEVNET_BIN, DEVNET_PORT and SDK_DIST). Subclasses may add devnet arguments."""
    devnet_args = []

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        sdk = os.environ.get("SDK_DIST")
        args = (["--sdk-dir", sdk] if sdk else []) + list(cls.devnet_args)
        try:
            cls.devnet = Devnet(os.environ.get("DEVNET_BIN", ""), int(os.environ.get("DEVNET_PORT", "0")),
                                args).start()
        except BaseException:
            super().tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.devnet.stop()
        super().tearDownClass()
