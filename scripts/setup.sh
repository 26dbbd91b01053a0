# Shared by ./scripts/run and ./scripts/test: install what is missing, then build.
# Sourced, not run.

# To build, and what the program reads at run time: Tahoma's stand-in, the fallback font for
# İ and the control pictures, the toolkit's Turkish dialogs.
VEZORA_PACKAGES=(cmake make g++ pkg-config qt6-base-dev libharfbuzz-dev
                 fonts-wine fonts-freefont-ttf qt6-translations-l10n)

vezora_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

vezora_install_missing() {
    local missing=()
    for package in "${VEZORA_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    vezora_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive vezora_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# vezora_locales LOCALE... : generates each UTF-8 locale that is not there yet.
vezora_locales() {
    local have
    have=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')
    for name in "$@"; do
        local short=${name%%.*}
        grep -qx "$(echo "$short.utf8" | tr '[:upper:]' '[:lower:]')" <<<"$have" && continue
        echo "Generating the locale $name"
        vezora_sudo localedef -i "$short" -f UTF-8 "$name"
    done
}

# vezora_build DIR [cmake options...]
vezora_build() {
    local dir=$1
    shift
    cmake -S "$VEZORA_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

# Serial devices belong to the dialout group; root opens them anyway.
vezora_dialout_hint() {
    local user=${SUDO_USER:-$(id -un)}
    [ "$user" = root ] && return 0
    id -nG "$user" | tr ' ' '\n' | grep -qx dialout && return 0
    echo "Note: $user is not in the dialout group, so serial ports will not open: sudo adduser $user dialout, then log in again."
}

# An unprivileged user to run the port and file suites as: what root may do, our users may
# not (reopen a port another program left exclusive, write into a read-only folder). Prints
# its name, or nothing where the suites already run as a user.
vezora_test_user() {
    [ "$(id -u)" -eq 0 ] || return 0
    local user=vezora-test
    if ! id "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin "$user" >&2
    fi
    # A project under a folder only root may enter (/root) cannot be run by anyone else.
    if ! setpriv --reuid="$user" --regid="$user" --init-groups test -r "$VEZORA_ROOT/CMakeLists.txt"; then
        echo "Note: $user cannot read $VEZORA_ROOT, so the suites are not run as a user who is not root; clone the project where other users may read it (/opt, /srv, /home) to run them." >&2
        return 0
    fi
    echo "$user"
}

# The Debian archive apt already uses: the first deb822 URIs, or the first one-line deb source.
vezora_debian_archive() {
    local archive
    archive=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | head -n1 | awk '{print $2}')
    [ -n "$archive" ] || archive=$(grep -hs '^deb ' /etc/apt/sources.list | head -n1 | awk '{print $2}')
    echo "$archive"
}
