#!/usr/bin/env bash
# The packages a player downloads, checked as a player would meet them:
#   - scripts/package builds the Debian package and the Windows zip;
#   - the .deb: its fields (name, the project's version, maintainer,
#     dependencies computed by dpkg-shlibdeps, every one installed here),
#     lintian with no error or warning, and its contents unpacked into a
#     fresh root (dpkg -x): both programs answer --version with the
#     project's version, --help with the option list, a wrong option with
#     the usage on the error stream and exit code 2, and each starts on a
#     virtual display, draws, and ends with Alt+F4 and exit code 0;
#   - the desktop entries validate (desktop-file-validate) and name a
#     program and an icon that the package holds;
#   - every icon is the size its folder claims, with an alpha channel, at
#     least 48, 128 and 256 px; the icon tool draws the same files again;
#   - the zip: both .exe files and the controls text in one folder, each
#     .exe importing only system DLLs and carrying the icon the Linux build
#     drew, and each starting under Wine for a few seconds and ending with
#     Alt+F4 and exit code 0;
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
for f in "$deb" "$zip" "$web_zip" dist/marivell.html dist/orivane.html; do
  [ -f "$f" ] || { echo "package test: $f not found; run scripts/package" >&2; exit 2; }
done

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
for f in usr/games/marivell usr/games/orivane usr/share/doc/marivell-orivane/README.md \
  usr/share/doc/marivell-orivane/copyright usr/share/doc/marivell-orivane/changelog.gz \
  usr/share/man/man6/marivell.6.gz usr/share/man/man6/orivane.6.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done

echo "== the installed programs, run from $root/usr/games"
for program in marivell orivane; do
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
bash tests/package/start_and_quit.sh "$root/usr/games/marivell" Marivell "$work/play-marivell" || fail "marivell on a virtual display"
bash tests/package/start_and_quit.sh "$root/usr/games/orivane" Orivane "$work/play-orivane" || fail "orivane on a virtual display"

echo "== desktop entries"
for program in marivell orivane; do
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
for program in marivell orivane; do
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
if [ "$count" -ge 6 ]; then pass "$count icons, each the size its folder claims, with alpha"; else fail "only $count icons"; fi
# Drawn again by the tool of the same build: the very same files.
again=$work/icons-again
tools=build/package/linux/tools/icon
if [ -x "$tools/marivell_icon" ] && [ -x "$tools/orivane_icon" ]; then
  "$tools/marivell_icon" "$again" || fail "marivell_icon"
  "$tools/orivane_icon" "$again" || fail "orivane_icon"
  same=1
  for png in "$icons"/*/apps/*.png; do
    rel=${png#"$icons/"}
    cmp -s "$png" "$again/$rel" || { same=0; fail "$rel drawn again differs"; }
  done
  for ico in marivell.ico orivane.ico; do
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
check "the zip's files, in one folder" "README.txt marivell.exe orivane.exe" \
  "$(cd "$work/zip" && find . -type f | sed 's|^\./marivell-orivane-'"$version"'-windows-x64/||' | sort | tr '\n' ' ' | sed 's/ $//')"
if grep -q "Alt+F4" "$folder/README.txt" && grep -q "Space, X, K or Shift" "$folder/README.txt" &&
  [ "$(grep -c $'\r$' "$folder/README.txt")" -eq "$(wc -l <"$folder/README.txt")" ]; then
  pass "README.txt holds the controls, with Windows line ends"
else
  fail "README.txt lacks the controls or Windows line ends"
fi
for program in marivell orivane; do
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
bash tests/package/start_and_quit.sh "$folder/marivell.exe" Marivell "$work/wine-marivell" wine || fail "marivell.exe under Wine"
bash tests/package/start_and_quit.sh "$folder/orivane.exe" Orivane "$work/wine-orivane" wine || fail "orivane.exe under Wine"
# The command line on Windows: the texts go to the output handles Wine
# gives a windowed program.
for program in marivell orivane; do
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
for program in marivell orivane; do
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
