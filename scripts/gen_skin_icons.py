#!/usr/bin/env python3
"""Draws the selector-bar device icons and the power view images of the skin
as PNG files (the layouts name them as .png). Shapes are signed distance
functions, supersampled for smooth edges. Run from the repository root."""
import math, os, struct, zlib

def png(path, size, pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(data)

def box(px, py, cx, cy, hw, hh, r):
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r

def outline(d, w=1.6):
    return abs(d) - w / 2

# Each shape: a function of (x, y) in a 48-unit square answering a distance.
def keyboard(x, y):
    d = outline(box(x, y, 24, 25, 17, 9, 3))
    for row, n in ((20, 6), (25, 6)):
        for i in range(n):
            d = min(d, box(x, y, 12.5 + i * 4.6, row, 1.3, 1.3, 0.4))
    return min(d, box(x, y, 24, 30, 8, 1.2, 0.5))

def mouse(x, y):
    d = outline(box(x, y, 24, 25, 9, 14, 8.5))
    return min(d, box(x, y, 24, 17, 0.8, 3, 0.8), box(x, y, 24, 20.5, 9, 0.8, 0))

def pad(hard):
    def f(x, y):
        d = outline(box(x, y, 24, 24, 17, 12, 2 if hard else 5))
        return min(d, circle(x, y, 33, 29, 2.2)) if hard else min(d, outline(box(x, y, 24, 24, 13, 8, 3), 1.0))
    return f

def headset(x, y):
    ring = outline(circle(x, y, 24, 26, 13))
    ring = max(ring, y - 26)  # upper half only
    return min(ring, box(x, y, 12, 29, 3, 6, 2), box(x, y, 36, 29, 3, 6, 2))

def hub(x, y):
    d = outline(box(x, y, 24, 28, 14, 6, 2))
    for i in range(4):
        d = min(d, box(x, y, 15 + i * 6, 28, 1.5, 1.5, 0.3))
    return min(d, box(x, y, 24, 17, 1.2, 5, 0.5))

def unknown(x, y):
    d = outline(box(x, y, 24, 24, 14, 14, 4))
    return min(d, outline(circle(x, y, 24, 21, 4.5), 1.6), circle(x, y, 24, 31, 1.5))

def render(path, size, shape, color, badge=None, scale=1.0):
    n = 3
    out = bytearray(size * size * 4)
    for py in range(size):
        for px in range(size):
            cover = 0
            bcover = 0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) * 48 / size
                    y = (py + (sy + 0.5) / n) * 48 / size
                    if shape(x, y) <= 0:
                        cover += 1
                    if badge and circle(x, y, 40, 9, 5) <= 0:
                        bcover += 1
            c, a = color, cover / (n * n)
            if badge and bcover:
                c, a = badge, bcover / (n * n)
            i = (py * size + px) * 4
            out[i:i + 4] = bytes((c[0], c[1], c[2], int(round(a * 255))))
    png(path, size, out)

NORMAL, SELECTED, SYNC = (0x8A, 0x93, 0xA6), (0x3D, 0x8B, 0xFF), (0x2E, 0xD1, 0x8C)
skin = "skin/common/device_ico"
for stem, shape in (("kb", keyboard), ("ms", mouse), ("hard_mp", pad(True)), ("soft_mp", pad(False)),
                    ("hd", headset), ("hub", hub), ("unknow", unknown)):
    render(f"{skin}/{stem}_device_normal.png", 48, shape, NORMAL)
    render(f"{skin}/{stem}_device_selected.png", 48, shape, SELECTED)
    render(f"{skin}/{stem}_device_synchro_normal.png", 48, shape, NORMAL, SYNC)
    render(f"{skin}/{stem}_device_synchro_selected.png", 48, shape, SELECTED, SYNC)

def battery(fill, bolt=False, plug=False):
    def f(x, y):
        d = min(outline(box(x, y, 22, 24, 15, 9, 2), 2.4), box(x, y, 40, 24, 2, 4, 1))
        if fill:
            d = min(d, box(x, y, 9 + 13 * fill, 24, 13 * fill, 5.5, 1))
        if bolt:
            d = min(d, max(abs((x - 22) + (y - 24) * 0.45) - 2.2, abs(y - 24) - 9))
        if plug:
            d = min(d, box(x, y, 22, 24, 5, 3, 1), box(x, y, 18, 19, 1, 3, 0.5), box(x, y, 26, 19, 1, 3, 0.5))
        return d
    return f

def wireless(x, y):
    d = circle(x, y, 24, 34, 3)
    for r in (9, 15):
        d = min(d, max(outline(circle(x, y, 24, 34, r), 2.4), (y - 34) + abs(x - 24) * -0.1, -(34 - y) + abs(x - 24) - 2))
    return d

def phone(kind):
    def f(x, y):
        d = outline(box(x, y, 24, 24, 9, 16, 3), 2.2)
        if kind == "iphone":
            d = min(d, circle(x, y, 24, 35, 1.8))
        elif kind == "samsung":
            d = min(d, box(x, y, 24, 11, 3, 0.9, 0.5))
        elif kind == "other":
            d = min(d, box(x, y, 24, 36, 4, 0.9, 0.5))
        else:
            d = min(d, max(abs((x - 24) - (y - 24)) - 1.4, box(x, y, 24, 24, 15, 15, 0)))
        return d
    return f

power = "skin/power"
render(f"{power}/power.png", 24, battery(0.6), NORMAL)
render(f"{power}/powering.png", 24, battery(0, bolt=True), SYNC)
render(f"{power}/powered.png", 24, battery(0, plug=True), SELECTED)
render(f"{power}/wireless.png", 24, wireless, SELECTED)
for kind in ("iphone", "samsung", "other", "no_device"):
    render(f"{power}/Phone_type_{kind}.png", 24, phone(kind), NORMAL)
