#!/usr/bin/env bash
# Update benchmarks, side by side in one run:
#  1. verification of a 200 MB archive by the update verifier vs `b2sum` of the same file (medians of
#     ROUNDS runs, warm page cache; the verifier's BLAKE2b-512 pass is the same work b2sum does);
#  2. download-to-restart of the real release archive from devnet (bench/update/restart_bench.py).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
rounds="${ROUNDS:-5}"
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

verifier_times=()
b2sum_times=()
for _ in $(seq "$rounds"); do
  verifier_times+=("$("$verify" "$work/bench.pub" "$work/$name" "$work/$name.minisig" 9.9.9)")
  b2sum_times+=("$(python3 -c 'import subprocess, sys, time
t = time.monotonic(); subprocess.run(["b2sum", sys.argv[1]], stdout=subprocess.DEVNULL, check=True)
print(time.monotonic() - t)' "$work/$name")")
done

python3 - "$size_mb" "${verifier_times[*]}" "${b2sum_times[*]}" <<'PY'
import statistics, sys
size = float(sys.argv[1])
verifier = [float(x) for x in sys.argv[2].split()]
b2sum = [float(x) for x in sys.argv[3].split()]
v, b = statistics.median(verifier), statistics.median(b2sum)
print(f"[bench update] verify {size:.0f} MB: verifier median {v:.3f} s ({size / v:.0f} MB/s) · "
      f"b2sum median {b:.3f} s ({size / b:.0f} MB/s) · verifier at {100 * b / v:.0f}% of b2sum's speed")
PY

if [ -x "$build_dir/devnet/devnet" ] && [ -x "$build_dir/host/tapquarry" ]; then
  dbus-run-session -- xvfb-run -a python3 "$root/bench/update/restart_bench.py" --root "$root" \
    --build "$build_dir" 2> >(grep -v -e '^dbus-daemon' -e 'SpiRegistry' >&2)
fi
