#!/usr/bin/env python3
"""Writes the receiver's icon: nine square 32-bit images, 16 to 256 pixels, in one .ico."""
import math
import struct
import sys

SIZES = (16, 20, 24, 32, 40, 48, 64, 128, 256)


def coverage(distance):
    """Anti-aliased edge: 1 inside, 0 outside, linear across one pixel."""
    return max(0.0, min(1.0, 0.5 - distance))


def pixel(size, x, y):
    """A camera lens: a dark rounded square, a teal ring and a light centre (BGRA)."""
    s = float(size)
    px, py = x + 0.5, y + 0.5
    radius = s * 0.18
    inner = s / 2 - radius
    qx, qy = max(abs(px - s / 2) - inner, 0.0), max(abs(py - s / 2) - inner, 0.0)
    body = coverage(math.hypot(qx, qy) - radius)
    r = math.hypot(px - s / 2, py - s / 2)
    ring = coverage(r - s * 0.34) * (1 - coverage(r - s * 0.22))
    centre = coverage(r - s * 0.12)
    colour = [0x30, 0x26, 0x20]
    for cover, target in ((ring, (0xB0, 0xA0, 0x10)), (centre, (0xF0, 0xF0, 0xE8))):
        colour = [round(c + (t - c) * cover) for c, t in zip(colour, target)]
    return bytes(colour + [round(255 * body)])


def image(size):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = [b''.join(pixel(size, x, y) for x in range(size)) for y in reversed(range(size))]
    mask_row = b'\0' * (((size + 31) // 32) * 4)
    return header + b''.join(rows) + mask_row * size


def main(path):
    images = [image(size) for size in SIZES]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1])
