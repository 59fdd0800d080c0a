"""Download-to-restart time of a real release: `make install` of this build into a temporary prefix,
the same build packaged as the next version and published by devnet, then the update steps (manifest,
download, verification, unpack, switch) followed by the new version's start until its window is ready.
Prints per-round figures and medians."""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_line(proc, needle, timeout):
    deadline = time.monotonic() + timeout
    for line in proc.stdout:
        if needle in line:
            return True
        if time.monotonic() > deadline:
            break
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=int(os.environ.get("ROUNDS", "5")))
    args = parser.parse_args()
    env = dict(os.environ)
    settings = subprocess.run(["bash", "-c", f"source {args.root}/scripts/settings.sh && "
                               "echo $APP_VERSION && echo $UPDATE_PUBKEY"], capture_output=True, text=True,
                              check=True).stdout.split()
    version, pubkey = settings[0], settings[1]
    next_version = ".".join(version.split(".")[:2] + [str(int(version.split(".")[2]) + 1)])
    work = tempfile.mkdtemp(prefix="tapquarry-bench-update-")
    port = free_port()
    origin = f"http://127.0.0.1:{port}"
    releases = os.path.join(work, "releases")
    try:
        # The next version's archive: this build's tree under the next version's name and signature.
        subprocess.run(["bash", "-c", f"source {args.root}/scripts/settings.sh && "
                        f"{args.root}/scripts/release-tree.sh {args.build}/host/tapquarry {work}/tree && "
                        f"mkdir -p {releases}/downloads && cd {work}/tree && "
                        f"tar --format=ustar --owner=0 --group=0 -czf {releases}/downloads/a.tar.gz . && "
                        f"mv {releases}/downloads/a.tar.gz {releases}/downloads/tapquarry-{next_version}-linux-x86_64.tar.gz"],
                       check=True)
        name = f"tapquarry-{next_version}-linux-x86_64.tar.gz"
        archive = os.path.join(releases, "downloads", name)
        key = subprocess.run(["bash", "-c", f"source {args.root}/scripts/settings.sh && echo $UPDATE_SIGNING_KEY"],
                             capture_output=True, text=True, check=True).stdout.strip()
        subprocess.run(["minisign", "-S", "-s", key, "-t", f"version:{next_version} file:{name}",
                        "-x", archive + ".minisig", "-m", archive], check=True, stdout=subprocess.DEVNULL)
        import json
        with open(os.path.join(releases, "deskapp-latest.json"), "w") as f:
            json.dump({"version": next_version, "platforms": {"linux-x86_64": {
                "url": f"{origin}/download/{name}", "signature": open(archive + ".minisig").read()}}}, f)
        shutil.copy(os.path.join(args.root, "devnet/releases/version.json"), releases)
        size_mb = os.path.getsize(archive) / 1e6

        devnet = subprocess.Popen([f"{args.build}/devnet/devnet", "--port", str(port), "--data", ":memory:",
                                   "--releases-dir", releases], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  text=True)
        if not wait_for_line(devnet, "devnet listening", 30):
            sys.exit("devnet did not start")
        installs, starts = [], []
        try:
            for _ in range(args.rounds):
                prefix = os.path.join(work, "prefix")
                shutil.rmtree(prefix, ignore_errors=True)
                subprocess.run([f"{args.root}/scripts/install.sh"], env={**env, "PREFIX": prefix},
                               check=True, stdout=subprocess.DEVNULL)
                took = subprocess.run([f"{args.build}/host/bench-update/tapquarry_bench_install",
                                       f"{origin}/api/version/deskapp-latest", pubkey, version,
                                       os.path.join(prefix, "lib/tapquarry")], capture_output=True, text=True)
                if took.returncode != 0:
                    sys.exit("update failed: " + took.stderr)
                installs.append(float(took.stdout))
                home = os.path.join(work, "home")
                shutil.rmtree(home, ignore_errors=True)
                os.makedirs(os.path.join(home, "run"), mode=0o700)
                start = time.monotonic()
                app = subprocess.Popen([os.path.join(prefix, "bin/tapquarry")], stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT, text=True,
                                       env={**env, "HOME": home, "XDG_DATA_HOME": home, "XDG_CONFIG_HOME": home,
                                            "XDG_RUNTIME_DIR": os.path.join(home, "run")})
                ready = wait_for_line(app, "window_ready called", 60)
                starts.append(time.monotonic() - start)
                app.kill()
                app.wait()
                if not ready:
                    sys.exit("the new version did not report window_ready")
                print(f"[bench update] round: update steps {installs[-1]:.2f} s · new version to window_ready "
                      f"{starts[-1]:.2f} s")
        finally:
            devnet.kill()
            devnet.wait()
        i, s = statistics.median(installs), statistics.median(starts)
        print(f"[bench update] download-to-restart of the {size_mb:.1f} MB release archive: median {i + s:.2f} s "
              f"(update steps {i:.2f} s + start of the new version {s:.2f} s), {args.rounds} rounds")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
