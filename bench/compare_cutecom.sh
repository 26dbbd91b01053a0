#!/usr/bin/env bash
# Vezora beside CuteCom on one paced stream, in an X session of its own; see
# compare_cutecom.py. Usage: bench/compare_cutecom.sh [VEZORA_EXECUTABLE] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=${1:-$root/build-test/app/Vezora}
if ! command -v cutecom >/dev/null; then
    echo "Installing cutecom"
    apt-get install -y -qq --no-install-recommends cutecom >/dev/null
fi
exec "$root/tests/e2e/x_session.sh" /usr/bin/python3 "$root/bench/compare_cutecom.py" "$exe" "${2:-12}"
