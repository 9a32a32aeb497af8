#!/usr/bin/env bash
# The browser build's tests: the npm packages from the lock file, then, side
# by side (each its own browser, server and port):
#   play      both games played in headless Chromium (tests/web/play.mjs,
#             screenshots in WEB_BUILD/play)
#   touch     both played on a phone and at the browser's edges
#             (tests/web/touch.mjs, screenshots in WEB_BUILD/touch)
#   firefox   a smoke run of both in Firefox ESR in a window on a private
#             Xvfb (tests/web/firefox.mjs, in WEB_BUILD/firefox)
#   pwa       the site installed and played offline, and the page of one
#             file from disk (tests/web/pwa.mjs)
#   sound     the page's sound following the page, resampled and through
#             stalls (tests/web/sound.mjs)
#   fidelity  every capture script held against the Linux build
#             (tests/web/fidelity.sh)
# As many parts run at a time as half the cores (at least two). Each part's
# output goes to WEB_BUILD/test-logs/PART.log and is printed whole, in the
# order above, once all have ended.
#   tests/web/run.sh [LINUX_BUILD [WEB_BUILD]]
# Exit code 0 when every part passed, 1 when one failed, 2 when the tests
# cannot run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=${1:-build/linux}
web=${2:-build/web}
[ -d "$web/site" ] || { echo "tests/web/run.sh: no browser build at $web" >&2; exit 2; }
(cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
site=$(cd "$web/site" && pwd)
build=$(cd "$web" && pwd)
linux=$(cd "$linux" && pwd)
logs=$build/test-logs
rm -rf "$logs"
mkdir -p "$logs" "$build/play" "$build/touch" "$build/firefox"

part_play() { node play.mjs "$site" "$build/play"; }
part_touch() { node touch.mjs "$site" "$build/touch"; }
part_firefox() {
  # shellcheck source=../lib/display.sh
  source "$here/../lib/display.sh"
  trap display_stop EXIT
  display_start "$logs" 1280x800 || { echo "$DISPLAY_ERROR" >&2; return 1; }
  timeout 300 node firefox.mjs "$site" "$build/firefox"
}
part_pwa() { node pwa.mjs "$build"; }
part_sound() { node sound.mjs "$site"; }
part_fidelity() { "$here/fidelity.sh" "$linux" "$build"; }

parts=(play touch firefox pwa sound fidelity)
# As many at a time as half the cores (HALVOK_JOBS, or all of them), at
# least two: on a small machine six browsers at once only slow each other.
jobs=${HALVOK_JOBS:-$(nproc)}
slots=$((jobs / 2))
[ "$slots" -ge 2 ] || slots=2
declare -A pid_of=() rc_of=()
failed=()
running=()
queue=("${parts[@]}")
while [ ${#running[@]} -gt 0 ] || [ ${#queue[@]} -gt 0 ]; do
  while [ ${#running[@]} -lt "$slots" ] && [ ${#queue[@]} -gt 0 ]; do
    p=${queue[0]}
    queue=("${queue[@]:1}")
    (cd "$here" && "part_$p") >"$logs/$p.log" 2>&1 </dev/null &
    pid_of[$p]=$!
    running+=("$p")
  done
  sleep 1
  left=()
  for p in "${running[@]}"; do
    if kill -0 "${pid_of[$p]}" 2>/dev/null; then
      left+=("$p")
    else
      rc=0
      wait "${pid_of[$p]}" || rc=$?
      rc_of[$p]=$rc
      [ "$rc" -eq 0 ] || failed+=("$p")
    fi
  done
  running=("${left[@]}")
done
for p in "${parts[@]}"; do
  echo "-- web $p (exit code ${rc_of[$p]})"
  cat "$logs/$p.log"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "web tests: ${failed[*]} failed (logs in $logs)" >&2
  exit 1
fi
