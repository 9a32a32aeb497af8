#!/usr/bin/env bash
# One installed program started on a private virtual display (natively or
# under Wine), left running for a few seconds, checked to draw something,
# and ended by Alt+F4, which must give exit code 0.
# Usage: tests/package/start_and_quit.sh PROGRAM CAPTION WORKDIR [wine]
# Exit code 0 when it holds, 1 when a check fails, 2 when it cannot run.
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 PROGRAM CAPTION WORKDIR [wine]" >&2
  exit 2
fi
CAPTION=$2
program=$1
work=$3
shift 3
# shellcheck source=../play_lib.sh
source "$(dirname "$0")/../play_lib.sh" "$program" "$work" "$@"

# The title screen is drawn: the frame is not all black (looked for until
# it shows, within a bound: a busy machine draws the first frame late).
lit() {
  local mean
  mean=$(convert "$WORK/running.png" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
  awk -v m="${mean:-0}" 'BEGIN { exit !(m > 0.02) }'
}
sleep 3
shot_until running lit
alive "its first seconds"
lit || fail "the screen stays dark"
end_with_alt_f4
echo "  ok    $CAPTION ran ${1:+under $1 }and ended with Alt+F4, exit code 0"
