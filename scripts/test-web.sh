#!/usr/bin/env bash
# The browser build's tests, after `make web`:
#  1. the headless mode built for node plays the demo with an input script
#     and gives the same trace, dump, screenshot, system data and save slot
#     as the native headless program;
#  2. the page in Debian's headless Chromium (puppeteer-core from npm) at a
#     phone's viewport with touch: title, name dialog, story, quick save,
#     reload, the save found. Screenshots go to build/web-test/.
# A step that cannot run at all here says why and is skipped; one that runs
# and fails fails the whole.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
status=0

native=build/release/vellum
node_js=build/wasm/vellum-node.js
if [ ! -x "$native" ] || [ ! -f "$node_js" ] || [ ! -f build/demo/vg_data.vlm ]; then
  echo "test-web: run 'make web' first ($native, $node_js and build/demo are needed)" >&2
  exit 1
fi

echo "== the headless mode under node against the native program"
tests/web/headless_identity.sh "$native" "$node_js" build/demo || status=1

echo "== the save folder's zip"
node tests/web/zip_test.js || status=1

echo "== the page in headless Chromium"
chromium="${CHROMIUM:-$(command -v chromium || true)}"
if [ -z "$chromium" ]; then
  echo "web-page: skipped: Debian's chromium is not installed (scripts/install-deps.sh --test)"
elif ! (cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error; }); then
  echo "web-page: skipped: puppeteer-core could not be installed from npm (npm ci in tests/web)"
else
  CHROMIUM="$chromium" node tests/web/page_test.js build/web build/web-test || status=1
fi
exit $status
