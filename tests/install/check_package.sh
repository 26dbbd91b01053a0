#!/usr/bin/env bash
# Installs the build into a staging folder and builds the .deb; checks that both hold what a
# desktop needs, that the package names what the program needs at run time, and that
# Debian's own checks (lintian, appstreamcli) find nothing to say.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

installed=(bin/Vezora bin/vezora bin/vezora-scale share/applications/vezora.desktop
           share/icons/hicolor/scalable/apps/vezora.svg
           share/metainfo/io.github.vezora.Vezora.metainfo.xml
           share/man/man1/Vezora.1.gz share/man/man1/vezora.1.gz share/man/man1/vezora-scale.1.gz
           share/man/tr/man1/Vezora.1.gz share/man/tr/man1/vezora.1.gz
           share/man/tr/man1/vezora-scale.1.gz
           share/doc/vezora/copyright share/doc/vezora/changelog.gz)
cmake --install "$build" --prefix "$work/stage" >/dev/null
for file in "${installed[@]}"; do
    [ -e "$work/stage/$file" ] || fail "the install has no $file"
done
[ -x "$work/stage/bin/Vezora" ] || fail "bin/Vezora is not executable"
"$work/stage/bin/Vezora" --version | grep -qx 'Vezora [0-9.]*' || fail "the installed program does not answer --version"
"$work/stage/bin/vezora" --version | grep -qx 'Vezora [0-9.]*' || fail "vezora is not the program"
"$work/stage/bin/vezora-scale" --list | grep -q '^mt-sics ' || fail "the installed simulator does not list its formats"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work/stage/share/applications/vezora.desktop" || fail "the desktop entry is not valid"
fi
grep -q '^Categories=.*Utility;' "$work/stage/share/applications/vezora.desktop" ||
    fail "the desktop entry is not in the Utility category"
for page in man1/Vezora.1.gz man1/vezora-scale.1.gz tr/man1/Vezora.1.gz tr/man1/vezora-scale.1.gz; do
    man_text=$(MANWIDTH=80 man --warnings -l "$work/stage/share/man/$page" 2>&1 >/dev/null)
    [ -z "$man_text" ] || fail "the man page $page has warnings: $man_text"
done
# As a Turkish reader's terminal shows it: under no locale man folds Ç and Ş to "?".
LC_ALL=C.UTF-8 MANPATH="$work/stage/share/man" man -L tr Vezora 2>/dev/null | grep -q 'ÇIKIŞ DURUMU' ||
    fail "man -L tr Vezora does not show the Turkish page"
appstreamcli validate --no-net "$work/stage/share/metainfo/io.github.vezora.Vezora.metainfo.xml" ||
    fail "appstreamcli does not accept the metainfo file"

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
    for file in "${installed[@]}"; do
        grep -q " ./usr/$file\( -> .*\)\?\$" <<<"$contents" || fail "the package has no /usr/$file"
    done
    # Errors and warnings only; root is told that it should not be root.
    said=$(lintian "$deb" 2>&1 | grep -E '^[EW]: ' || true)
    [ -z "$said" ] || fail "lintian: $said"
fi
[ "$failed" -eq 0 ] && echo "the install and the package hold what they must"
exit "$failed"
