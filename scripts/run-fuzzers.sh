#!/usr/bin/env bash
# Runs every libFuzzer target found in BUILD/fuzz for SECONDS each, starting
# from its seed corpus in fuzz/corpus/<name>. New inputs go to a scratch
# folder so the committed seeds stay as they are. Prints one line per target
# (runs, coverage, corpus size); the whole log only when a target fails.
#   run-fuzzers.sh [BUILD] [SECONDS] [--keep-corpus] [TARGET...]
# With --keep-corpus the inputs a run found that reach new code are added
# to the seeds (libFuzzer's -merge; the seeds themselves stay), so long runs
# leave their corpora behind.
# TARGET names (e.g. picture_codec) pick some targets instead of all.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
keep=0
if [ "${1:-}" = "--keep-corpus" ]; then
  keep=1
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
if [ $# -gt 0 ]; then
  targets=()
  for name in "$@"; do targets+=("$build/fuzz/${name}_fuzz"); done
else
  targets=("$build"/fuzz/*_fuzz)
fi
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
  if [ "$keep" -eq 1 ]; then
    mkdir -p "$seeds"
    "$t" -merge=1 -rss_limit_mb=4096 "$seeds" "$scratch" >/dev/null 2>&1
    echo "                 corpus kept: $(ls "$seeds" | wc -l) inputs in fuzz/corpus/$name"
  fi
  rm -rf "$scratch" "$log"
done
