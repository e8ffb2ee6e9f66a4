#!/usr/bin/python3
"""The dialog's icon resource is the SVG drawing in 16 colours: its two images, read back from
the .ico the build made, match rsvg-convert's rendering of ui/icon/radiolet.svg at their size
pixel by pixel (within what 16 colours allow), and what is transparent there is masked here."""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "icon"))
from make_resource_icon import OPAQUE_FROM, read_png  # noqa: E402

# Largest distance (in 0..255 per channel, Euclidean) a pixel may stray from the rendering, and
# the mean over the picture: 16 colours can hold the blues and the white, not every step between.
MOST = 100
MEAN = 8


def ico_images(path):
    """{size: (bits per pixel, palette, rows of palette index or None for masked)}"""
    with open(path, "rb") as f:
        data = f.read()
    _, kind, count = struct.unpack("<HHH", data[:6])
    assert kind == 1, "not an icon file"
    images = {}
    for i in range(count):
        width, height, colours, _, planes, bits, size, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        dib = data[offset:offset + size]
        header, w, _, _, bpp = struct.unpack("<IiiHH", dib[:16])
        used = struct.unpack("<I", dib[32:36])[0] or (1 << bpp)
        palette = [tuple(dib[header + 4 * k:header + 4 * k + 3][::-1]) for k in range(used)]
        xor_start = header + 4 * used
        xor_stride = ((w * bpp + 31) // 32) * 4
        and_stride = ((w + 31) // 32) * 4
        and_start = xor_start + xor_stride * w
        rows = []
        for y in range(w):
            src = w - 1 - y  # bottom-up
            line = dib[xor_start + src * xor_stride:]
            mask = dib[and_start + src * and_stride:]
            row = []
            for x in range(w):
                masked = mask[x // 8] & (0x80 >> (x % 8))
                index = (line[x // 2] >> 4) if x % 2 == 0 else (line[x // 2] & 0x0F)
                row.append(None if masked else index)
            rows.append(row)
        images[width or 256] = (bits, colours, palette, rows)
    return images


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ico", required=True)
    parser.add_argument("--svg", required=True)
    args = parser.parse_args()

    problems = []
    images = ico_images(args.ico)
    if sorted(images) != [16, 32]:
        problems.append(f"the resource holds images of {sorted(images)} px, not 32 and 16")
    with tempfile.TemporaryDirectory() as tmp:
        for size, (bits, colours, palette, rows) in sorted(images.items()):
            if bits != 4 or colours != 16 or len(palette) > 16:
                problems.append(f"{size} px: {bits} bits per pixel, {colours} colours, a palette of {len(palette)}")
                continue
            png = os.path.join(tmp, f"{size}.png")
            subprocess.run(["rsvg-convert", f"--width={size}", f"--height={size}", f"--output={png}", args.svg],
                           check=True, timeout=60)
            _, _, rendered = read_png(png)
            distances = []
            for y in range(size):
                for x in range(size):
                    want, got = rendered[y][x], rows[y][x]
                    if (want[3] >= OPAQUE_FROM) != (got is not None):
                        problems.append(f"{size} px: pixel {x},{y} is {'masked' if got is None else 'drawn'}"
                                        f" where the drawing's coverage is {want[3]}")
                        continue
                    if got is not None:
                        distances.append(sum((a - b) ** 2 for a, b in zip(want[:3], palette[got])) ** 0.5)
            if distances and (max(distances) > MOST or sum(distances) / len(distances) > MEAN):
                problems.append(f"{size} px: strays from the drawing by {max(distances):.0f} at most, "
                                f"{sum(distances) / len(distances):.1f} on average")
    if problems:
        sys.exit("FAILED:\n  " + "\n  ".join(problems[:20]))
    print("the resource icon is the drawing in 16 colours")


if __name__ == "__main__":
    main()
