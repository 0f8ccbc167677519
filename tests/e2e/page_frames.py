"""The test's own view of browser frames and of the shared frame buffer: pictures for the page
to copy into a slot, what the receiver's conversion makes of them, and a reader of
frame-buffer.bin written from the file's layout. Nothing here uses the project's code."""
import os
import random
import struct

SLOT_BYTES = 1920 * 1080 * 4
HEADER = struct.Struct('<4sIIIIIQI4xQ16x')
FRAME_SLOT_BYTES = 1920 * 1080 * 3 // 2


class Frame:
    """A picture laid out in slot memory as the page copies it, and its frame message."""

    def __init__(self, fmt, coded, display, planes, size, flags=(0, 0), rotation=0, seed=1):
        self.fmt = fmt
        self.coded_width, self.coded_height = coded
        self.display_width, self.display_height = display
        self.planes = planes  # (offset, stride) in the message's order
        self.flags = flags
        self.rotation = rotation
        self.data = random.Random(seed).randbytes(size)

    def descriptor(self):
        planes = ';'.join('%d,%d' % plane for plane in self.planes)
        return '%s:%d:%d:%d:%d:%d:%d:%d:%s' % (self.fmt, self.coded_width, self.coded_height, self.flags[0],
                                               self.rotation, self.flags[1], self.display_width,
                                               self.display_height, planes)

    def message(self, slot):
        return 'frame:%d:%s' % (slot, self.descriptor())

    def write(self, folder, name):
        path = os.path.join(folder, name)
        with open(path, 'wb') as f:
            f.write(self.data)
        return path


def fit_box(width, height, display_width, display_height):
    if width * display_height <= height * display_width:
        box_width, box_height = width, width * display_height // display_width
    else:
        box_width, box_height = height * display_width // display_height, height
    box_width, box_height = max(box_width & ~1, 2), max(box_height & ~1, 2)
    return ((width - box_width) // 2) & ~1, ((height - box_height) // 2) & ~1, box_width, box_height


def rgb_to_yuv(r, g, b):
    y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16
    u = ((112 * b - 74 * g - 38 * r + 128) >> 8) + 128
    v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128
    return min(y, 255), max(0, min(u, 255)), max(0, min(v, 255))


def converted(frame, width, height):
    """The NV12 picture of width x height that the conversion makes of the frame: fitted to the
    display aspect on black, nearest neighbour, mirrored when the flags differ. Rotation 0 and
    180 only, where source columns follow output columns and rows follow rows."""
    assert frame.rotation in (0, 180)
    cw, ch = frame.coded_width, frame.coded_height
    bx, by, bw, bh = fit_box(width, height, frame.display_width, frame.display_height)
    mirrored = frame.flags[0] != frame.flags[1]

    def source_column(x):
        u = (x - bx) * cw // bw
        if mirrored:
            u = cw - 1 - u
        return u if frame.rotation == 0 else cw - 1 - u

    def source_row(y):
        v = (y - by) * ch // bh
        return v if frame.rotation == 0 else ch - 1 - v

    columns = [source_column(x) for x in range(bx, bx + bw)]
    pair_columns = columns[0::2]
    data = frame.data
    out = bytearray(b'\x10' * (width * height) + b'\x80' * (width * height // 2))

    if frame.fmt in ('NV12', 'I420', 'I420A'):
        y_offset, y_stride = frame.planes[0]
        for y in range(by, by + bh):
            row = data[y_offset + source_row(y) * y_stride:][:cw]
            out[y * width + bx:y * width + bx + bw] = bytes(map(row.__getitem__, columns))
        for y in range(by, by + bh, 2):
            sy = source_row(y)
            start = width * height + (y // 2) * width + bx
            pairs = bytearray(bw)
            if frame.fmt == 'NV12':
                offset, stride = frame.planes[1]
                row = data[offset + (sy // 2) * stride:][:cw]
                pairs[0::2] = bytes(row[sx & ~1] for sx in pair_columns)
                pairs[1::2] = bytes(row[(sx & ~1) + 1] for sx in pair_columns)
            else:
                (u_offset, u_stride), (v_offset, v_stride) = frame.planes[1], frame.planes[2]
                u_row = data[u_offset + (sy // 2) * u_stride:][:cw // 2]
                v_row = data[v_offset + (sy // 2) * v_stride:][:cw // 2]
                pairs[0::2] = bytes(u_row[sx // 2] for sx in pair_columns)
                pairs[1::2] = bytes(v_row[sx // 2] for sx in pair_columns)
            out[start:start + bw] = pairs
        return bytes(out)

    red, blue = (0, 2) if frame.fmt in ('RGBA', 'RGBX') else (2, 0)
    offset, stride = frame.planes[0]

    def pixel(sx, sy):
        at = offset + sy * stride + 4 * sx
        return rgb_to_yuv(data[at + red], data[at + 1], data[at + blue])

    for y in range(by, by + bh):
        sy = source_row(y)
        out[y * width + bx:y * width + bx + bw] = bytes(pixel(sx, sy)[0] for sx in columns)
        if (y - by) % 2 == 0:
            start = width * height + (y // 2) * width + bx
            out[start:start + bw] = b''.join(bytes(pixel(sx, sy)[1:]) for sx in pair_columns)
    return bytes(out)


class SharedFrame:
    def __init__(self, path):
        with open(path, 'rb') as f:
            data = f.read()
        self.file_bytes = len(data)
        (self.magic, self.version, self.width, self.height, self.stride, self.frame_bytes, self.sequence,
         self.active_slot, self.timestamp) = HEADER.unpack_from(data, 0)
        start = HEADER.size + self.active_slot * FRAME_SLOT_BYTES
        self.picture = data[start:start + self.frame_bytes]
