#!/usr/bin/env bash
# Builds everything with the address, undefined and float-cast sanitizers and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --workflow --preset asan
