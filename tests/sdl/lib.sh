# Helpers shared by the SDL backend's test scripts: a private X server on a
# free display, bounded waits, and cleanup of everything a script started.
# A script sets WORK (its scratch directory) before calling start_xvfb.
set -u

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# need PROGRAM DEBIAN_PACKAGE
need() {
  command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed (Debian package $2)"
}

# shellcheck source=tests/lib/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/display.sh"
CHILD_PIDS=()
cleanup() {
  local p
  for p in "${CHILD_PIDS[@]}"; do kill -KILL "$p" 2>/dev/null; done
  display_stop
  wait 2>/dev/null
}
trap cleanup EXIT

# start_xvfb WxH: starts Xvfb on a display it picks itself and exports DISPLAY.
# The programs' windows cover the screen, and the software rasterizer's work
# grows with it: a test that looks at no pixel takes a small one (320x180).
start_xvfb() {
  need Xvfb xvfb
  display_start "$WORK" "$1" || fail "$DISPLAY_ERROR"
}

# wait_for_window PID: prints the id of the program's visible window, asking
# the server every 0.2 s for at most 60 seconds (a bound for a hang only: a
# sanitizer build on a busy machine takes seconds to show it). Fails at once
# when the program ends first.
wait_for_window() {
  need xdotool xdotool
  local id deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return
    fi
    kill -0 "$1" 2>/dev/null || fail "process $1 ended before it showed a window"
    sleep 0.2
  done
  fail "no window from process $1 within 60 s"
}

# stop_program PID: SIGTERM, then at most 60 seconds for it to end; sets RC
# to its exit code.
stop_program() {
  kill -TERM "$1" 2>/dev/null || fail "process $1 was gone before SIGTERM"
  # A bound for a hang only: a sanitizer build on a busy machine takes
  # seconds to shut down.
  local i
  for i in $(seq 600); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    kill -KILL "$1"
    fail "process $1 still ran 60 s after SIGTERM"
  fi
  wait "$1"
  RC=$?
}

# samples FILE [od options]: one signed 16-bit sample a line.
samples() {
  od -An -v -td2 -w2 "$@" | tr -d ' '
}

# tone FILE [od options]: the sounding stretch of a recording, from the start
# of the 512-sample block in which it begins to its last non-zero sample.
tone() {
  samples "$@" | awk '{ v[NR - 1] = $1 }
    END {
      f = -1
      for (i = 0; i < NR; i++) if (v[i] != 0) { if (f < 0) f = i; l = i }
      if (f < 0) exit 1
      for (i = f - f % 512; i <= l; i++) print v[i]
    }'
}
