#!/usr/bin/python3
"""Writes the two small colour fonts the caption suites paint from:

  layers.ttf   COLR version 0 with its CPAL palette: U+1F600 of three layers (a square, two
               eyes over it, a mouth in the text's own colour), U+2764 of two overlapping
               translucent layers, U+1F44D of one layer, and "A" as a plain outline glyph.
  strikes.ttf  sbix: U+1F600 and U+1F44D as PNG strikes at 16 and 32 pixels per em, each a
               picture of four coloured quarters, one of them translucent; no outlines.

Every shape is a rectangle whose edges fall on whole units of 1/1000 em, so that a test can
compute each layer's coverage at any size as the area of a rectangle over a pixel.
Run with Debian's python3-fonttools: tests/fonts/make_colour_fonts.py [folder]
"""

import os
import struct
import sys
import zlib

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables.sbixGlyph import Glyph as SbixGlyph
from fontTools.ttLib.tables.sbixStrike import Strike

EM = 1000
ASCENT, DESCENT = 800, 200
ADVANCE = 1000

# Layer glyph -> rectangles (x0, y0, x1, y1) in font units, y up. tests/caption reads the same
# figures (colour_fonts.h); change both together.
LAYERS = {
    "face": [(100, -100, 900, 700)],
    "eyes": [(250, 400, 400, 550), (600, 400, 750, 550)],
    "mouth": [(300, 50, 700, 150)],
    "heartLeft": [(100, 0, 600, 600)],
    "heartRight": [(400, 100, 900, 700)],
    "thumb": [(200, 0, 500, 800)],
    "A": [(100, 0, 900, 700)],
}
# Palette entries as R, G, B, A in 0-255.
PALETTE = [(255, 204, 0, 255), (40, 20, 120, 255), (220, 0, 60, 160), (0, 90, 255, 200),
           (10, 160, 70, 255)]
FOREGROUND = 0xFFFF
COLR = {
    "smile": [("face", 0), ("eyes", 1), ("mouth", FOREGROUND)],
    "heart": [("heartLeft", 2), ("heartRight", 3)],
    "thumbsUp": [("thumb", 4)],
}
CMAP_LAYERS = {0x1F600: "smile", 0x2764: "heart", 0x1F44D: "thumbsUp", ord("A"): "A",
               ord(" "): "space"}

# sbix strikes: ppem -> glyph -> quarter colours (top left, top right, bottom left, bottom
# right) as premultiplied-to-be R, G, B, A. Each picture is ppem by ppem pixels.
QUARTERS = {
    "smile": [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 128)],
    "thumbsUp": [(250, 200, 10, 255), (250, 200, 10, 255), (120, 60, 0, 255), (0, 0, 0, 0)],
}
STRIKES = [16, 32]
CMAP_STRIKES = {0x1F600: "smile", 0x1F44D: "thumbsUp", ord(" "): "space"}


def rectangles_glyph(rects):
    pen = TTGlyphPen(None)
    for x0, y0, x1, y1 in rects:
        # Clockwise, as TrueType fills.
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def empty_glyph():
    return TTGlyphPen(None).glyph()


def common_tables(builder, family, glyph_order, cmap, metrics):
    builder.setupGlyphOrder(glyph_order)
    builder.setupCharacterMap(cmap)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({"familyName": family, "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                     usWinAscent=ASCENT, usWinDescent=DESCENT, achVendID="TBRN")
    builder.setupPost()
    # Fixed dates, so that the files come out the same on every run.
    builder.updateHead(created=0, modified=0)
    builder.font.recalcTimestamp = False


def layers_font(path):
    order = [".notdef", "space", "A", "smile", "heart", "thumbsUp"] + [
        name for name in LAYERS if name != "A"]
    builder = FontBuilder(EM, isTTF=True)
    glyphs = {name: rectangles_glyph(LAYERS[name]) if name in LAYERS else empty_glyph()
              for name in order}
    glyphs[".notdef"] = rectangles_glyph([(100, 0, 900, 700), (200, 100, 800, 600)])
    # TrueType places an outline by its left side bearing: it must be the glyph's own.
    metrics = {name: (ADVANCE if name != "space" else ADVANCE // 2,
                      min((r[0] for r in LAYERS.get(name, [])), default=0)) for name in order}
    metrics[".notdef"] = (ADVANCE, 100)
    common_tables(builder, "Textburn Test Layers", order,
                  CMAP_LAYERS, metrics)
    builder.setupGlyf(glyphs)
    builder.setupCOLR(COLR, version=0)
    builder.setupCPAL([[tuple(v / 255 for v in entry) for entry in PALETTE]])
    builder.save(path)


def png(width, height, rows):
    """A PNG of 8-bit straight RGBA rows."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def quarters_picture(size, quarters):
    half = size // 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            row.extend(quarters[(y >= half) * 2 + (x >= half)])
        rows.append(row)
    return png(size, size, rows)


def strikes_font(path):
    order = [".notdef", "space", "smile", "thumbsUp"]
    builder = FontBuilder(EM, isTTF=True)
    metrics = {name: (ADVANCE if name != "space" else ADVANCE // 2, 0) for name in order}
    common_tables(builder, "Textburn Test Strikes", order, CMAP_STRIKES, metrics)
    # Empty outlines, as sbix fonts have them: FreeType takes the face as one of strikes only.
    builder.setupGlyf({name: empty_glyph() for name in order})
    sbix = newTable("sbix")
    sbix.version = 1
    sbix.flags = 1
    sbix.strikes = {}
    for ppem in STRIKES:
        strike = Strike(ppem=ppem, resolution=72)
        for name, quarters in QUARTERS.items():
            # Drawn from the baseline up, as the em's top 4/5 stand above it.
            strike.glyphs[name] = SbixGlyph(glyphName=name, graphicType="png ", originOffsetX=0,
                                            originOffsetY=-(ppem * DESCENT) // EM,
                                            imageData=quarters_picture(ppem, quarters))
        sbix.strikes[ppem] = strike
    builder.font["sbix"] = sbix
    builder.save(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    layers_font(os.path.join(folder, "layers.ttf"))
    strikes_font(os.path.join(folder, "strikes.ttf"))


if __name__ == "__main__":
    main()
