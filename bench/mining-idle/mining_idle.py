#!/usr/bin/env python3
"""CPU time of the desktop host and its web processes while it mines with the window hidden.
Prints figures; asserts nothing about them.

Drives the test build of the host (the product plus WebDriver control, whose web UI points at
devnet on HOST_E2E_DEVNET_PORT) through host/tests/e2e-ui: sign in, start mining, hide the window,
warm up, then measure. MINING_IDLE_SECONDS (default 600) shortens the measurement."""
import os
import re
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, ".."), os.path.join(here, "../../host/tests/e2e-ui")]
from devnet_session import MINING_ACTIVE, REWARD_TICK, hide_window, sign_in, start_mining  # noqa: E402
from host_driver import Desktop, Devnet, Host, Profile  # noqa: E402
from process_tree import descendants  # noqa: E402

SECONDS = int(os.environ.get("MINING_IDLE_SECONDS", "600"))
WARMUP_SECONDS = 20
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def cpu_of(stat_path):
    """(name, user + system seconds) from a /proc stat file, or None once the task is gone."""
    try:
        with open(stat_path) as stat:
            text = stat.read()
    except OSError:
        return None
    name = text[text.index("(") + 1:text.rindex(")")]
    fields = text.rsplit(")", 1)[1].split()
    return name, (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND


def cpu_sample(pids):
    """Seconds by process (keyed by pid) and by thread (keyed by "process/thread#tid")."""
    processes, threads = {}, {}
    for pid in pids:
        process = cpu_of(f"/proc/{pid}/stat")
        if not process:
            continue
        processes[pid] = process
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            thread = cpu_of(f"/proc/{pid}/task/{tid}/stat")
            if thread:
                threads[f"{process[0]}/{thread[0]}#{tid}"] = thread[1]
    return processes, threads


def used(before, after):
    """CPU seconds spent between two samples, by process name and by thread name."""
    by_process, by_thread = {}, {}
    for pid, (name, seconds) in after[0].items():
        by_process[name] = by_process.get(name, 0) + seconds - before[0].get(pid, (name, 0))[1]
    for key, seconds in after[1].items():
        name = re.sub(r"#\d+$", "", key)
        by_thread[name] = by_thread.get(name, 0) + seconds - before[1].get(key, 0)
    return by_process, by_thread


def main():
    build = os.path.abspath(os.environ.get("BUILD_DIR", "build"))
    binary = os.path.join(build, "host/tests/e2e-ui/tapquarry-automation-devnet")
    port = int(os.environ["DEVNET_PORT"])
    with Desktop() as desktop, Profile() as profile, \
            Devnet(os.path.join(build, "devnet/devnet"), port, ["--sdk-dir", os.path.abspath("sdk/dist")]) as devnet, \
            Host(binary, desktop, profile,
                 send_wm_delete=os.path.join(build, "host/tests/e2e/send_wm_delete")) as host:
        sign_in(host, profile, devnet, "alice")
        start_mining(host)
        hide_window(host)
        time.sleep(WARMUP_SECONDS)

        before = cpu_sample(descendants(host.pid))
        t0 = time.time()
        time.sleep(SECONDS)
        wall = time.time() - t0
        processes, threads = used(before, cpu_sample(descendants(host.pid)))

        def pct(seconds):
            return f"{seconds / wall * 100:.2f}%"

        total = sum(processes.values())
        audio = sum(s for name, s in threads.items() if re.search("webaudio", name, re.I))
        lines = host.timed_log_lines()
        sessions = sum(1 for at, line in lines if line == MINING_ACTIVE and at >= t0)
        ticks = sum(1 for at, line in lines if line == REWARD_TICK and at >= t0)
        print(f"== mining with the window hidden: {wall:.0f} s measured after {WARMUP_SECONDS} s of warm-up")
        print(f"total CPU of the host and its web processes: {total:.2f} s = {pct(total)} of one core (target < 2%)")
        for name, seconds in sorted(processes.items(), key=lambda item: -item[1]):
            print(f"  {name}: {seconds:.2f} s ({pct(seconds)})")
        print("busiest threads:")
        for name, seconds in sorted(threads.items(), key=lambda item: -item[1])[:6]:
            print(f"  {name}: {seconds:.2f} s ({pct(seconds)})")
        print(f"of which WebAudio threads: {pct(audio)}")
        print(f"meanwhile: {sessions} sessions started, {ticks} reward ticks")


if __name__ == "__main__":
    main()
