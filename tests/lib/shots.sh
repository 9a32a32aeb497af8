# shellcheck shell=bash
# Waiting for a program's answer on the screen, for the test scripts that
# take screenshots (sourced by them, bash; each defines `shot NAME`, which
# takes the screenshot NAME into its work folder):
#   shot_until NAME TEST...  takes screenshot NAME again and again until the
#                            command TEST... holds, for at most 20 s.
# A program answers an input in its next frames, which on a busy machine
# (under Wine above all) can come well after any fixed sleep; the caller's
# checks then read the last screenshot, so an answer that never came fails
# there, with the caller's own message.

shot_until() {
  local name=$1 deadline=$((SECONDS + 20))
  shift
  while :; do
    shot "$name"
    "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 0
    sleep 0.1
  done
}
