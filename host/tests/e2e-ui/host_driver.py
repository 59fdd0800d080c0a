"""Drives the desktop host's own window through WebKitWebDriver, for end-to-end tests.

Standard library only. WebDriver is HTTP + JSON: WebKitWebDriver starts the host binary named in the
"webkitgtk:browserOptions" capability with WEBKIT_INSPECTOR_SERVER in its environment, and the
test-only host (tapquarry-automation*) hands its main web view to the session.

    with Desktop() as desktop, Profile() as profile, Host(binary, desktop, profile) as host:
        host.wait_for('[data-screen="sign-in"]')
        host.button("RU").click()
        host.screenshot("ru.png")

Everything a test starts here is stopped by the matching stop() (or the with block).
"""
import base64
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

WINDOW_TITLE = "Tapquarry — Brenvale"
# "(host:pid): Gdk-CRITICAL **: ..." and the like from GLib, GIO, GDK, GTK and the libraries on them.
# WebKit's own web and network processes write to the same stderr; what they report (for one, while
# the host tears them down on Ctrl-C) is about WebKit's insides, not about how the host calls it.
CRITICAL = re.compile(r"^\((?!WebKit\w*Process:)[^:()]+:\d+\): [\w-]+-CRITICAL \*\*")


def library_criticals(lines):
    """The libraries' complaints about how the host calls them (Gdk, Gtk, GLib, GIO, ...)."""
    return [line for line in lines if CRITICAL.search(line)]

ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"
# How WebKit prints the page's console in the automation host: "[<url>:<line>:<column>: ]CONSOLE
# [<source> ]<level> <text>", e.g. "CONSOLE ERROR boom" from console.error, "CONSOLE JS ERROR ..."
# for an uncaught exception.
CONSOLE_LINE = re.compile(r"CONSOLE (?:([A-Z]+) )?(LOG|INFO|WARN|ERROR|DEBUG) (.*)$")


class DriverError(Exception):
    pass


class WebDriverError(DriverError):
    def __init__(self, error, message):
        super().__init__(f"{error}: {message}")
        self.error = error


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def port_is_free(port):
    """Whether a server could listen on 127.0.0.1:port (connections left in TIME_WAIT do not count)."""
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("127.0.0.1", port))
            probe.listen(1)
            return True
        except OSError:
            return False


def wait_until(predicate, what, timeout=20.0, interval=0.1):
    """Polls predicate until it returns something truthy, which is returned."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            found = predicate()
            if found:
                return found
        except DriverError as error:
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise DriverError(f"timed out after {timeout:.0f}s waiting for {what}{detail}")
        time.sleep(interval)


def _read_line_from(fd, timeout, what):
    """One line written to a pipe by a child that reports through a file descriptor."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise DriverError(f"no {what} within {timeout:.0f}s")
        chunk = os.read(fd, 256)
        if not chunk:
            raise DriverError(f"{what}: the process ended")
        data += chunk
    return data.decode().strip()


def _close_output(readers, timeout=2.0):
    """Closes a stopped child's pipes once their readers reached the end (children of the child may
    still hold them open; those pipes are left to the garbage collector)."""
    for reader, stream in readers:
        reader.join(timeout)
        if not reader.is_alive() and stream:
            stream.close()


def _stop_process(process, timeout=10.0):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=timeout)


class _Service:
    """start() and stop() in a with block; a start that fails half-way is stopped too."""

    def __enter__(self):
        try:
            return self.start()
        except BaseException:
            self.stop()
            raise

    def __exit__(self, *exc):
        self.stop()


