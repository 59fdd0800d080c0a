#!/usr/bin/env python3
"""The host lets the app's own page use the camera (the key-transfer scanner) and no frame of another
origin, and logs each decision. The automation host uses WebKit's mock capture devices."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_test_case import HostTestCase  # noqa: E402

SIGN_IN = '[data-screen="sign-in"]'
ALLOWED_LINE = "[deskapp] permission camera allowed for tapquarry://app/"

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
        host.wait_log(ALLOWED_LINE)

        answer = host.execute_async(ASK_CAMERA_FROM_FRAME)
        self.assertNotEqual(answer, "granted")
        # The engine refuses the frame before the host is asked; the host never allowed it.
        self.assertEqual(host.log_lines().count(ALLOWED_LINE), 1)
        self.assert_no_page_errors(host)


if __name__ == "__main__":
    unittest.main(verbosity=2)
