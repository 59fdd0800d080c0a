#!/usr/bin/env bash
# Update benchmarks, side by side in one run:
#  1. verification of a 200 MB archive by the update verifier vs `b2sum` of the same file (medians of
#     ROUNDS runs each, alternating, warm page cache; the verifier's BLAKE2b-512 pass is the same work
#     b2sum does, plus two Ed25519 checks), in wall time and in CPU time, with the load beside;
#  2. download-to-restart of the real release archive from devnet (bench/update/restart_bench.py);
#     VERIFY_ONLY=1 skips it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
rounds="${ROUNDS:-15}"
size_mb="${SIZE_MB:-200}"

cmake --build "$build_dir" --target tapquarry_bench_verify tapquarry_bench_install -j "${JOBS:-2}" > /dev/null
verify="$build_dir/host/bench-update/tapquarry_bench_verify"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

name="tapquarry-9.9.9-linux-x86_64.tar.gz"
head -c "${size_mb}M" /dev/urandom > "$work/$name"
minisign -G -W -p "$work/bench.pub" -s "$work/bench.key" > /dev/null
minisign -S -s "$work/bench.key" -t "version:9.9.9 file:$name" -x "$work/$name.minisig" -m "$work/$name" > /dev/null
cat "$work/$name" > /dev/null  # warm the page cache for both

# Both sides run as processes, alternately, so that a burst of load from elsewhere hits both alike.
# Wall time is what a user waits; CPU time (user + system) is the work itself and holds still on a
# machine others share, so the ratio is given for both.
python3 - "$size_mb" "$rounds" "$verify" "$work" "$name" <<'PY'
import os, resource, statistics, subprocess, sys, time
size, rounds, verify, work, name = float(sys.argv[1]), int(sys.argv[2]), *sys.argv[3:]
archive = os.path.join(work, name)
commands = {
    "verifier": [verify, os.path.join(work, "bench.pub"), archive, archive + ".minisig", "9.9.9"],
    "b2sum": ["b2sum", archive],
}
wall = {side: [] for side in commands}
cpu = {side: [] for side in commands}
for _ in range(rounds):
    for side, command in commands.items():
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        wall[side].append(time.monotonic() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu[side].append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)

def line(label, times):
    v, b = statistics.median(times["verifier"]), statistics.median(times["b2sum"])
    spread = lambda xs: f"{min(xs):.3f}-{max(xs):.3f}"
    print(f"[bench update] verify {size:.0f} MB, {label} (median of {rounds}): verifier {v:.3f} s "
          f"({size / v:.0f} MB/s, {spread(times['verifier'])}) · b2sum {b:.3f} s ({size / b:.0f} MB/s, "
          f"{spread(times['b2sum'])}) · verifier at {100 * b / v:.0f}% of b2sum's speed")

line("wall time", wall)
line("CPU time", cpu)
print(f"[bench update] load while measuring: {open('/proc/loadavg').read().split()[0]} "
      f"on {os.cpu_count()} cores")
PY

if [ -z "${VERIFY_ONLY:-}" ] && [ -x "$build_dir/devnet/devnet" ] && [ -x "$build_dir/host/tapquarry" ]; then
  dbus-run-session -- xvfb-run -a python3 "$root/bench/update/restart_bench.py" --root "$root" \
    --build "$build_dir" 2> >(grep -v -e '^dbus-daemon' -e 'SpiRegistry' >&2)
fi
