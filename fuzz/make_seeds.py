#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: fuzz/corpus/overlay/ (call scripts in the
overlay fuzzer's input encoding) and fuzz/corpus/bmp/ (small BMP files of every kind the
host reads, and a few broken ones). Run it from anywhere; it rewrites both folders."""

import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# --- overlay fuzzer input encoding (fuzz/overlay_fuzzer.cpp, fuzz/hostile_values.cpp) -------

CREATE, DESTROY, FRAME, CODE, TEXT, COLOUR, POSITION, FONT, PREPARE, PROCESS, RELEASE = (
    'create', 0, 1, 2, 3, 4, 5, 6, 7, 8, 10)
FAULTS = 11
PATTERN, STANDIN, CREATE_I = 0, 1, 2
EDGES = [0, 1, -1, 2, 3, 7, 8, 31, 32, 33, -2**31, -2**31 + 1, 2**31 - 1, 2**31 - 2, 65535,
         65536, -65536, 1 << 30, -(1 << 30), 100000, -100000, (2**31 - 1) // 3,
         (2**31 - 1) // 4 + 1, 1 << 29]
HEIGHTS = [0, 1, -1, 12, -12, 20, -20, 48, -48, 64, -64, -2**31, 2**31 - 1, -1000, 1000,
           -(2**31 - 1)]
FACES = ['', 'DejaVu Sans', 'DejaVu Sans Mono', 'DejaVu Serif', 'Liberation Serif',
         'Liberation Mono', 'Arial', 'Courier New', 'Symbol', 'Times New Roman', 'NoSuchFace']


def op_byte(obj, action):
    for b in range(256):
        if (b >> 4) % 3 == obj and b % 12 == action:
            return b
    raise ValueError((obj, action))


def int32(v):
    """PickInt32: a small value directly, an edge value by index, anything else raw."""
    if 0 <= v <= 255:
        return bytes([4, v])
    if v in EDGES:
        return bytes([2, EDGES.index(v)])
    return bytes([3]) + struct.pack('<i', v)


def create(obj, kind):
    return bytes([op_byte(obj, 0), kind])  # an absent object is made by any op


def frame(obj, width, height, bits):
    return bytes([op_byte(obj, FRAME)]) + int32(width) + int32(height) + bytes([1]) + struct.pack('<H', bits)


def code(obj, value):
    if 1 <= value <= 5:
        return bytes([op_byte(obj, CODE), 2, value - 1])
    return bytes([op_byte(obj, CODE), 1]) + struct.pack('<i', value)


def text(obj, chars, length=None):
    chars = chars.encode('latin-1') if isinstance(chars, str) else chars
    head = bytes([op_byte(obj, TEXT), 1, len(chars)]) + chars
    if length is None:
        return head + bytes([0])
    return head + bytes([2]) + int32(length)


def long_text(obj, count, seed, step):
    return bytes([op_byte(obj, TEXT), 6]) + struct.pack('<H', count) + bytes([seed, step, 0])


def colour(obj, r, g, b):
    return bytes([op_byte(obj, COLOUR), r, g, b])


def position(obj, x, y):
    return bytes([op_byte(obj, POSITION)]) + int32(x) + int32(y)


def font(obj, height, width=0, weight=400, face='DejaVu Sans', charset=0, pitch=0,
         escapement=0, italic=0):
    if -64 <= height <= 64:
        out = bytes([op_byte(obj, FONT), 1, height & 0xFF, 1, width & 0xFF])
    else:
        out = bytes([op_byte(obj, FONT), 0, HEIGHTS.index(height), 1, width & 0xFF])
    out += int32(escapement) + int32(escapement) + int32(weight)
    out += bytes([italic, 0, 0, charset, 0, 0, 0, pitch])
    out += bytes([2, FACES.index(face)])
    return out


def simple(obj, action):
    return bytes([op_byte(obj, action)])


def process(obj, seed=0x33):
    return bytes([op_byte(obj, PROCESS), 1, seed])


def faults(obj, mask):
    return bytes([op_byte(obj, FAULTS), mask])


def scene(obj, kind, width, height, bits, fmt, words='Hi #', x=2, y=1):
    return (create(obj, kind) + frame(obj, width, height, bits) + code(obj, fmt)
            + text(obj, words) + colour(obj, 200, 100, 50) + position(obj, x, y)
            + simple(obj, PREPARE) + process(obj))


def overlay_seeds():
    seeds = {}
    bits = {1: 8, 2: 16, 3: 16, 4: 24, 5: 32}
    for fmt in range(1, 6):
        for height in (24, -24):
            seeds['pattern-code%d-%s' % (fmt, 'up' if height > 0 else 'down')] = scene(
                0, PATTERN, 37, height, bits[fmt], fmt)
    seeds['standin-font'] = (create(0, STANDIN) + frame(0, 120, 40, 24) + code(0, 4)
                             + font(0, -20, weight=700, face='DejaVu Serif')
                             + text(0, 'Textburn \xe9\xfc') + position(0, 4, 4)
                             + simple(0, PREPARE) + process(0))
    seeds['standin-huge-font'] = (create(0, STANDIN) + frame(0, 300, 200, 8) + code(0, 1)
                                  + font(0, -2**31, face='DejaVu Sans Mono', charset=204)
                                  + text(0, 'Wg\xe4') + position(0, -40, -300)
                                  + simple(0, PREPARE) + process(0))
    seeds['createI-default-font'] = (create(1, CREATE_I) + frame(1, 90, -30, 32) + code(1, 5)
                                     + text(1, 'abc') + simple(1, PREPARE) + process(1))
    seeds['clip-all-edges'] = (scene(0, PATTERN, 16, 8, 16, 3, words='####', x=0, y=0)
                               + position(0, -3, -2) + process(0) + position(0, 14, 6)
                               + process(0) + position(0, -16, 0) + process(0))
    seeds['release-and-back'] = (scene(0, PATTERN, 20, 10, 8, 1) + simple(0, RELEASE)
                                 + process(0) + simple(0, PREPARE) + code(0, 0) + code(0, 1)
                                 + process(0) + text(0, 'x') + simple(0, PREPARE) + process(0))
    seeds['faults'] = (scene(0, PATTERN, 20, 10, 24, 4) + font(0, 12, width=3)
                       + b''.join(faults(0, 1 << k) + simple(0, PREPARE) + process(0)
                                  for k in range(6))
                       + faults(0, 0) + simple(0, PREPARE) + process(0))
    seeds['hostile-layouts'] = (scene(0, PATTERN, 20, 10, 24, 4)
                                + frame(0, 2**31 - 1, 1, 32) + process(0)
                                + frame(0, 10, -2**31, 24) + process(0)
                                + frame(0, 10, 0, 24) + process(0)
                                + frame(0, -7, 5, 24) + position(0, -10, 0) + process(0)
                                + frame(0, 10, 10, 16) + process(0)
                                + frame(0, 10, 10, 65535) + process(0))
    seeds['texts'] = (scene(0, PATTERN, 64, 16, 8, 1) + text(0, 'abcdef', 3)
                      + simple(0, PREPARE) + process(0) + text(0, 'ab', 2**31 - 1)
                      + simple(0, PREPARE) + text(0, 'xyz', -1) + simple(0, PREPARE)
                      + long_text(0, 3000, 0x41, 7) + simple(0, PREPARE) + process(0))
    seeds['three-objects'] = (scene(0, PATTERN, 30, 12, 24, 4) + scene(1, STANDIN, 30, 12, 32, 5)
                              + scene(2, CREATE_I, 30, -12, 16, 2) + simple(1, DESTROY)
                              + process(0) + process(2))
    return seeds


# --- BMP files (host/bmp.h) ------------------------------------------------------------------

def bmp(width, height, bit_count, header_size=40, compression=0, palette=None, masks=None,
        pixels=None):
    stride = (width * bit_count + 31) // 32 * 4
    rows = abs(height)
    if pixels is None:
        pixels = bytes((i * 37 + 11) & 0xFF for i in range(stride * rows))
    info = struct.pack('<IiiHHIIiiII', header_size, width, height, 1, bit_count, compression,
                       len(pixels), 2835, 2835, len(palette or []), 0)
    extra = b''
    if header_size > 40:
        m = masks or (0, 0, 0, 0)
        extra = struct.pack('<IIII', *m)[: header_size - 40]
        extra += bytes(header_size - 40 - len(extra))
    elif masks:
        extra = struct.pack('<III', *masks[:3])
    pal = b''.join(struct.pack('<I', c) for c in (palette or []))
    offset = 14 + len(info) + len(extra) + len(pal)
    head = b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset)
    return head + info + extra + pal + pixels


def bmp_seeds():
    grey = [v * 0x010101 for v in range(256)]
    seeds = {
        'rgb24-up': bmp(7, 5, 24),
        'rgb24-down': bmp(7, -5, 24),
        'rgb32': bmp(4, 3, 32),
        'indexed8': bmp(5, 4, 8, palette=grey),
        'indexed8-short-palette': bmp(5, 4, 8, palette=grey[:16]),
        'rgb555': bmp(6, 2, 16),
        'rgb565-bitfields': bmp(6, 2, 16, compression=3, masks=(0xF800, 0x07E0, 0x001F)),
        'rgb565-v4': bmp(3, 3, 16, header_size=108, compression=3,
                         masks=(0xF800, 0x07E0, 0x001F, 0)),
        'rgb32-v5': bmp(2, 2, 32, header_size=124),
        'one-pixel': bmp(1, 1, 24),
    }
    good = seeds['rgb24-up']
    seeds['truncated'] = good[: len(good) - 3]
    seeds['header-only'] = good[:14]
    seeds['huge-size'] = bmp(32769, 1, 24, pixels=b'')
    seeds['zero-width'] = bmp(0, 4, 24, pixels=b'')
    seeds['four-bit'] = bmp(8, 2, 4)
    seeds['rle8'] = bmp(4, 4, 8, compression=1, palette=grey[:4])
    return seeds


def write(folder, seeds):
    path = os.path.join(HERE, 'corpus', folder)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    for name, data in sorted(seeds.items()):
        with open(os.path.join(path, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    write('overlay', overlay_seeds())
    write('bmp', bmp_seeds())
