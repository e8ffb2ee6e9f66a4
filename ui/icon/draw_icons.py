#!/usr/bin/python3
"""Draws Radiolet's icon: a radio mast sending waves, white on a blue rounded square.

The picture is described once, in unit coordinates, and rendered from that description into
every file the build needs:
  radiolet.ico         32x32 and 16x16, 4 bits per pixel in the standard 16-colour palette,
                       with AND masks (the resource script embeds it)
  radiolet-NN.png      NN = 16, 32, 48; RGBA, edges smoothed (the desktop icon theme)

Usage: draw_icons.py OUTPUT_DIR
Only the standard library is used.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

# The standard 16-colour palette, by index.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
NAVY, BLUE, WHITE = 4, 12, 15
TRANSPARENT = None

ICO_SIZES = (32, 16)
PNG_SIZES = (16, 32, 48)
SUBSAMPLES = 8  # per axis, per pixel


def inside_rounded_square(x, y, lo, hi, radius):
    """True when (x, y) lies in the square [lo, hi]^2 with corners rounded by radius."""
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


# Where the waves start: the top of the mast.
SOURCE = (0.5, 0.42)
WAVE_RADII = (0.20, 0.345)
WAVE_HALF_WIDTH = 0.042
WAVE_SPREAD = math.radians(40)  # half the opening of each arc, around the horizontal


def colour_at(x, y):
    """Palette index of the picture at (x, y) in [0, 1]^2, y downwards; None outside it."""
    if not inside_rounded_square(x, y, 0.02, 0.98, 0.22):
        return TRANSPARENT
    if not inside_rounded_square(x, y, 0.08, 0.92, 0.17):
        return NAVY  # the border
    dx, dy = x - SOURCE[0], y - SOURCE[1]
    distance = math.hypot(dx, dy)
    if distance <= 0.075:
        return WHITE  # the emitter at the top of the mast
    # The mast: a narrow tower widening towards its foot.
    if SOURCE[1] <= y <= 0.84:
        half = 0.035 + 0.07 * (y - SOURCE[1]) / (0.84 - SOURCE[1])
        if abs(dx) <= half:
            return WHITE
    # The waves: arcs to the left and to the right of the emitter.
    angle = math.atan2(abs(dy), abs(dx))
    if angle <= WAVE_SPREAD:
        for radius in WAVE_RADII:
            if abs(distance - radius) <= WAVE_HALF_WIDTH:
                return WHITE
    return BLUE


def samples(size):
    """For each pixel (rows from the top) the list of palette indices of its subsamples."""
    step = 1.0 / (size * SUBSAMPLES)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = []
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    x = (px * SUBSAMPLES + sx + 0.5) * step
                    y = (py * SUBSAMPLES + sy + 0.5) * step
                    hits.append(colour_at(x, y))
            row.append(hits)
        rows.append(row)
    return rows


def indexed(size):
    """The picture in palette indices (None: transparent), each pixel its most common colour."""
    result = []
    for row in samples(size):
        out = []
        for hits in row:
            counts = {}
            for h in hits:
                counts[h] = counts.get(h, 0) + 1
            # Ties go to the lighter colour so thin white strokes survive at small sizes.
            best = max(counts.items(), key=lambda kv: (kv[1], -1 if kv[0] is None else kv[0]))
            out.append(best[0])
        result.append(out)
    return result


def rgba(size):
    """The picture as RGBA rows, each pixel the average of its subsamples."""
    result = []
    for row in samples(size):
        out = bytearray()
        for hits in row:
            opaque = [PALETTE[h] for h in hits if h is not None]
            alpha = len(opaque) / len(hits)
            if opaque:
                r = sum(c[0] for c in opaque) / len(opaque)
                g = sum(c[1] for c in opaque) / len(opaque)
                b = sum(c[2] for c in opaque) / len(opaque)
            else:
                r = g = b = 0
            out += bytes((round(r), round(g), round(b), round(alpha * 255)))
        result.append(bytes(out))
    return result


def dib_4bpp(pixels):
    """One icon image: BITMAPINFOHEADER, 16-entry palette, XOR bitmap, AND mask (bottom-up)."""
    size = len(pixels)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, index in enumerate(row):
            value = 0 if index is None else index
            if x % 2 == 0:
                line[x // 2] |= value << 4
            else:
                line[x // 2] |= value
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def ico(images):
    """An .ico file holding the given (size, dib) images in that order."""
    head = struct.pack('<HHH', 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries = b''
    data = b''
    for size, dib in images:
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 16, 0, 1, 4, len(dib), offset + len(data))
        data += dib
    return head + entries + data


def png(rows):
    """A PNG file of RGBA rows (top row first)."""
    height = len(rows)
    width = len(rows[0]) // 4

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b''.join(b'\x00' + row for row in rows)
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9))
            + chunk(b'IEND', b''))


def main(argv):
    if len(argv) != 2:
        print('usage: draw_icons.py OUTPUT_DIR', file=sys.stderr)
        return 2
    out = Path(argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / 'radiolet.ico').write_bytes(ico([(s, dib_4bpp(indexed(s))) for s in ICO_SIZES]))
    for s in PNG_SIZES:
        (out / f'radiolet-{s}.png').write_bytes(png(rgba(s)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
