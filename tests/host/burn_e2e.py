#!/usr/bin/env python3
"""End-to-end tests of `textburn burn`: a clip made by ffmpeg burnt into a lossless file, its
frames against `textburn video`'s on the same decoded source, its audio against the source's,
and bad inputs that must fail in one line and leave no file behind.

Usage: burn_e2e.py --textburn PATH [unittest arguments]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TEXTBURN = None
CAPTION = ["--text", "Burn 42", "--size", "20", "--outline", "2", "--box", "3"]


def ffmpeg(args):
    return subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y"] + args,
                          capture_output=True, check=True, timeout=120).stdout


class Burn(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="textburn-burn-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.source = self.path("source.mkv")
        # One second of moving frames with a sine audio track, losslessly stored.
        ffmpeg(["-f", "lavfi", "-i", "testsrc=size=192x108:rate=25:duration=1",
                "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                "-c:v", "ffv1", "-pix_fmt", "yuv420p", "-c:a", "flac", self.source])

    def path(self, name):
        return os.path.join(self.dir, name)

    def burn(self, args):
        return subprocess.run(TEXTBURN + ["burn"] + args, capture_output=True, timeout=120)

    def test_frames_and_audio(self):
        out = self.path("out.mkv")
        result = self.burn([self.source, out, "--codec", "ffv1"] + CAPTION)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["out.mkv", "source.mkv"])
        decoded = ffmpeg(["-i", self.source, "-map", "0:v", "-f", "yuv4mpegpipe", "-"])
        expected = subprocess.run(TEXTBURN + ["video"] + CAPTION, input=decoded,
                                  capture_output=True, check=True, timeout=120).stdout
        burnt = ffmpeg(["-i", out, "-map", "0:v", "-f", "yuv4mpegpipe", "-"])
        self.assertNotEqual(decoded, expected, "the caption painted nothing")
        self.assertEqual(len(burnt), len(expected))
        self.assertTrue(burnt == expected, "the burnt frames differ from textburn video's")

        def audio(path):
            return ffmpeg(["-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"])
        self.assertEqual(audio(out), audio(self.source))

    def test_bad_inputs(self):
        silent = self.path("silent.mka")
        ffmpeg(["-f", "lavfi", "-i", "sine=duration=0.2", "-c:a", "flac", silent])
        # A file where the output's folder should be: no folder to write in, even as root.
        locked = self.path("locked")
        with open(locked, "wb") as f:
            f.write(b"not a folder")
        cases = [
            ("missing file", [self.path("none.mkv"), self.path("a.mkv")], "none.mkv"),
            ("no video stream", [silent, self.path("b.mkv")], "no video stream"),
            ("unknown codec", [self.source, self.path("c.mkv"), "--codec", "nosuch"], "nosuch"),
            ("unwritable folder", [self.source, os.path.join(locked, "d.mkv"), "--codec",
                                   "ffv1"], "locked"),
        ]
        for name, args, named in cases:
            with self.subTest(name):
                before = sorted(os.listdir(self.dir))
                result = self.burn(args + CAPTION)
                self.assertNotEqual(result.returncode, 0)
                lines = result.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(named, lines[0])
                self.assertEqual(sorted(os.listdir(self.dir)), before)


def main():
    global TEXTBURN
    parser = argparse.ArgumentParser()
    parser.add_argument("--textburn", required=True)
    args, rest = parser.parse_known_args()
    TEXTBURN = [args.textburn]
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
