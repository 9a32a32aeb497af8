#!/usr/bin/env bash
# The browser build's tests: the npm packages from the lock file, then both
# games played in headless Chromium (tests/web/play.mjs, screenshots in
# WEB_BUILD/play), both played on a phone and at the browser's edges
# (tests/web/touch.mjs, screenshots in WEB_BUILD/touch), the site installed
# and played offline and the page of one file from disk
# (tests/web/pwa.mjs), the page's sound following the page, resampled and
# through stalls (tests/web/sound.mjs), a smoke run of both in Firefox ESR
# in a window on Xvfb (tests/web/firefox.mjs, in WEB_BUILD/firefox) and
# every capture script held against the Linux build (tests/web/fidelity.sh).
#   tests/web/run.sh [LINUX_BUILD [WEB_BUILD]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=${1:-build/linux}
web=${2:-build/web}
[ -d "$web/site" ] || { echo "tests/web/run.sh: no browser build at $web" >&2; exit 2; }
(cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
site=$(cd "$web/site" && pwd)
build=$(cd "$web" && pwd)
shots=$(mkdir -p "$web/play" && cd "$web/play" && pwd)
(cd "$here" && node play.mjs "$site" "$shots")
touch_shots=$(mkdir -p "$web/touch" && cd "$web/touch" && pwd)
(cd "$here" && node touch.mjs "$site" "$touch_shots")
firefox_shots=$(mkdir -p "$web/firefox" && cd "$web/firefox" && pwd)
(cd "$here" && timeout 300 xvfb-run -a -s "-screen 0 1280x800x24" \
  node firefox.mjs "$site" "$firefox_shots")
(cd "$here" && node pwa.mjs "$build")
(cd "$here" && node sound.mjs "$site")
"$here/fidelity.sh" "$linux" "$web"
