#!/usr/bin/env bash
# Builds everything with the address, undefined and float-cast sanitizers and
# runs every test; then builds the fuzz targets with clang and runs each for a
# short fixed time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --workflow --preset asan
bash scripts/fuzz.sh "${HA_FUZZ_SECONDS:-10}"
