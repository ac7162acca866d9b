#!/usr/bin/env bash
# Runs every libFuzzer target found in BUILD/fuzz for SECONDS each, starting
# from its seed corpus in fuzz/corpus/<name>. New inputs go to a scratch
# folder so the committed seeds stay as they are.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets built"
  exit 0
fi
for t in "${targets[@]}"; do
  name=$(basename "$t")
  name=${name%_fuzz}
  seeds="$root/fuzz/corpus/$name"
  scratch=$(mktemp -d)
  echo "== fuzzing $name for ${seconds}s"
  args=("$scratch")
  [ -d "$seeds" ] && args+=("$seeds")
  "$t" -max_total_time="$seconds" -print_final_stats=0 -rss_limit_mb=4096 "${args[@]}" 2>&1 | tail -n 3
  status=${PIPESTATUS[0]}
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "fuzz target $name failed"
    exit "$status"
  fi
done
