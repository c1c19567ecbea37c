#!/usr/bin/env bash
# The game executable draws its first level offscreen and writes the last
# frame as a PNG; a scripted finger steers the hole; and two runs of the
# same game draw the same pixels.
set -euo pipefail
exe="$1"
keep="${2:-}"  # a library that keeps the GL driver loaded, for leak reports
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
SDL_VIDEODRIVER=offscreen LD_PRELOAD="$keep" "$exe" --frames 30 --save "$out/save.db" --screenshot "$out/menu.png" > "$out/stdout" 2>&1 || {
  cat "$out/stdout"; echo "the game exited with $?"; exit 1; }
# A PNG starts with its 8-byte signature.
if [ "$(head -c 8 "$out/menu.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  cat "$out/stdout"; echo "no PNG was written"; exit 1
fi
size=$(stat -c %s "$out/menu.png")
# A blank frame compresses to a few kilobytes; the menu is far larger.
if [ "$size" -lt 20000 ]; then echo "the PNG is suspiciously small ($size bytes)"; exit 1; fi
echo "wrote a ${size}-byte screenshot"

# A scripted finger steers the hole in a --screenshot run as it does headless:
# a tap on the button, then a drag to the right held to the last frame.
script="$out/drag.txt"
{
  echo '{"frame": 10, "finger": "down", "x": 360, "y": 580, "id": 0}'
  echo '{"frame": 11, "finger": "up", "x": 360, "y": 580, "id": 0}'
  echo '{"frame": 20, "finger": "down", "x": 300, "y": 400, "id": 1}'
  for f in $(seq 21 30); do echo "{\"frame\": $f, \"finger\": \"move\", \"x\": $((300 + (f - 20) * 20)), \"y\": 400, \"id\": 1}"; done
} > "$script"
SDL_VIDEODRIVER=offscreen LD_PRELOAD="$keep" "$exe" --frames 90 --save "$out/save2.db" --input "$script" --trace \
  --screenshot "$out/steer.png" > "$out/steer" 2>&1 || { cat "$out/steer"; echo "the steered run exited with $?"; exit 1; }
player=$(grep -E '^90 player ' "$out/steer" || true)
x=$(echo "$player" | awk '{print $3}')
z=$(echo "$player" | awk '{print $5}')
# The hole starts at the origin; a drag to the right moves it along +x only.
if [ -z "$player" ] || ! awk -v x="$x" -v z="$z" 'BEGIN { exit !(x > 2 && z < 0.5 && z > -0.5) }'; then
  cat "$out/steer"; echo "the hole did not follow the finger: '$player'"; exit 1
fi
echo "the finger steered the hole to x=$x"

# The same run draws the same pixels every time: the enemy army on screen at
# the start of drawing, hundreds of parts of a few meshes, some equally deep.
for run in 1 2; do
  SDL_VIDEODRIVER=offscreen LD_PRELOAD="$keep" "$exe" --autoplay --seed 1 --dt 0.1 --frames 250 \
    --save "$out/army$run.db" --screenshot "$out/army$run.png" > "$out/army$run" 2>&1 || {
    cat "$out/army$run"; echo "the army run $run exited with $?"; exit 1; }
done
if ! cmp -s "$out/army1.png" "$out/army2.png"; then echo "two runs of the same game drew different pictures"; exit 1; fi
echo "two runs drew the same picture"
