#!/usr/bin/env bash
# Random play on the demo for a long stretch of virtual time (default one
# hour) with the release build, then checks the report: every minute the
# player ran, took input and changed state, and its resident memory stayed
# within a few MB of what it held after the first minute.
#   scripts/monkey.sh [BUILD_DIR] [MINUTES] [SEED]
set -euo pipefail
build=${1:-build/release}
minutes=${2:-60}
seed=${3:-1}
demo="$build/demo-game"
[ -d "$demo" ] || demo=build/demo
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$demo" "$scratch/game"
echo "monkey: $minutes virtual minutes on the demo, seed $seed"
"$build/vellum" --headless --game-dir "$scratch/game" --config "$scratch/settings.ini" \
  --save-dir "$scratch/saves" --monkey "$seed" --monkey-report "$scratch/report.txt" \
  --max-ms $((minutes * 60000 + 1000)) 2>"$scratch/err.txt"
python3 - "$scratch/report.txt" "$minutes" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
want = int(sys.argv[2])
problems = []
if len(rows) < want:
    problems.append(f"the run reported {len(rows)} minutes of {want}")
for before, now in zip(rows, rows[1:]):
    m = now["t"] // 60000
    if now["pumps"] <= before["pumps"] or now["ticks"] <= before["ticks"]:
        problems.append(f"minute {m}: the loop or the clock stood still")
    if now["events"] <= before["events"]:
        problems.append(f"minute {m}: no input was delivered")
    if not now["changed"]:
        problems.append(f"minute {m}: nothing changed")
base = rows[0]["rss_kb"] if rows else 0
peak = max((r["rss_kb"] for r in rows), default=0)
heap = [r["heap_kb"] for r in rows]
print(f"resident memory after the first minute {base / 1024:.1f} MB, peak {peak / 1024:.1f} MB; "
      f"heap in use {min(heap, default=0) / 1024:.1f}..{max(heap, default=0) / 1024:.1f} MB")
if peak - base > 8 * 1024:
    problems.append(f"resident memory grew by {(peak - base) / 1024:.1f} MB")
for p in problems:
    print("monkey:", p)
sys.exit(1 if problems else 0)
PY
echo "monkey: the player stayed responsive with flat memory"
