#!/usr/bin/env python3
"""Start-up time and memory: the desktop host against Chromium showing the same web UI, and against
a bare WebKitGTK window showing an empty page (the floor any WebKitGTK host pays).

Runs under one Xvfb and session bus (see run.sh). For each round it starts the host with a fresh
profile, times exec -> "[deskapp] window_ready called", waits until the page has settled (the tree's
private dirty memory still for a few seconds) and sums Private_Dirty, USS (all private pages), PSS and
RSS over the host and all its descendants; then the same for Chromium in app mode against a loopback
static server (ready = the page's beacon request, sent by the same line of the page that calls
window_ready in the host) and for the bare window (the host's engine settings, an empty page). A
second pair of runs restores a session and times exec -> the hub shown, host against Chromium.
Prints each round's figures and ratios, then medians and the spread of each ratio over the rounds.

Private_Dirty is the figure to trust on a busy machine: USS and PSS also count library pages, which
move between private and shared as other programs using the same libraries come and go.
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

# Settled: private dirty memory moved less than SETTLE_KIB over SETTLE_SECONDS, measured from
# MIN_SETTLE_SECONDS after ready on and given up (and said so) at MAX_SETTLE_SECONDS.
SETTLE_KIB = 512
SETTLE_SECONDS = 3.0
MIN_SETTLE_SECONDS = 5.0
MAX_SETTLE_SECONDS = 30.0

MEMORY_FIELDS = ("dirty", "uss", "pss", "rss")


def memory_kib(root):
    """Private_Dirty, USS (Private_Clean + Private_Dirty), PSS and RSS summed over the process tree,
    and its size."""
    totals = dict.fromkeys(MEMORY_FIELDS, 0)
    pids = descendants(root)
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    field, _, rest = line.partition(":")
                    kib = rest.split()[0] if rest.strip() else "0"
                    if field == "Private_Dirty":
                        totals["dirty"] += int(kib)
                        totals["uss"] += int(kib)
                    elif field == "Private_Clean":
                        totals["uss"] += int(kib)
                    elif field == "Pss":
                        totals["pss"] += int(kib)
                    elif field == "Rss":
                        totals["rss"] += int(kib)
        except (OSError, ValueError):
            continue
    return (*(totals[f] for f in MEMORY_FIELDS), len(pids))


def dirty_by_mapping(root):
    """Private_Dirty (KiB) of the process tree by process (the program itself, or WebKit's web and
    network processes) and mapping: a library's file name, [heap], or [anon] for anonymous memory
    (in a web process mostly the JavaScript heap, the DOM and decoded resources)."""
    totals = {}
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/comm") as comm:
                name = comm.read().strip()
            process = name if name.startswith("WebKit") else "program"
            mapping = "[anon]"
            with open(f"/proc/{pid}/smaps") as smaps:
                for line in smaps:
                    head = line.split(None, 5)
                    if len(head) >= 5 and "-" in head[0] and ":" not in head[0]:
                        path = head[5].strip() if len(head) > 5 else ""
                        mapping = os.path.basename(path) if path.startswith("/") else (path or "[anon]")
                    elif line.startswith("Private_Dirty:"):
                        key = (process, mapping)
                        totals[key] = totals.get(key, 0) + int(line.split()[1])
        except (OSError, ValueError):
            continue
    return totals


def print_breakdown(host, bare, rows=12):
    """The largest differences host - bare in Private_Dirty, by process and mapping."""
    keys = set(host) | set(bare)
    diff = sorted(((host.get(k, 0) - bare.get(k, 0), k) for k in keys), key=lambda d: -abs(d[0]))
    print("Private_Dirty host - bare by process and mapping (MiB), largest first:")
    for delta, (process, mapping) in diff[:rows]:
        print(f"  {delta / 1024:+6.1f}  {process:22s} {mapping}")
    by_process = {}
    for delta, (process, _) in diff:
        by_process[process] = by_process.get(process, 0) + delta
    print("  per process: " + ", ".join(f"{p} {d / 1024:+.1f}" for p, d in sorted(by_process.items())))


def settled_memory(root, ready_at):
    """Waits until the tree's private dirty memory holds still, then returns memory_kib and the
    seconds from ready it took."""
    history = []
    while True:
        now = time.monotonic()
        sample = memory_kib(root)
        history.append((now, sample))
        since_ready = now - ready_at
        window = [m[0] for t, m in history if t >= now - SETTLE_SECONDS]
        steady = history[0][0] <= now - SETTLE_SECONDS and max(window) - min(window) < SETTLE_KIB
        if (since_ready >= MIN_SETTLE_SECONDS and steady) or since_ready >= MAX_SETTLE_SECONDS:
            return sample, since_ready, steady
        time.sleep(0.5)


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


def run_native(command, scratch, ready_line, settle=True, breakdown=None):
    """Starts a native program with a fresh profile; time to `ready_line` on its output, then memory
    (and, when `breakdown` is a dict, its Private_Dirty by mapping into it)."""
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
    memory = settled_memory(process.pid, started + ready) if settle else None
    if breakdown is not None:
        breakdown.clear()  # the last round's
        breakdown.update(dirty_by_mapping(process.pid))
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
    memory = settled_memory(process.pid, server.ready_at) if settle else None
    stop(process)
    return ready, memory


HOST_READY = "[deskapp] window_ready called"
# label: (memory field, numerator, denominator, target)
RATIOS = {
    "host/bare Private_Dirty": ("dirty", "host", "bare", 1.15),
    "host/bare USS": ("uss", "host", "bare", 1.15),
    "host/chromium USS": ("uss", "host", "chromium", 0.50),
    "host/chromium PSS": ("pss", "host", "chromium", 0.60),
}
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
    parser.add_argument("--breakdown", action="store_true",
                        help="after the rounds, where the host's Private_Dirty exceeds the bare window's")
    options = parser.parse_args()
    mappings = {"host": {}, "bare": {}} if options.breakdown else {"host": None, "bare": None}

    server, hub_server = ReadyServer(options.ui), ReadyServer(options.hub_ui)
    runs = {
        "host": lambda scratch: run_native(options.host, scratch, HOST_READY, breakdown=mappings["host"]),
        "chromium": lambda scratch: run_chromium(options.chromium, server, scratch),
        "bare": lambda scratch: run_native(options.bare, scratch, "bare: ready", breakdown=mappings["bare"]),
        "host-hub": lambda scratch: run_native(options.hub_host, scratch, HOST_HUB, settle=False),
        "chromium-hub": lambda scratch: run_chromium(options.chromium, hub_server, scratch, settle=False),
    }
    results = {name: [] for name in runs}
    ratios = {name: [] for name in RATIOS}
    for round_number in range(options.rounds):
        memory_of = {}
        for name, run in runs.items():
            scratch = tempfile.mkdtemp(prefix=f"tapquarry-bench-{name}-")
            try:
                ready, memory = run(scratch)
            finally:
                shutil.rmtree(scratch, ignore_errors=True)
            line = f"round {round_number + 1} {name:12s} ready {ready * 1000:7.0f} ms"
            sample = {"ready": ready}
            if memory:
                figures, settle, steady = memory
                sample.update(zip(MEMORY_FIELDS, (kib / 1024 for kib in figures)))
                memory_of[name] = sample
                line += (f"  Private_Dirty {sample['dirty']:6.1f}  USS {sample['uss']:6.1f}  PSS {sample['pss']:6.1f}  "
                         f"RSS {sample['rss']:6.1f} MiB  ({figures[-1]} processes, "
                         f"{'settled' if steady else 'still moving'} {settle:.0f} s after ready)")
            results[name].append(sample)
            print(line, flush=True)
        round_ratios = []
        for label, (field, a, b, _) in RATIOS.items():
            value = memory_of[a][field] / memory_of[b][field]
            ratios[label].append(value)
            round_ratios.append(f"{label} {value:.2f}")
        print(f"round {round_number + 1} ratios: " + ", ".join(round_ratios), flush=True)

    def median(name, field):
        return statistics.median(sample[field] for sample in results[name])

    ready = {name: median(name, "ready") * 1000 for name in runs}
    print()
    print(f"median over {options.rounds} rounds           host     chromium   bare webkit")
    print(f"start-up to ready (ms)        {ready['host']:8.0f} {ready['chromium']:12.0f} {ready['bare']:13.0f}   "
          f"host/chromium {ready['host'] / ready['chromium']:.2f} (target <= 1.00)")
    for field, label in (("dirty", "Private_Dirty"), ("uss", "USS"), ("pss", "PSS"), ("rss", "RSS")):
        figures = {name: median(name, field) for name in ("host", "chromium", "bare")}
        print(f"{label + ' settled (MiB)':29s} {figures['host']:8.1f} {figures['chromium']:12.1f} {figures['bare']:13.1f}")
    print(f"ratios over {options.rounds} rounds: median [lowest, highest], and whether every round meets the target")
    for label, (_, _, _, target) in RATIOS.items():
        values = ratios[label]
        verdict = "every round" if max(values) <= target else f"{sum(v > target for v in values)} rounds over"
        print(f"  {label:26s} {statistics.median(values):5.2f} [{min(values):.2f}, {max(values):.2f}]   "
              f"target <= {target:.2f}: {verdict}")
    print(f"restored session: start to hub shown (ms)  host {ready['host-hub']:.0f}  chromium {ready['chromium-hub']:.0f}  "
          f"host/chromium {ready['host-hub'] / ready['chromium-hub']:.2f}")
    if options.breakdown:
        print_breakdown(mappings["host"], mappings["bare"])


if __name__ == "__main__":
    sys.exit(main())
