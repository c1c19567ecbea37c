#!/usr/bin/env bash
# Builds the game in release and runs it. Extra arguments go to the game
# executable (see `build/release/app/holearmy --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target holearmy
exec ./build/release/app/holearmy "$@"
