#!/usr/bin/env bash
# Builds the fuzz target of the capture tool's script and argument parsers
# with clang's libFuzzer and the address and undefined-behaviour sanitizers,
# into build/fuzz (a build directory of its own), and runs it for SECONDS on
# the committed corpus beside this script (new inputs it finds go to
# build/fuzz/corpus; the committed corpus is only read). A crash or a broken
# promise leaves the input in build/fuzz/artifacts/ and gives a non-zero
# exit code.
#
# usage: tools/capture/fuzz/run.sh [SECONDS]   (default 60)
# Needs clang++-14 (Debian: clang-14); CLANGXX=... picks another clang.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../../.." && pwd)
RUN_SECONDS=${1:-60}
if [ $# -gt 1 ] || ! [[ $RUN_SECONDS =~ ^[0-9]+$ ]] || [ "$RUN_SECONDS" -lt 1 ]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi
CLANGXX=${CLANGXX:-clang++-14}
command -v "$CLANGXX" >/dev/null 2>&1 || {
  echo "fuzz: $CLANGXX is not installed (Debian: clang-14)" >&2
  exit 2
}
OUT=$ROOT/build/fuzz
mkdir -p "$OUT/corpus" "$OUT/artifacts"
echo "fuzz: building $OUT/capture_fuzz"
"$CLANGXX" -std=c++17 -g -O1 -Wall -Wextra -Werror -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$ROOT" \
  "$ROOT/tools/capture/capture_parse.cpp" "$HERE/capture_fuzz.cpp" -o "$OUT/capture_fuzz"
echo "fuzz: running for $RUN_SECONDS s"
# -timeout stops an input that hangs (a parse takes microseconds).
exec "$OUT/capture_fuzz" -max_total_time="$RUN_SECONDS" -max_len=4096 -timeout=30 \
  -artifact_prefix="$OUT/artifacts/" -print_final_stats=1 "$OUT/corpus" "$HERE/corpus"
