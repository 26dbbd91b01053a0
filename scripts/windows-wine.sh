# Wine, the DLLs a Windows program loads, and the zip. Sourced by scripts/windows.

vezora_wine_prefix() {
    echo "${VEZORA_CACHE:-/var/cache/vezora}/wine"
}

# The names of the DLLs a Windows program or DLL imports, from its import table.
vezora_imports() {
    x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ {print $3}'
}

# The DLLs that `files` load, and what those load in turn, found among the folders where
# MinGW's and Qt's live; the system's own (KERNEL32, USER32, ...) are Windows'.
vezora_dll_closure() {
    local qt=$1
    shift
    local gcc
    gcc=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
    local folders=("$qt/bin" "$gcc" /usr/x86_64-w64-mingw32/lib)
    local -A seen=()
    local queue=("$@")
    while [ ${#queue[@]} -gt 0 ]; do
        local file=${queue[0]}
        queue=("${queue[@]:1}")
        local name
        for name in $(vezora_imports "$file"); do
            [ -n "${seen[${name,,}]:-}" ] && continue
            seen[${name,,}]=1
            local folder
            for folder in "${folders[@]}"; do
                if [ -f "$folder/$name" ]; then
                    echo "$folder/$name"
                    queue+=("$folder/$name")
                    break
                fi
            done
        done
    done
}

# A folder with what the programs load beside them: the DLLs, the platform plugins (windows
# for the program, offscreen for the suites), the style and the toolkit's Turkish texts.
vezora_windows_runtime() {
    local qt=$1
    local runtime=$dir/runtime
    rm -rf "$runtime"
    mkdir -p "$runtime/platforms" "$runtime/styles" "$runtime/translations"
    cp "$qt/plugins/platforms/qwindows.dll" "$qt/plugins/platforms/qoffscreen.dll" "$runtime/platforms/"
    cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$runtime/styles/"
    local plugins=("$runtime"/platforms/*.dll "$runtime"/styles/*.dll)
    vezora_dll_closure "$qt" "$dir/app/Vezora.exe" "$dir"/tests/tst_*.exe "${plugins[@]}" |
        sort -u | while read -r dll; do cp "$dll" "$runtime/"; done
    # Debian's translations of the toolkit's dialogs are the same files on Windows.
    cp /usr/share/qt6/translations/qtbase_tr.qm "$runtime/translations/" 2>/dev/null || true
    echo "$runtime"
}

# The prefix, made once: Tahoma (Wine's metric twin) among its fonts, the toolkit told to
# print to the console and, for the suites, to draw off screen (Wine passes no QT_* variable
# from the Linux environment), and Wine's services started in the background.
vezora_wine_ready() {
    local prefix
    prefix=$(vezora_wine_prefix)
    local wine=/usr/lib/wine/wine64
    export WINEPREFIX=$prefix WINEDEBUG=-all
    if [ ! -f "$prefix/system.reg" ]; then
        echo "Making the Wine prefix $prefix"
        mkdir -p "$prefix"
        "$wine" wineboot --init </dev/null >/dev/null 2>&1
        "$wine" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
        "$wine" reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
        cp /usr/share/wine/fonts/tahoma*.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
        /usr/lib/wine/wineserver -w
    fi
    "$wine" wineboot </dev/null >/dev/null 2>&1 &
    wait $!
}

# The program and what it loads, nothing else: the folder of the zip is the program's.
vezora_project_version() {
    sed -n 's/^project(Vezora VERSION \([0-9.]*\).*/\1/p' "$VEZORA_ROOT/CMakeLists.txt"
}

# Prints the zip's path.
vezora_windows_zip() {
    local build=$1 runtime=$2
    local name
    name=vezora-$(vezora_project_version)-windows-x86_64
    local stage=$build/$name
    rm -rf "$stage" "$build/$name.zip"
    mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
    cp "$build/app/Vezora.exe" "$build/app/Vezora.com" "$stage/"
    cp "$runtime/platforms/qwindows.dll" "$stage/platforms/"
    cp "$runtime/styles/qwindowsvistastyle.dll" "$stage/styles/"
    cp "$runtime"/translations/*.qm "$stage/translations/" 2>/dev/null || true
    vezora_dll_closure "$qt" "$stage/Vezora.exe" "$stage"/platforms/*.dll "$stage"/styles/*.dll |
        sort -u | while read -r dll; do cp "$dll" "$stage/"; done
    (cd "$build" && zip -qr "$name.zip" "$name")
    echo "$build/$name.zip"
}

# Wine ends a program whose DLL is missing with status 53 and no word: name what is missing
# before anything runs. A DLL is there beside the program or among Windows' own.
vezora_check_dlls() {
    local prefix
    prefix=$(vezora_wine_prefix)
    local missing=0 program system
    local -A windows=()
    for system in "$prefix"/drive_c/windows/system32/*.dll; do
        system=${system##*/}
        windows[${system,,}]=1
    done
    for program in "$@"; do
        local folder name
        folder=$(dirname "$program")
        local -A seen=()
        local queue=("$program")
        while [ ${#queue[@]} -gt 0 ]; do
            local file=${queue[0]}
            queue=("${queue[@]:1}")
            for name in $(vezora_imports "$file"); do
                [ -n "${seen[${name,,}]:-}" ] && continue
                seen[${name,,}]=1
                # api-ms-win-* and ext-ms-win-* are API sets the loader maps to Windows' own.
                if [[ ${name,,} == api-ms-win-* || ${name,,} == ext-ms-win-* ]]; then
                    continue
                elif [ -f "$folder/$name" ]; then
                    queue+=("$folder/$name")
                elif [ -z "${windows[${name,,}]:-}" ]; then
                    echo "$(basename "$program") needs $name, which is neither beside it nor Windows' own" >&2
                    missing=1
                fi
            done
        done
        unset seen
    done
    return $missing
}

# Prints the installer's path: the unpacked zip's folder, packed by NSIS.
vezora_windows_installer() {
    local build=$1 stage=$2
    local setup=$build/vezora-$(vezora_project_version)-windows-x86_64-setup.exe
    makensis -V2 -DVERSION="$(vezora_project_version)" -DSTAGE="$stage" -DOUTFILE="$setup" \
        "$VEZORA_ROOT/dist/windows/vezora.nsi" >&2
    echo "$setup"
}

# Installs silently in the prefix, runs the installed program, uninstalls, and checks that
# nothing is left.
vezora_try_installer() {
    local setup=$1
    local wine=/usr/lib/wine/wine64
    local prefix
    prefix=$(vezora_wine_prefix)
    local folder
    folder=$("$wine" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
    local unix
    unix=$("/usr/lib/wine/wine64" winepath -u "$folder\\Programs\\Vezora" 2>/dev/null | tr -d '\r')
    "$wine" "$setup" /S
    [ -f "$unix/Vezora.exe" ] || { echo "the installer put no Vezora.exe in $unix" >&2; return 1; }
    "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vezora' \
        /v DisplayName >/dev/null 2>&1 || { echo "the installer left no uninstall entry" >&2; return 1; }
    local version
    version=$("$wine" "$unix/Vezora.exe" --version 2>/dev/null | tr -d '\r')
    [ "$version" = "Vezora $(vezora_project_version)" ] ||
        { echo "the installed program answered --version with: $version" >&2; return 1; }
    "$wine" "$unix/Kaldir.exe" /S
    # The uninstaller runs again from a copy of itself and removes the folder from there.
    for _ in $(seq 100); do [ -e "$unix" ] || break; sleep 0.1; done
    [ ! -e "$unix" ] || { echo "the uninstaller left $unix" >&2; return 1; }
    ! "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vezora' \
        >/dev/null 2>&1 || { echo "the uninstaller left its entry" >&2; return 1; }
}
