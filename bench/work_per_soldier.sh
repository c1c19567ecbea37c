#!/usr/bin/env bash
# The battle's work per soldier, apart from the machine: runs bench_game_scale
# under cachegrind with F and 2F battle frames at each size and prints, from
# the difference (battle frames only), instructions, first-level data misses
# and last-level misses per living soldier and frame. Time per soldier on a
# real machine grows with the misses, not with the instructions. The last
# level is modelled at 2 MB by default, about a core's share of a cache it
# shares with busy neighbours; 1 MB shows what leaves a core's own caches and
# 32 MB (all of it on this kind of machine) whether the battle fits at all.
#
#   bench/work_per_soldier.sh [build/release/bench/bench_game_scale] [sizes: 50,250,1000] [F: 100] [LL MB: 2]
#
# Needs valgrind. The runs of each size go side by side, a few minutes in all.
set -euo pipefail
bench=${1:-build/release/bench/bench_game_scale}
sizes=${2:-50,250,1000}
frames=${3:-100}
ll_mb=${4:-2}
[[ $ll_mb =~ ^(1|2|4|8|16|32|64|128)$ ]] || { echo "work_per_soldier: the last-level size must be a power of two from 1 to 128 MB, not '$ll_mb'" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "work_per_soldier: valgrind is not installed" >&2; exit 2; }
[[ -x $bench ]] || { echo "work_per_soldier: no benchmark at $bench (build the release preset)" >&2; exit 2; }
export HA_ASSETS=${HA_ASSETS:-$(cd "$(dirname "$0")/.." && pwd)/assets}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {  # size frames
    valgrind --tool=cachegrind --cache-sim=yes --D1=32768,8,64 --LL=$((ll_mb * 1048576)),16,64 \
        --cachegrind-out-file="$out/$1_$2.out" "$bench" --soldiers "$1" --items 0 \
        --battle-frames "$2" --reps 1 --cpu 1 >"$out/$1_$2.log" 2>&1
}
IFS=, read -ra list <<<"$sizes"
for n in "${list[@]}"; do
    run "$n" "$frames" &
    run "$n" $((2 * frames)) &
done
wait

# The totals line of a cachegrind file: Ir I1mr ILmr Dr D1mr DLmr Dw D1mw DLmw.
totals() { awk '/^summary:/ { $1 = ""; print }' "$1"; }
printf 'per living soldier and battle frame (living: the average of the longer run; last level %d MB)\n' "$ll_mb"
printf '| a side | living | instructions | D1 misses | LL misses |\n|---:|---:|---:|---:|---:|\n'
for n in "${list[@]}"; do
    living=$(grep -o 'on average [0-9]* living' "$out/${n}_$((2 * frames)).log" | grep -o '[0-9]*' || true)
    [[ -n $living ]] || { echo "work_per_soldier: the run of $n a side printed no battle row" >&2; exit 1; }
    read -ra a <<<"$(totals "$out/${n}_${frames}.out")"
    read -ra b <<<"$(totals "$out/${n}_$((2 * frames)).out")"
    awk -v n="$n" -v l="$living" -v f="$frames" \
        -v ir=$((b[0] - a[0])) -v d1=$((b[4] - a[4] + b[7] - a[7])) -v ll=$((b[5] - a[5] + b[8] - a[8])) \
        'BEGIN { u = f * l; printf "| %d | %d | %.0f | %.1f | %.1f |\n", n, l, ir / u, d1 / u, ll / u }'
done
