"""unittest base for host end-to-end suites: one private desktop per class, hosts stopped after
each case, and the host's output printed when a case fails."""
import os
import sys
import unittest

from host_driver import Desktop, Host, Profile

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

    def assert_no_page_errors(self, host):
        """No console errors from the page and no refused bridge calls, from the host's first line on."""
        self.assertEqual(host.console("ERROR"), [], "console errors in the host output")
        self.assertEqual([line for line in host.log_lines() if "refused" in line], [], "refused bridge calls")
