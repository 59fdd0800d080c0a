#!/usr/bin/env bash
# Installs what the project needs from Debian's packages and npm.
# Idempotent and quick when everything is already present.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

missing=()
while read -r pkg; do
  pkg="${pkg%%#*}"; pkg="${pkg//[[:space:]]/}"
  [ -n "$pkg" ] || continue
  status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done < "$root/scripts/apt-packages.txt"

if [ ${#missing[@]} -gt 0 ]; then
  echo "[bootstrap] installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Source packages of the libraries the Windows build cross-builds (scripts/windows-deps.sh).
src_list=/etc/apt/sources.list.d/tapquarry-src.sources
if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
  echo "[bootstrap] adding Debian's source packages (deb-src) for the Windows build"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm bookworm-updates" \
    "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo_cmd tee "$src_list" >/dev/null
  $sudo_cmd apt-get update -qq
fi
command -v dotnet >/dev/null || echo "[bootstrap] warning: dotnet (the .NET SDK) is missing; the Windows build fetches the WebView2 SDK with it" >&2

# npm projects: install when the lock file changed since the last install.
for dir in ui ui/lint sdk devnet/tests bench; do
  [ -f "$root/$dir/package.json" ] || continue
  stamp="$root/$dir/node_modules/.bootstrap-stamp"
  lock="$root/$dir/package-lock.json"
  if [ ! -f "$stamp" ] || [ "$lock" -nt "$stamp" ] || [ "$root/$dir/package.json" -nt "$stamp" ]; then
    echo "[bootstrap] npm install in $dir"
    if [ -f "$lock" ]; then
      (cd "$root/$dir" && npm ci --no-audit --no-fund --loglevel=error)
    else
      (cd "$root/$dir" && npm install --no-audit --no-fund --loglevel=error)
    fi
    touch "$stamp"
  fi
done
