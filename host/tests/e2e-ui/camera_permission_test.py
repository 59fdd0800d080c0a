#!/usr/bin/env python3
"""The key-transfer scanner's camera inside the host: the app's own page gets it and a frame of
another origin (a game's) does not. The automation host uses WebKit's mock capture devices; while a
WebDriver session controls the view, WebKit grants capture without asking the host, so the host's
own decision (permission_policy) is tested on its own in host_tests."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_test_case import HostTestCase  # noqa: E402

SIGN_IN = '[data-screen="sign-in"]'

ASK_CAMERA = """
const done = arguments[arguments.length - 1];
navigator.mediaDevices.getUserMedia({ video: true }).then(
  (stream) => { stream.getTracks().forEach((t) => t.stop()); done('granted'); },
  (err) => done(err.name));
"""

# A frame of another (opaque) origin, like a game's, asks for the camera and reports back.
ASK_CAMERA_FROM_FRAME = """
const done = arguments[arguments.length - 1];
const frame = document.createElement('iframe');
frame.sandbox = 'allow-scripts';
frame.srcdoc = `<script>
  navigator.mediaDevices
    ? navigator.mediaDevices.getUserMedia({ video: true }).then(
        () => parent.postMessage('granted', '*'), (e) => parent.postMessage(e.name, '*'))
    : parent.postMessage('no mediaDevices', '*');
<\\/script>`;
window.addEventListener('message', (e) => { if (e.source === frame.contentWindow) done(e.data); });
document.body.appendChild(frame);
"""


class CameraPermissionTest(HostTestCase):
    def test_our_page_gets_the_camera_and_a_foreign_frame_does_not(self):
        host = self.open_host()
        host.wait_for(SIGN_IN)
        self.assertEqual(host.execute_async(ASK_CAMERA), "granted")
        self.assertNotEqual(host.execute_async(ASK_CAMERA_FROM_FRAME), "granted")
        self.assertFalse([line for line in host.log_lines() if " allowed for " in line and "tapquarry://app/" not in line])
        # The engine's refusal of the frame, as it reports it.
        self.assert_no_page_errors(host, expected=("Permission policy 'Camera' check failed", "Not allowed to call getUserMedia"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
