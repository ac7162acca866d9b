#!/usr/bin/env bash
# Runs every libFuzzer target found in BUILD/fuzz for SECONDS each, starting
# from its seed corpus in fuzz/corpus/<name>. New inputs go to a scratch
# folder so the committed seeds stay as they are. Prints one line per target
# (runs, coverage, corpus size); the whole log only when a target fails.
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
  log="$scratch.log"
  args=("$scratch")
  [ -d "$seeds" ] && args+=("$seeds")
  status=0
  "$t" -max_total_time="$seconds" -print_final_stats=0 -rss_limit_mb=4096 \
    -artifact_prefix="$scratch.crash-" "${args[@]}" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "fuzz target $name failed (status $status); its log:"
    tail -n 60 "$log"
    for crash in "$scratch".crash-*; do
      keep="$root/build/fuzz-findings/$name-$(basename "$crash")"
      mkdir -p "$(dirname "$keep")"
      cp "$crash" "$keep"
      echo "the input that failed is kept in $keep"
    done
    rm -rf "$scratch" "$log" "$scratch".crash-*
    exit "$status"
  fi
  # The last status line: "#RUNS DONE cov: E ft: F corp: N/SIZE ..."
  summary=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$summary")
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$summary")
  corp=$(sed -nE 's/.* corp: ([0-9]+)\/.*/\1/p' <<<"$summary")
  printf '%-16s %8s runs in %ss, %5s edges, corpus %s\n' "$name" "${runs:-?}" "$seconds" "${cov:-?}" "${corp:-?}"
  rm -rf "$scratch" "$log"
done
