#!/usr/bin/env bash
# End to end: the Debian package made from this build's binaries, checked by lintian, unpacked
# into a scratch root with dpkg-deb, and its programs run from there, from another folder and
# with a bare environment, so that nothing of the build folder is in reach.
# Usage: package.sh BUILD_DIR FRAME_LIT
set -u
build=$(cd "$1" && pwd)
frame_lit=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# 1. The package, from the binaries as they are built (cpack installs, it does not rebuild).
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -20 "$work/cpack.log")"
debs=("$work"/pkg/vantrel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package: $(ls "$work/pkg")"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "$(basename "$deb"): Depends: $depends"
# The libraries the programs link, as dpkg-shlibdeps names their packages, and the two that
# libepoxy and SDL open at run time.
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for package in libc6 libstdc++6 libsdl2-2.0-0 libepoxy0 libspng0 libxmp4 libegl1 libgl1 libsystemd0; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package"
done

# 2. lintian: no error; its warnings, if any, are printed.
lintian --fail-on error "$deb" >"$work/lintian" 2>&1
code=$?
grep -v "running with root privileges" "$work/lintian"
[ $code -eq 0 ] || fail "lintian exits with $code"

# 3. Exactly these files: no test, generator or fuzz target rides along.
expected="./usr/bin/vantrel
./usr/bin/vantrel-3ds
./usr/bin/vantrel-bench
./usr/bin/vantrel-render
./usr/bin/vantrel-syncs
./usr/share/applications/vantrel.desktop
./usr/share/doc/vantrel/README.md
./usr/share/doc/vantrel/changelog.gz
./usr/share/doc/vantrel/copyright
./usr/share/icons/hicolor/256x256/apps/vantrel.png
./usr/share/man/man1/vantrel-3ds.1.gz
./usr/share/man/man1/vantrel-bench.1.gz
./usr/share/man/man1/vantrel-render.1.gz
./usr/share/man/man1/vantrel-syncs.1.gz
./usr/share/man/man1/vantrel.1.gz"
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sort)
[ "$files" = "$expected" ] || fail "the package holds: $files"

# 4. Unpacked into a scratch root.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
usr=$work/root/usr
desktop-file-validate "$usr/share/applications/vantrel.desktop" || fail "desktop entry"
grep -qx "Exec=vantrel %F" "$usr/share/applications/vantrel.desktop" || fail "Exec line"
grep -qx "MimeType=audio/x-mod;audio/x-xm;audio/x-s3m;audio/x-it;audio/x-stm;audio/x-mpegurl;" \
  "$usr/share/applications/vantrel.desktop" || fail "MimeType line"
file "$usr/share/icons/hicolor/256x256/apps/vantrel.png" | grep -q "PNG image data, 256 x 256" ||
  fail "icon: $(file "$usr/share/icons/hicolor/256x256/apps/vantrel.png")"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$usr/share/man/man1/vantrel.1.gz" >"$work/man" \
  2>"$work/man-warnings"
grep -q "^SYNOPSIS" "$work/man" && [ ! -s "$work/man-warnings" ] ||
  fail "man vantrel: $(cat "$work/man-warnings")"

# 5. The installed programs reach nothing of the build folder: every library resolves to the
# system, no run path, the folder's path nowhere in them.
for program in "$usr"/bin/*; do
  libraries=$(ldd "$program") || fail "ldd $program"
  grep -q "not found" <<<"$libraries" && fail "$program: $(grep "not found" <<<"$libraries")"
  grep -qF "$build" <<<"$libraries" && fail "$program loads from the build folder"
  readelf -d "$program" | grep -qE "RPATH|RUNPATH" && fail "$program has a run path"
  grep -qaF "$build" "$program" && fail "$program holds the build folder's path"
done

# 6. Run from the scratch root, in a folder of its own, with a bare environment.
mkdir "$work/elsewhere" && cd "$work/elsewhere" || fail "cd"
bare() { env -i PATH="$usr/bin:/usr/bin:/bin" HOME="$work/elsewhere" "$@"; }
[ "$(bare sh -c 'command -v vantrel')" = "$usr/bin/vantrel" ] || fail "vantrel is not on PATH"
out=$(bare timeout 10 vantrel --version 2>&1) || fail "vantrel --version exits with $?: $out"
grep -qF "$version" <<<"$out" || fail "vantrel --version prints '$out', the package is $version"
# Frames at 0, 1 and 2 s: the last one shows the show.
bare timeout 120 vantrel-render --out shots --fps 1 --shot 2 >"$work/render.log" 2>&1 ||
  fail "vantrel-render exits with $?: $(cat "$work/render.log")"
lit=$("$frame_lit" shots/frame-2.000.png) || fail "no frame written"
awk -v l="$lit" 'BEGIN { exit !(l > 0.2) }' || fail "the frame is mostly black ($lit lit)"
echo "PASS ($version, frame $lit lit)"
