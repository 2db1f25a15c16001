#!/usr/bin/env python3
"""End-to-end tests of the caption engine's commands, run as a person runs them: each caption
option's effect on a picture, per-frame templates, subtitle files against frame ranges,
YUV4MPEG2 and raw streams of every format through real ffmpeg, PNG round trips, the pipe path
against the plain one, and bad input.

Usage: caption_e2e.py --textburn PATH --paint PATH [unittest arguments, e.g. a test class name]
(--paint: textburn_paint_frames, the caption library's own paint of whole frames, which the
streams are compared with byte for byte)
"""
import argparse
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
import zlib

import host_e2e
from host_e2e import Kind, make_bmp, picture_pixels, pixel_offset

TEXTBURN = None
PAINT = None
PAINT_COUNTER = None  # the preloaded library of PaintsPerFrame
# ThreadSanitizer's allocator keeps much of what is freed, so a peak there says little of what
# the program holds: memory bounds are checked in the other builds.
PEAKS_MEAN_HELD = True
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def run(args, stdin=None, cwd=None, stdout=subprocess.PIPE):
    return subprocess.run(TEXTBURN + args, input=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=120, cwd=cwd)


def paint_frames(args, stdin):
    """Frames painted by the caption library alone (tests/plugins/paint_frames)."""
    return subprocess.run([PAINT] + args, input=stdin, capture_output=True, check=True,
                          timeout=120).stdout


def raw_formats(size):
    """Each raw format of the library's table that the command line reads, with the bytes of
    one frame of that size."""
    listed = subprocess.run([PAINT, "--list", size], capture_output=True, check=True, text=True)
    return [(name, int(n)) for name, n in (line.split() for line in listed.stdout.splitlines())]


def noise(count, seed=1):
    """Bytes that differ from their neighbours, so that a sample written in the wrong place, or
    a row or plane left out, shows."""
    return bytes((i * 7919 + seed * 104729 + (i >> 7)) % 251 for i in range(count))


def ffmpeg(args, stdin=None):
    return subprocess.run(["ffmpeg", "-v", "error", "-nostdin"] + args, input=stdin,
                          capture_output=True, check=True, timeout=120).stdout


class Workdir(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="textburn-caption-")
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


# --- pictures: a 24-bit top-down BMP holds its rows as bgr24 frames do (widths of 4k) ---

W, H = 160, 80
BGR = Kind("rgb24_topdown", 24, top_down=True)
GREY = bytes([90, 90, 90])


def grey_bmp(width=W, height=H):
    return make_bmp(BGR, width, height, lambda k: GREY * width)


def bmp_pixels(bmp, width=W, height=H):
    stride = (width * 3 + 3) // 4 * 4
    return picture_pixels(bmp[pixel_offset(bmp):], width, height, 24, stride, True)


def box_of(points):
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return min(xs), min(ys), max(xs), max(ys)


