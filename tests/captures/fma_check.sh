#!/usr/bin/env bash
# The sound with fused multiply-add on: the whole project built for a CPU
# with FMA (-march=haswell),
# then every capture script's WAV checked against its game's wav_hashes.list
# on the headless sound programs (every game in the build's games.txt), and the sound functions' tests run in that
# build. The sound code is compiled without contraction (CMakeLists.txt), so
# the samples must be the same as without FMA, byte for byte.
#
# Usage: tests/captures/fma_check.sh [BUILD]   (default build/fma)
# Environment: HALVOK_FMA_FLAGS the compiler flags (default -march=haswell;
# "-march=haswell -ffp-contract=off" keeps the games' own arithmetic unfused
# as well), HALVOK_JOBS the build's jobs (default 6).
# Needs a CPU with FMA to run the programs (the build checks /proc/cpuinfo).
# Exit code 0 when every WAV matches, 1 when one differs, 2 when it cannot
# run.
set -u
if [ $# -gt 1 ] || [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 [BUILD]" >&2
  exit 2
fi
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${1:-$ROOT/build/fma}
FLAGS=${HALVOK_FMA_FLAGS:--march=haswell}
JOBS=${HALVOK_JOBS:-6}
cannot() {
  echo "fma_check: $*" >&2
  exit 2
}
if [ -r /proc/cpuinfo ] && ! grep -qw fma /proc/cpuinfo; then
  cannot "this CPU has no FMA; the programs of an FMA build cannot run here"
fi
echo "fma_check: configuring $BUILD with $FLAGS"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS=$FLAGS" \
  "-DCMAKE_CXX_FLAGS=$FLAGS" >"$BUILD.configure.log" 2>&1 ||
  cannot "configure failed: $(tail -n 5 "$BUILD.configure.log")"
# The registered games' sound programs (cmake/halvok_game.cmake).
programs=()
while IFS='|' read -r game _; do
  case "$game" in '#'* | '') continue ;; esac
  programs+=("${game}_sound")
done <"$BUILD/games.txt"
[ "${#programs[@]}" -gt 0 ] || cannot "no game in $BUILD/games.txt"
cmake --build "$BUILD" -j"$JOBS" --target "${programs[@]}" shell_tests \
  >"$BUILD.build.log" 2>&1 || cannot "build failed: $(tail -n 20 "$BUILD.build.log")"
# The build must really target the FMA instruction set (VEX encodings; the
# fused instructions themselves wherever contraction is allowed).
vex=0
for program in "${programs[@]}"; do
  objdump -d "$BUILD/tests/captures/$program" | grep -q 'vmulsd\|vfmadd' && vex=1
done
if [ "$vex" = 0 ]; then
  cannot "the programs use no VEX instruction at all; '$FLAGS' does not target a CPU with FMA"
fi
# Which functions fuse: none of the sound code's may (the mixer, each game's
# music generator, NAME_music, the sound functions).
for program in "${programs[@]}"; do
  fused=$(objdump -d --no-show-raw-insn -C "$BUILD/tests/captures/$program" |
    awk '/^[0-9a-f]+ </ { name = $0 } /\tv(fn)?fm(add|sub)/ { print name }' | sort -u)
  sound=$(grep -E '<(mix_block|mix_voice|mix_sounding[^(]*|[a-z_0-9]*_music|sound_[a-z_0-9]*|lead_sample)\(' <<<"$fused")
  if [ -n "$sound" ]; then
    echo "fma_check: the sound code of $program has fused multiply-adds:" >&2
    echo "$sound" >&2
    exit 1
  fi
  echo "fma_check: $program: $(grep -c . <<<"$fused") functions with fused multiply-adds, none of them sound code"
done
"$BUILD/tests/shell_tests" --gtest_filter='SoundMath*:ShellTest.*' --gtest_brief=1 ||
  { echo "fma_check: the sound tests fail in the FMA build"; exit 1; }
"$HERE/wav_hashes.sh" "$BUILD"
