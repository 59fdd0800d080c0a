#!/usr/bin/env bash
# Prints the update public key setting (the minisign public key file in base64) for a signing key,
# making an unencrypted key pair first when the key file does not exist (devnet builds only;
# production settings name their own key pair).
set -euo pipefail
secret="$1"
public="${secret%.key}.pub"
if [ ! -f "$secret" ]; then
  mkdir -p "$(dirname "$secret")"
  minisign -G -W -p "$public" -s "$secret" >/dev/null
  chmod 0600 "$secret"
fi
[ -f "$public" ] || minisign -R -s "$secret" -p "$public" >/dev/null
base64 -w0 "$public"