class Desktop(_Service):
    """A private X display (Xvfb) and session bus, so tray and window work without a real desktop.
    `tray_host`: a panel that shows tray icons (TAPQUARRY_FAKE_TRAY_HOST); `window_manager`: openbox,
    without which nothing can be minimised."""

    def __init__(self, width=1280, height=1024, tray_host=True, window_manager=False):
        self.size = (width, height)
        self.env = {}
        self.tray_host = tray_host
        self.window_manager = window_manager
        self._xvfb = None
        self._bus = None
        self._helpers = []

    def start(self):
        read_end, write_end = os.pipe()
        try:
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.size[0]}x{self.size[1]}x24",
                 "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            write_end = None
            display = ":" + _read_line_from(read_end, 20, "Xvfb display number")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        read_end, write_end = os.pipe()
        try:
            self._bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            write_end = None
            bus = _read_line_from(read_end, 20, "session bus address")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.env = {"DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": bus, "GDK_BACKEND": "x11"}
        env = dict(os.environ, **self.env)
        if self.tray_host:
            tray = subprocess.Popen([os.environ["TAPQUARRY_FAKE_TRAY_HOST"]], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL)
            self._helpers.append(tray)
            _read_line_from(tray.stdout.fileno(), 20, "the tray host")
        if self.window_manager:
            self._helpers.append(subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL))
            wait_until(lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                              capture_output=True, text=True).stdout.count("window id") > 0,
                       "the window manager")
        return self

    def stop(self):
        for helper in self._helpers:
            _stop_process(helper)
        _stop_process(self._bus)
        _stop_process(self._xvfb)


class Profile:
    """Fresh HOME and XDG folders. The desktop's default browser records the addresses it is asked
    to open (opened_links()), so links the app opens through the link opener can be checked."""

    def __init__(self, keep=False):
        self.keep = keep
        self.root = tempfile.mkdtemp(prefix="tapquarry-profile-")
        self.env = {}
        for key, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_CONFIG_HOME", "config"), ("XDG_STATE_HOME", "state"),
                         ("XDG_RUNTIME_DIR", "run")):
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            self.env[key] = path
        self._opened = os.path.join(self.root, "opened-links.txt")
        recorder = os.path.join(self.root, "record-open")
        with open(recorder, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self._opened}"\n')
        os.chmod(recorder, 0o755)
        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "e2e-browser.desktop"), "w") as entry:
            entry.write(f"[Desktop Entry]\nType=Application\nName=e2e browser\nExec={recorder} %u\n"
                        "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\nx-scheme-handler/https=e2e-browser.desktop\n"
                           "x-scheme-handler/http=e2e-browser.desktop\n")

    def opened_links(self):
        if not os.path.exists(self._opened):
            return []
        with open(self._opened) as opened:
            return opened.read().split()

    def remove(self):
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.remove()


