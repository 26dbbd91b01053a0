# Shared by ./scripts/run and ./scripts/test: install what is missing, then build.
# Sourced, not run.

VEZORA_PACKAGES=(cmake make g++ qt6-base-dev fonts-wine)

vezora_install_missing() {
    local missing=()
    for package in "${VEZORA_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# vezora_build DIR [cmake options...]
vezora_build() {
    local dir=$1
    shift
    cmake -S "$VEZORA_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
