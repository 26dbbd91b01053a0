#!/usr/bin/env bash
# Installs the build into a staging folder and builds the .deb; checks that both hold what a
# desktop needs and that the package names what the program needs at run time.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$work/stage" >/dev/null
for file in bin/Vezora bin/vezora-scale share/applications/vezora.desktop \
            share/icons/hicolor/scalable/apps/vezora.svg share/man/man1/Vezora.1; do
    [ -f "$work/stage/$file" ] || fail "the install has no $file"
done
[ -x "$work/stage/bin/Vezora" ] || fail "bin/Vezora is not executable"
"$work/stage/bin/Vezora" --version | grep -qx 'Vezora [0-9.]*' || fail "the installed program does not answer --version"
"$work/stage/bin/vezora-scale" --list | grep -q '^mt-sics ' || fail "the installed simulator does not list its formats"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work/stage/share/applications/vezora.desktop" || fail "the desktop entry is not valid"
fi
grep -q '^Categories=.*Utility;' "$work/stage/share/applications/vezora.desktop" ||
    fail "the desktop entry is not in the Utility category"
man_text=$(MANWIDTH=80 man --warnings -l "$work/stage/share/man/man1/Vezora.1" 2>&1 >/dev/null)
[ -z "$man_text" ] || fail "the man page has warnings: $man_text"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB >/dev/null)
deb=$(ls "$work"/*.deb 2>/dev/null | head -n1)
if [ -z "$deb" ]; then
    fail "cpack made no .deb"
else
    depends=$(dpkg-deb -f "$deb" Depends)
    for package in libqt6widgets6 libqt6gui6 libqt6core6 libharfbuzz-subset0 fonts-wine \
                   fonts-freefont-ttf qt6-translations-l10n; do
        grep -q "\b$package\b" <<<"$depends" || fail "the package does not depend on $package: $depends"
    done
    contents=$(dpkg-deb -c "$deb")
    for file in ./usr/bin/Vezora ./usr/bin/vezora-scale ./usr/share/applications/vezora.desktop \
                ./usr/share/icons/hicolor/scalable/apps/vezora.svg ./usr/share/man/man1/Vezora.1; do
        grep -q " $file\$" <<<"$contents" || fail "the package has no $file"
    done
fi
[ "$failed" -eq 0 ] && echo "the install and the package hold what they must"
exit "$failed"
