#!/usr/bin/env python3
"""Start-up time and memory: the desktop host against Chromium showing the same web UI.

Runs under one Xvfb and session bus (see run.sh). For each round it starts the host with a fresh
profile, times exec -> "[deskapp] window_ready called", waits 5 s and sums PSS and RSS over the host
and all its descendants; then the same for Chromium in app mode against a loopback static server
(ready = the page's beacon request, sent by the same line of the page that calls window_ready in
the host). Prints medians side by side and the ratios.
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
    pss = rss = 0
    pids = descendants(root)
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        pss += int(line.split()[1])
                    elif line.startswith("Rss:"):
                        rss += int(line.split()[1])
        except OSError:
            continue
    return pss, rss, len(pids)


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
    """Serves the web UI on loopback and notes when the page's beacon arrives."""

    def __init__(self, directory):
        self.ready_at = None
        self.event = threading.Event()
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def do_GET(self):
                if self.path.startswith("/__bench_ready"):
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


def run_host(host, scratch):
    env = dict(os.environ)
    for key, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                     ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "run")):
        path = os.path.join(scratch, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[key] = path
    started = time.monotonic()
    process = subprocess.Popen([host], cwd=scratch, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    ready = None
    deadline = started + 60
    for line in process.stdout:
        if line.strip() == "[deskapp] window_ready called":
            ready = time.monotonic() - started
            break
        if time.monotonic() > deadline:
            break
    threading.Thread(target=lambda: [None for _ in process.stdout], daemon=True).start()
    if ready is None:
        stop(process)
        raise RuntimeError("the host never called window_ready")
    time.sleep(SETTLE_SECONDS)
    memory = memory_kib(process.pid)
    stop(process)
    return ready, memory


def run_chromium(chromium, server, scratch):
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
    time.sleep(SETTLE_SECONDS)
    memory = memory_kib(process.pid)
    stop(process)
    return ready, memory


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--ui", required=True, help="the web UI folder Chromium is shown")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()

    server = ReadyServer(options.ui)
    results = {"host": [], "chromium": []}
    for round_number in range(options.rounds):
        for name in ("host", "chromium"):
            scratch = tempfile.mkdtemp(prefix=f"tapquarry-bench-{name}-")
            try:
                if name == "host":
                    ready, memory = run_host(options.host, scratch)
                else:
                    ready, memory = run_chromium(options.chromium, server, scratch)
            finally:
                shutil.rmtree(scratch, ignore_errors=True)
            results[name].append((ready, *memory))
            print(f"round {round_number + 1} {name:8s} ready {ready * 1000:7.0f} ms  "
                  f"PSS {memory[0] / 1024:6.1f} MiB  RSS {memory[1] / 1024:6.1f} MiB  ({memory[2]} processes)",
                  flush=True)

    def median(name, index):
        return statistics.median(sample[index] for sample in results[name])

    host_ready, chromium_ready = median("host", 0), median("chromium", 0)
    host_pss, chromium_pss = median("host", 1) / 1024, median("chromium", 1) / 1024
    host_rss, chromium_rss = median("host", 2) / 1024, median("chromium", 2) / 1024
    print()
    print(f"median over {options.rounds} rounds      host     chromium   host/chromium")
    print(f"start-up to ready (ms)   {host_ready * 1000:8.0f} {chromium_ready * 1000:12.0f} {host_ready / chromium_ready:11.2f}   (target <= 1.00)")
    print(f"PSS 5 s after (MiB)      {host_pss:8.1f} {chromium_pss:12.1f} {host_pss / chromium_pss:11.2f}   (target <= 0.60)")
    print(f"RSS 5 s after (MiB)      {host_rss:8.1f} {chromium_rss:12.1f} {host_rss / chromium_rss:11.2f}")


if __name__ == "__main__":
    sys.exit(main())