class CaptionOptions(Workdir):
    """Each option against the same caption without it."""

    BASE = ["--text", "Hg", "--size", "24"]

    def burn(self, extra, base=None, width=W, height=H, expect_warning=None):
        source = self.write("in.bmp", grey_bmp(width, height))
        result = run(["image", source, self.path("out.bmp")] + (base or self.BASE) + extra)
        err = result.stderr.decode()
        self.assertEqual(result.returncode, 0, err)
        if expect_warning:
            self.assertIn("textburn: warning: " + expect_warning, err)
        else:
            self.assertEqual(err, "")
        before = bmp_pixels(grey_bmp(width, height), width, height)
        after = bmp_pixels(self.read("out.bmp"), width, height)
        return {p: after[p] for p in before if after[p] != before[p]}

    def test_each_option(self):
        plain = self.burn([])
        self.assertGreater(len(plain), 50)
        px0, py0, px1, py1 = box_of(plain)
        self.assertLess(px0, 4)  # top-left by default
        self.assertLess(py0, 12)
        # Each row: the option, and what it must do to the changed pixels.
        def moved(dx, dy):
            return lambda c: self.assertEqual(box_of(c), (px0 + dx, py0 + dy, px1 + dx, py1 + dy))

        def anchored_bottom_right(c):
            x0, y0, x1, y1 = box_of(c)
            self.assertGreaterEqual(x1, W - 4)
            self.assertGreaterEqual(y1, H - 10)
            self.assertEqual((x1 - x0, y1 - y0), (px1 - px0, py1 - py0))

        def centred(c):
            x0, _, x1, _ = box_of(c)
            self.assertLessEqual(abs((x0 + x1) - W), 3)

        def only_colour(colour):
            return lambda c: self.assertEqual(set(c.values()), {colour})

        def has_colour(colour):
            return lambda c: self.assertIn(colour, set(c.values()))

        # Decorations are tried away from the edges, at an offset of 20,20.
        def grown(left, top, right, bottom):
            def check(c):
                x0, y0, x1, y1 = box_of(c)
                self.assertLessEqual(x0, px0 + 20 - left)
                self.assertLessEqual(y0, py0 + 20 - top)
                self.assertGreaterEqual(x1, px1 + 20 + right)
                self.assertGreaterEqual(y1, py1 + 20 + bottom)
            return check

        def filled_box(colour):
            def check(c):
                x0, y0, x1, y1 = box_of(c)
                self.assertEqual(len(c), (x1 - x0 + 1) * (y1 - y0 + 1), "the box is not solid")
                self.assertEqual(c[(x0, y0)], colour)
                # The padding around the glyphs, on every side.
                self.assertGreaterEqual(x1 - x0, px1 - px0 + 10)
                self.assertGreaterEqual(y1 - y0, py1 - py0 + 10)
            return check

        def taller(c):
            _, y0, _, y1 = box_of(c)
            self.assertGreater(y1 - y0, 1.6 * (py1 - py0))

        def different(c):
            self.assertNotEqual(c, plain)

        def more_pixels(c):
            self.assertGreater(len(c), 1.1 * len(plain))

        def same(c):
            self.assertEqual(c, plain)

        def wider_by(pixels):
            # "Hg": one gap between its two letters.
            return lambda c: self.assertEqual(box_of(c)[2] - box_of(c)[0], px1 - px0 + pixels)

        two_lines = self.burn(["--text", "Hg\nHg"])

        def lines_further_apart(c):
            _, y0, _, y1 = box_of(c)
            self.assertGreater(y1 - y0, box_of(two_lines)[3] - box_of(two_lines)[1] + 10)

        def half_white(c):
            self.assertIn(bytes([172, 172, 172]), set(c.values()))
            self.assertNotIn(bytes([255, 255, 255]), set(c.values()))

        cases = [
            ("--pos", ["--pos", "7,5"], moved(7, 5)),
            ("--pos negative", ["--pos", "-2,-3"], moved(-2, -3)),
            ("--margin", ["--margin", "6"], moved(6, 6)),
            ("--anchor", ["--anchor", "bottom-right"], anchored_bottom_right),
            ("--anchor center", ["--anchor", "center"], centred),
            ("--color", ["--color", "#FF0000", "--mono"], only_colour(bytes([0, 0, 255]))),
            ("--mono", ["--mono"], only_colour(bytes([255, 255, 255]))),
            ("--color with opacity", ["--color", "white@0.5"], half_white),
            ("--color #RRGGBBAA", ["--color", "#FFFFFF80"], half_white),
            ("--outline", ["--outline", "2:blue", "--pos", "20,20"], lambda c: (has_colour(bytes([255, 0, 0]))(c),
                                                               grown(2, 2, 2, 2)(c))),
            ("--shadow", ["--shadow", "4,3:#00FF00", "--pos", "20,20"], lambda c: (has_colour(bytes([0, 255, 0]))(c),
                                                                  grown(0, 0, 4, 3)(c))),
            ("--box", ["--box", "5:#0000FF", "--pos", "20,20"], filled_box(bytes([255, 0, 0]))),
            ("--bold", ["--bold"], more_pixels),
            ("--italic", ["--italic"], different),
            ("--size", ["--size", "48"], taller),
            ("--font", ["--font", "Liberation Serif"], different),
            ("--font-file of the default face", ["--font-file", FONT_FILE], same),
            ("a new line with \\n", ["--text", "Hg\\nHg"], taller),
            ("a real new line", ["--text", "Hg\nHg"], taller),
            ("--letter-spacing", ["--letter-spacing", "5"], wider_by(5)),
            ("--letter-spacing negative", ["--letter-spacing", "-2"], wider_by(-2)),
            ("--line-spacing", ["--text", "Hg\nHg", "--line-spacing", "1.6"], lines_further_apart),
        ]
        for name, extra, check in cases:
            with self.subTest(name):
                check(self.burn(extra))

    def test_align_within_the_block(self):
        left = self.burn(["--text", "WWWW\ni"])
        right = self.burn(["--text", "WWWW\ni", "--align", "right"])
        # The short second line moves right; the long first line stays.
        lower = lambda c, y: [p for p in c if p[1] > y]
        split = (box_of(left)[1] + box_of(left)[3]) // 2
        self.assertGreater(box_of(lower(right, split))[0], box_of(lower(left, split))[0] + 20)

    def test_text_file(self):
        self.write("caption.txt", "\ufeffHg\n".encode())
        self.assertEqual(self.burn(["--text-file", self.path("caption.txt")], base=["--size", "24"]),
                         self.burn([]))

    def test_markup(self):
        # The README's command: a gold, larger word among plain and bold ones.
        plain = self.burn(["--text", "Hg"])
        styled = self.burn(["--markup", "--text", "H<span foreground='#00FF00' size='30px'>g</span>"])
        colours = set(styled.values())
        self.assertIn(bytes([0, 255, 0]), colours)
        self.assertIn(bytes([255, 255, 255]), colours)
        self.assertGreater(box_of(styled)[3], box_of(plain)[3], "the larger g reaches lower")
        self.assertEqual(self.burn(["--markup", "--text", "&#72;g"]), plain)
        self.assertEqual(self.burn(["--markup", "--text", "<span>Hg</span>"]), plain)
        source = self.write("in.bmp", grey_bmp())
        for markup, message in [("H<b>g", "invalid markup at byte 5: expected </b> before the end"),
                                ("H<font>g</font>", "unknown tag <font>")]:
            with self.subTest(markup):
                result = run(["image", source, self.path("bad.bmp"), "--markup", "--text", markup])
                err = result.stderr.decode()
                self.assertEqual(result.returncode, 1, err)
                self.assertIn(message, err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertFalse(os.path.exists(self.path("bad.bmp")))

    def test_wrap(self):
        text = ["--text", "one two three four five six"]
        burn = lambda extra: self.burn(text + extra, width=400, height=200)
        whole = burn([])
        for extra, widest in [(["--wrap", "60"], 60), (["--wrap", "auto", "--margin", "20"], 360),
                              (["--wrap", "90", "--wrap-mode", "char"], 90)]:
            with self.subTest(" ".join(extra)):
                wrapped = burn(extra)
                x0, y0, x1, y1 = box_of(wrapped)
                self.assertLessEqual(x1 - x0 + 1, widest)
                if widest < 300:
                    self.assertGreater(y1 - y0, box_of(whole)[3] - box_of(whole)[1] + 20)
        self.assertEqual(burn(["--wrap", "2000"]), whole)

    def test_warnings(self):
        cases = [
            (["--font", "NoSuchFamilyAnywhere"], "font 'NoSuchFamilyAnywhere' not found; using"),
            (["--size", "2000", "--anchor", "center"], "--size 2000 capped at 1000 pixels"),
            (["--text", "H\x01g"], "1 control character dropped from the text"),
        ]
        for extra, warning in cases:
            with self.subTest(warning):
                self.burn(extra, expect_warning=warning)

    def test_spellings_and_cuts(self):
        # British and American spellings draw the same caption.
        self.assertEqual(self.burn(["--anchor", "bottom-centre", "--align", "centre"]),
                         self.burn(["--anchor", "bottom", "--align", "center"]))
        self.assertEqual(self.burn(["--anchor", "centre"]), self.burn(["--anchor", "center"]))
        # A caption pushed past the frame's edges, or a line longer than it, says what is cut;
        # what is inside is still drawn.
        cases = [
            (["--anchor", "bottom-right", "--pos", "20,20"],
             r"the caption is cut: \d+ pixels past the right edge and \d+ past the bottom edge "
             r"of the 160x80 picture"),
            (["--text", "WWWWWWWWWW", "--anchor", "centre"],
             r"the caption is cut: \d+ pixels past the left edge and \d+ past the right edge"),
        ]
        for extra, pattern in cases:
            with self.subTest(extra):
                source = self.write("in.bmp", grey_bmp())
                result = run(["image", source, self.path("out.bmp")] + self.BASE + extra)
                err = result.stderr.decode()
                self.assertEqual(result.returncode, 0, err)
                self.assertRegex(err, "^textburn: warning: .*in.bmp: " + pattern)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertNotEqual(self.read("out.bmp"), grey_bmp())

    def test_palette_pictures(self):
        # Entry 7 is pure red, entry 3 blue; the rest greys.
        palette = [(i * 9, i * 9, i * 9) for i in range(16)]
        palette[7] = (255, 0, 0)
        palette[3] = (0, 0, 255)
        kind = Kind("p", 8, palette=16)
        bmp = bytearray(make_bmp(kind, 64, 32, lambda k: bytes([1]) * 64))
        table = 14 + 40
        for i, (r, g, b) in enumerate(palette):
            bmp[table + 4 * i:table + 4 * i + 4] = bytes([b, g, r, 0])
        source = self.write("p.bmp", bytes(bmp))
        for extra, index in ((["--color", "#F01010"], 7), (["--palette-index", "3"], 3)):
            with self.subTest(index):
                result = run(["image", source, self.path("out.bmp"), "--text", "Hg"] + extra)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                out = self.read("out.bmp")
                self.assertEqual(out[:pixel_offset(out)], bytes(bmp[:pixel_offset(bmp)]))
                values = set(out[pixel_offset(out):]) - {1}
                self.assertEqual(values, {index})
        # An outline and a box each take the entry nearest their own colour, not the fill's.
        result = run(["image", source, self.path("out.bmp"), "--text", "Hg", "--color", "#F01010",
                      "--outline", "2:#0000F0", "--box", "2:#141414"])
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        out = self.read("out.bmp")
        self.assertEqual(set(out[pixel_offset(out):]) - {1}, {7, 3, 2})


# --- video: frames of bgr24 against the same caption burnt into the same picture ---

def bgr_frames(count, width=W, height=H):
    return GREY * (width * height) * count


def frames_of(data, size):
    return [data[i:i + size] for i in range(0, len(data), size)]


class Templates(Workdir):
    def picture_with(self, text, extra):
        source = self.write("in.bmp", grey_bmp())
        result = run(["image", source, self.path("out.bmp"), "--text", text] + extra)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        out = self.read("out.bmp")
        return out[pixel_offset(out):]

    def burn_video(self, text, count, extra):
        result = run(["video", "--frame-size", f"{W}x{H}", "--pix-fmt", "bgr24", "--text", text]
                     + extra, stdin=bgr_frames(count))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return frames_of(result.stdout, W * H * 3)

    def test_frame_time_and_timecode(self):
        style = ["--size", "16", "--pos", "2,2"]
        cases = [  # template, options, frame: the text it shows
            ("Frame %{frame}", [], {0: "Frame 0", 1: "Frame 1", 24: "Frame 24"}),
            ("%{timecode}", ["--rate", "25"], {0: "00:00:00:00", 1: "00:00:00:01",
                                               24: "00:00:00:24"}),
            ("%{time}s %%", ["--rate", "25"], {0: "0.000s %", 1: "0.040s %", 24: "0.960s %"}),
            # Across a drop-frame minute: ;00 and ;01 do not exist at 00:01:00.
            ("%{timecode}", ["--rate", "30000/1001", "--start-timecode", "00:00:59;28"],
             {0: "00:00:59;28", 1: "00:00:59;29", 2: "00:01:00;02", 3: "00:01:00;03"}),
            ("%{timecode}", ["--rate", "29.97", "--start-timecode", "00:09:59;29"],
             {0: "00:09:59;29", 1: "00:10:00;00"}),
            # ':' before the frames is non-drop at 29.97 too, unless --drop-frame says otherwise.
            ("%{timecode}", ["--rate", "29.97", "--start-timecode", "00:00:59:29"],
             {0: "00:00:59:29", 1: "00:01:00:00"}),
            ("%{timecode}", ["--rate", "29.97", "--start-timecode", "00:00:59:29",
                             "--drop-frame"], {1: "00:01:00;02"}),
            ("%{pts:hms} %{pts}", ["--rate", "25"], {0: "00:00:00.000 0.000000",
                                                     3: "00:00:00.120 0.120000"}),
            ("%{gmtime:at noon}", [], {0: "at noon"}),  # a wall-clock format of no conversion
        ]
        for template, extra, shown in cases:
            with self.subTest(template + " " + " ".join(extra)):
                frames = self.burn_video(template, max(shown) + 1, extra + style)
                for number, text in shown.items():
                    self.assertEqual(frames[number], self.picture_with(text, style),
                                     f"frame {number} should show {text}")


class Subtitles(Workdir):
    RATE = 25
    SRT = ("1\n00:00:00,200 --> 00:00:00,400\nOne\n\n"
           "2\n00:00:00,600 --> 00:00:00,800\n<i>Two</i>\nlines\n")
    ASS = """[Script Info]
ScriptType: v4.00+
PlayResX: 160
PlayResY: 80

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,DejaVu Sans,20,&H0000FFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,8,10,10,10,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:00.20,0:00:00.40,Default,,0,0,0,,One
Dialogue: 0,0:00:00.60,0:00:00.80,Default,,0,0,0,,{\\pos(80,60)}Two
"""

    def burn(self, name, contents, frames=25):
        subtitles = self.write(name, contents.encode())
        source = bgr_frames(frames)
        result = run(["video", "--frame-size", f"{W}x{H}", "--pix-fmt", "bgr24", "--rate",
                      str(self.RATE), "--subtitles", subtitles], stdin=source)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(len(result.stdout), len(source))
        return frames_of(source, W * H * 3), frames_of(result.stdout, W * H * 3), result

    def check_ranges(self, before, after, cues):
        shown = {}
        for number, (old, new) in enumerate(zip(before, after)):
            cue = next((i for i, (a, b) in enumerate(cues) if a <= number <= b), None)
            if cue is None:
                self.assertEqual(new, old, f"frame {number}: between cues, changed")
            else:
                self.assertNotEqual(new, old, f"frame {number}: cue {cue} not shown")
                shown.setdefault(cue, new)
                self.assertEqual(new, shown[cue], f"frame {number}: cue {cue} differs")
        self.assertNotEqual(shown[0], shown[1])

    def test_srt_and_vtt(self):
        # At 25 fps frame n starts at 40n ms: 200-400 ms are frames 5-9, 600-800 ms 15-19.
        before, after, result = self.burn("cues.srt", self.SRT)
        self.check_ranges(before, after, [(5, 9), (15, 19)])
        self.assertIn(b"25 frames, 10 painted", result.stderr)
        # Bottom centre by default.
        changed = [(i % (W * 3) // 3, i // (W * 3)) for i in range(0, W * H * 3, 3)
                   if after[5][i:i + 3] != before[5][i:i + 3]]
        x0, y0, x1, y1 = box_of(changed)
        self.assertGreater(y0, H // 2)
        self.assertLessEqual(abs((x0 + x1) - W), 4)
        vtt = "WEBVTT\n\n" + self.SRT.replace(",", ".")
        _, again, _ = self.burn("cues.vtt", vtt)
        self.assertEqual(again, after)

    def test_overlapping_cues_take_memory_in_proportion(self):
        # 60,000 cues 1 ms apart, each shown for 2 s: 2,000 letters at once, each moment a
        # different run of them. Cut into slices each with the text of every cue shown, the
        # file once took 230 MB more than a single cue; kept as cues, no more (40 MB under
        # AddressSanitizer, whose quarantine keeps what the reading frees). Cues shown at once
        # are captions of their own up to eight, so the file is held against eight cues shown
        # together, which make as many captions.
        def stamp(ms):
            return "%02d:%02d:%02d,%03d" % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60,
                                            ms % 1000)
        many = "".join("%d\n%s --> %s\n%s\n\n" % (i + 1, stamp(i), stamp(i + 2000),
                                                    chr(ord("a") + i % 26))
                       for i in range(60000))
        args = ["video", "--frame-size", f"{W}x{H}", "--pix-fmt", "bgr24", "--rate",
                str(self.RATE), "--subtitles"]
        peaks = {}
        eight = "".join("%d\n00:00:00,000 --> 00:00:02,000\nx\n\n" % (i + 1) for i in range(8))
        for name, contents in (("eight", eight), ("many", many)):
            status, out, err, peaks[name] = host_e2e.run_measured(
                args + [self.write(name + ".srt", contents.encode())], stdin=bgr_frames(10))
            self.assertEqual(status, 0, err.decode())
            self.assertEqual(len(out), W * H * 3 * 10)
        if PEAKS_MEAN_HELD:
            self.assertLess(peaks["many"], peaks["eight"] + 100 * 1024, peaks)

    def test_a_cue_the_caption_refuses(self):
        # Refused before any frame where the file shows it (a byte that is not UTF-8, too many
        # characters), or at the frame where the engine refuses it (too wide to lay out):
        # either way the output ends at a whole frame and the message names the file and cue.
        # (Cues wrap to the frame; a word that may not break passes it.)
        y4m = b"YUV4MPEG2 W64 H48 F25:1 C420jpeg\n"
        frame = b"FRAME\n" + bytes(64 * 48 * 3 // 2)
        cases = [
            ("not UTF-8", b"fine\n\n2\n00:00:01,500 --> 00:00:02,000\nbad \xff byte", 0,
             "cues.srt: line 7: not UTF-8 at column 5 in the cue '00:00:01,500 --> 00:00:02,000'"),
            ("too long", b"W\n" * 8200, 0,
             "cues.srt: line 2, the cue '00:00:00,200 --> 00:00:00,400', holds 16399 characters "
             "and line breaks, more than the 16384 a caption holds"),
            ("too wide", b"W" * 2000, 5,
             "cues.srt: the cue of line 2: the caption would be"),
            # Each cue is a caption of its own: seven fine ones, then the eighth and later
            # shown in one caption, which refuses a wide line and names them all.
            ("too wide among many", b"x" + b"".join(
                b"\n\n%d\n00:00:00,200 --> 00:00:00,400\n%s" % (n, b"W" * 2000 if n == 8 else b"x")
                for n in range(2, 14)), 5,
             "cues.srt: the cues of lines 30, 34, 38, 42, 46 and 1 more: the caption would be"),
            ("too wide beside others", b"x" + b"".join(
                b"\n\n%d\n00:00:00,200 --> 00:00:00,400\n%s" % (n, b"W" * 2000 if n == 3 else b"x")
                for n in range(2, 5)), 5,
             "cues.srt: the cue of line 10: the caption would be"),
        ]
        for name, text, frames, message in cases:
            with self.subTest(name):
                self.write("cues.srt", b"1\n00:00:00,200 --> 00:00:00,400\n" + text + b"\n")
                result = run(["video", "--subtitles", "cues.srt", "--wrap-mode", "word"],
                             stdin=y4m + frame * 40, cwd=self.dir)
                err = result.stderr.decode()
                self.assertEqual(result.returncode, 1, err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertTrue(err.startswith("textburn: " + message), err)
                self.assertEqual(result.stdout, y4m + frame * frames if frames else b"")

    def burn_cues(self, name, contents, frames, extra=()):
        """Burns `contents` into grey 320x180 frames at 25 fps; the frames before and after, and
        the program's standard error."""
        width, height = 320, 180
        subtitles = self.write(name, contents.encode())
        source = bgr_frames(frames, width, height)
        result = run(["video", "--frame-size", f"{width}x{height}", "--pix-fmt", "bgr24",
                      "--rate", str(self.RATE), "--subtitles", subtitles] + list(extra),
                     stdin=source)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        size = width * height * 3
        return (frames_of(source, size), frames_of(result.stdout, size),
                result.stderr.decode())

    @staticmethod
    def ink_rows(before, after, width=320):
        """The rows whose pixels changed."""
        row = width * 3
        return [y for y in range(len(after) // row)
                if after[y * row:(y + 1) * row] != before[y * row:(y + 1) * row]]

    def test_tags_and_places(self):
        # Frames 0-4 show the cue plain, 5-9 in italics, 10-14 {\an8} at the top, 15-19 with a
        # colour; each looks otherwise than the plain cue, and the top one lies above the middle.
        srt = ("1\n00:00:00,000 --> 00:00:00,200\nSome words\n\n"
               "2\n00:00:00,200 --> 00:00:00,400\n<i>Some words</i>\n\n"
               "3\n00:00:00,400 --> 00:00:00,600\n{\\an8}Some words\n\n"
               "4\n00:00:00,600 --> 00:00:00,800\n<font color=\"#ff0000\">Some</font> words\n")
        before, after, _ = self.burn_cues("tags.srt", srt, 20, ["--size", "24"])
        plain, italic, top, coloured = after[0], after[5], after[10], after[15]
        self.assertNotEqual(italic, plain)
        self.assertEqual(self.ink_rows(before[5], italic), self.ink_rows(before[0], plain))
        self.assertLess(max(self.ink_rows(before[10], top)), 90)
        self.assertGreater(min(self.ink_rows(before[0], plain)), 90)
        self.assertNotEqual(coloured, plain)
        red = bytes([0, 0, 255])
        self.assertIn(red, coloured)
        self.assertNotIn(red, plain)

    def test_a_face_is_sized_by_its_line_height(self):
        # libass sizes a face by its lines' height: words in <font face=...> are as large as
        # the same words in a cue drawn wholly in that face, and a face= naming the cue's own
        # font changes nothing.
        def ink(before, after, width=320):
            rows = self.ink_rows(before, after, width)
            row = width * 3
            columns = [x for x in range(width)
                       if any(after[y * row + 3 * x:y * row + 3 * x + 3] !=
                              before[y * row + 3 * x:y * row + 3 * x + 3] for y in rows)]
            return max(rows) - min(rows), max(columns) - min(columns)
        cue = "1\n00:00:00,000 --> 00:00:00,200\n%s\n"
        words = "Hamburgefonstiv"
        in_face = "<font face=\"%s\">" + words + "</font>"
        before, own, _ = self.burn_cues("own.srt", cue % words, 1)
        _, same, _ = self.burn_cues("same.srt", cue % (in_face % "DejaVu Sans"), 1)
        self.assertEqual(same[0], own[0])
        _, span, _ = self.burn_cues("span.srt", cue % (in_face % "Liberation Sans"), 1)
        _, whole, _ = self.burn_cues("whole.srt", cue % words, 1, ["--font", "Liberation Sans"])
        self.assertEqual(ink(before[0], span[0]), ink(before[0], whole[0]))
        self.assertNotEqual(ink(before[0], span[0]), ink(before[0], own[0]))

    def test_a_cue_shown_keeps_its_place(self):
        # The first cue is on screen alone (frames 0-9), then with a second (10-19), then alone
        # again (20-29): its rows never change, and the second goes above it; then WebVTT cues
        # on one line: the first stays where its line is, counted from the frame's edge, and the
        # second moves on past it, down from the top and up from the bottom.
        srt = ("1\n00:00:00,000 --> 00:00:01,200\nThe first cue\n\n"
               "2\n00:00:00,400 --> 00:00:00,800\nA second cue\n")
        before, after, _ = self.burn_cues("stack.srt", srt, 30)
        alone = self.ink_rows(before[5], after[5])
        together = self.ink_rows(before[15], after[15])
        row = 320 * 3
        for y in alone:
            self.assertEqual(after[15][y * row:(y + 1) * row], after[5][y * row:(y + 1) * row])
        self.assertLess(min(together), min(alone))
        self.assertEqual(after[25], after[5])
        vtt = ("WEBVTT\n\n00:00.000 --> 00:01.200 line:0\nAt line 0\n\n"
               "00:00.400 --> 00:00.800 line:0\nAlso at line 0\n")
        before, after, _ = self.burn_cues("lines.vtt", vtt, 30)
        alone = self.ink_rows(before[5], after[5])
        together = self.ink_rows(before[15], after[15])
        self.assertLess(min(alone), 4)  # the line's top is the frame's
        self.assertEqual(min(together), min(alone))
        self.assertGreater(max(together), max(alone) + 8)
        vtt = vtt.replace("line:0", "line:-1")
        before, after, _ = self.burn_cues("lines-up.vtt", vtt, 30)
        alone = self.ink_rows(before[5], after[5])
        together = self.ink_rows(before[15], after[15])
        self.assertGreater(max(alone), 180 - 4)  # and its bottom
        self.assertEqual(max(together), max(alone))
        self.assertLess(min(together), min(alone) - 8)

    def test_what_is_not_drawn_is_said(self):
        # A colour that cannot be read and an unknown cue setting: one line each, naming the
        # file and the cue, and the cue still shown.
        _, after, err = self.burn_cues(
            "bad.srt", "1\n00:00:00,000 --> 00:00:01,000\n<font color=\"nonsense\">x</font>\n",
            5)
        lines = [line.replace(self.dir + os.sep, "") for line in err.splitlines()
                 if "warning" in line]
        self.assertEqual(lines, [
            "textburn: warning: bad.srt: line 2, the cue '00:00:00,000 --> 00:00:01,000': "
            "<font color=\"nonsense\">: not a colour (#RRGGBB or a CSS name); the text keeps its "
            "colour"])
        _, _, err = self.burn_cues(
            "bad.vtt", "WEBVTT\n\n00:00.000 --> 00:01.000 colour:red\nx\n", 5)
        lines = [line.replace(self.dir + os.sep, "") for line in err.splitlines()
                 if "warning" in line]
        self.assertEqual(lines, [
            "textburn: warning: bad.vtt: line 3, the cue '00:00.000 --> 00:01.000 colour:red': "
            "unknown cue setting 'colour:red' (line, position, size, align); left out"])

    def test_ass(self):
        before, after, _ = self.burn("script.ass", self.ASS)
        self.check_ranges(before, after, [(5, 9), (15, 19)])
        # Its own style: yellow (&H0000FFFF is blue 0, green 255, red 255), top centre.
        colours = {after[5][i:i + 3] for i in range(0, W * H * 3, 3)}
        self.assertIn(bytes([0, 255, 255]), colours)


# --- streams: YUV4MPEG2 both ways through ffmpeg, raw frames of every format ---

def y4m_frames(data):
    """The stream header and the frames (header line, bytes) of a YUV4MPEG2 stream."""
    end = data.index(b"\n")
    header, at, frames = data[:end], end + 1, []
    fields = dict((t[:1], t[1:]) for t in header.split(b" ")[1:])
    width, height = int(fields[b"W"]), int(fields[b"H"])
    chroma = fields.get(b"C", b"420jpeg")
    # bytes per sample, chroma subsampling across and down (0: no chroma planes)
    sample, cw, ch = {b"422": (1, 2, 1), b"444": (1, 1, 1), b"mono": (1, 0, 0),
                      b"420p10": (2, 2, 2), b"422p10": (2, 2, 1), b"444p10": (2, 1, 1),
                      b"420p12": (2, 2, 2)}.get(chroma, (1, 2, 2))
    luma = width * height * sample
    size = luma + (2 * ((width + cw - 1) // cw) * ((height + ch - 1) // ch) * sample if cw else 0)
    while at < len(data):
        line_end = data.index(b"\n", at)
        frames.append((data[at:line_end], data[line_end + 1:line_end + 1 + size]))
        at = line_end + 1 + size
    return header, frames, luma


class Streams(Workdir):
    SIZE = "96x64"
    TEXT = ["--text", "Hg", "--size", "20", "--anchor", "bottom", "--margin", "2"]
    # The same caption for the library's own painter: the command line's defaults besides.
    PAINT_TEXT = ["--text", "Hg", "--pixels", "20", "--anchor", "bottom", "--margins", "2"]

    def painted_by_the_library(self, pix_fmt, size, frame, caption=None):
        """The frame as the caption library paints it whole, with the matrix and range the
        command line takes by default (automatic; full range for grey)."""
        range_ = ["--range", "full"] if pix_fmt == "gray" else []
        painted = paint_frames(["--format", pix_fmt, "--frame", size] + range_
                               + (caption or self.PAINT_TEXT), frame)
        self.assertNotEqual(painted, frame, "the reference painted nothing")
        return painted

    def test_y4m_both_ways(self):
        cases = [("yuv420p", b"C420jpeg"), ("yuv422p", b"C422"), ("yuv444p", b"C444"),
                 ("gray", b"Cmono"), ("yuv420p10le", b"C420p10"), ("yuv422p10le", b"C422p10"),
                 ("yuv444p10le", b"C444p10"), ("yuv420p12le", b"C420p12")]
        for pix_fmt, tag in cases:
            with self.subTest(pix_fmt):
                source = ffmpeg(["-f", "lavfi", "-i", f"testsrc2=size={self.SIZE}:rate=25",
                                 "-frames:v", "3", "-pix_fmt", pix_fmt, "-strict", "-1",
                                 "-f", "yuv4mpegpipe", "-"])
                result = run(["video", "--from", "1", "--to", "1"] + self.TEXT, stdin=source)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                header, before, luma = y4m_frames(source)
                self.assertIn(tag, header)
                out_header, after, _ = y4m_frames(result.stdout)
                self.assertEqual(out_header, header, "the stream header, colour tags and all")
                self.assertEqual(len(after), 3)
                self.assertEqual(after[0], before[0])
                self.assertEqual(after[2], before[2])
                self.assertEqual(after[1][0], before[1][0])
                old, new = before[1][1], after[1][1]
                self.assertEqual(new, self.painted_by_the_library(pix_fmt, self.SIZE, old))
                # ffmpeg reads the stream back.
                decoded = ffmpeg(["-f", "yuv4mpegpipe", "-i", "-", "-f", "rawvideo", "-pix_fmt",
                                  "rgb24", "-"], stdin=result.stdout)
                self.assertEqual(len(decoded), 3 * 96 * 64 * 3)

    def test_y210le_as_ffmpeg_reads_it(self):
        # ffmpeg reads y210le but does not write it: the frame is packed here from ffmpeg's
        # yuv422p10le (Y0 U Y1 V, each word's sample in its top 10 bits), painted, and read back
        # by ffmpeg as the same planar samples the library paints into yuv422p10le.
        width, height = (int(n) for n in self.SIZE.split("x"))
        planar = ffmpeg(["-f", "lavfi", "-i", f"testsrc2=size={self.SIZE}:rate=25", "-frames:v",
                         "1", "-pix_fmt", "yuv422p10le", "-f", "rawvideo", "-"])
        luma = struct.unpack(f"<{width * height}H", planar[:2 * width * height])
        half = width * height // 2
        cb = struct.unpack(f"<{half}H", planar[2 * width * height:3 * width * height])
        cr = struct.unpack(f"<{half}H", planar[3 * width * height:])
        words = []
        for at in range(0, width * height, 2):
            words += [luma[at] << 6, cb[at // 2] << 6, luma[at + 1] << 6, cr[at // 2] << 6]
        packed = struct.pack(f"<{len(words)}H", *words)
        unpack = ["-f", "rawvideo", "-pix_fmt", "y210le", "-s", self.SIZE, "-i", "-", "-f",
                  "rawvideo", "-pix_fmt", "yuv422p10le", "-"]
        self.assertEqual(ffmpeg(unpack, stdin=packed), planar, "the frame as packed here")
        result = run(["video", "--frame-size", self.SIZE, "--pix-fmt", "y210le"] + self.TEXT,
                     stdin=packed)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertTrue(ffmpeg(unpack, stdin=result.stdout)
                        == self.painted_by_the_library("yuv422p10le", self.SIZE, planar),
                        "ffmpeg's reading of the painted y210le differs from yuv422p10le's paint")

    def test_10_bit_rgb_as_ffmpeg_reads_it(self):
        # An orange caption on black, its edges orange mixed into black: ffmpeg's reading has
        # red near the top of its range and no blue anywhere, so red and blue sit where ffmpeg puts
        # them; each word's top two bits (GStreamer's alpha) are kept.
        width, height = 64, 32
        frame = struct.pack(f"<{width * height}I", *([0x80000000] * (width * height)))
        for pix_fmt in ("x2rgb10le", "x2bgr10le"):
            with self.subTest(pix_fmt):
                result = run(["video", "--frame-size", f"{width}x{height}", "--pix-fmt", pix_fmt,
                              "--text", "Hg", "--size", "20", "--color", "#FF8000", "--box",
                              "3:#FF8000", "--pos", "4,4"], stdin=frame)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                words = struct.unpack(f"<{width * height}I", result.stdout)
                self.assertTrue(all(w >> 30 == 2 for w in words), "the top two bits")
                self.assertGreater(sum(w != 0x80000000 for w in words), 200)
                rgb = struct.unpack(f"<{3 * width * height}H", ffmpeg(
                    ["-f", "rawvideo", "-pix_fmt", pix_fmt, "-s", f"{width}x{height}", "-i", "-",
                     "-f", "rawvideo", "-pix_fmt", "rgb48le", "-"], stdin=result.stdout))
                # ffmpeg's scaling to 16 bits is not exact: 1023 comes out just below 65535.
                self.assertGreater(max(rgb[0::3]), 65000, "red")
                self.assertLess(max(rgb[2::3]), 256, "blue")

    def test_readme_recipe_keeps_every_untouched_sample(self):
        movie = self.path("in.mkv")
        ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-frames:v", "10",
                "-c:v", "ffv1", "-color_range", "pc", "-pix_fmt", "yuv420p", movie])
        decoded = ffmpeg(["-i", movie, "-f", "yuv4mpegpipe", "-"])
        self.assertIn(b"XCOLORRANGE=FULL", decoded.split(b"\n")[0])
        out = self.path("out.mkv")
        feed = subprocess.Popen(["ffmpeg", "-v", "error", "-nostdin", "-i", movie, "-f",
                                 "yuv4mpegpipe", "-"], stdout=subprocess.PIPE)
        burn = subprocess.Popen(TEXTBURN + ["video"] + self.TEXT, stdin=feed.stdout,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        feed.stdout.close()
        sink = subprocess.run(["ffmpeg", "-v", "error", "-f", "yuv4mpegpipe", "-i", "-", "-c:v",
                               "ffv1", out], stdin=burn.stdout, capture_output=True, timeout=120)
        burn.stdout.close()
        err = burn.stderr.read().decode()
        self.assertEqual((feed.wait(), burn.wait(), sink.returncode), (0, 0, 0), err)
        again = ffmpeg(["-i", out, "-f", "yuv4mpegpipe", "-"])
        header, before, luma = y4m_frames(decoded)
        out_header, after, _ = y4m_frames(again)
        self.assertEqual(out_header, header)
        for number, ((_, old), (_, new)) in enumerate(zip(before, after)):
            self.assertEqual(len(new), len(old))
            self.assertNotEqual(new, old)
            self.assertEqual(new[:luma // 2], old[:luma // 2], f"frame {number}")

    def test_every_raw_format_is_painted_as_the_library_paints_it(self):
        formats = raw_formats(self.SIZE)
        self.assertGreaterEqual(len(formats), 22)
        for pix_fmt, size in formats:
            with self.subTest(pix_fmt):
                first, second = noise(size), noise(size, seed=2)
                result = run(["video", "--frame-size", self.SIZE, "--pix-fmt", pix_fmt,
                              "--to", "0", "--color", "white"] + self.TEXT, stdin=first + second)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                expected = self.painted_by_the_library(pix_fmt, self.SIZE, first) + second
                self.assertEqual(len(result.stdout), len(expected))
                self.assertTrue(result.stdout == expected, "frames differ from the library's")

    def test_size_as_the_frame_size_and_cut_captions(self):
        frame = bytes([40]) * (64 * 48 * 3)
        frames = frame * 3
        raw = ["video", "--pix-fmt", "bgr24", "--text", "Hg", "--size", "12"]
        documented = run(raw + ["--frame-size", "64x48"], stdin=frames)
        self.assertEqual(documented.returncode, 0, documented.stderr.decode())
        self.assertNotIn(b"warning", documented.stderr)
        # --size WxH, as the frame size was once given, still works, and says what to write.
        old = run(raw + ["--size", "64x48"], stdin=frames)
        self.assertEqual(old.returncode, 0, old.stderr.decode())
        self.assertEqual(old.stdout, documented.stdout)
        self.assertIn(b"textburn: warning: --size 64x48 taken as the frame size: write "
                      b"--frame-size 64x48 (--size is the font size)", old.stderr)
        # A cut caption is reported once, for the first frame it is cut in.
        cut = run(raw + ["--frame-size", "64x48", "--anchor", "bottom-right", "--pos", "6,4"],
                  stdin=frames)
        err = cut.stderr.decode()
        self.assertEqual(cut.returncode, 0, err)
        self.assertRegex(err, r"textburn: warning: frame 0: the caption is cut: \d+ pixels past "
                              r"the right edge and \d+ past the bottom edge of the 64x48 frame")
        self.assertEqual(err.count("the caption is"), 1, err)
        outside = run(raw + ["--frame-size", "64x48", "--pos", "100,0"], stdin=frames)
        self.assertEqual(outside.returncode, 0, outside.stderr.decode())
        self.assertIn(b"frame 0: the caption lies wholly outside the 64x48 frame", outside.stderr)
        self.assertEqual(outside.stdout, frames)

    def test_odd_sizes(self):
        # Subsampled planes of odd sides round up, as ffmpeg lays them out; a caption at the
        # bottom-right corner paints into the last, partial, chroma column and row.
        for pix_fmt, size in raw_formats("33x17"):
            with self.subTest(pix_fmt):
                source = noise(size) * 2
                result = run(["video", "--frame-size", "33x17", "--pix-fmt", pix_fmt, "--text",
                              "Hg", "--size", "12", "--anchor", "bottom-right"], stdin=source)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                frame = self.painted_by_the_library(
                    pix_fmt, "33x17", source[:size],
                    ["--text", "Hg", "--pixels", "12", "--anchor", "bottom-right"])
                self.assertTrue(result.stdout == frame * 2, "frames differ from the library's")

    def test_pipes_and_files_give_the_same_bytes(self):
        for name, source, extra in (
                ("bgr24", bgr_frames(6), ["--frame-size", f"{W}x{H}", "--pix-fmt", "bgr24"]),
                ("y4m", ffmpeg(["-f", "lavfi", "-i", f"testsrc2=size={self.SIZE}", "-frames:v",
                                "6", "-f", "yuv4mpegpipe", "-"]), [])):
            with self.subTest(name):
                args = ["video", "--text", "%{frame}", "--anchor", "center"] + extra
                piped = run(args, stdin=source)
                self.assertEqual(piped.returncode, 0, piped.stderr.decode())
                infile = self.write("in", source)
                # Files on both sides (copied), and a file on one side only (spliced).
                for stdin_file, stdout_file in ((True, True), (True, False), (False, True)):
                    with open(infile, "rb") as f, open(self.path("out"), "wb") as g:
                        other = subprocess.run(
                            TEXTBURN + args, stdin=f if stdin_file else None,
                            input=None if stdin_file else source,
                            stdout=g if stdout_file else subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=120)
                    self.assertEqual(other.returncode, 0, other.stderr.decode())
                    out = self.read("out") if stdout_file else other.stdout
                    self.assertEqual(out, piped.stdout, (stdin_file, stdout_file))
                self.assertNotEqual(piped.stdout, source)


class OutputsWithoutSplice(Workdir):
    """Frames come from a pipe, so the program splices what it passes on; outputs that splice
    refuses (a file opened to append, a socket) take the copies instead, with the same bytes."""

    def test_same_bytes(self):
        source = bgr_frames(6)
        args = ["video", "--frame-size", f"{W}x{H}", "--pix-fmt", "bgr24", "--text", "%{frame}"]
        piped = run(args, stdin=source)
        self.assertEqual(piped.returncode, 0, piped.stderr.decode())
        self.assertNotEqual(piped.stdout, source)
        with open(self.path("appended"), "wb") as f:
            f.write(b"before")
        with open(self.path("appended"), "ab") as out:
            result = subprocess.run(TEXTBURN + args, input=source, stdout=out,
                                    stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(self.read("appended"), b"before" + piped.stdout)
        ours, theirs = socket.socketpair()
        got = []
        reader = threading.Thread(target=lambda: got.append(b"".join(iter(
            lambda: theirs.recv(65536), b""))))
        reader.start()
        result = subprocess.run(TEXTBURN + args, input=source, stdout=ours.fileno(),
                                stderr=subprocess.PIPE, timeout=120)
        ours.close()
        reader.join(timeout=60)
        theirs.close()
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(got, [piped.stdout])


class PerFrame(Workdir):
    """Frames cost no heap allocations of their own: under valgrind a run of many frames
    allocates exactly as often as a run of a few, as long as the text stays the same."""

    def allocations(self, args, stdin):
        result = subprocess.run(["valgrind", "--tool=memcheck", "--leak-check=no"] + TEXTBURN +
                                args, input=stdin, capture_output=True, timeout=300)
        err = result.stderr.decode()
        self.assertEqual(result.returncode, 0, err)
        for line in err.splitlines():
            if "total heap usage:" in line:
                return int(line.split("total heap usage:")[1].split("allocs")[0].replace(",", ""))
        self.fail("no heap summary: " + err)

    def test_no_allocation_per_frame(self):
        cue = self.write("cue.srt", b"1\n00:00:00,000 --> 01:00:00,000\nA cue\n")
        y4m = {n: ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25", "-frames:v", str(n),
                          "-f", "yuv4mpegpipe", "-"]) for n in (3, 30)}
        raw = {n: bgr_frames(n) for n in (3, 30)}
        raw_args = ["--frame-size", f"{W}x{H}", "--pix-fmt", "bgr24"]
        cases = [
            ("a fixed caption, y4m", ["video", "--text", "Hello", "--outline", "2", "--box", "3"],
             y4m),
            ("a fixed caption, bgr24", ["video", "--text", "Hello"] + raw_args, raw),
            ("one long cue", ["video", "--subtitles", cue, "--rate", "25"] + raw_args, raw),
            ("the plug-in", ["video", "--plugin", "--text", "Hello"] + raw_args, raw),
        ]
        for name, args, streams in cases:
            with self.subTest(name):
                self.assertEqual(self.allocations(args, streams[30]),
                                 self.allocations(args, streams[3]))


class PaintsPerFrame(Workdir):
    """textburn video has each plane of a frame painted once per caption, though it reads the
    planes one after another: a library preloaded in front of the caption library's counts the
    planes each paint covers."""

    def counts(self, args, stdin):
        path = self.path("counts")
        env = dict(os.environ, LD_PRELOAD=PAINT_COUNTER, TEXTBURN_PAINT_COUNTS=path)
        result = subprocess.run(TEXTBURN + args, input=stdin, capture_output=True, timeout=120,
                                env=env)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        with open(path) as f:
            return [int(n) for n in f.read().split()]

    def test_each_plane_painted_once_per_frame_and_caption(self):
        if not PAINT_COUNTER:
            self.skipTest("needs --paint-counter")
        cue = self.write("cue.srt", b"1\n00:00:00,000 --> 01:00:00,000\nA cue\n")
        ass = self.write("signs.ass", (Subtitles.ASS.split("[Events]")[0] + "[Events]\n"
                                       "Format: Layer, Start, End, Style, Name, MarginL, MarginR, "
                                       "MarginV, Effect, Text\n"
                                       "Dialogue: 0,0:00:00.00,1:00:00.00,Default,,0,0,0,,Ag\n")
                          .encode())
        y4m = ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25", "-frames:v", "10",
                      "-f", "yuv4mpegpipe", "-"])
        text = ["--text", "Ag %{frame}", "--outline", "2", "--box", "3:#20406080"]
        cases = [
            # name, arguments, pix_fmt of raw frames (None: the y4m stream), planes painted
            ("y4m 4:2:0", ["video"] + text, None, 3),
            ("two captions", ["video"] + text + ["--caption", "--text", "B", "--anchor", "top"],
             None, 3),
            ("frames 2 to 5", ["video", "--from", "2", "--to", "5"] + text, None, 3),
            ("a cue", ["video", "--subtitles", cue], None, 3),
            ("libass", ["video", "--subtitles", ass], None, 3),
            ("nv12", ["video"] + text, "nv12", 2),
            ("yuv444p10le", ["video"] + text, "yuv444p10le", 3),
            ("p010le", ["video"] + text, "p010le", 2),
            ("bgr24", ["video"] + text, "bgr24", 1),
            ("the plug-in", ["video", "--plugin", "--text", "Ag"], "bgr24", 1),
        ]
        for name, args, pix_fmt, planes in cases:
            with self.subTest(name):
                stdin = y4m
                if pix_fmt:
                    stdin = ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=96x64", "-frames:v", "10",
                                    "-pix_fmt", pix_fmt, "-f", "rawvideo", "-"])
                    args = args + ["--frame-size", "96x64", "--pix-fmt", pix_fmt]
                frames = 4 if "--from" in args else 10
                captions = 2 if "--caption" in args else 1
                # The plug-in paints through its own library, which this does not count.
                each = 0 if "--plugin" in args else frames * captions
                self.assertEqual(self.counts(args, stdin), [each] * planes + [0] * (3 - planes))


# --- PNG: written here independently of libspng, read back with ffmpeg ---

class Hdr(Workdir):
    """A white box burnt into 10-bit 4:2:0 black: its luma is where each transfer puts white."""

    def top_luma(self, extra):
        width, height = 64, 32
        luma = struct.pack("<H", 64) * (width * height)
        chroma = struct.pack("<H", 512) * (width * height // 4)
        frame = luma + chroma + chroma
        result = run(["video", "--frame-size", f"{width}x{height}", "--pix-fmt", "yuv420p10le",
                      "--text", "H", "--size", "12", "--box", "4:#ffffff"] + extra, stdin=frame)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        samples = struct.unpack(f"<{width * height}H", result.stdout[:width * height * 2])
        return max(samples)

    def test_white_per_transfer(self):
        bt2020 = ["--colorspace", "bt2020"]
        cases = [([], 940), (bt2020 + ["--transfer", "sdr"], 940),
                 (bt2020 + ["--transfer", "pq"], 573), (bt2020 + ["--transfer", "hlg"], 721),
                 (bt2020 + ["--transfer", "pq", "--white-nits", "100"], 509),
                 (["--transfer", "pq", "--primaries", "bt709"], 573)]
        for extra, want in cases:
            with self.subTest(extra=extra):
                self.assertLessEqual(abs(self.top_luma(extra) - want), 1)


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(width, height, colour_type, rows, depth=8, palette=None, trns=None, extra=()):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    body = b"".join(b"\0" + row for row in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns:
        out += chunk(b"tRNS", trns)
    for kind, data in extra:
        out += chunk(kind, data)
    return out + chunk(b"IDAT", zlib.compress(body)) + chunk(b"IEND", b"")


def png_chunks(data):
    chunks, at = {}, 8
    while at < len(data):
        length = struct.unpack_from(">I", data, at)[0]
        chunks.setdefault(data[at + 4:at + 8], data[at + 8:at + 8 + length])
        at += 12 + length
    return chunks


def decoded(path, pix_fmt="rgba"):
    return ffmpeg(["-i", path, "-f", "rawvideo", "-pix_fmt", pix_fmt, "-"])


def png_samples(data):
    """The samples of an 8-bit, non-interlaced PNG of one channel, unfiltered here: rows of
    bytes, top first."""
    header = png_chunks(data)[b"IHDR"]
    width, height, depth, colour_type, interlace = struct.unpack(">IIBBxxB", header)
    assert depth == 8 and colour_type in (0, 3) and interlace == 0, header
    raw, at = b"", 8
    while at < len(data):
        length = struct.unpack_from(">I", data, at)[0]
        if data[at + 4:at + 8] == b"IDAT":
            raw += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(raw)
    rows, previous = [], bytes(width)
    for y in range(height):
        kind, line = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            a = line[x - 1] if x else 0
            b, c = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return rows


def packed(samples, depth):
    """A row of samples of 1, 2 or 4 bits packed as PNG packs them, the first in the high bits."""
    out, per_byte = bytearray(), 8 // depth
    for i in range(0, len(samples), per_byte):
        byte = 0
        for k in range(per_byte):
            value = samples[i + k] if i + k < len(samples) else 0
            byte |= value << (8 - depth * (k + 1))
        out.append(byte)
    return bytes(out)


class PngPictures(Workdir):
    PW, PH = 64, 32
    PALETTE = [(i * 16, 255 - i * 16, 100) for i in range(16)]

    def sources(self):
        w = self.PW
        return {
            "palette": (3, png(w, self.PH, 3, [bytes([k % 16] * w) for k in range(self.PH)],
                               palette=self.PALETTE, trns=bytes([200, 100]))),
            "grey": (0, png(w, self.PH, 0, [bytes([k * 4] * w) for k in range(self.PH)])),
            "rgb": (2, png(w, self.PH, 2, [bytes([k * 4, 50, 200] * w) for k in range(self.PH)])),
            "rgba": (6, png(w, self.PH, 6, [bytes([k * 4, 50, 200, 128] * w)
                                            for k in range(self.PH)])),
        }

    def test_round_trips(self):
        for name, (colour_type, data) in self.sources().items():
            with self.subTest(name):
                source = self.write(name + ".png", data)
                result = run(["image", source, self.path("out.png"), "--text", "Hg", "--size",
                              "20", "--color", "white"])
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                out = self.read("out.png")
                chunks = png_chunks(out)
                self.assertEqual(chunks[b"IHDR"][9], colour_type, "the kind of PNG changed")
                if name == "palette":
                    self.assertEqual(chunks[b"PLTE"], png_chunks(data)[b"PLTE"])
                    self.assertEqual(chunks[b"tRNS"], bytes([200, 100]))
                before, after = decoded(source), decoded(self.path("out.png"))
                self.assertEqual(len(after), len(before))
                changed = [i // 4 for i in range(0, len(before), 4)
                           if before[i:i + 4] != after[i:i + 4]]
                self.assertGreater(len(changed), 30)
                ys = [i // self.PW for i in changed]
                self.assertLess(max(ys), 28)
                # To BMP and back to PNG: the same picture.
                result = run(["image", source, self.path("out.bmp"), "--text", "Hg", "--size",
                              "20", "--color", "white"])
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                if name != "rgba":  # a BMP's fourth byte is no alpha to ffmpeg
                    self.assertEqual(decoded(self.path("out.bmp"), "rgb24"),
                                     decoded(self.path("out.png"), "rgb24"))

    def test_colour_chunks_are_kept(self):
        profile = bytes(range(200)) * 3
        colour = [(b"gAMA", struct.pack(">I", 45455)),
                  (b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000,
                                        15000, 6000)),
                  (b"pHYs", struct.pack(">IIB", 2835, 2835, 1)),
                  (b"iCCP", b"my profile\0\0" + zlib.compress(profile))]
        rows = [bytes([k * 4, 50, 200] * self.PW) for k in range(self.PH)]
        cases = {"profile and key": png(self.PW, self.PH, 2, rows, trns=struct.pack(">3H", 1, 2, 3),
                                        extra=colour),
                 "sRGB": png(self.PW, self.PH, 2, rows, extra=[(b"sRGB", b"\1")])}
        for name, data in cases.items():
            with self.subTest(name):
                source = self.write("in.png", data)
                result = run(["image", source, self.path("out.png"), "--text", "Hg"])
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                before, after = png_chunks(data), png_chunks(self.read("out.png"))
                for kind in (b"gAMA", b"cHRM", b"pHYs", b"sRGB", b"tRNS"):
                    self.assertEqual(after.get(kind), before.get(kind), kind)
                if b"iCCP" in before:
                    name_end = after[b"iCCP"].index(b"\0")
                    self.assertEqual(after[b"iCCP"][:name_end], b"my profile")
                    self.assertEqual(zlib.decompress(after[b"iCCP"][name_end + 2:]), profile)

    def test_samples_of_fewer_bits(self):
        # Grey and palette pictures of 1, 2 and 4 bits, 13 pixels wide so that rows end inside a
        # byte, with and without transparency: written at 8 bits, every sample below the
        # caption's rows is the one unpacked here (widened for grey), and the transparency
        # marks the same pixels as before.
        width, height = 13, 24
        for depth in (1, 2, 4):
            top = (1 << depth) - 1
            samples = [[(x * 5 + y * 3) % (top + 1) for x in range(width)] for y in range(height)]
            rows = [packed(row, depth) for row in samples]
            palette = [(i * 60 % 256, 255 - i * 15, i * 17) for i in range(top + 1)]
            alpha = bytes(255 - i * (200 // top) for i in range(top + 1))
            cases = {
                "grey": (png(width, height, 0, rows, depth=depth), 255 // top),
                "grey with a key": (png(width, height, 0, rows, depth=depth,
                                        trns=struct.pack(">H", 1)), 255 // top),
                "palette with alpha": (png(width, height, 3, rows, depth=depth, palette=palette,
                                           trns=alpha), None),
            }
            for name, (data, scale) in cases.items():
                with self.subTest(depth=depth, kind=name):
                    source = self.write("in.png", data)
                    result = run(["image", source, self.path("out.png"), "--text", "x", "--size",
                                  "8", "--mono"])
                    self.assertEqual(result.returncode, 0, result.stderr.decode())
                    out = self.read("out.png")
                    chunks = png_chunks(out)
                    expected = [bytes(v * scale if scale else v for v in row) for row in samples]
                    got = png_samples(out)
                    self.assertEqual(got[10:], expected[10:])
                    self.assertNotEqual(got[:10], expected[:10], "no caption")
                    if name == "grey with a key":
                        self.assertEqual(chunks[b"tRNS"], struct.pack(">H", scale))
                    elif scale:
                        self.assertNotIn(b"tRNS", chunks)
                    else:
                        self.assertEqual(chunks[b"PLTE"], b"".join(bytes(c) for c in palette))
                        self.assertEqual(chunks[b"tRNS"], alpha)

    def test_other_chunks(self):
        # Chunks an editor may copy are copied byte for byte, each on its side of the image
        # data; those it may not copy once the pixels change are named in one warning. The
        # background and significant bits follow the samples to 8 bits.
        before = [(b"tEXt", b"Title\0a picture"), (b"iTXt", b"Author\0\0\0\0\0Ann"),
                  (b"eXIf", b"MM\0*\0\0\0\x08\0\0"), (b"prVt", b"private, safe to copy")]
        after = [(b"zTXt", b"Comment\0\0" + zlib.compress(b"after the pixels"))]
        unsafe = [(b"tIME", struct.pack(">HBBBBB", 2020, 1, 2, 3, 4, 5)),
                  (b"prVT", b"private, not safe to copy")]
        bits = [(b"sBIT", b"\x02"), (b"bKGD", struct.pack(">H", 2))]
        rows = [packed([(x + y) % 4 for x in range(16)], 2) for y in range(16)]
        data = png(16, 16, 0, rows, depth=2, extra=bits + before + unsafe)
        at = data.index(b"IEND") - 4
        data = data[:at] + b"".join(chunk(k, v) for k, v in after) + data[at:]
        source = self.write("in.png", data)
        result = run(["image", source, self.path("out.png"), "--text", "x", "--size", "8"])
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr.decode(),
                         "textburn: warning: %s: not kept: tIME, prVT (chunks that describe the "
                         "picture as it was before the caption)\n" % source)
        out = self.read("out.png")
        pixels = out.index(b"IDAT") - 4
        for kind, value in before:
            self.assertIn(chunk(kind, value), out[:pixels], kind)
        for kind, value in after:
            self.assertIn(chunk(kind, value), out[pixels:], kind)
        chunks = png_chunks(out)
        for kind, _ in unsafe:
            self.assertNotIn(kind, chunks)
        self.assertEqual(chunks[b"sBIT"], b"\x02")
        self.assertEqual(chunks[b"bKGD"], struct.pack(">H", 2 * 85))
        self.assertLess(out.index(b"sBIT"), pixels)
        # libspng reads the copy back: its chunks are where the rules want them.
        again = run(["image", self.path("out.png"), self.path("again.png"), "--text", "y"])
        self.assertEqual(again.returncode, 0, again.stderr.decode())

    def test_pictures_from_streams(self):
        # Known by their first bytes, whatever their name: standard input as "-", and a FIFO
        # with no extension, give what the file does.
        pictures = {"png": png(self.PW, self.PH, 2, [bytes([k * 4, 50, 200] * self.PW)
                                                   for k in range(self.PH)]),
                    "bmp": grey_bmp()}
        args = ["--text", "Hg"]
        for kind, data in pictures.items():
            with self.subTest(kind):
                source = self.write("picture", data)
                result = run(["image", source, self.path("file." + kind)] + args)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                expected = self.read("file." + kind)
                result = run(["image", "-", self.path("stdin." + kind)] + args, stdin=data)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertEqual(self.read("stdin." + kind), expected)
                fifo = self.path("fifo")
                os.mkfifo(fifo)
                feeder = subprocess.Popen(["dd", "of=" + fifo, "status=none"],
                                          stdin=subprocess.PIPE)
                feeder.stdin.write(data)
                feeder.stdin.close()
                result = run(["image", fifo, self.path("fifo." + kind)] + args)
                feeder.wait(timeout=60)
                os.remove(fifo)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertEqual(self.read("fifo." + kind), expected)
        result = run(["image", "-", self.path("out.png")] + args, stdin=b"hello")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(), "textburn: standard input: not a BMP file nor a "
                         "PNG file (it starts with neither signature)\n")

    def test_bmp_to_png(self):
        source = self.write("in.bmp", grey_bmp())
        for target in ("out.png", "out.bmp"):
            result = run(["image", source, self.path(target), "--text", "Hg"])
            self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(decoded(self.path("out.png"), "rgb24"),
                         decoded(self.path("out.bmp"), "rgb24"))


# --- bad input: one line naming the file, the right status, nothing left behind ---

class BadInput(Workdir):
    def check(self, args, status, message, files, stdin=b""):
        for name, data in files.items():
            self.write(name, data)
        before = set(os.listdir(self.dir))
        result = run(args, stdin=stdin, cwd=self.dir)
        err = result.stderr.decode()
        self.assertEqual(result.returncode, status, err)
        self.assertIn(message, err)
        self.assertTrue(err.startswith("textburn"), err)
        self.assertEqual(err.count("\n"), 1, "one line: " + err)
        self.assertEqual(set(os.listdir(self.dir)), before, "files were left")

    def test_bad_pictures(self):
        deep = png(4, 4, 2, [bytes(24)] * 4, depth=16)
        good = png(4, 4, 2, [bytes(12)] * 4)
        cases = [
            ("unknown output kind", ["in.bmp", "out.jpg"], 2, "out.jpg: unknown kind of picture",
             {"in.bmp": grey_bmp()}),
            ("16-bit PNG", ["in.png", "out.png"], 1, "in.png: 16-bit PNG pictures are not",
             {"in.png": deep}),
            ("corrupt PNG", ["in.png", "out.png"], 1, "in.png: cannot decode",
             {"in.png": good[:-30] + bytes(18)}),
            ("a PNG past the pixel limit", ["in.png", "out.png"], 1,
             "in.png: pixel data of 4294967296 bytes exceeds the limit of 1073741824",
             {"in.png": png(32768, 32768, 6, [])}),
            ("not a PNG", ["in.png", "out.png"], 1, "in.png: not a BMP file nor a PNG file",
             {"in.png": b"hello"}),
            ("palette index on 24 bits", ["in.bmp", "out.bmp", "--palette-index", "2"], 2,
             "--palette-index applies to 8-bit palette pictures only", {"in.bmp": grey_bmp()}),
            ("caption outside", ["in.bmp", "out.bmp", "--pos", "500,0"], 1,
             "the caption lies wholly outside the 160x80 picture", {"in.bmp": grey_bmp()}),
            ("plug-in option", ["in.bmp", "out.bmp", "--charset", "greek"], 2,
             "--charset needs --plugin", {"in.bmp": grey_bmp()}),
            ("caption option with the plug-in", ["in.bmp", "out.bmp", "--plugin", "--outline",
                                                 "2"], 2, "--outline is a caption option",
             {"in.bmp": grey_bmp()}),
            ("a font file that is no font", ["in.bmp", "out.bmp", "--font-file", "in.bmp"], 1,
             "in.bmp", {"in.bmp": grey_bmp()}),
            ("a folder as the font file", ["in.bmp", "out.bmp", "--font-file", "."], 1,
             "textburn: --font-file: font file . is not a regular file", {"in.bmp": grey_bmp()}),
            ("a box past the engine's padding", ["in.bmp", "out.bmp", "--box", "5000"], 2,
             "--box: expected PAD[:COLOUR] with PAD 0 to 4096 pixels, got '5000'",
             {"in.bmp": grey_bmp()}),
            ("a text file that is not UTF-8", ["in.bmp", "out.bmp", "--text-file", "cap.txt"], 1,
             "textburn: --text-file cap.txt: invalid UTF-8: a byte that cannot start a sequence "
             "at byte 2", {"in.bmp": grey_bmp(), "cap.txt": b"ab\xffc"}),
            ("glyphs past the engine's glyph pixels", ["in.bmp", "out.bmp", "--text", "W" * 80,
                                                       "--size", "1000", "--letter-spacing",
                                                       "-950"], 1,
             "glyphs of up to 2002x2002 pixels would take more than the engine's limit of "
             "268435456 glyph pixels", {"in.bmp": grey_bmp()}),
        ]
        for name, args, status, message, files in cases:
            with self.subTest(name):
                text = [] if {"--text", "--text-file"} & set(args) else ["--text", "Hg"]
                self.check(["image"] + args + text, status, message, files)
                for leftover in os.listdir(self.dir):
                    os.remove(self.path(leftover))

    def test_headers_claiming_much_take_little(self):
        # A header alone once took the memory of what it claims: about 1 GB for a 1,045-byte
        # YUV4MPEG2 stream of 32768x21845 frames and for a 2,017-byte PNG of 32768x32767.
        # Only rows that arrive are held, and a PNG's size bounds the pixels it can hold. (Under
        # AddressSanitizer the frame's shadow, an eighth of it, is mapped all the same.)
        def png_claim(width, height, body):
            return png(width, height, 0, [])[:33] + chunk(b"IDAT", body) + chunk(b"IEND", b"")
        big_y4m = b"YUV4MPEG2 W32768 H21845 F25:1 C420jpeg\nFRAME\n" + bytes(1000)
        small_y4m = b"YUV4MPEG2 W64 H48 F25:1 C420jpeg\nFRAME\n" + bytes(64 * 48 * 3 // 2)
        claim = png_claim(32768, 32767, zlib.compress(bytes(2000000))[:1950])
        zeros = png_claim(4000, 4000, zlib.compress(bytes(4001 * 4000), 9))  # 1,000 to 1
        cases = [  # name, arguments, input, status, message
            ("a small stream", ["video", "--text", "x"], small_y4m, 0, "1 frames, 1 painted"),
            ("a stream of 1 GB frames", ["video", "--text", "x"], big_y4m, 1,
             "standard input: frame 0 is short: 1000 of"),
            ("a PNG claiming 1 GB", ["image", "claim.png", "out.png", "--text", "x"], b"", 1,
             "claim.png: the header claims 32768x32767 pixels, more than a file of %d bytes can "
             "hold (is it cut short?)" % len(claim)),
            ("a PNG of 16 MB in 16 KB", ["image", "zeros.png", "out.png", "--text", "x"], b"", 0,
             ""),
        ]
        self.write("claim.png", claim)
        self.write("zeros.png", zeros)
        peaks = {}
        for name, args, stdin, status, message in cases:
            with self.subTest(name):
                got, _, err, peaks[name] = host_e2e.run_measured(args, stdin=stdin, cwd=self.dir)
                self.assertEqual(got, status, err.decode())
                self.assertIn(message, err.decode())
        for name in ("a stream of 1 GB frames", "a PNG claiming 1 GB"):
            self.assertLess(peaks[name], peaks["a small stream"] + 200 * 1024, peaks)

    def test_bad_streams(self):
        raw = ["video", "--frame-size", "8x8", "--pix-fmt", "gray", "--size", "6", "--text", "x"]
        y4m = b"YUV4MPEG2 W8 H8 F25:1 C420jpeg\n"
        frame = b"FRAME\n" + bytes(96)
        cases = [
            ("y4m header without end", ["video", "--size", "6", "--text", "x"], 1,
             "the YUV4MPEG2 header has no end", y4m[:-1], {}),
            ("y4m chroma we cannot paint", ["video", "--size", "6", "--text", "x"], 1,
             "chroma layout '411' cannot be painted", y4m.replace(b"420jpeg", b"411"), {}),
            ("y4m cut inside a frame", ["video", "--size", "6", "--text", "x"], 1,
             "frame 1 is short: 50 of 96 bytes (the stream is cut)",
             y4m + frame + frame[:56], {}),
            ("y4m garbage between frames", ["video", "--size", "6", "--text", "x"], 1,
             "frame 1: expected a FRAME header, got 'GARBAGE'", y4m + frame + b"GARBAGE\n", {}),
            ("y4m frame header ending in CRLF", ["video", "--size", "6", "--text", "x"], 1,
             "frame 1: expected a FRAME header, got 'FRAME\\x0D'",
             y4m + frame + b"FRAME\r\n" + bytes(96), {}),
            ("raw frame size that cannot divide the stream", raw, 1,
             "frame 1 is short: 10 of 64 bytes (is --frame-size or --pix-fmt wrong?)",
             bytes(74), {}),
            ("no rate for %{time}", raw[:-1] + ["at %{time}"], 2,
             "%{timecode} and %{time} need the frame rate: give --rate", b"", {}),
            ("unknown field", raw[:-1] + ["%{frames}"], 2, "unknown field '%{frames}' at byte 0",
             b"", {}),
            ("unclosed field", raw[:-1] + ["at %{frame"], 2,
             "--text: field '%{frame' at byte 3 has no closing '}'", b"", {}),
            ("start hour past the day", raw + ["--rate", "25", "--start-timecode", "25:00:00:00"],
             2, "--start-timecode: hours run from 00 to 23, got 25 in '25:00:00:00'", b"", {}),
            ("drop-frame at 25 fps", raw + ["--rate", "25", "--drop-frame"], 2,
             "--drop-frame: drop-frame timecode is for 29.97 and 59.94", b"", {}),
            ("drop-frame without a rate", raw + ["--drop-frame"], 2,
             "--drop-frame needs the frame rate", b"", {}),
            ("bad start timecode", raw + ["--rate", "25", "--start-timecode", "1:2:3"], 2,
             "--start-timecode: expected HH:MM:SS:FF", b"", {}),
            ("drop-frame number that does not exist", raw + ["--rate", "29.97",
                                                           "--start-timecode", "00:01:00;00"],
             2, "is a frame number that drop-frame timecode skips", b"", {}),
            ("bad rate", raw + ["--rate", "fast"], 2, "--rate: expected a frame rate", b"", {}),
            ("missing subtitles", raw[:-2] + ["--rate", "25", "--subtitles", "gone.srt"], 1,
             "gone.srt: cannot open", bytes(64), {}),
            ("bad cue timing", raw[:-2] + ["--rate", "25", "--subtitles", "bad.srt"], 1,
             "bad.srt: line 2: expected a cue timing", bytes(64),
             {"bad.srt": b"1\n00:00:01 --> 00:00:02\nx\n"}),
            ("UTF-16 subtitles", raw[:-2] + ["--rate", "25", "--subtitles", "u16.srt"], 1,
             "u16.srt: the file is UTF-16 text (it holds NUL bytes); textburn reads subtitles in "
             "UTF-8: convert it first", bytes(64),
             {"u16.srt": "1\n00:00:01,000 --> 00:00:02,000\nx\n".encode("utf-16")}),
            ("subtitles of an unknown kind", raw[:-2] + ["--rate", "25", "--subtitles",
                                                       "cues.txt"], 2,
             "cues.txt: unknown kind of file", b"", {}),
            ("subtitles without a rate", raw[:-2] + ["--subtitles", "a.srt"], 2,
             "--subtitles needs the frame rate", b"", {"a.srt": b""}),
            ("not an ASS file", raw[:-2] + ["--rate", "25", "--subtitles", "x.ass"], 1,
             "x.ass: ", bytes(64), {"x.ass": b"\x00\x01 nothing"}),
            ("a format the plug-in cannot paint", raw + ["--plugin"], 2,
             "--plugin paints bgr24, bgra, bgr0, rgb565le and rgb555le", b"", {}),
            ("unknown colorspace", raw + ["--colorspace", "bt470"], 2,
             "--colorspace: expected bt601, bt709 or bt2020", b"", {}),
            ("unknown transfer", raw + ["--transfer", "hdr10"], 2,
             "--transfer: expected sdr, pq or hlg, got 'hdr10'", b"", {}),
            ("unknown primaries", raw + ["--primaries", "p3"], 2,
             "--primaries: expected bt709 or bt2020, got 'p3'", b"", {}),
            ("white of no light", raw + ["--white-nits", "0"], 2,
             "--white-nits: expected cd/m2 from 1 to 10000, got '0'", b"", {}),
            ("white with junk", raw + ["--white-nits", "203x"], 2, "got '203x'", b"", {}),
        ]
        for name, args, status, message, stdin, files in cases:
            with self.subTest(name):
                self.check(args, status, message, files, stdin=stdin)
                for leftover in os.listdir(self.dir):
                    os.remove(self.path(leftover))


def main():
    global TEXTBURN, PAINT
    parser = argparse.ArgumentParser()
    parser.add_argument("--textburn", required=True)
    parser.add_argument("--paint", required=True)
    parser.add_argument("--paint-counter")
    parser.add_argument("--allocator-keeps-freed", action="store_true")
    options, rest = parser.parse_known_args()
    global PEAKS_MEAN_HELD
    PEAKS_MEAN_HELD = not options.allocator_keeps_freed
    TEXTBURN = [os.path.abspath(options.textburn)]
    PAINT = os.path.abspath(options.paint)
    global PAINT_COUNTER
    PAINT_COUNTER = options.paint_counter and os.path.abspath(options.paint_counter)
    host_e2e.TEXTBURN = TEXTBURN
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
