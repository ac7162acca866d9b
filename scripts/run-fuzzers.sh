#!/usr/bin/env bash
# Runs every libFuzzer target found in BUILD/fuzz for SECONDS each, starting
# from its seed corpus in fuzz/corpus/<name>. New inputs go to a scratch
# folder so the committed seeds stay as they are. Prints one line per target
# (runs, coverage, corpus size); the whole log only when a target fails.
#   run-fuzzers.sh [BUILD] [SECONDS] [--keep-corpus] [TARGET...]
# With --keep-corpus the inputs a run found that reach new code are added
# to the seeds (libFuzzer's -merge; the seeds themselves stay), so long runs
# leave their corpora behind. Long runs count SECONDS as CPU time of the
# target, so a busy machine does not shorten them, and run FUZZ_JOBS
# targets at once (default: one).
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
jobs=${FUZZ_JOBS:-1}
[ "$keep" -eq 1 ] || jobs=1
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

# Seconds of CPU time (user and system) process $1 has used so far.
cpu_seconds() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  set -- ${stat##*) }
  echo $(( (${12} + ${13}) / $(getconf CLK_TCK) ))
}

# Runs one target; prints its summary line, or its log and the kept input
# when it found a fault (and returns the fuzzer's status).
run_one() {
  local t=$1 name seeds scratch log status=0 pid used=""
  name=$(basename "$t")
  name=${name%_fuzz}
  seeds="$root/fuzz/corpus/$name"
  scratch=$(mktemp -d)
  log="$scratch.log"
  local args=("$scratch")
  [ -d "$seeds" ] && args+=("$seeds")
  if [ "$keep" -eq 1 ]; then
    # Stopped by SIGINT once it has had its CPU time; the wall-clock limit
    # only guards against a machine too busy to ever give it that.
    "$t" -max_total_time=$(( seconds * 6 )) -print_final_stats=1 -rss_limit_mb=4096 \
      -artifact_prefix="$scratch.crash-" "${args[@]}" >"$log" 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
      used=$(cpu_seconds "$pid" || echo 0)
      if [ "$used" -ge "$seconds" ]; then
        kill -INT "$pid" 2>/dev/null || true
        break
      fi
      sleep 2
    done
    wait "$pid" || status=$?
    # libFuzzer leaves with 72 when interrupted, which is the normal end here.
    if [ "$status" -eq 72 ] && grep -q 'run interrupted' "$log"; then
      status=0
    fi
  else
    "$t" -max_total_time="$seconds" -print_final_stats=0 -rss_limit_mb=4096 \
      -artifact_prefix="$scratch.crash-" "${args[@]}" >"$log" 2>&1 || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    echo "fuzz target $name failed (status $status); its log:"
    tail -n 60 "$log"
    local crash kept
    for crash in "$scratch".crash-*; do
      kept="$root/build/fuzz-findings/$name-$(basename "$crash")"
      mkdir -p "$(dirname "$kept")"
      cp "$crash" "$kept"
      echo "the input that failed is kept in $kept"
    done
    rm -rf "$scratch" "$log" "$scratch".crash-*
    return "$status"
  fi
  # The last status line: "#RUNS DONE cov: E ft: F corp: N/SIZE ..."
  local summary runs cov corp took
  summary=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  runs=$(sed -nE 's/^stat::number_of_executed_units: ([0-9]+)/\1/p' "$log" | tail -n 1)
  [ -n "$runs" ] || runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$summary")
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$summary")
  corp=$(sed -nE 's/.* corp: ([0-9]+)\/.*/\1/p' <<<"$summary")
  took="${seconds}s"
  [ "$keep" -eq 1 ] && took="${used:-?} CPU-s"
  printf '%-17s %10s runs in %s, %5s edges, corpus %s\n' "$name" "${runs:-?}" "$took" "${cov:-?}" "${corp:-?}"
  if [ "$keep" -eq 1 ]; then
    mkdir -p "$seeds"
    "$t" -merge=1 -rss_limit_mb=4096 "$seeds" "$scratch" >/dev/null 2>&1
    echo "                  corpus kept: $(ls "$seeds" | wc -l) inputs in fuzz/corpus/$name"
  fi
  rm -rf "$scratch" "$log"
}

if [ "$jobs" -le 1 ]; then
  for t in "${targets[@]}"; do run_one "$t"; done
  exit 0
fi
# Several at once: each target's lines are printed together when it ends.
failed=0
outs=$(mktemp -d)
running=0
# Waits for one target to end and prints what it said.
reap() {
  wait -n || failed=1
  running=$((running - 1))
  cat "$outs"/*.done 2>/dev/null || true
  rm -f "$outs"/*.done
}
for t in "${targets[@]}"; do
  [ "$running" -lt "$jobs" ] || reap
  name=$(basename "$t")
  ( run_one "$t" >"$outs/$name.out" 2>&1; s=$?; mv "$outs/$name.out" "$outs/$name.done"; exit $s ) &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do reap; done
rm -rf "$outs"
exit "$failed"
