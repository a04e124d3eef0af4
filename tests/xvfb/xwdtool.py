#!/usr/bin/env python3
"""Reads a screen dump in XWD form (xwd -root, or the screen file of Xvfb -fbdir; ZPixmap,
24 or 32 bits per pixel).

xwdtool.py png DUMP OUT.png        the dump as a PNG, to look at
xwdtool.py pixel DUMP X Y          the colour at (X, Y): "R G B"
xwdtool.py band DUMP X Y N         top and height of the first coloured band in the column at
                                   X from Y down N pixels (a selected list row): "TOP HEIGHT"
xwdtool.py crop DUMP X Y W H OUT.png   the rectangle as a PNG
xwdtool.py blocks DUMP X Y W H     the share of the rectangle's 2 x 2 blocks (from its top left)
                                   that hold more than one colour, as "P%"
"""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
    masks = h[14:17]
    start = header_size + ncolors * 12
    return data, start, width, height, bpl, bpp, byte_order, masks


def pixel(img, x, y):
    data, start, width, height, bpl, bpp, order, masks = img
    n = bpp // 8
    raw = data[start + y * bpl + x * n: start + y * bpl + x * n + n]
    v = int.from_bytes(raw, "little" if order == 0 else "big")
    out = []
    for m in masks:
        shift = (m & -m).bit_length() - 1
        out.append((v & m) >> shift)
    return tuple(out)


def png(img, path, box=None):
    _, _, width, height, _, _, _, _ = img
    x0, y0 = 0, 0
    if box:
        x0, y0, width, height = box
    rows = b"".join(b"\0" + bytes(c for x in range(x0, x0 + width) for c in pixel(img, x, y))
                    for y in range(y0, y0 + height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def blocks(img, x0, y0, w, h):
    mixed = total = 0
    for y in range(y0, y0 + h - 1, 2):
        for x in range(x0, x0 + w - 1, 2):
            a = pixel(img, x, y)
            total += 1
            if pixel(img, x + 1, y) != a or pixel(img, x, y + 1) != a or pixel(img, x + 1, y + 1) != a:
                mixed += 1
    return f"{100.0 * mixed / max(total, 1):.2f}%"


def band(img, x, y, n):
    sel = [i for i in range(n) if (lambda c: sum(c) < 600 and max(c) - min(c) > 40)(pixel(img, x, y + i))]
    if not sel:
        return "0 0"
    top = sel[0]
    end = top
    while end + 1 in sel:
        end += 1
    return f"{top} {end - top + 1}"


if __name__ == "__main__":
    img = read(sys.argv[2])
    if sys.argv[1] == "png":
        png(img, sys.argv[3])
    elif sys.argv[1] == "crop":
        png(img, sys.argv[7], tuple(int(v) for v in sys.argv[3:7]))
    elif sys.argv[1] == "blocks":
        print(blocks(img, *(int(v) for v in sys.argv[3:7])))
    elif sys.argv[1] == "pixel":
        print(*pixel(img, int(sys.argv[3]), int(sys.argv[4])))
    else:
        print(band(img, int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])))
