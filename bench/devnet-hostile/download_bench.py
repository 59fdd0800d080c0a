#!/usr/bin/env python3
"""devnet serving a 50 MB download to 20 clients that never read: its resident memory, how long health
takes meanwhile, and what HEAD and a 1-byte Range cost. Prints figures; asserts nothing."""
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

SIZE = 50 * 1024 * 1024
READERS = 20


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def timed_request(port, request):
    """Milliseconds until the whole answer to one request has arrived."""
    start = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
        s.sendall(request.encode())
        while s.recv(65536):
            pass
    return (time.perf_counter() - start) * 1000


def main():
    devnet = sys.argv[1]
    work = tempfile.mkdtemp(prefix="devnet-download-bench-")
    try:
        os.makedirs(os.path.join(work, "downloads"))
        with open(os.path.join(work, "downloads", "big.bin"), "wb") as f:
            f.write(os.urandom(SIZE))
        process = subprocess.Popen([devnet, "--port", "0", "--data", ":memory:", "--releases-dir", work],
                                   stdout=subprocess.PIPE, text=True)
        port = None
        for line in process.stdout:
            found = re.search(r"devnet listening on http://127\.0\.0\.1:(\d+)", line)
            if found:
                port = int(found.group(1))
                break
        if port is None:
            raise SystemExit("devnet did not start")
        try:
            ask = "{} /download/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n{}\r\n"
            head = statistics.median(timed_request(port, ask.format("HEAD", "")) for _ in range(5))
            one = statistics.median(timed_request(port, ask.format("GET", "Range: bytes=1000-1000\r\n")) for _ in range(5))
            before = resident_mib(process.pid)
            readers = []
            for _ in range(READERS):
                s = socket.socket()
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                s.connect(("127.0.0.1", port))
                s.sendall(ask.format("GET", "").encode())
                readers.append(s)
            time.sleep(1.0)
            health = "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
            health_ms = statistics.median(timed_request(port, health) for _ in range(10))
            after = resident_mib(process.pid)
            for s in readers:
                s.close()
        finally:
            process.terminate()
            process.wait(timeout=10)
        print(f"load: {os.getloadavg()[0]:.1f}")
        print(f"resident memory: {before:.1f} MiB before, {after:.1f} MiB with {READERS} idle readers of 50 MB")
        print(f"health with the idle readers: {health_ms:.1f} ms (median of 10)")
        print(f"HEAD of the 50 MB file: {head:.2f} ms, 1-byte Range: {one:.2f} ms (medians of 5)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
