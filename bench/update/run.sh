#!/usr/bin/env bash
# Update benchmarks, side by side in one run:
#  1. verification of a 200 MB archive by the update verifier vs `b2sum` of the same file (medians of
#     ROUNDS runs each, alternating, warm page cache; the verifier's BLAKE2b-512 pass is the same work
#     b2sum does, plus two Ed25519 checks), in wall time and in CPU time, with the load beside;
#  2. verification of the Windows installer (made from the Windows build with the installer script):
#     the same verifier built natively vs `b2sum` of that file, and the Windows build of the verifier
#     under Wine beside the native one (each timing itself inside the process, so Wine's start-up is
#     not counted); skipped without a Windows build (scripts/build-windows.sh);
#  3. download-to-restart of the real release archive from devnet (bench/update/restart_bench.py);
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
# side_by_side <label> <MB> <rounds> <file> <signature> <version> <times>: the verifier and b2sum as
# processes, each going over the file <times> times.
side_by_side() {
python3 - "$@" "$verify" "$work" <<'PY'
import os, resource, statistics, subprocess, sys, time
label, size, rounds, archive, signature, version, times, verify, work = sys.argv[1:]
size, rounds, times = float(size), int(rounds), int(times)
commands = {
    "verifier": [verify, os.path.join(work, "bench.pub"), archive, signature, version, str(times)],
    "b2sum": ["b2sum", *[archive] * times],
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

def line(kind, times_of):
    v, b = statistics.median(times_of["verifier"]), statistics.median(times_of["b2sum"])
    spread = lambda xs: f"{min(xs):.3f}-{max(xs):.3f}"
    size_read = size * times
    what = f"{size:.1f} MB" + (f" × {times}" if times > 1 else "")
    print(f"[bench update] verify {label} ({what}), {kind} (median of {rounds}): verifier {v:.3f} s "
          f"({size_read / v:.0f} MB/s, {spread(times_of['verifier'])}) · b2sum {b:.3f} s ({size_read / b:.0f} MB/s, "
          f"{spread(times_of['b2sum'])}) · verifier at {100 * b / v:.0f}% of b2sum's speed")

line("wall time", wall)
line("CPU time", cpu)
print(f"[bench update] load while measuring: {open('/proc/loadavg').read().split()[0]} "
      f"on {os.cpu_count()} cores")
PY
}

side_by_side "a release archive" "$size_mb" "$rounds" "$work/$name" "$work/$name.minisig" 9.9.9 1

# The Windows installer: small, so each process goes over it 20 times and start-up does not decide.
windows_build="$build_dir/windows-cmake"
if [ -f "$build_dir/windows/tapquarry.exe" ] && [ -f "$windows_build/CMakeCache.txt" ]; then
  setup="Tapquarry-9.9.9-setup.exe"
  "$root/host/installer/windows/build-installer.sh" "$build_dir/windows" 9.9.9 "$work/$setup" > /dev/null
  minisign -S -s "$work/bench.key" -t "version:9.9.9 file:$setup" -x "$work/$setup.minisig" -m "$work/$setup" > /dev/null
  setup_mb="$(python3 -c "import os,sys; print(os.path.getsize(sys.argv[1]) / 1048576)" "$work/$setup")"
  side_by_side "the Windows installer" "$setup_mb" "$rounds" "$work/$setup" "$work/$setup.minisig" 9.9.9 20

  # The Windows build of the verifier under Wine, each side timing only its verification.
  cmake --build "$windows_build" --target tapquarry_bench_verify -j "${JOBS:-2}" > /dev/null
  prefix="$windows_build/host/tests/windows/wine-prefix"
  if [ ! -f "$prefix/system.reg" ]; then
    prefix="$work/wine-prefix"
    "$root/host/tests/windows/wine_prefix.sh" "$prefix"
  fi
  python3 - "$verify" "$windows_build/host/bench-update/tapquarry_bench_verify.exe" "$work" "$setup" \
    "$prefix" "$root/host/tests/windows/wine_run.sh" "$setup_mb" "${WINE_ROUNDS:-15}" <<'PY'
import os, statistics, subprocess, sys
native, windows, work, setup, prefix, wine_run, size, rounds = sys.argv[1:]
size, rounds = float(size), int(rounds)
z = lambda path: "Z:" + path.replace("/", "\\")
files = [os.path.join(work, "bench.pub"), os.path.join(work, setup), os.path.join(work, setup + ".minisig")]
runs = {"native": [native, *files, "9.9.9", "20"], "Wine": [wine_run, windows, *map(z, files), "9.9.9", "20"]}
took = {side: [] for side in runs}
for _ in range(rounds):
    for side, command in runs.items():
        answer = subprocess.run(command, capture_output=True, text=True, check=True,
                                env={**os.environ, "TAPQUARRY_WINEPREFIX": prefix})
        took[side].append(float(answer.stdout.split()[-1]))
n, w = statistics.median(took["native"]), statistics.median(took["Wine"])
print(f"[bench update] verify the Windows installer ({size:.1f} MB × 20), inside the process (median of {rounds}): "
      f"Windows build under Wine {w:.3f} s ({20 * size / w:.0f} MB/s) · native build {n:.3f} s "
      f"({20 * size / n:.0f} MB/s) · Wine at {100 * n / w:.0f}% of native")
PY
else
  echo "[bench update] no Windows build (scripts/build-windows.sh): the installer figures are left out"
fi

if [ -z "${VERIFY_ONLY:-}" ] && [ -x "$build_dir/devnet/devnet" ] && [ -x "$build_dir/host/tapquarry" ]; then
  dbus-run-session -- xvfb-run -a python3 "$root/bench/update/restart_bench.py" --root "$root" \
    --build "$build_dir" 2> >(grep -v -e '^dbus-daemon' -e 'SpiRegistry' >&2)
fi