class Devnet(_Service):
    """devnet on a loopback port with nothing on disk; port 0 picks a free one."""

    def __init__(self, binary, port=0, args=()):
        self.binary = binary
        self.port = port
        self.args = list(args)
        self.origin = None
        self.admin_origin = None
        self.lines = []
        self._process = None
        self._readers = []

    def start(self, timeout=20.0):
        if self.port and not port_is_free(self.port):
            raise DriverError(f"devnet port {self.port} is in use; the web UI of this test host is built "
                              "for it (CMake: HOST_E2E_DEVNET_PORT)")
        self._process = subprocess.Popen([self.binary, "--port", str(self.port), "--data", ":memory:", *self.args],
                                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
        listening = re.compile(r"devnet listening on (http://127\.0\.0\.1:(\d+))")
        # devnet's controls listen on a port of their own, printed before the ready line.
        admin = re.compile(r"devnet admin on (http://127\.0\.0\.1:\d+)")
        ready = threading.Event()

        def read():
            for line in self._process.stdout:
                self.lines.append(line.rstrip("\n"))
                controls = admin.search(line)
                if controls:
                    self.admin_origin = controls.group(1)
                found = listening.search(line)
                if found:
                    self.origin, self.port = found.group(1), int(found.group(2))
                    ready.set()
            ready.set()

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        self._readers = [(reader, self._process.stdout)]
        if not ready.wait(timeout) or self.origin is None:
            self.stop()
            raise DriverError("devnet did not start:\n" + "\n".join(self.lines))
        return self

    def request(self, method, path, body=None):
        """A JSON call; "/devnet/..." paths go to devnet's controls, the rest to what pages reach."""
        data = json.dumps(body).encode() if body is not None else None
        base = self.admin_origin if path.startswith("/devnet/") else self.origin
        request = urllib.request.Request(base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                return json.load(answer)
        except urllib.error.HTTPError as error:
            raise DriverError(f"devnet {method} {path}: {error.code} {error.read().decode(errors='replace')}")

    def wallet(self, name):
        """devnet's view of a wallet: its keys, miner address and balances."""
        return self.request("GET", f"/devnet/wallets/{urllib.parse.quote(name)}")

    def miner(self, address):
        """The miner account's counters as the network reports them, as integers."""
        answer = self.request("POST", "/graphql", {
            "operationName": "MinerAccount",
            "query": "query MinerAccount($address: String!) { miner(address: $address) { tapSum tapSum5m epoch5mStart } }",
            "variables": {"address": address}})
        miner = (answer.get("data") or {}).get("miner")
        if not miner:
            raise DriverError(f"MinerAccount {address}: {answer}")
        return {key: int(miner[key]) for key in ("tapSum", "tapSum5m", "epoch5mStart")}

    def stop(self):
        _stop_process(self._process)
        _close_output(self._readers)


class Element:
    def __init__(self, host, element_id, description):
        self.host = host
        self.id = element_id
        self.description = description

    def _call(self, method, what, body=None):
        return self.host._session_call(method, f"/element/{self.id}{what}", body)

    def click(self):
        self._call("POST", "/click", {})
        return self

    def type(self, text):
        """Types into the element as a user would (focus, key events, input events)."""
        self._call("POST", "/value", {"text": text})
        return self

    def clear(self):
        self._call("POST", "/clear", {})
        return self

    @property
    def text(self):
        return self._call("GET", "/text")

    def attribute(self, name):
        return self._call("GET", f"/attribute/{name}")

    def property(self, name):
        return self._call("GET", f"/property/{name}")

    def is_displayed(self):
        return self._call("GET", "/displayed")

    def is_enabled(self):
        return self._call("GET", "/enabled")

    def __repr__(self):
        return f"<Element {self.description}>"


def xpath_literal(text):
    if "'" not in text:
        return f"'{text}'"
    if '"' not in text:
        return f'"{text}"'
    parts = text.split("'")
    return "concat(" + ", \"'\", ".join(f"'{part}'" for part in parts) + ")"


class Host(_Service):
    """WebKitWebDriver and one session on a host binary built with automation.

    log_lines() is the host's standard output: its "[deskapp]" lines and the page's console
    ("CONSOLE JS ERROR ..."), from the first line on; timed_log_lines() adds when each arrived.
    """

    def __init__(self, binary, desktop, profile, cwd=None, env=None, webdriver="WebKitWebDriver",
                 send_wm_delete=None):
        self.binary = binary
        self.desktop = desktop
        self.profile = profile
        self.cwd = cwd or profile.root
        self.extra_env = dict(env or {})
        self.webdriver = webdriver
        self.send_wm_delete = send_wm_delete or os.environ.get("TAPQUARRY_SEND_WM_DELETE")
        self.session = None
        self.capabilities = {}
        self.pid = None
        self._process = None
        self._url = None
        self._out = []
        self._err = []
        self._readers = []
        self._lock = threading.Lock()

    # ---- start and stop -------------------------------------------------------------------

    def start(self, timeout=60.0):
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "WEBKIT_INSPECTOR_SERVER")}
        env.update(self.desktop.env)
        env.update(self.profile.env)
        env.update(self.extra_env)
        for attempt in range(3):
            # Another process may take the free port before WebKitWebDriver does: try a new one.
            port = free_port()
            self._url = f"http://127.0.0.1:{port}"
            # The host inherits WebKitWebDriver's output, so its log arrives here.
            self._process = subprocess.Popen([self.webdriver, f"--port={port}"], cwd=self.cwd, env=env,
                                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                             stdin=subprocess.DEVNULL, text=True, bufsize=1, errors="replace")
            self._readers = []
            for stream, lines in ((self._process.stdout, self._out), (self._process.stderr, self._err)):
                reader = threading.Thread(target=self._read, args=(stream, lines), daemon=True)
                reader.start()
                self._readers.append((reader, stream))
            try:
                wait_until(self._webdriver_ready, "WebKitWebDriver", timeout=20)
                break
            except DriverError:
                _stop_process(self._process)
                _close_output(self._readers)
                if attempt == 2:
                    raise
        options = {"binary": self.binary, "args": []}
        try:
            value = self._call("POST", "/session",
                               {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": options}}},
                               timeout=timeout)
        finally:
            self.pid = self._host_pid()
        self.session = value["sessionId"]
        self.capabilities = value.get("capabilities", {})
        return self

    def _webdriver_ready(self):
        if self._process.poll() is not None:
            raise DriverError("WebKitWebDriver ended:\n" + "\n".join(self.stderr_lines()))
        try:
            return self._call("GET", "/status", timeout=2).get("ready")
        except (OSError, DriverError):
            return False

    def _host_pid(self):
        """The host process WebKitWebDriver started (its child running `binary`)."""
        if not self._process:
            return None
        wanted = os.path.realpath(self.binary)
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
                if parent == self._process.pid and os.path.realpath(f"/proc/{entry}/exe") == wanted:
                    return int(entry)
            except (OSError, ValueError, IndexError):
                continue
        return None

    def _host_alive(self):
        if not self.pid:
            return False
        try:
            return os.path.realpath(f"/proc/{self.pid}/exe") == os.path.realpath(self.binary)
        except OSError:
            return False

    def quit(self, timeout=15.0):
        """Ends the host the way the app ends itself (process.exit through the bridge)."""
        if self.session and self._host_alive():
            try:
                self.execute_async("const done = arguments[0]; setTimeout(done, 0);"
                                   "window.__TAPQUARRY_HOST__.invoke('process.exit', { code: 0 });")
            except (DriverError, OSError):
                pass
            try:
                wait_until(lambda: not self._host_alive(), "the host to exit", timeout=timeout)
            except DriverError:
                pass

    def stop(self):
        """Ends the session, the host, then WebKitWebDriver; safe to call more than once."""
        self.pid = self.pid or self._host_pid()
        self.quit()
        if self.session:
            try:
                self._call("DELETE", f"/session/{self.session}", timeout=15)
            except (DriverError, OSError):
                pass
            self.session = None
        if self._host_alive():
            os.kill(self.pid, signal.SIGKILL)
        _stop_process(self._process)
        _close_output(self._readers)

    # ---- WebDriver over HTTP --------------------------------------------------------------

    def _call(self, method, path, body=None, timeout=60.0):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self._url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                payload = json.load(answer)
        except urllib.error.HTTPError as failure:
            try:
                value = json.load(failure).get("value", {})
            except ValueError:
                value = {}
            raise WebDriverError(value.get("error", str(failure.code)), value.get("message", ""))
        except (socket.timeout, TimeoutError):
            raise DriverError(f"WebDriver {method} {path}: no answer within {timeout:.0f}s")
        return payload.get("value")

    def _session_call(self, method, path, body=None, timeout=60.0):
        if not self.session:
            raise DriverError("no WebDriver session")
        return self._call(method, f"/session/{self.session}{path}", body, timeout)

    # ---- frames ----------------------------------------------------------------------------

    def switch_to_frame(self, element):
        """Later finds, scripts and clicks act inside this frame element's document."""
        self._session_call("POST", "/frame", {"id": {ELEMENT_KEY: element.id}})

    def switch_to_top(self):
        self._session_call("POST", "/frame", {"id": None})

    # ---- page ------------------------------------------------------------------------------

    def execute(self, script, *args):
        """Runs `script` as a function body in the page (arguments[0..]); returns its JSON result."""
        return self._session_call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args, timeout=30.0):
        """Like execute; the script calls its last argument with the result."""
        self._session_call("POST", "/timeouts", {"script": int(timeout * 1000)})
        return self._session_call("POST", "/execute/async", {"script": script, "args": list(args)},
                                  timeout=timeout + 10)

    def invoke(self, command, args=None):
        """A host bridge call from the page; returns its result or raises with the host's error."""
        answer = self.execute_async(
            "const done = arguments[arguments.length - 1];"
            "window.__TAPQUARRY_HOST__.invoke(arguments[0], arguments[1])"
            ".then((value) => done({ value }), (error) => done({ error: String(error && error.message || error) }));",
            command, args)
        if "error" in answer:
            raise DriverError(f"{command}: {answer['error']}")
        return answer.get("value")

    @property
    def title(self):
        return self._session_call("GET", "/title")

    @property
    def url(self):
        return self._session_call("GET", "/url")

    def reload(self):
        self._session_call("POST", "/refresh", {})

    # WebKitGTK takes the screenshot at the next paint, and a page at rest never paints: keep one
    # coming with an invisible style change until the picture is back.
    START_REPAINTS = """
        const root = document.documentElement;
        if (!window.__e2eRepaints) {
          const saved = root.style.outline;
          let on = false;
          window.__e2eRepaints = { saved, timer: setInterval(() => {
            on = !on;
            root.style.outline = on ? '1px solid transparent' : saved;
          }, 50) };
        }
    """
    STOP_REPAINTS = """
        const repaints = window.__e2eRepaints;
        if (repaints) {
          clearInterval(repaints.timer);
          document.documentElement.style.outline = repaints.saved;
          delete window.__e2eRepaints;
        }
    """

    def screenshot(self, path, timeout=30.0):
        """The web view as a PNG file."""
        self.execute(self.START_REPAINTS)
        try:
            data = base64.b64decode(self._session_call("GET", "/screenshot", timeout=timeout))
        finally:
            self.execute(self.STOP_REPAINTS)
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "wb") as png:
            png.write(data)
        return path

    def find(self, css):
        return self._find("css selector", css)

    def find_all(self, css):
        found = self._session_call("POST", "/elements", {"using": "css selector", "value": css})
        return [Element(self, item[ELEMENT_KEY], css) for item in found]

    def find_xpath(self, xpath):
        return self._find("xpath", xpath)

    def _find(self, using, value):
        found = self._session_call("POST", "/element", {"using": using, "value": value})
        return Element(self, found[ELEMENT_KEY], value)

    def wait_for(self, css, timeout=20.0):
        """The first element matching `css` once there is one."""
        return wait_until(lambda: self._find_or_none("css selector", css), css, timeout)

    def wait_gone(self, css, timeout=20.0):
        wait_until(lambda: not self.find_all(css), f"{css} to disappear", timeout)

    def button(self, label, within="body", timeout=20.0):
        """A button whose text is exactly `label` (spaces trimmed), inside the first `within` match."""
        xpath = f".//button[normalize-space(.)={xpath_literal(label)}]"
        return wait_until(lambda: self._find_in(within, "xpath", xpath), f"button {label!r}", timeout)

    def wait_text(self, text, css="body", timeout=20.0):
        """Waits until an element with exactly `text` (spaces trimmed) is inside `css`."""
        xpath = f".//*[normalize-space(text())={xpath_literal(text)}]"
        return wait_until(lambda: self._find_in(css, "xpath", xpath), f"text {text!r} in {css}", timeout)

    def _find_in(self, css, using, value):
        scope = self._find_or_none("css selector", css)
        if not scope:
            return None
        try:
            found = self._session_call("POST", f"/element/{scope.id}/element", {"using": using, "value": value})
        except WebDriverError as error:
            if error.error in ("no such element", "stale element reference"):
                return None
            raise
        return Element(self, found[ELEMENT_KEY], value)

    def _find_or_none(self, using, value):
        try:
            return self._find(using, value)
        except WebDriverError as error:
            if error.error == "no such element":
                return None
            raise

    # Each text's own extent against the box that clips or scrolls it (or the window); an ellipsis
    # that cuts it short is fine.
    OFF_THE_EDGE = """
        const found = [];
        const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let node = texts.nextNode(); node; node = texts.nextNode()) {
          if (!node.textContent.trim()) continue;
          const range = document.createRange();
          range.selectNodeContents(node);
          const text = range.getBoundingClientRect();
          if (text.width === 0) continue;
          let limit = { left: 0, right: document.documentElement.clientWidth };
          let ellipsis = false;
          for (let box = node.parentElement; box && box !== document.documentElement; box = box.parentElement) {
            const style = getComputedStyle(box);
            if (style.textOverflow === 'ellipsis') ellipsis = true;
            if (style.overflowX !== 'visible') {
              limit = box.getBoundingClientRect();
              break;
            }
          }
          if (!ellipsis && (text.right > limit.right + 1 || text.left < limit.left - 1)) {
            found.push(`${node.parentElement.tagName.toLowerCase()}.${node.parentElement.className}: ${node.textContent.trim().slice(0, 40)}`);
          }
        }
        return found;
    """

    def off_the_edge(self):
        """Texts that run past the window's edge or are cut off by the box around them."""
        return self.execute(self.OFF_THE_EDGE)

    def wait_script(self, script, *args, what=None, timeout=20.0):
        """Waits until `script` returns something truthy; returns that."""
        return wait_until(lambda: self.execute(script, *args), what or script, timeout)

    ERROR_LISTENER = """
        if (!window.__e2eErrors) {
          const errors = [];
          window.__e2eErrors = errors;
          window.addEventListener('error', (e) => errors.push('error: ' + (e.message || e.type)));
          window.addEventListener('unhandledrejection', (e) => errors.push('unhandledrejection: ' + String(e.reason && e.reason.message || e.reason)));
          const original = console.error;
          console.error = function (...parts) { errors.push('console.error: ' + parts.map(String).join(' ')); return original.apply(this, parts); };
        }
    """

    def listen_for_errors(self):
        """From now on until the next load, the page's errors and console.error calls are kept for errors()."""
        self.execute(self.ERROR_LISTENER)

    def errors(self):
        return self.execute("return window.__e2eErrors ? window.__e2eErrors.slice() : null;")

    # ---- host output -----------------------------------------------------------------------

    def _read(self, stream, lines):
        for line in stream:
            with self._lock:
                lines.append((time.time(), line.rstrip("\n")))

    def timed_log_lines(self):
        """(arrival time as time.time(), line) for each line of the host's standard output."""
        with self._lock:
            return list(self._out)

    def log_lines(self):
        return [line for _, line in self.timed_log_lines()]

    def stderr_lines(self):
        with self._lock:
            return [line for _, line in self._err]

    def console(self, level=None):
        """The page's console lines the host printed, as (level, text); level e.g. "ERROR"."""
        messages = []
        for line in self.log_lines() + self.stderr_lines():
            found = CONSOLE_LINE.search(line)
            if found and (level is None or found.group(2) == level):
                messages.append((found.group(2), found.group(3)))
        return messages

    def wait_log(self, expected, timeout=20.0):
        """Waits for a host output line equal to `expected`, or matching it if it is a compiled regex."""
        def seen():
            for line in self.log_lines():
                if isinstance(expected, re.Pattern):
                    found = expected.search(line)
                    if found:
                        return found
                elif line == expected:
                    return line
            if self.pid and not self._host_alive():
                raise DriverError("the host ended")
            return None
        return wait_until(seen, repr(expected), timeout)

    # ---- window ----------------------------------------------------------------------------

    def window_ids(self, visible_only=True):
        command = ["xdotool", "search"]
        if visible_only:
            command.append("--onlyvisible")
        command += ["--pid", str(self.pid), "--name", f"^{WINDOW_TITLE}$"]
        found = subprocess.run(command, env={**os.environ, **self.desktop.env}, capture_output=True,
                               text=True, timeout=10)
        return found.stdout.split()

    def request_close(self):
        """Asks the main window to close as a window manager does (WM_DELETE_WINDOW)."""
        if not self.send_wm_delete:
            raise DriverError("send_wm_delete is unknown: pass send_wm_delete= or set TAPQUARRY_SEND_WM_DELETE")
        windows = wait_until(self.window_ids, "a visible host window", timeout=10)
        subprocess.run([self.send_wm_delete, windows[0]], env={**os.environ, **self.desktop.env},
                       check=True, timeout=10)

    def transcript(self):
        """Host output and WebKitWebDriver's errors, for a failure report."""
        return ("---- host output ----\n" + "\n".join(self.log_lines()) +
                "\n---- errors ----\n" + "\n".join(self.stderr_lines()))
