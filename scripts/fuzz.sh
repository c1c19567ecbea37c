#!/usr/bin/env bash
# Builds the libFuzzer targets in tests/fuzz (clang, address and undefined
# sanitizers) and runs each for a fixed time over its corpus, seeded from
# assets/ (the save file's target writes its own seeds).
#
#   scripts/fuzz.sh [--no-build] [SECONDS] [TARGET...]
#
# SECONDS per target (default 10); TARGETs among scene, template, data_asset,
# save_file (default all). Inputs that found new paths stay in
# build/fuzz/corpus/<target>; a crash is written to build/fuzz/artifacts/<target>/
# and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
if [ "${1:-}" = "--no-build" ]; then build=0; shift; fi
seconds="${1:-10}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene template data_asset save_file)

out=build/fuzz
if [ $build = 1 ]; then
  cmake --preset fuzz > /dev/null
  cmake --build --preset fuzz -j4 --target fuzz_targets
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export HA_ASSETS="$PWD/assets"

for target in "${targets[@]}"; do
  corpus="$out/corpus/$target"
  seeds="$out/seeds/$target"
  artifacts="$out/artifacts/$target"
  exe="$out/tests/fuzz/fuzz_$target"
  mkdir -p "$corpus" "$artifacts"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  case "$target" in
    scene) cp assets/scenes/*.json "$seeds/" ;;
    template) cp assets/templates/*.json "$seeds/" ;;
    data_asset)
      find assets/resources -name '*.json' | while read -r f; do
        cp "$f" "$seeds/$(echo "${f#assets/resources/}" | tr '/' '_')"
      done ;;
    save_file) HA_FUZZ_WRITE_SEEDS="$seeds" "$exe" -runs=0 "$seeds" > /dev/null 2>&1 ;;
    *) echo "fuzz: unknown target $target" >&2; exit 2 ;;
  esac
  echo "fuzz: $target for ${seconds} s"
  log="$out/$target.log"
  status=0
  "$exe" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "$seeds" > "$log" 2>&1 || status=$?
  grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)" "$log" || true
  if [ $status -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "fuzz: $target failed (exit $status); the input is in $artifacts/" >&2
    exit 1
  fi
done
