#!/bin/bash
# The soak driver's arguments: each bad one is refused with exit code 2 and
# a message that names it; a good set runs.
#   harness/arguments_test.sh path/to/NAME_soak (any game's soak driver)
set -u
soak=$1
failures=0

refuse() {  # expected-text arguments...
  local expect=$1
  shift
  local err rc
  err=$("$soak" "$@" 2>&1 >/dev/null)
  rc=$?
  if [ $rc -ne 2 ] || [[ "$err" != *"$expect"* ]]; then
    echo "FAIL: '$*' gave exit code $rc and: $err"
    failures=$((failures + 1))
  fi
}

refuse "'--frobnicate'" --frobnicate
refuse "--seed" --seed
refuse "'-1'" --seed -1
refuse "'4294967296'" --seed 4294967296
refuse "'12x'" --seed 12x
refuse "--minutes" --minutes
refuse "'abc'" --minutes abc
refuse "'-3'" --minutes -3
refuse "'nan'" --wall-seconds nan
refuse "'inf'" --report inf
refuse "'extra'" --minutes 1 extra
refuse "'extra'" --help extra
refuse "'extra'" extra --help
refuse "'abc'" --help --minutes abc

if ! "$soak" --seed 0x10 --minutes 0.05 --no-faults --no-texture --no-audio >/dev/null; then
  echo "FAIL: a good set of arguments did not run"
  failures=$((failures + 1))
fi
if ! "$soak" --help | grep -q -- "--minutes"; then
  echo "FAIL: --help does not list the options"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "all argument cases held"
exit $((failures != 0))
