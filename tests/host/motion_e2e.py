#!/usr/bin/env python3
"""End-to-end tests of captions that move and live, run as a person runs them: `textburn video`
with expressions, --enable ranges, --fade and --scroll frame by frame; several captions and a
subtitle file in one pass against the same captions burnt one pass each; --reload while frames
flow; bad options, one line each; and ffmpeg's drawtext on the same expressions, side by side.

Usage: motion_e2e.py --textburn PATH [unittest arguments, e.g. a test class name]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

TEXTBURN = None
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
W, H = 320, 64
FRAME = W * H  # gray: one byte a pixel, full range


def run(args, stdin=None):
    return subprocess.run(TEXTBURN + args, input=stdin, capture_output=True, timeout=120)


def black(count):
    return bytes(FRAME * count)


def frames_of(data):
    return [data[i:i + FRAME] for i in range(0, len(data), FRAME)]


def burn(test, args, count, rate="25", stdin=None):
    """Burns `count` black gray frames (or `stdin`) and returns the frames."""
    base = ["video", "--frame-size", f"{W}x{H}", "--pix-fmt", "gray", "--font-file", FONT_FILE]
    if rate:
        base += ["--rate", rate]
    result = run(base + args, stdin=black(count) if stdin is None else stdin)
    test.assertEqual(result.returncode, 0, result.stderr.decode())
    return frames_of(result.stdout), result.stderr.decode()


def ink_columns(frame, threshold=0):
    cols = [c for c in range(W) if any(frame[r * W + c] > threshold for r in range(H))]
    return (min(cols), max(cols)) if cols else None


def centroid_column(frame):
    total = weighted = 0
    for i, v in enumerate(frame):
        total += v
        weighted += v * (i % W)
    return weighted / total if total else None


class Workdir(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="textburn-motion-")
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)


class Motion(Workdir):
    STYLE = ["--text", "Ticker", "--size", "20"]

    def test_each_frame_is_the_caption_where_the_expression_puts_it(self):
        moving, _ = burn(self, self.STYLE + ["--x", "w-mod(t*37,w+150)", "--y", "4+n/3"], 30)
        for n in (0, 5, 11, 12, 29):
            t = n / 25
            x = W - (t * 37 - (W + 150) * ((t * 37) // (W + 150)))
            still, _ = burn(self, self.STYLE + ["--x", repr(x), "--y", repr(4 + n / 3)], 1)
            self.assertEqual(moving[n], still[0], f"frame {n}")

    def test_enable_ranges_hold_to_the_frame(self):
        cases = [  # rate, --enable, frames per second as a fraction, first and last painted
            ("25", "2-5", 50, 125),
            ("30000/1001", "2-5", 60, 149),
            ("25", "between(t,2,5)", 50, 125),
            ("30000/1001", "between(t,2,5)", 60, 149),
            ("25", "00:00:02:00-00:00:05:00", 50, 125),
            ("30000/1001", "00:00:02:00-00:00:04:29", 60, 149),
        ]
        for rate, enable, first, last in cases:
            with self.subTest(rate=rate, enable=enable):
                frames, _ = burn(self, self.STYLE + ["--enable", enable], 160, rate=rate)
                painted = [n for n, f in enumerate(frames) if any(f)]
                self.assertEqual(painted, list(range(first, last + 1)))
        # A timecode range is in the stream's own timecode.
        frames, _ = burn(self, self.STYLE + ["--start-timecode", "01:00:00:00", "--enable",
                                             "01:00:01:00-01:00:01:10"], 60)
        self.assertEqual([n for n, f in enumerate(frames) if any(f)], list(range(25, 36)))
        # At 29.97 as %{timecode} counts: drop-frame by ';' or --drop-frame, else every frame.
        # From 00:00:59;20 the tenth frame is 00:01:00;02, the numbers ;00 and ;01 dropped.
        drop_cases = [
            (["--start-timecode", "00:00:59;20", "--enable", "00:01:00;02-00:01:00;05"], 10),
            (["--start-timecode", "00:00:59:20", "--drop-frame", "--enable",
              "00:01:00:02-00:01:00:05"], 10),
            (["--start-timecode", "00:00:59:20", "--enable", "00:01:00:02-00:01:00:05"], 12),
        ]
        for args, first in drop_cases:
            with self.subTest(args=args):
                frames, _ = burn(self, self.STYLE + args, 20, rate="30000/1001")
                painted = [n for n, f in enumerate(frames) if any(f)]
                self.assertEqual(painted, list(range(first, first + 4)))

    def test_fade_opacity_within_one_code_value(self):
        frames, _ = burn(self, ["--text", "Fade", "--size", "20", "--color", "white", "--box",
                                "4:white", "--enable", "1-3", "--fade", "0.5,1"], 80)
        for n, frame in enumerate(frames):
            t = n / 25
            want = 0 if not 1 <= t <= 3 else 255 * max(0, min(1, (t - 1) / 0.5, (3 - t) / 1))
            self.assertLessEqual(abs(frame[2 * W + 2] - want), 1, f"frame {n}")

    def test_slow_scroll_steps_evenly(self):
        # 10 pixels a second is 0.4 a frame at 25 (a quarter-pixel grid steps 0.25 and 0.5) and
        # a third at 30000/1001: every step of the ink's centroid is the speed's, to 0.05.
        # --scroll picks its grid; a plain --x takes the one --phases gives.
        cases = [(["--scroll", "left:10"], "25", 10 / 25),
                 (["--scroll", "left:10"], "30000/1001", 10 * 1001 / 30000),
                 (["--x", "w-t*10", "--phases", "5x1"], "25", 10 / 25),
                 (["--x", "w-n/3", "--phases", "6"], "30000/1001", 1 / 3)]
        for motion, rate, step in cases:
            with self.subTest(" ".join(motion), rate=rate):
                frames, _ = burn(self, ["--text", "Ti", "--size", "20"] + motion, 110,
                                 rate=rate)
                # From the right edge at 10 pixels a second: wholly in after about 3 s.
                columns = [centroid_column(f) for f in frames[80:]]
                steps = [a - b for a, b in zip(columns, columns[1:])]
                for i, got in enumerate(steps):
                    self.assertAlmostEqual(got, step, delta=0.05, msg=f"step {i}: {steps}")
                self.assertAlmostEqual(columns[0] - columns[-1], 29 * step, delta=0.1)


class Captions(Workdir):
    SRT = "1\n00:00:01,000 --> 00:00:01,500\nA cue\n"
    CAPTIONS = [
        ["--text", "Title", "--size", "22", "--anchor", "top", "--enable", "0-1", "--fade",
         "0.2,0.2"],
        ["--text", "News ticker", "--size", "16", "--y", "h-th", "--scroll", "left:100",
         "--enable", "0.5-2"],
        ["--text", "%{timecode}", "--size", "12", "--anchor", "bottom-right", "--color",
         "yellow"],
    ]

    def test_three_captions_and_a_subtitle_file_in_one_pass(self):
        srt = self.write("cues.srt", self.SRT.encode())
        groups = self.CAPTIONS + [["--subtitles", srt, "--size", "14"]]
        args = []
        for i, group in enumerate(groups):
            args += (["--caption"] if i else []) + group
        together, _ = burn(self, args, 55)
        # The same captions burnt one pass each, each over the one before.
        data = black(55)
        for group in groups:
            frames, _ = burn(self, group, 55, stdin=data)
            data = b"".join(frames)
        self.assertEqual(together, frames_of(data))
        # Each in its own time range: the title's rows inside its second, faded to nothing at
        # both ends.
        top = lambda f: any(f[:20 * W])
        self.assertEqual([n for n, f in enumerate(together) if top(f)], list(range(1, 25)))

    def test_the_streams_options_stand_anywhere_once(self):
        frames, _ = burn(self, ["--text", "A", "--caption", "--text", "B", "--pos", "40,0"], 2,
                         rate=None)
        self.assertEqual(len(frames), 2)
        result = run(["video", "--frame-size", f"{W}x{H}", "--pix-fmt", "gray", "--rate", "25",
                      "--text", "A", "--caption", "--rate", "30", "--text", "B"], black(1))
        self.assertEqual(result.returncode, 2)
        self.assertIn("--rate is given twice", result.stderr.decode())


class Reload(Workdir):
    def burner(self, text_file, extra=()):
        process = subprocess.Popen(
            TEXTBURN + ["video", "--frame-size", f"{W}x{H}", "--pix-fmt", "gray", "--font-file",
                        FONT_FILE, "--size", "20", "--text-file", text_file, "--reload",
                        *extra],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def frame(self, process):
        """Sends a frame and returns it painted. The look at the file for the next frame comes
        as soon as this one is written out: the pause lets it come before the test goes on."""
        process.stdin.write(black(1))
        process.stdin.flush()
        out = b""
        while len(out) < FRAME:
            chunk = process.stdout.read(FRAME - len(out))
            self.assertTrue(chunk, "the run ended early")
            out += chunk
        time.sleep(0.1)
        return out

    def still(self, text):
        frames, _ = burn(self, ["--text", text, "--size", "20"], 1, rate=None)
        return frames[0]

    def test_a_rewritten_file_shows_within_a_frame_and_never_half(self):
        path = self.write("score.txt", b"Home 0 - 0 Away\n")
        old, new, other = (self.still(t) for t in ("Home 0 - 0 Away", "Home 1 - 0 Away",
                                                   "Home 1 - 1 Away"))
        process = self.burner(path)
        self.assertEqual(self.frame(process), old)
        self.assertEqual(self.frame(process), old)
        # Replaced by a rename: the first frame looked at after it shows it (the frame already
        # looked at still shows the old text).
        self.write("next.txt", b"Home 1 - 0 Away\n")
        os.replace(self.path("next.txt"), path)
        self.assertEqual(self.frame(process), old)
        self.assertEqual(self.frame(process), new)
        # Rewritten in place in two halves, a frame apart: a look sees each change and the text
        # is taken only once it has stood still for a look, so never the half.
        with open(path, "r+b") as f:
            f.truncate(0)
            f.write(b"Home 1 ")
            f.flush()
            self.assertEqual(self.frame(process), new)
            f.write(b"- 1 Away\n")
        self.assertEqual(self.frame(process), new)
        self.assertEqual(self.frame(process), new)
        self.assertEqual(self.frame(process), other)
        # Gone, then not UTF-8: the text stays, one warning each, and the run goes on.
        os.remove(path)
        for _ in range(3):
            self.assertEqual(self.frame(process), other)
        self.write("score.txt", b"Home \xff\n")
        for _ in range(3):
            self.assertEqual(self.frame(process), other)
        # Written in place at once: seen by the next look, taken by the one after.
        self.write("score.txt", b"Home 1 - 0 Away")
        self.assertEqual(self.frame(process), other)
        self.assertEqual(self.frame(process), other)
        self.assertEqual(self.frame(process), new)
        process.stdin.close()
        self.assertEqual(process.wait(timeout=30), 0)
        err = process.stderr.read().decode()
        warnings = [line for line in err.splitlines() if "warning" in line]
        self.assertEqual(len(warnings), 2, err)
        self.assertIn("score.txt: cannot be read (", warnings[0])
        self.assertIn("score.txt: its text cannot be shown (", warnings[1])
        self.assertTrue(all(w.endswith("the caption keeps its text") for w in warnings), err)


class BadOptions(Workdir):
    def test_one_clear_line_each(self):
        cases = [  # arguments, exit status, what the line says
            (["--text", "A", "--x", "w-(t"], 1,
             "--x: the x expression 'w-(t' at byte 4: ')' expected"),
            (["--text", "A", "--alpha", "if(lt(t,1),t"], 1,
             "--alpha: the alpha expression 'if(lt(t,1),t' at byte 12: ',' or ')' expected"),
            (["--text", "A", "--enable", "between(t,2)"], 1,
             "--enable: the enable expression 'between(t,2)' at byte 0: the function takes "
             "three arguments"),
            (["--text", "A", "--enable", "5-2"], 2, "--enable: the range ends before it starts"),
            (["--text", "A", "--enable", "00:00:01:30-00:00:02:00"], 1,
             "--enable: frames run from 00 to 24, got 30 in '00:00:01:30'"),
            (["--text", "A", "--enable", "00:00:01;00-00:00:02;00"], 1,
             "--enable: ';' marks a drop-frame timecode, but these timecodes count every frame, "
             "got '00:00:01;00'"),
            (["--text", "A", "--fade", "1,2"], 2, "--fade: a fade out needs the caption's end"),
            (["--text", "A", "--scroll", "sideways:5"], 2, "--scroll: expected left, right"),
            (["--text", "A", "--reload"], 2, "--reload reads --text-file again"),
            (["--text", "A", "--x", "n/5", "--phases", "8x9"], 2,
             "--phases: expected N or NxM phases of a pixel, 1 to 16 each and at most 64 "
             "together, e.g. 5 or 8x2; got '8x9'"),
            (["--text", "A", "--caption", "--text", "B", "--fade", "x"], 2,
             "caption 2: --fade: expected IN[,OUT] in seconds"),
            (["--text", "A", "--caption", "--text", "B", "--x", "(("], 1,
             "caption 2: --x: the x expression '((' at byte 2"),
            (["--text", "A", "--x", "5", "--plugin"], 2, "--x needs the caption engine"),
        ]
        for args, status, message in cases:
            with self.subTest(" ".join(args)):
                result = run(["video", "--frame-size", f"{W}x{H}", "--pix-fmt", "gray", "--rate",
                              "25"] + args, black(2))
                err = result.stderr.decode()
                self.assertEqual(result.returncode, status, err)
                self.assertIn(message, err)
                self.assertEqual(err.count("\n"), 1, "one line: " + err)
        # t needs the rate.
        result = run(["video", "--frame-size", f"{W}x{H}", "--pix-fmt", "gray", "--text", "A",
                      "--x", "t*10"], black(1))
        self.assertEqual(result.returncode, 2)
        self.assertIn("need the frame rate: give --rate", result.stderr.decode())


class Drawtext(Workdir):
    """ffmpeg's drawtext and textburn on the same expressions, the same frames: the caption on
    the same frames, its ink starting in the same column within a pixel (drawtext places at
    whole pixels, textburn at quarters), its brightness within a few code values."""

    def drawtext(self, options, count):
        draw = (f"drawtext=fontfile={FONT_FILE}:text=Ticker:fontsize=20:fontcolor=white:y=10:"
                + options)
        result = subprocess.run(
            ["ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
             f"color=black:s={W}x{H}:r=25:d={count / 25}", "-vf", draw, "-pix_fmt", "gray",
             "-f", "rawvideo", "-"], capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return frames_of(result.stdout)

    def compare(self, drawtext_options, textburn_options, count=100):
        theirs = self.drawtext(drawtext_options, count)
        ours, _ = burn(self, ["--text", "Ticker", "--size", "20", "--y", "10"] + textburn_options,
                       count)
        self.assertEqual(len(theirs), len(ours))
        shifts, levels = [], []
        for n, (a, b) in enumerate(zip(theirs, ours)):
            ca, cb = ink_columns(a, 8), ink_columns(b, 8)
            self.assertEqual(ca is None, cb is None, f"frame {n}: shown by only one")
            if ca and cb and 0 < ca[0] and cb[1] < W - 1:
                shifts.append(cb[0] - ca[0])
                levels.append(max(b) - max(a))
        return shifts, levels

    def test_ticker_fade_and_enable_as_drawtext(self):
        # The ticker before it wraps (drawtext's text_w is its ink, textburn's tw the advance).
        shifts, _ = self.compare("x='w-mod(t*100,w+tw)'", ["--x", "w-mod(t*100,w+tw)"])
        self.assertTrue(shifts and all(abs(s) <= 1 for s in shifts), shifts)
        _, levels = self.compare("x=20:alpha='if(lt(t,1),t,1)'",
                                 ["--x", "20", "--alpha", "if(lt(t,1),t,1)"], 40)
        self.assertTrue(levels and all(abs(level) <= 3 for level in levels), levels)
        shifts, _ = self.compare("x=20:enable='between(t,2,5)'",
                                 ["--x", "20", "--enable", "between(t,2,5)"], 150)
        self.assertTrue(shifts and all(abs(s) <= 1 for s in shifts), shifts)


def main():
    global TEXTBURN
    parser = argparse.ArgumentParser()
    parser.add_argument("--textburn", required=True)
    options, rest = parser.parse_known_args()
    TEXTBURN = [os.path.abspath(options.textburn)]
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
