#!/usr/bin/env python3
# Writes images/coin.png, the money sprite, with the standard library only.
# Edit here, run, commit the PNG: the PNG is what the game reads.
import math, os, struct, zlib

HERE = os.path.dirname(os.path.abspath(__file__))

def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))

def coin(x, y, size=64):
    # A gold disc with a darker rim, an inner ring and a soft highlight; the
    # edge is anti-aliased by covering 4x4 samples a pixel.
    c = (size - 1) / 2
    covered, r, g, b = 0, 0.0, 0.0, 0.0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4 - 0.5, y + (sy + 0.5) / 4 - 0.5
            d = math.hypot(px - c, py - c) / (size / 2)
            if d > 0.97:
                continue
            covered += 1
            if d > 0.84:
                col = (186, 122, 20)
            elif 0.66 < d < 0.72:
                col = (214, 150, 30)
            else:
                light = max(0.0, 1 - math.hypot(px - c * 0.7, py - c * 0.7) / size * 1.6)
                col = (244 + 11 * light, 190 + 50 * light, 50 + 120 * light)
            r, g, b = r + col[0], g + col[1], b + col[2]
    if covered == 0:
        return (0, 0, 0, 0)
    return (min(255, round(r / covered)), min(255, round(g / covered)), min(255, round(b / covered)),
            round(255 * covered / 16))

if __name__ == "__main__":
    os.makedirs(os.path.join(HERE, "images"), exist_ok=True)
    png(os.path.join(HERE, "images", "coin.png"), 64, 64, coin)
