#!/usr/bin/env bash
# The one way the web UI is built, for the product and for every test that needs a built UI:
#   scripts/build-ui.sh [--devnet-port PORT [--games-port PORT]] OUT_DIR
# Build settings come from the settings file (scripts/settings.sh); --devnet-port points every server
# and network address at a loopback devnet on PORT instead, for test-only builds, and --games-port the
# origin a browser's hub frames games from (without it, games run from the devnet's own origin). The SDK must be built
# first: the UI embeds the digests of sdk/dist, and a UI without them could never load the SDK.
set -euo pipefail
source "$(dirname "$0")/settings.sh"

usage() { echo "usage: $0 [--devnet-port PORT [--games-port PORT]] OUT_DIR" >&2; exit 2; }
devnet_port=""
games_port=""
out_dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --devnet-port) [ $# -ge 2 ] || usage; devnet_port="$2"; shift 2 ;;
    --games-port) [ $# -ge 2 ] || usage; games_port="$2"; shift 2 ;;
    -h|--help) usage ;;
    -*) echo "[build-ui] unknown option: $1" >&2; usage ;;
    *) [ -z "$out_dir" ] || usage; out_dir="$1"; shift ;;
  esac
done
[ -n "$out_dir" ] || usage
out_dir="$(realpath -m "$out_dir")"

if [ -n "$devnet_port" ]; then
  origin="http://127.0.0.1:$devnet_port"
  export VITE_SERVER_ORIGIN="$origin" VITE_MAINNET_ENDPOINT="$origin" VITE_ARCHIVE_ENDPOINT="$origin"
  export VITE_WALLET_LINK_SERVICE="$origin" VITE_WALLET_ANDROID_APK="$origin/download/bv-wallet.apk"
  # A second host name, so that endpoint rotation is exercised as with the product's settings.
  export VITE_BLOCK_MANAGER_ENDPOINT="http://localhost:$devnet_port"
  export VITE_ANALYTICS_KEY=""
  export VITE_GAMES_ORIGIN="${games_port:+http://127.0.0.1:$games_port}"
fi

digests_file="$root/sdk/dist/digests.json"
sdk_digests() { node -e '
  const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  for (const name of ["quill_sdk.js", "quill_sdk_bg.wasm"]) {
    if (!/^[0-9a-f]{64}$/i.test(d[name] ?? "")) { console.error(`no digest for ${name}`); process.exit(1); }
    console.log(d[name].toLowerCase());
  }' "$digests_file"; }
[ -f "$digests_file" ] || { echo "[build-ui] $digests_file is missing: build the SDK first (target sdk_wasm)" >&2; exit 1; }
digests="$(sdk_digests)" || { echo "[build-ui] $digests_file is incomplete" >&2; exit 1; }

cd "$root/ui"
node node_modules/vite/bin/vite.js build --outDir "$out_dir" --emptyOutDir --logLevel error

# The build must carry what it was given: a UI without the SDK's digests fails every SDK load.
for digest in $digests; do
  grep -rqF "$digest" "$out_dir" --include='*.js' \
    || { echo "[build-ui] the UI built in $out_dir lacks the SDK digest $digest" >&2; exit 1; }
done
