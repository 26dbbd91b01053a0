# Qt for Windows, cross-built with MinGW-w64: where to find it, or how to make it. Sourced by
# scripts/windows.

VEZORA_QT_VERSION=6.4.2
VEZORA_CACHE=${VEZORA_CACHE:-/var/cache/vezora}

# Prints the folder of a Qt tree for Windows, unpacking or building it first when needed.
vezora_qt_windows() {
    local tree=$VEZORA_CACHE/qt-$VEZORA_QT_VERSION-mingw-w64-x86_64
    local given=${VEZORA_QT_WINDOWS:-}
    if [ -n "$given" ] && [ -d "$given" ]; then
        echo "$given"
        return
    fi
    if [ -f "$tree/lib/cmake/Qt6/Qt6Config.cmake" ]; then
        echo "$tree"
        return
    fi
    vezora_sudo mkdir -p "$VEZORA_CACHE"
    if [ -n "$given" ]; then
        [ -f "$given" ] || { echo "VEZORA_QT_WINDOWS=$given is neither a folder nor a file" >&2; exit 1; }
        echo "Unpacking $given" >&2
        vezora_sudo tar -xJf "$given" -C "$VEZORA_CACHE"
    else
        vezora_build_qt_windows "$tree" >&2 || exit 1
    fi
    [ -f "$tree/lib/cmake/Qt6/Qt6Config.cmake" ] || { echo "no Qt for Windows at $tree" >&2; exit 1; }
    echo "$tree"
}

# Debian's own qt6-base source, its patches applied, cross-built: about 30 minutes on two cores.
# Runs in a command substitution, where errexit does not hold: each step says why it failed.
vezora_build_qt_windows() {
    local prefix=$1
    local work=$VEZORA_CACHE/qt-source
    vezora_install_missing dpkg-dev qt6-base-dev
    if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
        echo "Adding the source lists for apt-get source"
        local codename archive
        codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
        archive=$(vezora_debian_archive)
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "${archive:-http://deb.debian.org/debian}" "$codename" |
            vezora_sudo tee /etc/apt/sources.list.d/vezora-src.sources >/dev/null
        vezora_sudo apt-get update -qq || true
    fi
    vezora_sudo mkdir -p "$work"
    (cd "$work" && vezora_sudo apt-get source -qq qt6-base) || { echo "apt-get source qt6-base failed" >&2; return 1; }
    local source
    source=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
    [ -n "$source" ] || { echo "no qt6-base source under $work" >&2; return 1; }
    vezora_sudo cmake -G Ninja -S "$source" -B "$work/build" \
        -DCMAKE_TOOLCHAIN_FILE="$VEZORA_ROOT/cmake/mingw-w64-x86_64.cmake" -DQT_WINDOWS_DIR=/nonexistent \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF -DFEATURE_zstd=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_doubleconversion=OFF || { echo "configuring Qt for Windows failed" >&2; return 1; }
    vezora_sudo ninja -C "$work/build" -j"$(nproc)" || { echo "building Qt for Windows failed" >&2; return 1; }
    vezora_sudo ninja -C "$work/build" install || { echo "installing Qt for Windows failed" >&2; return 1; }
}
