#!/usr/bin/env bash
# A new game, added as the README's "Adding a game" says, in a scratch tree
# beside this checkout: the game folder is tests/new_game/mygame (sources
# and a capture script) with the README's own CMakeLists.txt (its first
# cmake block after the heading), and the one line outside it is the
# README's HALVOK_GAME_DIRS line (its second block) in place of the
# top-level CMakeLists.txt's. The tree must configure on the headless
# platform, list the game in games.txt, build its sound program (that
# game's targets only) and have its capture script's sound recorded and
# checked by the sound check; and
# the registrations the configure step refuses must stop it with their
# message: a misspelled folder, a game without a capture script, a library
# named like its game, a STATE without its header, a PAD_PLAY without its
# screenshot.
#
# Usage: tests/new_game/test.sh ROOT WORK   (ROOT the checkout, WORK emptied)
# Exit code 0 when every case holds, 1 when one fails, 2 when it cannot run.
set -u
[ $# -eq 2 ] || { echo "usage: $0 ROOT WORK" >&2; exit 2; }
ROOT=$(cd "$1" && pwd) || exit 2
WORK=$2
HERE=$ROOT/tests/new_game
rm -rf "$WORK" && mkdir -p "$WORK" || exit 2
WORK=$(cd "$WORK" && pwd)
cannot() {
  echo "new_game: $*" >&2
  exit 2
}
failures=0
fail() {
  echo "  FAIL  $*"
  failures=$((failures + 1))
}

# The README's cmake blocks after "## Adding a game", up to the next heading.
blocks=$WORK/readme_blocks
awk -v out="$blocks" '
  /^## / { inside = ($0 == "## Adding a game") }
  inside && /^```cmake$/ { n++; copying = 1; next }
  copying && /^```$/ { copying = 0; next }
  copying { print > (out "." n) }
' "$ROOT/README.md"
[ -f "$blocks.1" ] && [ -f "$blocks.2" ] ||
  cannot "README.md's \"Adding a game\" has no two cmake blocks (the game's CMakeLists.txt and the HALVOK_GAME_DIRS line)"
dirs_line=$(grep -m1 '^set(HALVOK_GAME_DIRS ' "$ROOT/CMakeLists.txt") ||
  cannot "no set(HALVOK_GAME_DIRS ...) line in CMakeLists.txt"
readme_line=$(grep -v '^#' "$blocks.2" | grep -v '^$')
[ "$readme_line" = "${dirs_line%)} mygame)" ] ||
  fail "the README's line '$readme_line' is not CMakeLists.txt's '$dirs_line' with mygame added"

# tree NAME DIRS_LINE: a scratch tree WORK/NAME/src, the checkout's folders
# linked, its own CMakeLists.txt with DIRS_LINE, and a fresh mygame/ from
# the template with the README's CMakeLists.txt.
tree() {
  local src=$WORK/$1/src
  mkdir -p "$src"
  for entry in "$ROOT"/* "$ROOT"/.clang-format; do
    case "$(basename "$entry")" in build | dist | CMakeLists.txt) continue ;; esac
    ln -s "$entry" "$src/$(basename "$entry")"
  done
  awk -v line="$2" '/^set\(HALVOK_GAME_DIRS / { print line; next } { print }' \
    "$ROOT/CMakeLists.txt" >"$src/CMakeLists.txt"
  cp -r "$HERE/mygame" "$src/mygame"
  cp "$blocks.1" "$src/mygame/CMakeLists.txt"
  echo "$src"
}
configure() {  # NAME: configure WORK/NAME/src into WORK/NAME/build on the headless platform
  cmake -S "$WORK/$1/src" -B "$WORK/$1/build" -DHALVOK_PLATFORM=headless -DCMAKE_BUILD_TYPE=Debug \
    >"$WORK/$1/configure.log" 2>&1
}

# The registrations the configure step refuses, each with its message.
refused=(
  "misspelled_folder|no game folder 'mygam'"
  "no_capture_script|halvok_add_game(mygame): no capture script"
  "library_named_like_the_game|LIBRARY mygame: the library needs a name of its own"
  "state_without_header|halvok_add_game(mygame): STATE takes an expression and the header"
  "pad_play_without_shot|halvok_add_game(mygame): PAD_PLAY takes the source and the name"
)
for entry in "${refused[@]}"; do
  name=${entry%%|*}
  message=${entry#*|}
  line=$readme_line
  [ "$name" = misspelled_folder ] && line=${dirs_line%)}" mygam)"
  src=$(tree "$name" "$line")
  case "$name" in
    no_capture_script) rm "$src"/mygame/captures/*.txt ;;
    library_named_like_the_game) sed -i 's/mygame_world/mygame/g' "$src/mygame/CMakeLists.txt" ;;
    state_without_header) sed -i 's|^\(halvok_add_game(mygame .*\)$|\1 STATE ball_x|' "$src/mygame/CMakeLists.txt" ;;
    pad_play_without_shot) sed -i 's|^\(halvok_add_game(mygame .*\)$|\1 PAD_PLAY mygame.cpp|' "$src/mygame/CMakeLists.txt" ;;
  esac
  if configure "$name"; then
    fail "$name: the configure step went on"
  # CMake wraps its messages: the log's words on one line.
  elif ! tr -s ' \n' '  ' <"$WORK/$name/configure.log" | grep -qF "$message"; then
    fail "$name: no '$message' in: $(grep -A3 'CMake Error' "$WORK/$name/configure.log" | head -n 8)"
  else
    echo "  ok    $name: $message"
  fi
done

# The README's game: registered, built, and its sound held by the sound check.
tree readme "$readme_line" >/dev/null
if ! configure readme; then
  fail "the README's game does not configure: $(grep -A5 'CMake Error' "$WORK/readme/configure.log" | head -n 12)"
else
  build=$WORK/readme/build
  if ! grep -q "^mygame|" "$build/games.txt"; then
    fail "games.txt does not list mygame: $(cat "$build/games.txt")"
  elif ! cmake --build "$build" --target mygame_sound -j"${HALVOK_JOBS:-2}" \
    >"$WORK/readme/build.log" 2>&1; then
    fail "mygame_sound does not build: $(grep -m5 -B2 -A5 'error' "$WORK/readme/build.log")"
  # Recorded into the scratch copy's list, as a new game's author would.
  elif ! bash "$ROOT/tests/captures/wav_hashes.sh" --game mygame --record "$build" \
    >"$WORK/readme/record.log" 2>&1 ||
    ! grep -q '  [0-9a-f]\{64\}  mygame/bounce.txt$' "$WORK/readme/record.log"; then
    fail "the sound check does not record mygame's script: $(tail -n 5 "$WORK/readme/record.log")"
  elif ! bash "$ROOT/tests/captures/wav_hashes.sh" --game mygame "$build" \
    >"$WORK/readme/check.log" 2>&1 ||
    ! grep -q '^  ok    mygame/bounce.txt$' "$WORK/readme/check.log"; then
    fail "the sound check does not hold mygame's script: $(tail -n 5 "$WORK/readme/check.log")"
  else
    echo "  ok    the README's game configures, builds, and its sound is recorded and checked"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "new_game: $failures case(s) failed"
  exit 1
fi
echo "new_game: every case holds"
