#!/usr/bin/env python3
"""Writes the caption fuzzer's seeds into fuzz/corpus/caption: short call sequences in the
fuzzer's encoding (one operation byte, then its values) that reach each part of the engine."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "caption")

FORMATS = {"pal8": 0, "rgb565": 2, "bgr24": 3, "bgrx": 4, "rgba": 10, "gray8": 13, "i420": 14,
           "nv12": 16, "yuy2": 20, "p010": 23}


def text(t):
    b = t.encode("utf-8") if isinstance(t, str) else t
    return bytes([0, len(b)]) + b


def paint(fmt, w, h, bottom_up=False, padding=0):
    return (bytes([15, FORMATS[fmt], 1]) + struct.pack("<H", w - 1) + bytes([1]) +
            struct.pack("<H", h - 1) + bytes([0, 0, 1, 10, int(bottom_up), padding, 1]))


def size(px):
    return bytes([3]) + struct.pack("<H", px - 1)


def outline(width8, colour=1):
    return bytes([8, width8 + 4, colour])


def box(padding, per_line=0, colour=4):
    return bytes([10, padding, colour, per_line])


def shadow(dx, dy, colour=2):
    return bytes([9, dx & 0xFF, 0, dy & 0xFF, colour])


def anchor(a):
    return bytes([11, a])


def mono(on):
    return bytes([6, on])


def motion(*values):
    return bytes([11, 0x80]) + bytes(values)


def phases(across, down):
    return motion(0, across - 1, down - 1)


def x_expr(pick):
    return motion(3, pick)


def at_time(pick, frame):
    return motion(2, pick) + struct.pack("<H", frame)


seeds = {
    "hello-bgrx": text("Hello") + paint("bgrx", 120, 40),
    "scripts-outline-box": text("Café Привет שלום مرحبا ไทย 中文") + size(20) + outline(16) +
    box(4) + shadow(3, 3) + anchor(4) + paint("bgr24", 300, 60, bottom_up=True, padding=3),
    "lines-per-line-box": text("one\r\ntwo lines\nthree") + bytes([14, 0, 1]) + box(2, 1) +
    anchor(8) + paint("rgba", 160, 90),
    "mono-pal8": mono(1) + text("Mono 12:34") + outline(8) + paint("pal8", 100, 30, True, 1),
    "timecode": b"".join(text("TC 00:00:%02d:%02d" % (s, f)) + paint("bgrx", 200, 40)
                         for s in range(2) for f in range(0, 25, 6)),
    "yuv": text("YUV") + size(30) + outline(8) + b"".join(
        paint(f, 97, 33) for f in ("i420", "nv12", "yuy2", "p010", "gray8", "rgb565")),
    "invalid-utf8": text(b"ok \xc3\x28 \xed\xa0\x80") + paint("bgrx", 40, 20),
    "edges": text("Edges") + size(40) + bytes([12, 0, 0xF0, 0, 0xF8]) + paint("bgr24", 50, 20) +
    bytes([12, 2, 1, 2, 0]) + paint("bgrx", 50, 20),
    "fonts": bytes([2, 1, 2, 5, 2, 0, 2, 2, 2, 4, 0x08, 0xFF, 0xFF, 0, 0]) + text("Fonts") +
    paint("bgrx", 80, 30),
    "blend-images": bytes([14, 1, 4, 1, 0, 0, 1, 0, 0, 1, 1, 10, 0, 1, 1, 3, 8, 8, 0, 1]) +
    bytes(range(64)) + bytes([1, 0, 2, 0, 3, 0]),
    "motion": text("Motion") + outline(8) + box(3) + phases(5, 3) + x_expr(1) + at_time(2, 7) +
    paint("i420", 120, 40) + motion(1, 1 + 2 * 8) + paint("bgrx", 120, 40) + phases(16, 4) +
    x_expr(0x80 | 4) + at_time(3, 9) + paint("nv12", 90, 30) + mono(1) + paint("bgr24", 90, 30),
}

os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
