#!/usr/bin/env python3
"""Start-up time and memory: the desktop host against Chromium showing the same web UI, and against
a bare WebKitGTK window showing an empty page (the floor any WebKitGTK host pays).

Runs under one Xvfb and session bus (see run.sh). For each round it starts the host with a fresh
profile, times exec -> "[deskapp] window_ready called", waits 5 s and sums PSS, USS (private memory,
which does not shift with whatever else shares the libraries) and RSS over the host and all its
descendants; then the same for Chromium in app mode against a loopback static server (ready = the
page's beacon request, sent by the same line of the page that calls window_ready in the host) and for
the bare window. A second pair of runs restores a session and times exec -> the hub shown, host
against Chromium. Prints medians side by side and the ratios.
"""
import argparse
import functools
import http.server
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from process_tree import descendants  # noqa: E402

SETTLE_SECONDS = 5.0


def memory_kib(root):
    """PSS, USS and RSS summed over the process tree, and its size."""
    pss = uss = rss = 0
    pids = descendants(root)
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    field, _, rest = line.partition(":")
                    if field == "Pss":
                        pss += int(rest.split()[0])
                    elif field in ("Private_Clean", "Private_Dirty"):
                        uss += int(rest.split()[0])
                    elif field == "Rss":
                        rss += int(rest.split()[0])
        except OSError:
            continue
    return pss, uss, rss, len(pids)


def stop(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=10)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


class ReadyServer:
    """Serves a web UI folder on loopback and notes when the page's beacon (/__bench_…) arrives."""

    def __init__(self, directory):
        self.ready_at = None
        self.event = threading.Event()
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def do_GET(self):
                if self.path.startswith("/__bench_"):
                    outer.ready_at = time.monotonic()
                    outer.event.set()
                    self.send_response(204)
                    self.end_headers()
                    return
                super().do_GET()

            def log_message(self, *args):
                pass

        handler = functools.partial(Handler, directory=directory)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def reset(self):
        self.ready_at = None
        self.event.clear()


def run_native(command, scratch, ready_line, settle=True):
    """Starts a native program with a fresh profile; time to `ready_line` on its output, then memory."""
    env = dict(os.environ)
    for key, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                     ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "run")):
        path = os.path.join(scratch, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[key] = path
    started = time.monotonic()
    process = subprocess.Popen([command], cwd=scratch, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    ready = None
    deadline = started + 60
    for line in process.stdout:
        if line.strip() == ready_line:
            ready = time.monotonic() - started
            break
        if time.monotonic() > deadline:
            break
    threading.Thread(target=lambda: [None for _ in process.stdout], daemon=True).start()
    if ready is None:
        stop(process)
        raise RuntimeError(f"{command} never printed {ready_line!r}")
    memory = None
    if settle:
        time.sleep(SETTLE_SECONDS)
        memory = memory_kib(process.pid)
    stop(process)
    return ready, memory


def run_chromium(chromium, server, scratch, settle=True):
    server.reset()
    profile = os.path.join(scratch, "chromium-profile")
    started = time.monotonic()
    process = subprocess.Popen(
        [chromium, f"--app=http://127.0.0.1:{server.port}/", "--no-sandbox", f"--user-data-dir={profile}",
         "--disable-background-networking", "--disable-component-update", "--no-first-run"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    if not server.event.wait(60):
        stop(process)
        raise RuntimeError("chromium never loaded the page")
    ready = server.ready_at - started
    memory = None
    if settle:
        time.sleep(SETTLE_SECONDS)
        memory = memory_kib(process.pid)
    stop(process)
    return ready, memory


HOST_READY = "[deskapp] window_ready called"
HOST_HUB = "[deskapp] tray status: bench: hub shown"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--ui", required=True, help="the web UI folder Chromium is shown")
    parser.add_argument("--hub-host", required=True, help="the host whose page restores a session")
    parser.add_argument("--hub-ui", required=True, help="the same page for Chromium")
    parser.add_argument("--bare", required=True, help="the bare WebKitGTK window")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()

    server, hub_server = ReadyServer(options.ui), ReadyServer(options.hub_ui)
    runs = {
        "host": lambda scratch: run_native(options.host, scratch, HOST_READY),
        "chromium": lambda scratch: run_chromium(options.chromium, server, scratch),
        "bare": lambda scratch: run_native(options.bare, scratch, "bare: ready"),
        "host-hub": lambda scratch: run_native(options.hub_host, scratch, HOST_HUB, settle=False),
        "chromium-hub": lambda scratch: run_chromium(options.chromium, hub_server, scratch, settle=False),
    }
    results = {name: [] for name in runs}
    for round_number in range(options.rounds):
        for name, run in runs.items():
            scratch = tempfile.mkdtemp(prefix=f"tapquarry-bench-{name}-")
            try:
                ready, memory = run(scratch)
            finally:
                shutil.rmtree(scratch, ignore_errors=True)
            results[name].append((ready, *(memory or (0, 0, 0, 0))))
            line = f"round {round_number + 1} {name:12s} ready {ready * 1000:7.0f} ms"
            if memory:
                line += (f"  PSS {memory[0] / 1024:6.1f} MiB  USS {memory[1] / 1024:6.1f} MiB  "
                         f"RSS {memory[2] / 1024:6.1f} MiB  ({memory[3]} processes)")
            print(line, flush=True)

    def median(name, index):
        return statistics.median(sample[index] for sample in results[name])

    ready = {name: median(name, 0) * 1000 for name in runs}
    pss, uss, rss = ({name: median(name, i) / 1024 for name in ("host", "chromium", "bare")} for i in (1, 2, 3))
    print()
    print(f"median over {options.rounds} rounds      host     chromium   bare webkit   host/chromium   host/bare")
    print(f"start-up to ready (ms)   {ready['host']:8.0f} {ready['chromium']:12.0f} {ready['bare']:13.0f} "
          f"{ready['host'] / ready['chromium']:15.2f}   (target host/chromium <= 1.00)")
    for label, figures, target in (("PSS 5 s after (MiB)", pss, "(target host/chromium <= 0.60)"),
                                   ("USS 5 s after (MiB)", uss, "(targets host/chromium <= 0.50, host/bare <= 1.15)"),
                                   ("RSS 5 s after (MiB)", rss, "")):
        print(f"{label:24s} {figures['host']:8.1f} {figures['chromium']:12.1f} {figures['bare']:13.1f} "
              f"{figures['host'] / figures['chromium']:15.2f} {figures['host'] / figures['bare']:11.2f}   {target}")
    print(f"restored session: start to hub shown (ms)  host {ready['host-hub']:.0f}  chromium {ready['chromium-hub']:.0f}  "
          f"host/chromium {ready['host-hub'] / ready['chromium-hub']:.2f}")


if __name__ == "__main__":
    sys.exit(main())
