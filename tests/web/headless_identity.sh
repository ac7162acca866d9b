#!/usr/bin/env bash
# The headless mode built for node plays the demo with an input script and
# must give what the native headless program gives for the same input: the
# same trace, dump, system data (save0.dat, kaiso.dat) and save slot, byte
# for byte (the slot's save time aside). The screenshot may differ in a
# handful of text pixels by a level or two of coverage (FreeType's
# arithmetic where `long` has 32 bits), no more.
#
#   headless_identity.sh NATIVE_VELLUM VELLUM_NODE_JS DEMO_DIR
set -euo pipefail

native="$(realpath "$1")"
node_js="$(realpath "$2")"
demo="$(realpath "$3")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# Both runs play in the same folder (its path shows in the dump), one after
# the other; each one's files are then moved aside.
run() {  # run NAME COMMAND...
  local name="$1"
  shift
  local at="$work/play"
  rm -rf "$at"
  mkdir -p "$at/saves"
  cp -r "$demo" "$at/game"
  printf '[FARSTEAD]\n' >"$at/settings.ini"
  # The input script's observations are written in the current folder.
  (cd "$at" && "$@" --headless --game-dir game --save-dir saves --config settings.ini \
    --input "$here/demo_input.txt" --trace trace.txt --seed 7 >stdout.txt 2>stderr.txt) || {
    echo "FAIL: the $name run ended with status $?" >&2
    cat "$at/stderr.txt" >&2
    return 1
  }
  mv "$at" "$work/$name"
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

for f in trace.txt dump.json saves/save0.dat saves/kaiso.dat; do
  if [ ! -f "$work/native/$f" ]; then
    echo "FAIL: the native run wrote no $f" >&2
    failed=$((failed + 1))
    continue
  fi
  check "$f" "$work/native/$f" "$work/node/$f"
done
# The screenshots: PNG decoded, pixels compared.
if python3 - "$work/native/shot.png" "$work/node/shot.png" <<'PY'
import struct, sys, zlib

def rows(path):
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, out, prev, i = zlib.decompress(idat), width * 3, [], bytearray(width * 3), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = prev[x]
            c = prev[x - 3] if x >= 3 else 0
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out.append(bytes(line))
        prev = line
    return width, height, out

wa, ha, a = rows(sys.argv[1])
wb, hb, b = rows(sys.argv[2])
if (wa, ha) != (wb, hb):
    sys.exit(f"sizes differ: {wa}x{ha} and {wb}x{hb}")
pixels = worst = 0
for ra, rb in zip(a, b):
    if ra != rb:
        for x in range(0, len(ra), 3):
            d = max(abs(ra[x + k] - rb[x + k]) for k in range(3))
            if d:
                pixels += 1
                worst = max(worst, d)
print(f"screenshots: {pixels} pixels differ, by at most {worst}")
sys.exit(0 if pixels <= 16 and worst <= 8 else 1)
PY
then
  passed=$((passed + 1))
else
  echo "FAIL: the screenshots differ beyond a few text pixels" >&2
  failed=$((failed + 1))
fi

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
