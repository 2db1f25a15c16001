#!/usr/bin/env python3
"""End-to-end tests of the textburn program, run as a person runs it.

The expected glyph pixels are found without trusting the program: the same text is burnt
into a picture filled with one value and into one filled with another, and the pixels that
changed in both are the glyph pixels. Every other byte of every output must equal its input.

Usage: host_e2e.py --textburn PATH [--runner PROGRAM] [--fake-no-create LIB
                   --fake-null-create LIB --fake-refusing LIB] [unittest arguments, e.g. a
                   test class name]
--runner runs the program through another, e.g. Wine for the Windows build.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

TEXTBURN = None  # the command that runs the program, as a list
FAKES = {}

# These suites check the plug-in's pixels exactly, as a host of it sees them.
TEXT_ARGS = ["--plugin", "--text", "Hg|Wy", "--font", "DejaVu Sans", "--size", "14", "--pos", "5,3",
             "--color", "200,100,50"]
POS = (5, 3)
COLOUR = (200, 100, 50)


def run(args, stdin=None, cwd=None):
    return subprocess.run(TEXTBURN + args, input=stdin, capture_output=True, timeout=120,
                          cwd=cwd)


def run_measured(args, stdin=b"", cwd=None):
    """Runs the program with files for its standard streams and returns (status, stdout,
    stderr, peak resident size in KiB) of that one process, from wait4."""
    with tempfile.TemporaryDirectory(prefix="textburn-measured-") as where:
        streams = [open(os.path.join(where, name), "w+b") for name in ("in", "out", "err")]
        try:
            streams[0].write(stdin)
            streams[0].seek(0)
            child = subprocess.Popen(TEXTBURN + args, stdin=streams[0], stdout=streams[1],
                                     stderr=streams[2], cwd=cwd)
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
            out = []
            for f in streams[1:]:
                f.seek(0)
                out.append(f.read())
        finally:
            for f in streams:
                f.close()
    return child.returncode, out[0], out[1], usage.ru_maxrss


# --- BMP files of every kind, written here independently of the program's own writer ---

BI_RGB, BI_BITFIELDS = 0, 3
MASKS = {"555": (0x7C00, 0x03E0, 0x001F), "565": (0xF800, 0x07E0, 0x001F),
         "888": (0xFF0000, 0x00FF00, 0x0000FF)}


class Kind:
    def __init__(self, name, bits, header=40, compression=BI_RGB, masks=None, top_down=False,
                 palette=0, alpha_mask=0, colours_used=None):
        self.name, self.bits, self.header = name, bits, header
        self.compression, self.masks, self.top_down = compression, masks, top_down
        self.palette, self.alpha_mask = palette, alpha_mask
        # biClrUsed as written: the palette's size unless told otherwise (0 means 256)
        self.colours_used = palette if colours_used is None else colours_used

    def encode(self, rgb):
        """The bytes the library stores for a glyph pixel of colour rgb."""
        r, g, b = rgb
        if self.bits == 8:
            return bytes([10])
        if self.bits == 16:
            if self.masks == "565":
                value = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
            else:
                value = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3
            return struct.pack("<H", value | self.alpha_mask)
        if self.bits == 24:
            return bytes([b, g, r])
        # A declared alpha channel makes the text opaque; without one the fourth byte is 0.
        return bytes([b, g, r, 0xFF if self.alpha_mask else 0])


KINDS = [
    Kind("indexed8", 8, palette=256),
    Kind("indexed8_v5_topdown_16_colours", 8, header=124, top_down=True, palette=16),
    Kind("indexed8_11_colours", 8, palette=11),
    Kind("indexed8_colours_used_0", 8, palette=256, colours_used=0),
    Kind("rgb555", 16),
    Kind("rgb555_bitfields_topdown", 16, compression=BI_BITFIELDS, masks="555", top_down=True),
    Kind("rgb555_v4_alpha", 16, header=108, compression=BI_BITFIELDS, masks="555",
         alpha_mask=0x8000),
    Kind("rgb565", 16, compression=BI_BITFIELDS, masks="565"),
    Kind("rgb565_v4_topdown", 16, header=108, compression=BI_BITFIELDS, masks="565",
         top_down=True),
    Kind("rgb24", 24),
    Kind("rgb24_topdown", 24, top_down=True),
    Kind("rgb24_v5", 24, header=124),
    Kind("rgb32", 32),
    Kind("rgb32_v5_alpha", 32, header=124, compression=BI_BITFIELDS, masks="888",
         alpha_mask=0xFF000000),
]


def stride_of(width, bits):
    return (width * bits + 31) // 32 * 4


def make_bmp(kind, width, height, pixel_bytes):
    """A BMP whose stored row k holds pixel_bytes(k) (row bytes without padding); padding
    bytes are 0x5A so that a write into them shows."""
    stride = stride_of(width, kind.bits)
    rows = b"".join(pixel_bytes(k).ljust(stride, b"\x5a") for k in range(height))
    info = struct.pack("<IiiHHIIiiII", kind.header, width, -height if kind.top_down else height,
                       1, kind.bits, kind.compression, len(rows), 2835, 2835, kind.colours_used, 0)
    extra = b""
    masks = struct.pack("<III", *MASKS[kind.masks]) if kind.masks else b"\0" * 12
    if kind.header == 40:
        if kind.compression == BI_BITFIELDS:
            extra = masks
    else:
        info += masks + struct.pack("<I", kind.alpha_mask) + b"sRGB"[::-1] + b"\0" * 48
        if kind.header == 124:
            info += struct.pack("<IIII", 4, 0, 0, 0)
    assert len(info) == kind.header
    palette = b"".join(bytes([i * 3 % 256, i * 5 % 256, i * 7 % 256, 0])
                       for i in range(kind.palette))
    offset = 14 + len(info) + len(extra) + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    return header + info + extra + palette + rows


def pixel_offset(bmp):
    return struct.unpack_from("<I", bmp, 10)[0]


def picture_pixels(data, width, height, bits, stride, top_down):
    """{(x, y): bytes} in picture coordinates, y from the top."""
    size = bits // 8
    pixels = {}
    for k in range(height):
        y = k if top_down else height - 1 - k
        row = data[k * stride:(k + 1) * stride]
        for x in range(width):
            pixels[(x, y)] = row[x * size:(x + 1) * size]
    return pixels


def changed(before, after):
    return {p for p in before if before[p] != after[p]}


class Workdir(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="textburn-test-")
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()


class ImageRoundTrips(Workdir):
    WIDTH, HEIGHT = 61, 29

    def burn(self, kind, pixel_bytes, extra=()):
        bmp = make_bmp(kind, self.WIDTH, self.HEIGHT, pixel_bytes)
        source = self.write("in.bmp", bmp)
        result = run(["image", source, self.path("out.bmp")] + TEXT_ARGS + list(extra))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(self.read("in.bmp"), bmp, "the input file changed")
        return bmp, self.read("out.bmp")

    def pixels(self, kind, bmp):
        stride = stride_of(self.WIDTH, kind.bits)
        return picture_pixels(bmp[pixel_offset(bmp):], self.WIDTH, self.HEIGHT, kind.bits,
                              stride, kind.top_down)

    def glyphs(self, kind):
        """The glyph pixels, from two uniformly filled pictures."""
        found = []
        for fill in (0x11, 0xEE):
            size = kind.bits // 8
            before, after = self.burn(kind, lambda k: bytes([fill]) * (self.WIDTH * size))
            self.assertEqual(len(after), len(before))
            offset = pixel_offset(before)
            self.assertEqual(after[:offset], before[:offset], "headers or palette changed")
            found.append(changed(self.pixels(kind, before), self.pixels(kind, after)))
        self.assertEqual(found[0], found[1], "the glyph pixels depend on the background")
        return found[0]

    def test_every_kind(self):
        reference = None
        for kind in KINDS:
            with self.subTest(kind.name):
                glyphs = self.glyphs(kind)
                self.assertGreater(len(glyphs), 40)
                xs = [x for x, _ in glyphs]
                ys = [y for _, y in glyphs]
                # The text's top-left is at --pos; its ascenders reach near the top of its box.
                self.assertGreaterEqual(min(xs), POS[0])
                self.assertGreaterEqual(min(ys), POS[1])
                self.assertLess(min(ys), POS[1] + 6)
                self.assertGreater(max(ys), POS[1] + 10)  # descenders of g, y and the bar
                # Every kind shows the same text at the same place, whatever its row order.
                if reference is None:
                    reference = glyphs
                self.assertEqual(glyphs, reference)

                # A textured picture: only the glyph pixels change, to the colour's encoding.
                rng = random.Random(kind.name)
                size = kind.bits // 8
                before, after = self.burn(
                    kind, lambda k: bytes(rng.randrange(256) for _ in range(self.WIDTH * size)))
                offset = pixel_offset(before)
                self.assertEqual(after[:offset], before[:offset])
                old, new = self.pixels(kind, before), self.pixels(kind, after)
                encoded = kind.encode(COLOUR)
                for p in old:
                    self.assertEqual(new[p], encoded if p in glyphs else old[p], p)
                # Row padding is never written.
                stride = stride_of(self.WIDTH, kind.bits)
                used = self.WIDTH * size
                for k in range(self.HEIGHT):
                    start = offset + k * stride
                    self.assertEqual(after[start + used:start + stride],
                                     before[start + used:start + stride])

    def test_palette_colour_sets_entry_10_only(self):
        for kind in KINDS:
            if kind.bits != 8:
                continue
            with self.subTest(kind.name):
                before, after = self.burn(kind, lambda k: bytes([3]) * self.WIDTH,
                                          ["--palette-color", "#102030"])
                table = 14 + kind.header
                self.assertEqual(after[table + 40:table + 44], bytes([0x30, 0x20, 0x10, 0]))
                self.assertEqual(after[:table + 40], before[:table + 40])
                offset = pixel_offset(before)
                self.assertEqual(after[table + 44:offset], before[table + 44:offset])
                self.assertIn(bytes([10]), after[offset:])


    def test_eight_bit_warnings(self):
        kind = KINDS[0]
        source = self.write("in.bmp", make_bmp(kind, self.WIDTH, self.HEIGHT,
                                               lambda k: bytes([10, 3]) * (self.WIDTH // 2) +
                                               bytes([3])))
        result = run(["image", source, self.path("out.bmp"), "--plugin", "--text", "x",
                      "--palette-color", "red"])
        self.assertEqual(result.returncode, 0)
        # Windows consoles end lines with CR LF.
        self.assertEqual(result.stderr.decode().replace("\r\n", "\n"),
                         "textburn: warning: %s: %d pixels already use palette entry 10; "
                         "--palette-color recolours them too\n"
                         % (source, self.HEIGHT * (self.WIDTH // 2)))
        result = run(["image", source, self.path("out.bmp"), "--plugin", "--text", "x", "--color",
                      "red"])
        self.assertEqual(result.returncode, 0)
        self.assertIn("warning: --color has no effect on 8-bit pictures", result.stderr.decode())


class Demo(Workdir):
    def test_demo_picture_has_both_lines(self):
        result = run(["demo", "pic.bmp"], cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertIn(b"pic.bmp", result.stdout)
        bmp = self.read("pic.bmp")
        width, height, _, bits = struct.unpack_from("<iiHH", bmp, 18)
        self.assertEqual((width, height, bits), (640, 360, 24))
        pixels = picture_pixels(bmp[pixel_offset(bmp):], 640, 360, 24, 1920, False)
        default_green = bytes([0, 128, 0])
        gold = bytes([0, 215, 255])
        top = [p for p, v in pixels.items() if v == default_green]
        bottom = [p for p, v in pixels.items() if v == gold]
        self.assertGreater(len(top), 100)
        self.assertGreater(len(bottom), 300)
        self.assertTrue(all(y < 60 for _, y in top))
        self.assertTrue(all(y >= 300 for _, y in bottom))

    def test_paths_beyond_ascii(self):
        folder = self.path("bilder-\u00e4\u00f6")
        os.mkdir(folder)
        source = os.path.join(folder, "eingang-\u00e9.bmp")
        target = os.path.join(folder, "ausgang-\u20ac.bmp")
        with open(source, "wb") as f:
            f.write(bmp_24(40, 20))
        result = run(["image", source, target, "--text", "Hi"], cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        with open(source, "rb") as f, open(target, "rb") as g:
            before, after = f.read(), g.read()
        self.assertEqual(len(before), len(after))
        self.assertNotEqual(before, after)
        self.assertEqual(sorted(os.listdir(folder)), sorted(["eingang-\u00e9.bmp", "ausgang-\u20ac.bmp"]))

    def test_default_output_name(self):
        result = run(["demo"], cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertTrue(os.path.exists(self.path("demo.bmp")))


# --- raw video, through the program alone and through a real ffmpeg pipeline ---

VIDEO_FORMATS = {  # ffmpeg pix_fmt: the kind whose encoding its pixels use
    "bgr24": Kind("bgr24", 24), "bgra": Kind("bgra", 32), "bgr0": Kind("bgr0", 32),
    "rgb565le": Kind("rgb565le", 16, masks="565"), "rgb555le": Kind("rgb555le", 16, masks="555"),
}


def frames_of(data, frame_bytes):
    return [data[i:i + frame_bytes] for i in range(0, len(data), frame_bytes)]


class Video(unittest.TestCase):
    FRAMES = 50
    FROM, TO = 10, 29

    def video_glyphs(self, pix_fmt, width, height):
        size = VIDEO_FORMATS[pix_fmt].bits // 8
        found = []
        for fill in (0x11, 0xEE):
            frame = bytes([fill]) * (width * height * size)
            result = run(["video", "--frame-size", f"{width}x{height}", "--pix-fmt", pix_fmt] + TEXT_ARGS,
                         stdin=frame)
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            found.append(changed(picture_pixels(frame, width, height, size * 8, width * size, True),
                                 picture_pixels(result.stdout, width, height, size * 8,
                                                width * size, True)))
        self.assertEqual(found[0], found[1])
        self.assertGreater(len(found[0]), 40)
        return found[0]

    def pipeline(self, pix_fmt, width, height, container, extra=()):
        kind = VIDEO_FORMATS[pix_fmt]
        size = kind.bits // 8
        frame_bytes = width * height * size
        source = ["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                  f"testsrc=size={width}x{height}:rate=25", "-frames:v", str(self.FRAMES),
                  "-f", "rawvideo", "-pix_fmt", pix_fmt, "-"]
        original = subprocess.run(source, capture_output=True, check=True, timeout=60).stdout
        self.assertEqual(len(original), frame_bytes * self.FRAMES)

        with tempfile.TemporaryDirectory(prefix="textburn-video-") as folder:
            encoded = os.path.join(folder, "out." + container[0])
            feed = subprocess.Popen(source, stdout=subprocess.PIPE)
            burn = subprocess.Popen(
                TEXTBURN + ["video", "--frame-size", f"{width}x{height}", "--pix-fmt", pix_fmt,
                 "--from", str(self.FROM), "--to", str(self.TO)] + TEXT_ARGS + list(extra),
                stdin=feed.stdout, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            feed.stdout.close()
            sink = subprocess.Popen(
                ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", pix_fmt, "-s",
                 f"{width}x{height}", "-r", "25", "-i", "-"] + container[1] + [encoded],
                stdin=burn.stdout)
            burn.stdout.close()
            sink.wait(timeout=120)
            burn_err = burn.stderr.read().decode()
            burn.wait(timeout=120)
            feed.wait(timeout=120)
            self.assertEqual((feed.returncode, burn.returncode, sink.returncode), (0, 0, 0),
                             burn_err)
            decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", encoded, "-f", "rawvideo",
                                      "-pix_fmt", pix_fmt, "-"],
                                     capture_output=True, check=True, timeout=60).stdout
        self.assertIn(f"{self.FRAMES} frames, {self.TO - self.FROM + 1} painted", burn_err)

        glyphs = self.video_glyphs(pix_fmt, width, height)
        encoded_colour = kind.encode(COLOUR)
        self.assertEqual(len(decoded), len(original))
        for number, (before, after) in enumerate(zip(frames_of(original, frame_bytes),
                                                     frames_of(decoded, frame_bytes))):
            if not self.FROM <= number <= self.TO:
                self.assertEqual(after, before, f"frame {number} outside the range changed")
                continue
            old = picture_pixels(before, width, height, kind.bits, width * size, True)
            new = picture_pixels(after, width, height, kind.bits, width * size, True)
            wrong = [p for p in old if new[p] != (encoded_colour if p in glyphs else old[p])]
            self.assertEqual(wrong, [], f"frame {number}")
        return burn_err

    FFV1 = ("mkv", ["-c:v", "ffv1"])
    RAW = ("nut", ["-c:v", "rawvideo"])  # for formats FFV1 cannot hold exactly

    def test_bgr24(self):
        self.pipeline("bgr24", 320, 240, self.FFV1)

    def test_bgr24_padded_rows(self):
        self.pipeline("bgr24", 322, 240, self.FFV1)

    def test_bgra_with_progress(self):
        err = self.pipeline("bgra", 320, 240, self.FFV1, ["--progress"])
        self.assertIn("\rtextburn: frame ", err)

    def test_rgb565le(self):
        self.pipeline("rgb565le", 320, 240, self.RAW)

    def test_every_format_paints_the_same_glyphs(self):
        # Odd widths make rows that are no multiple of four bytes in every format but bgra.
        reference = None
        for pix_fmt in VIDEO_FORMATS:
            with self.subTest(pix_fmt):
                glyphs = self.video_glyphs(pix_fmt, 61, 29)
                reference = reference or glyphs
                self.assertEqual(glyphs, reference)


# --- bad input: a clear one-line message, the right status, no file left behind ---

def bmp_24(width=8, height=4):
    return make_bmp(Kind("rgb24", 24), width, height, lambda k: bytes(width * 3))


def patched(data, offset, fmt, value):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, value)
    return bytes(data)


class BadInput(Workdir):
    def check(self, args, status, message, stdin=None, files=None):
        for name, data in (files or {"in.bmp": bmp_24()}).items():
            self.write(name, data)
        before = {name: self.read(name) for name in os.listdir(self.dir)}
        result = run(args, stdin=stdin, cwd=self.dir)
        err = result.stderr.decode()
        self.assertEqual(result.returncode, status, err)
        self.assertIn(message, err)
        self.assertTrue(err.startswith("textburn"), err)
        self.assertEqual(err.count("\n"), 1, "one line: " + err)
        after = {name: self.read(name) for name in os.listdir(self.dir)}
        self.assertEqual(after, before, "files were left or changed")
        return result

    def test_bad_images(self):
        image = ["image", "in.bmp", "out.bmp", "--text", "x"]
        valid = bmp_24()
        cases = [
            ("missing input", ["image", "gone.bmp", "out.bmp", "--text", "x"], 1,
             "gone.bmp: cannot open", None),
            ("not a BMP", image, 1, "in.bmp: not a BMP file", b"hello, world\n" * 4),
            ("empty file", image, 1, "in.bmp: not a BMP file", b""),
            ("truncated header", image, 1, "in.bmp: truncated info header", valid[:30]),
            ("truncated pixels", image, 1, "in.bmp: truncated pixel data", valid[:-10]),
            ("overflowing width", image, 1, "in.bmp: size 2147483647x4 exceeds the limit",
             patched(valid, 18, "<i", 0x7FFFFFFF)),
            ("absurd size", image, 1, "in.bmp: pixel data of 3600000000 bytes exceeds",
             patched(patched(patched(valid, 18, "<i", 30000), 22, "<i", 30000), 28, "<H", 32)),
            ("run-length coded", image, 1, "in.bmp: unsupported compression 1 (BI_RLE8)",
             patched(patched(valid, 28, "<H", 8), 30, "<I", 1)),
            ("four bits", image, 1, "in.bmp: unsupported bit depth 4", patched(valid, 28, "<H", 4)),
            ("unknown masks", image, 1, "in.bmp: unsupported 16-bit channel masks",
             make_bmp(Kind("odd", 16, compression=BI_BITFIELDS, masks="888"), 8, 4,
                      lambda k: bytes(16))),
        ]
        for name, args, status, message, data in cases:
            with self.subTest(name):
                files = {"in.bmp": data} if data is not None else None
                self.check(args, status, message, files=files)
                os.remove(self.path("in.bmp"))

    def test_bad_usage_and_environment(self):
        # The plug-in's own refusals, and the environment's, drawn through the plug-in.
        image = ["image", "in.bmp", "out.bmp", "--plugin", "--text", "x"]
        pal4 = make_bmp(Kind("p", 8, palette=4), 8, 4, lambda k: bytes(8))
        cases = [
            ("no output directory", ["image", "in.bmp", "no/such/dir/out.bmp", "--plugin", "--text",
                                     "x"], 1,
             "no/such/dir/out.bmp: cannot create a temporary file", None),
            ("output is the input", ["image", "in.bmp", "./in.bmp", "--plugin", "--text", "x"], 2,
             "./in.bmp is the input file", None),
            ("operands missing", ["image", "in.bmp", "--text", "x"], 2,
             "expected IN and OUT pictures", None),
            ("no text", ["image", "in.bmp", "out.bmp"], 2, "--text is required", None),
            ("unknown option", image + ["--colour", "red"], 2, "unknown option '--colour'", None),
            ("text the code page cannot hold", image[:4] + ["--text", "a\u2192b"],
             2, "has no encoding in CP1252", None),
            ("text wholly outside the picture", image + ["--pos", "8,0"], 1,
             "--pos 8,0 puts the text wholly outside the 8x4 picture", None),
            ("a double-byte set drawn as Western", image + ["--charset", "shiftjis", "--text",
                                                           "\u65e5"], 2,
             "has no encoding in CP1252 (character set 128)", None),
            ("palette colour on 24 bits", image + ["--palette-color", "red"], 2,
             "applies to 8-bit pictures only; in.bmp is 24-bit", None),
            ("palette too short for entry 10", image + ["--palette-color", "red"], 1,
             "in.bmp: palette has 4 entries", {"in.bmp": pal4}),
            ("palette too short for the text", image, 1,
             "in.bmp: palette has 4 entries; the text is painted with entry 10, so it needs at "
             "least 11", {"in.bmp": pal4}),
            ("palette of exactly 10 entries", image + ["--palette-color", "red"], 1,
             "in.bmp: palette has 10 entries",
             {"in.bmp": make_bmp(Kind("p", 8, palette=10), 8, 4, lambda k: bytes(8))}),
            ("truncated info header", image, 1, "in.bmp: truncated info header (16 of 40 bytes)",
             {"in.bmp": bmp_24()[:30]}),
            ("missing library", image + ["--library", "nowhere/libtextburn.so"], 1,
             "nowhere/libtextburn.so: cannot load the library", None),
            ("library without createI", image + ["--library", FAKES["no-create"]], 1,
             "the library has no createI export", None),
            ("createI gives nothing", image + ["--library", FAKES["null-create"]], 1,
             "createI returned no object", None),
            ("Prepare gives 0", image + ["--library", FAKES["refusing"]], 1,
             "Prepare returned 0", None),
            ("an existing output is kept", image + ["--library", FAKES["refusing"]], 1,
             "Prepare returned 0", {"in.bmp": bmp_24(), "out.bmp": b"keep me"}),
            ("unknown command", ["paint"], 2, "unknown command 'paint'", None),
            ("demo into a missing folder", ["demo", "no/such/demo.bmp"], 1,
             "no/such/demo.bmp: cannot create a temporary file", None),
        ]
        for name, args, status, message, files in cases:
            with self.subTest(name):
                self.check(args, status, message, files=files)
                for leftover in os.listdir(self.dir):
                    os.remove(self.path(leftover))

    def test_bad_video(self):
        video = ["video", "--frame-size", "4x2", "--pix-fmt", "bgr24", "--plugin", "--text", "x"]
        frame = bytes(4 * 2 * 3)
        cases = [
            ("short final frame", video, 1, "standard input: frame 2 is short: 10 of 24 bytes",
             frame * 2 + bytes(10)),
            ("no size", ["video", "--pix-fmt", "bgr24", "--text", "x"], 2,
             "--frame-size WxH is required for raw frames", frame),
            ("empty input", ["video", "--pix-fmt", "bgr24", "--text", "x"], 1,
             "standard input is empty: no frames came", b""),
            ("zero width", ["video", "--frame-size", "0x2", "--pix-fmt", "bgr24", "--text", "x"], 2,
             "--frame-size: expected WxH", b""),
            ("huge frame", ["video", "--frame-size", "32768x32768", "--pix-fmt", "bgra", "--text", "x"], 2,
             "exceeds the limit", b""),
            ("no pixel format", ["video", "--frame-size", "4x2", "--text", "x"], 2, "--pix-fmt is required",
             b""),
            ("palette format", ["video", "--frame-size", "4x2", "--pix-fmt", "pal8", "--text", "x"], 2,
             "unsupported --pix-fmt 'pal8'", b""),
            ("an upper-case X in the size", ["video", "--frame-size", "4X2", "--pix-fmt", "bgr24",
                                              "--plugin", "--text", "x"], 1, "frame 0 is short: 10 of 24",
             bytes(10)),
            ("range backwards", video + ["--from", "5", "--to", "2"], 2, "--from is after --to", b""),
            ("negative frame", video + ["--from", "-1"], 2, "--from: expected a frame number", b""),
            ("a file operand", video + ["in.raw"], 2, "frames come from standard input", b""),
            ("Prepare gives 0", video + ["--library", FAKES["refusing"]], 1, "Prepare returned 0",
             frame),
        ]
        for name, args, status, message, stdin in cases:
            with self.subTest(name):
                result = self.check(args, status, message, stdin=stdin, files={})
                if name == "short final frame":  # passed on unpainted, as far as it goes
                    self.assertEqual(len(result.stdout), 2 * len(frame) + 10)

    def test_closed_output_pipe(self):
        burn = subprocess.Popen(TEXTBURN + ["video", "--frame-size", "64x64", "--pix-fmt", "bgr24",
                                 "--text", "x"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        burn.stdout.close()  # the reader goes away before the first frame is written
        try:
            burn.stdin.write(bytes(64 * 64 * 3) * 4)
            burn.stdin.close()
        except BrokenPipeError:
            pass
        err = burn.stderr.read().decode()
        self.assertEqual(burn.wait(timeout=60), 1, err)
        self.assertIn("standard output: write failed: Broken pipe", err)

    def test_help(self):
        for command in ([], ["demo"], ["image"], ["video"]):
            with self.subTest(command):
                result = run(command + ["--help"])
                self.assertEqual(result.returncode, 0)
                self.assertIn(b"Usage: textburn", result.stdout)
                self.assertEqual(result.stderr, b"")
        result = run(["--version"])
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertRegex(result.stdout.decode(), r"^textburn \d+\.\d+\.\d+\n")


def main():
    global TEXTBURN
    parser = argparse.ArgumentParser()
    parser.add_argument("--textburn", required=True)
    parser.add_argument("--runner")
    parser.add_argument("--kinds", help="comma-separated BMP kinds to try (default: all)")
    for fake in ("no-create", "null-create", "refusing"):
        parser.add_argument("--fake-" + fake)
    options, rest = parser.parse_known_args()
    if options.kinds:
        wanted = options.kinds.split(",")
        KINDS[:] = [kind for kind in KINDS if kind.name in wanted]
        assert len(KINDS) == len(wanted), "unknown kind in --kinds"
    TEXTBURN = ([options.runner] if options.runner else []) + [os.path.abspath(options.textburn)]
    for fake in ("no-create", "null-create", "refusing"):
        path = getattr(options, "fake_" + fake.replace("-", "_"))
        if path:
            FAKES[fake] = os.path.abspath(path)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
