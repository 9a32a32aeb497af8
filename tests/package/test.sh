#!/usr/bin/env bash
# The packages a player downloads, checked as a player would meet them:
#   - scripts/package builds the Debian package and the Windows zip;
#   - the .deb: its fields (name, the project's version, maintainer,
#     dependencies computed by dpkg-shlibdeps, every one installed here),
#     lintian with no error or warning, and its contents unpacked into a
#     fresh root (dpkg -x): every shipped game's program (the package
#     build's games.txt) answers --version with the
#     project's version, --help with the option list, a wrong option with
#     the usage on the error stream and exit code 2, and each starts on a
#     virtual display, draws, and ends with Alt+F4 and exit code 0;
#   - the desktop entries validate (desktop-file-validate) and name a
#     program and an icon that the package holds;
#   - every icon is the size its folder claims, with an alpha channel, at
#     least 48, 128 and 256 px; the icon tool draws the same files again;
#   - the zip: both .exe files and the controls text in one folder, each
#     .exe importing only system DLLs, carrying the icon the Linux build
#     drew and a manifest declaring per-monitor (v2) DPI awareness, and each
#     starting under Wine for a few seconds and ending with Alt+F4 and exit
#     code 0;
#   - what a player reads: the .deb's README is the player's (how to start,
#     every control by keyboard, pointer, touch and pad, the exit codes),
#     not the developers'; the manual pages and the zip's README.txt list
#     the pad controls too;
#   - the browser site's zip: the index and both games' pages in one
#     folder, with every file the service worker keeps; the single-file
#     pages hold their module and name no file beside them.
# Usage: tests/package/test.sh [--no-build] [WORKDIR]
#   --no-build  check what dist/ holds from the last scripts/package run
#   WORKDIR     where the unpacked packages and logs go (default:
#               build/package/test, emptied first)
# Needs: dpkg-deb, lintian, desktop-file-validate, ImageMagick, unzip,
# wine, Xvfb, xdotool, x86_64-w64-mingw32-objdump, python3. Exit code 0
# when every check holds, 1 when one fails, 2 when it cannot run.
set -u
cd "$(dirname "$0")/../.." || exit 2

build=1
if [ "${1:-}" = "--no-build" ]; then
  build=0
  shift
