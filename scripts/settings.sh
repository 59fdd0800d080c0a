# Sourced by the build scripts: exports config/devnet.env, and each value again as VITE_<name> for the UI.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
settings_file="${TAPQUARRY_SETTINGS:-$root/config/devnet.env}"
set -a
# shellcheck disable=SC1090
source "$settings_file"
set +a
if [ -z "${UPDATE_PUBKEY:-}" ] && [ -n "${UPDATE_SIGNING_KEY:-}" ] && command -v minisign >/dev/null; then
  UPDATE_PUBKEY="$("$root/scripts/update-key.sh" "$UPDATE_SIGNING_KEY")"
fi
setting_names=$(grep -E '^[A-Z_]+=' "$settings_file" | cut -d= -f1)
cmake_settings=()
for name in $setting_names; do
  export "VITE_$name=${!name}"
  cmake_settings+=("-D$name=${!name}")
done
