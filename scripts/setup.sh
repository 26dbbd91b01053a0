# Shared by ./scripts/run and ./scripts/test: install what is missing, then build.
# Sourced, not run.

VEZORA_PACKAGES=(cmake make g++ qt6-base-dev fonts-wine)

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
