#!/usr/bin/env bash
# Runs a benchmark written as a Vitest file with the UI's modules and prints only its figures
# (the lines from the first "== " heading on). Usage: vitest-bench.sh <bench folder>
set -euo pipefail
bench_dir="$(cd "$1" && pwd)"
cd "$(dirname "$0")/../ui"
[ -d node_modules ] || npm ci --silent
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
if npx vitest run --config "$bench_dir/vitest.config.mjs" --root . --reporter=dot > "$out" 2>&1; then
  sed -n '/^== /,$p' "$out" | grep -v -E '^\s*$|Test Files|Tests |Start at|Duration|^\S*[·x]\S*$'
else
  cat "$out"
  exit 1
fi
