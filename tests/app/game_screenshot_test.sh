#!/usr/bin/env bash
# The game executable draws its first level offscreen and writes the last
# frame as a PNG.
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
