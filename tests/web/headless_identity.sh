#!/usr/bin/env bash
# The headless mode built for node plays the demo with an input script and
# must give what the native headless program gives for the same input: the
# same trace, dump, screenshot, system data (save0.dat, kaiso.dat) and save
# slot, byte for byte (the slot's save time aside).
#
#   headless_identity.sh NATIVE_VELLUM VELLUM_NODE_JS DEMO_DIR
set -euo pipefail

native="$1"
node_js="$2"
demo="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run() {  # run NAME COMMAND...
  local name="$1"
  shift
  mkdir -p "$work/$name/saves"
  cp -r "$demo" "$work/$name/game"
  printf '[FARSTEAD]\n' >"$work/$name/settings.ini"
  # The input script's observations are written in the current folder.
  (cd "$work/$name" && "$@" --headless --game-dir game --save-dir saves --config settings.ini \
    --input "$here/demo_input.txt" --trace trace.txt --seed 7 >stdout.txt 2>stderr.txt) || {
    echo "FAIL: the $name run ended with status $?" >&2
    cat "$work/$name/stderr.txt" >&2
    return 1
  }
}

run native "$native"
run node node --no-experimental-fetch "$node_js"

# The slot's header starts with the save time: its digits are masked.
mask_time() {
  python3 -c '
import sys
data = bytearray(open(sys.argv[1], "rb").read())
for i in range(min(94, len(data))):
    if 0x30 <= data[i] <= 0x39:
        data[i] = 0x30
sys.stdout.buffer.write(data)' "$1"
}

failed=0
passed=0
check() {  # check NAME FILE_A FILE_B
  if cmp -s "$2" "$3"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $1 differs between the native and the node run" >&2
    cmp "$2" "$3" 2>&1 | head -n 3 >&2 || true
    failed=$((failed + 1))
  fi
}

for f in trace.txt dump.json shot.png saves/save0.dat saves/kaiso.dat; do
  if [ ! -f "$work/native/$f" ]; then
    echo "FAIL: the native run wrote no $f" >&2
    failed=$((failed + 1))
    continue
  fi
  check "$f" "$work/native/$f" "$work/node/$f"
done
slot=saves/save/save99.dat
if [ -f "$work/native/$slot" ] && [ -f "$work/node/$slot" ]; then
  mask_time "$work/native/$slot" >"$work/native.slot"
  mask_time "$work/node/$slot" >"$work/node.slot"
  check "$slot" "$work/native.slot" "$work/node.slot"
else
  echo "FAIL: $slot is missing from a run" >&2
  failed=$((failed + 1))
fi

echo "web-headless: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