fi
if [ $# -gt 1 ] || [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 [--no-build] [WORKDIR]" >&2
  exit 2
fi
work=${1:-build/package/test}

for tool in dpkg-deb dpkg-query lintian desktop-file-validate identify convert unzip wine \
  Xvfb xdotool x86_64-w64-mingw32-objdump python3 timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "package test: '$tool' is not installed (scripts/setup installs it)" >&2
    exit 2
  fi
done

# The one version: the CMake project's.
version=$(sed -n 's/^project(halvok VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package test: no version in CMakeLists.txt" >&2; exit 2; }

if [ "$build" -eq 1 ]; then
  echo "== scripts/package"
  scripts/package || { echo "package test: scripts/package failed" >&2; exit 1; }
fi
deb=dist/marivell-orivane_${version}_amd64.deb
zip=dist/marivell-orivane-${version}-windows-x64.zip
web_zip=dist/marivell-orivane-${version}-web.zip
for f in "$deb" "$zip" "$web_zip"; do
  [ -f "$f" ] || { echo "package test: $f not found; run scripts/package" >&2; exit 2; }
done
# The shipped games, with their captions: those the package's build
# registered with a PACKAGE (its games.txt, cmake/halvok_game.cmake).
games_list=build/package/linux/games.txt
[ -f "$games_list" ] || { echo "package test: $games_list not found; run scripts/package" >&2; exit 2; }
programs=()
declare -A caption
while IFS='|' read -r game _ _ _ _ _ product; do
  case "$game" in '#'* | '') continue ;; esac
  [ -n "$product" ] || continue
  programs+=("$game")
  caption[$game]=$product
done <"$games_list"
[ "${#programs[@]}" -gt 0 ] || { echo "package test: no shipped game in $games_list" >&2; exit 2; }

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

failures=0
pass() { echo "  ok    $*"; }
fail() {
  echo "  FAIL  $*"
  failures=$((failures + 1))
}
# check DESCRIPTION EXPECTED ACTUAL
check() {
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: expected '$2', got '$3'"; fi
}

# ---------------------------------------------------------------------------
echo "== the Debian package $deb"

field() { dpkg-deb -f "$deb" "$1"; }
check "package name" marivell-orivane "$(field Package)"
check "version from the CMake project" "$version" "$(field Version)"
check "section" games "$(field Section)"
maintainer=$(field Maintainer)
if [[ "$maintainer" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]]; then pass "maintainer: $maintainer"; else fail "maintainer field '$maintainer'"; fi
depends=$(field Depends)
# dpkg-shlibdeps gives the libraries the programs link, with versions.
for lib in libc6 libsdl2-2.0-0 libstdc++6 libgl1; do
  if echo "$depends" | tr ',' '\n' | grep -q "^ *$lib\( \|$\)"; then pass "depends on $lib"; else fail "no $lib in Depends: $depends"; fi
done
if echo "$depends" | grep -q "libsdl2-2.0-0 (>= "; then pass "SDL2's version comes from its shlibs"; else fail "SDL2 without a version: $depends"; fi
for name in $(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/ //g'); do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
    fail "dependency $name is not a package installed on this machine"
done

# lintian: no error and no warning. What it may still say is information
# (the stripped programs keep the compiler's .comment note).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
lintian_rc=$?
grep -v "running with root privileges" "$work/lintian.log" | sed 's/^/        /'
if [ "$lintian_rc" -eq 0 ] && ! grep -q "^[EW]:" "$work/lintian.log"; then
  pass "lintian: no error, no warning"
else
  fail "lintian (exit code $lintian_rc)"
fi

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for f in usr/share/doc/marivell-orivane/README \
  usr/share/doc/marivell-orivane/copyright usr/share/doc/marivell-orivane/changelog.gz \
  $(for p in "${programs[@]}"; do echo "usr/games/$p usr/share/man/man6/$p.6.gz"; done); do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done

# holds WHAT FILE TEXT...: FILE holds every TEXT (fixed strings, any case).
holds() {
  local what=$1 file=$2 missing=""
  shift 2
  local text
  for text in "$@"; do
    grep -qiF -- "$text" "$file" || missing="$missing '$text'"
  done
  if [ -z "$missing" ]; then pass "$what"; else fail "$what: lacks$missing"; fi
}
# The texts that say how each game plays by pad, as the README's table has it.
PAD_TEXTS=("left stick" "D-pad" "A (cross) or the right trigger" "START; START, B or A")

echo "== what the player reads"
readme=$root/usr/share/doc/marivell-orivane/README
holds "the player's README: how to start and the keyboard, pointer and touch controls" "$readme" \
  "applications menu" "Alt+F4" "Space, X, K or Shift" "Space, X or K" "mouse button" "finger"
holds "the player's README: the pad controls" "$readme" "${PAD_TEXTS[@]}"
holds "the player's README: the exit codes" "$readme" "Exit codes" "  0  " "  1  " "  2  "
if [ -e "$root/usr/share/doc/marivell-orivane/README.md" ] || grep -q "cmake" "$readme"; then
  fail "the package ships the developers' README"
else
  pass "the developers' README stays in the source"
fi
for program in "${programs[@]}"; do
  zcat "$root/usr/share/man/man6/$program.6.gz" >"$work/$program.6"
  holds "man $program: the pad controls" "$work/$program.6" "${PAD_TEXTS[@]}"
  holds "man $program: exit status 1 without a display" "$work/$program.6" "no display to open"
done

echo "== the installed programs, run from $root/usr/games"
for program in "${programs[@]}"; do
  exe=$root/usr/games/$program
  out=$("$exe" --version 2>"$work/$program.err")
  check "$program --version" "$program $version" "$out"
  out=$("$exe" --help 2>/dev/null)
  rc=$?
  if [ "$rc" -eq 0 ] && echo "$out" | grep -q -- "--help" && echo "$out" | grep -q -- "--version"; then
    pass "$program --help lists --help and --version"
  else
    fail "$program --help (exit code $rc): $out"
  fi
  "$exe" --fullscreen >"$work/$program.out" 2>"$work/$program.err"
  rc=$?
  check "$program --fullscreen: exit code" 2 "$rc"
  if [ ! -s "$work/$program.out" ] && grep -q "unknown option '--fullscreen'" "$work/$program.err" &&
    grep -q "^usage: $program" "$work/$program.err"; then
    pass "$program --fullscreen: the usage on the error stream only"
  else
    fail "$program --fullscreen printed: $(cat "$work/$program.out" "$work/$program.err")"
  fi
done
for program in "${programs[@]}"; do
  bash tests/package/start_and_quit.sh "$root/usr/games/$program" "${caption[$program]}" "$work/play-$program" ||
    fail "$program on a virtual display"
done

echo "== desktop entries"
for program in "${programs[@]}"; do
  entry=$root/usr/share/applications/$program.desktop
  if desktop-file-validate "$entry" >"$work/$program.desktop.log" 2>&1 && [ ! -s "$work/$program.desktop.log" ]; then
    pass "$program.desktop validates"
  else
    fail "$program.desktop: $(cat "$work/$program.desktop.log")"
  fi
  value() { sed -n "s/^$1=//p" "$entry"; }
  exec_name=$(value Exec)
  if [ -x "$root/usr/games/${exec_name%% *}" ]; then
    pass "$program.desktop starts /usr/games/$exec_name"
  else
    fail "$program.desktop Exec '$exec_name' is not a program of the package"
  fi
  check "$program.desktop icon" "$program" "$(value Icon)"
  check "$program.desktop categories" "Game;ArcadeGame;" "$(value Categories)"
  check "$program.desktop terminal" false "$(value Terminal)"
  [ -n "$(value Comment)" ] || fail "$program.desktop has no comment"
done

echo "== icons"
icons=$root/usr/share/icons/hicolor
for program in "${programs[@]}"; do
  for size in 48 128 256; do
    [ -f "$icons/${size}x${size}/apps/$program.png" ] || fail "no $size px icon of $program"
  done
done
count=0
for png in "$icons"/*/apps/*.png; do
  dir=$(basename "$(dirname "$(dirname "$png")")")
  got=$(identify -format '%wx%h %A' "$png" 2>/dev/null)
  count=$((count + 1))
  [ "$got" = "$dir Blend" ] || [ "$got" = "$dir True" ] ||
    fail "${png#"$root"} is '$got', its folder says $dir with alpha"
done
if [ "$count" -ge $((3 * ${#programs[@]})) ]; then pass "$count icons, each the size its folder claims, with alpha"; else fail "only $count icons"; fi
# Drawn again by the tool of the same build: the very same files.
again=$work/icons-again
tools=build/package/linux/tools/icon
icon_tools=1
for program in "${programs[@]}"; do [ -x "$tools/${program}_icon" ] || icon_tools=0; done
if [ "$icon_tools" -eq 1 ]; then
  for program in "${programs[@]}"; do
    "$tools/${program}_icon" "$again" || fail "${program}_icon"
  done
  same=1
  for png in "$icons"/*/apps/*.png; do
    rel=${png#"$icons/"}
    cmp -s "$png" "$again/$rel" || { same=0; fail "$rel drawn again differs"; }
  done
  for program in "${programs[@]}"; do
    ico=$program.ico
    cmp -s "$again/$ico" "build/package/linux/icons/$ico" || { same=0; fail "$ico drawn again differs"; }
  done
  [ "$same" -eq 1 ] && pass "the icon tool draws the same icons again, byte for byte"
else
  fail "no icon tool in build/package/linux to draw the icons again"
fi

# ---------------------------------------------------------------------------
echo "== the Windows zip $zip"
unzip -q "$zip" -d "$work/zip" || fail "unzip"
folder=$work/zip/marivell-orivane-${version}-windows-x64
check "the zip's files, in one folder" \
  "$( (echo README.txt; for p in "${programs[@]}"; do echo "$p.exe"; done) | sort | tr '\n' ' ' | sed 's/ $//')" \
  "$(cd "$work/zip" && find . -type f | sed 's|^\./marivell-orivane-'"$version"'-windows-x64/||' | sort | tr '\n' ' ' | sed 's/ $//')"
# Each game's controls open with its name in capitals.
controls=1
for program in "${programs[@]}"; do
  grep -q "^${caption[$program]^^}: " "$folder/README.txt" || controls=0
done
if grep -q "Alt+F4" "$folder/README.txt" && [ "$controls" -eq 1 ] &&
  [ "$(grep -c $'\r$' "$folder/README.txt")" -eq "$(wc -l <"$folder/README.txt")" ]; then
  pass "README.txt holds the controls, with Windows line ends"
else
  fail "README.txt lacks the controls or Windows line ends"
fi
holds "README.txt: the pad controls" "$folder/README.txt" "${PAD_TEXTS[@]}"
holds "README.txt: the exit codes" "$folder/README.txt" "exit code 0" "1 when" "2 for"
# Each program's manifest, read back from its resources: per-monitor (v2)
# DPI awareness, so that Windows does not stretch its window on a scaled
# display.
if python3 tests/win32/manifest_check.py $(for p in "${programs[@]}"; do echo "$folder/$p.exe"; done) \
  >"$work/manifest.log" 2>&1; then
  pass "both .exe files declare per-monitor v2 DPI awareness in their manifest"
else
  fail "manifests: $(cat "$work/manifest.log")"
fi
for program in "${programs[@]}"; do
  exe=$folder/$program.exe
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u | tr '\n' ' ')
  others=$(for d in $dlls; do
    case $d in d3d9.dll | winmm.dll | user32.dll | gdi32.dll | kernel32.dll | msvcrt.dll) ;; *) echo "$d" ;; esac
  done | tr '\n' ' ')
  if [ -n "$dlls" ] && [ -z "$others" ]; then pass "$program.exe imports only system DLLs: $dlls"; else fail "$program.exe imports: $dlls"; fi
  # The icon resource holds the images of the .ico the Linux build drew:
  # the 256 px one is its PNG, byte for byte.
  if python3 - "$exe" "$icons/256x256/apps/$program.png" <<'PY'; then
import sys
exe = open(sys.argv[1], "rb").read()
png = open(sys.argv[2], "rb").read()
sys.exit(0 if exe.find(png) >= 0 else 1)
PY
    pass "$program.exe carries the drawn icon"
  else
    fail "$program.exe has no icon resource with the drawn 256 px image"
  fi
done
for program in "${programs[@]}"; do
  bash tests/package/start_and_quit.sh "$folder/$program.exe" "${caption[$program]}" "$work/wine-$program" wine ||
    fail "$program.exe under Wine"
done
# The command line on Windows: the texts go to the output handles Wine
# gives a windowed program.
for program in "${programs[@]}"; do
  out=$(WINEPREFIX=$work/wine-$program/prefix WINEDEBUG=-all timeout 120 wine "$folder/$program.exe" --version 2>/dev/null | tr -d '\r')
  check "$program.exe --version under Wine" "$program $version" "$out"
  WINEPREFIX=$work/wine-$program/prefix WINEDEBUG=-all timeout 120 wine "$folder/$program.exe" --fullscreen >/dev/null 2>"$work/$program.exe.err"
  rc=$?
  if [ "$rc" -eq 2 ] && grep -q "^usage: $program" "$work/$program.exe.err"; then
    pass "$program.exe --fullscreen under Wine: the usage and exit code 2"
  else
    fail "$program.exe --fullscreen under Wine: exit code $rc, $(cat "$work/$program.exe.err")"
  fi
  WINEPREFIX=$work/wine-$program/prefix timeout 60 wineserver -k 2>/dev/null
done

# ---------------------------------------------------------------------------
echo "== the browser site $web_zip"
unzip -q "$web_zip" -d "$work/web" || fail "unzip"
site=$work/web/marivell-orivane-${version}-web
missing=""
for f in index.html marivell.html orivane.html sw.js marivell.webmanifest orivane.webmanifest; do
  [ -f "$site/$f" ] || missing="$missing $f"
done
# Every file the service worker keeps, so that its cache fills.
for f in $(sed -n 's/^const FILES = \[\(.*\)\];$/\1/p' "$site/sw.js" 2>/dev/null | tr ',' '\n' | tr -d '"'); do
  [ "$f" = "./" ] || [ -f "$site/$f" ] || missing="$missing $f"
done
if [ -z "$missing" ] && grep -q 'marivell\.[0-9a-f]\{12\}\.js' "$site/sw.js"; then
  pass "the site's zip holds the pages and every file its service worker keeps"
else
  fail "the site's zip lacks:${missing:- the programs in sw.js}"
fi
for program in "${programs[@]}"; do
  page=dist/$program.html
  if grep -q 'Module.wasmBinary' "$page" && ! grep -q '<script src=\|<link rel="manifest"' "$page"; then
    pass "$page plays alone: its module inside, no file beside it"
  else
    fail "$page is not a page of one file"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "package test: $failures check(s) failed"
  exit 1
fi
echo "package test: every check holds"
