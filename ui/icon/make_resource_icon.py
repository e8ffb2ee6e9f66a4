#!/usr/bin/python3
"""The dialog's icon resource from the renderings of ui/icon/radiolet.svg: an .ico with the
images that the dialog asks for, each with 16 colours (4 bits per pixel, a palette of its own
chosen from the picture) and an AND mask for what is transparent.

Usage: make_resource_icon.py OUTPUT.ico PNG...   (one square RGBA PNG per image, in order)
Only the standard library is used: the PNGs are those rsvg-convert writes (8-bit RGBA).
"""

import struct
import sys
import zlib

COLOURS = 16
# Less covered than this, a pixel is left out (the mask has no half measures).
OPAQUE_FROM = 128


def unfilter(kind, line, previous):
    """Undoes one PNG filter on a scanline of 4-byte pixels, in place."""
    for i in range(len(line)):
        left = line[i - 4] if i >= 4 else 0
        up = previous[i]
        corner = previous[i - 4] if i >= 4 else 0
        if kind == 1:
            line[i] = (line[i] + left) & 0xFF
        elif kind == 2:
            line[i] = (line[i] + up) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
            line[i] = (line[i] + predictor) & 0xFF


def read_png(path):
    """(width, height, rows): rows of (r, g, b, a) tuples, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type != 6 or interlace:
        raise ValueError(f"{path}: not an 8-bit RGBA PNG without interlacing")
    raw = zlib.decompress(idat)
    stride, rows, previous = width * 4, [], bytearray(width * 4)
    for y in range(height):
        start = y * (stride + 1)
        line = bytearray(raw[start + 1:start + 1 + stride])
        unfilter(raw[start], line, previous)
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return width, height, rows


def spread(box, channel):
    return max(c[channel] for c in box) - min(c[channel] for c in box)


def median_cut(colours, count):
    """At most count colours standing for the given (r, g, b) list: the box with the widest
    spread (weighted by what it holds) is split at the median of that channel, each final
    box's colour the mean of what it holds."""
    boxes = [sorted(colours)]
    while len(boxes) < count:
        splittable = [b for b in boxes if len(set(b)) > 1]
        if not splittable:
            break
        box = max(splittable, key=lambda b: max(spread(b, i) for i in range(3)) * len(b))
        channel = max(range(3), key=lambda i: spread(box, i))
        box.sort(key=lambda c: c[channel])
        half = len(box) // 2
        boxes.remove(box)
        boxes += [box[:half], box[half:]]
    return [tuple(round(sum(c[i] for c in b) / len(b)) for i in range(3)) for b in boxes]


def nearest(palette, colour):
    return min(range(len(palette)), key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))


def dib_4bpp(rows):
    """One icon image: BITMAPINFOHEADER, its 16-entry palette, XOR bitmap, AND mask (bottom-up)."""
    size = len(rows)
    opaque = [p[:3] for row in rows for p in row if p[3] >= OPAQUE_FROM]
    palette = median_cut(opaque, COLOURS)
    palette += [(0, 0, 0)] * (COLOURS - len(palette))
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor, mask = bytearray(), bytearray()
    for row in reversed(rows):
        line, bits = bytearray(xor_stride), bytearray(and_stride)
        for x, pixel in enumerate(row):
            index = nearest(palette, pixel[:3]) if pixel[3] >= OPAQUE_FROM else 0
            line[x // 2] |= index << 4 if x % 2 == 0 else index
            if pixel[3] < OPAQUE_FROM:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, COLOURS, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    return header + colours + bytes(xor) + bytes(mask)


def ico(images):
    """An .ico file holding the given (size, dib) images in that order."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries, data = b"", b""
    for size, dib in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, COLOURS, 0, 1, 4, len(dib), offset + len(data))
        data += dib
    return head + entries + data


def main(argv):
    if len(argv) < 3:
        print("usage: make_resource_icon.py OUTPUT.ico PNG...", file=sys.stderr)
        return 2
    images = []
    for path in argv[2:]:
        width, height, rows = read_png(path)
        if width != height:
            print(f"{path}: {width}x{height} is not square", file=sys.stderr)
            return 1
        images.append((width, dib_4bpp(rows)))
    with open(argv[1], "wb") as f:
        f.write(ico(images))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
