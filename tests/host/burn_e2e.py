#!/usr/bin/env python3
"""End-to-end tests of `textburn burn`: a clip made by ffmpeg burnt into a lossless file, its
frames against `textburn video`'s on the same decoded source, its audio and subtitle streams and
colour tags against the source's, the encoder's options, pixel formats the format table lacks,
a format the encoder does not take converted as ffmpeg converts it, a truncated input, two
runs writing one output, and bad inputs that must fail in one line and leave no file behind.

Usage: burn_e2e.py --textburn PATH [--codec-threads N] [unittest arguments]

--codec-threads gives every burn --threads N: under ThreadSanitizer the codecs run on one thread
each, since libav's own threads hand buffers over through atomics of an uninstrumented build,
which it would report as races; burn's own threads and queues still run.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TEXTBURN = None
BURN_EXTRA = []
CAPTION = ["--text", "Burn 42", "--size", "20", "--outline", "2", "--box", "3"]
SUBRIP = ("1\n00:00:00,200 --> 00:00:00,600\nFirst cue\n\n"
          "2\n00:00:00,640 --> 00:00:00,900\nSecond\ncue\n")
WIDTH, HEIGHT = 192, 108


def ffmpeg(args):
    return subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y"] + args,
                          capture_output=True, check=True, timeout=120).stdout


def probe(path, entries, streams="v:0"):
    select = ["-select_streams", streams] if streams else []
    out = subprocess.run(["ffprobe", "-v", "error", "-of", "json"] + select +
                         ["-show_entries", entries, path],
                         capture_output=True, check=True, timeout=60).stdout
    return json.loads(out)


class Burn(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="textburn-burn-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.source = self.path("source.mkv")
        srt = self.path("cues.srt")
        with open(srt, "w") as f:
            f.write(SUBRIP)
        # One second of moving frames, tagged BT.709, with a sine audio track and a subtitle
        # track, losslessly stored.
        ffmpeg(["-f", "lavfi", "-i", f"testsrc=size={WIDTH}x{HEIGHT}:rate=25:duration=1",
                "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-i", srt,
                "-map", "0", "-map", "1", "-map", "2",
                "-c:v", "ffv1", "-pix_fmt", "yuv420p", "-color_primaries", "bt709",
                "-color_trc", "bt709", "-colorspace", "bt709", "-color_range", "tv",
                "-c:a", "flac", "-c:s", "srt", self.source])
        os.remove(srt)

    def path(self, name):
        return os.path.join(self.dir, name)

    def burn(self, args):
        return subprocess.run(TEXTBURN + ["burn"] + args + BURN_EXTRA, capture_output=True,
                              timeout=120)

    def burnt(self, args):
        out = self.path("out.mkv")
        result = self.burn([self.source, out, "--codec", "ffv1"] + args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return out

    def video(self, args, source=None):
        """textburn video's frames for the same caption on the decoded source."""
        decoded = ffmpeg(["-i", source or self.source, "-map", "0:v", "-f", "yuv4mpegpipe", "-"])
        return subprocess.run(TEXTBURN + ["video"] + args, input=decoded, capture_output=True,
                              check=True, timeout=120).stdout

    def assertFramesAsVideo(self, args, out):
        expected = self.video(args)
        burnt = ffmpeg(["-i", out, "-map", "0:v", "-f", "yuv4mpegpipe", "-"])
        self.assertEqual(len(burnt), len(expected))
        self.assertTrue(burnt == expected, "the burnt frames differ from textburn video's")

    def test_frames_and_streams(self):
        out = self.burnt(CAPTION)
        self.assertEqual(sorted(os.listdir(self.dir)), ["out.mkv", "source.mkv"])
        decoded = ffmpeg(["-i", self.source, "-map", "0:v", "-f", "yuv4mpegpipe", "-"])
        self.assertNotEqual(decoded, self.video(CAPTION), "the caption painted nothing")
        self.assertFramesAsVideo(CAPTION, out)

        def stream(path, kind):
            return ffmpeg(["-i", path, "-map", "0:" + kind, "-c", "copy", "-f", "md5", "-"])
        for kind in ("a", "s"):
            with self.subTest(kind):
                self.assertEqual(stream(out, kind), stream(self.source, kind))
        tags = "stream=color_range,color_space,color_transfer,color_primaries"
        self.assertEqual(probe(out, tags)["streams"][0], probe(self.source, tags)["streams"][0])
        self.assertEqual(probe(out, tags)["streams"][0]["color_primaries"], "bt709")

    def test_a_stream_the_container_cannot_hold_is_left_out_with_a_line(self):
        # The source without its audio: mp4 cannot hold its SubRip track.
        quiet = self.path("quiet.mkv")
        ffmpeg(["-i", self.source, "-map", "0:v", "-map", "0:s", "-c", "copy", quiet])
        out = self.path("out.mp4")
        result = self.burn([quiet, out, "--codec", "libx264"] + CAPTION)
        self.assertEqual(result.returncode, 0, result.stderr)
        warnings = [line for line in result.stderr.decode().splitlines() if "warning" in line]
        self.assertEqual(len(warnings), 1, warnings)
        self.assertIn("stream 1 (subtitle, subrip): mp4 cannot hold it; left out", warnings[0])
        streams = probe(out, "stream=codec_type", streams="")["streams"]
        self.assertEqual([s["codec_type"] for s in streams], ["video"])

    def test_captions_as_video_paints_them(self):
        srt = self.path("burn.srt")
        with open(srt, "w") as f:
            f.write(SUBRIP)
        cases = [
            ("template", ["--text", "%{frame} %{timecode} %{pts}", "--size", "16"]),
            ("start timecode", ["--text", "%{timecode}", "--start-timecode", "01:00:00:00"]),
            ("moving", ["--text", "Mover", "--x", "10+40*t", "--y", "20", "--enable", "0.1-0.9",
                        "--fade", "0.2,0.2"]),
            ("subtitles", ["--subtitles", srt]),
            ("two captions", CAPTION + ["--caption", "--subtitles", srt, "--size", "14"]),
        ]
        for name, args in cases:
            with self.subTest(name):
                self.assertFramesAsVideo(args, self.burnt(args))

    def test_predicted_frames(self):
        # Frames the decoder predicts others from are painted only once it lets them go (or in
        # a copy): a caption painted into a reference too early would show up, moved, in the
        # frames predicted from it. Two seconds of H.264 and of H.265 with B-frames and several
        # references, and of H.264 whose frames stay references longer than the painter holds
        # them (so they are painted in copies); a caption that moves and one that comes and goes.
        cases = [("h264", ["-c:v", "libx264", "-preset", "medium", "-bf", "3", "-refs", "4"]),
                 ("long references", ["-c:v", "libx264", "-bf", "0", "-refs", "16"]),
                 ("hevc", ["-c:v", "libx265", "-preset", "fast", "-x265-params", "log-level=none"])]
        caption = ["--text", "Predicted", "--size", "24", "--outline", "2", "--x", "5+30*t",
                   "--caption", "--text", "Blink", "--enable", "0.3-0.5", "--anchor", "center"]
        for name, codec in cases:
            with self.subTest(name):
                source = self.path("predicted-" + name.replace(" ", "-") + ".mp4")
                ffmpeg(["-f", "lavfi", "-i", f"testsrc2=size={WIDTH}x{HEIGHT}:rate=25:duration=2",
                        "-pix_fmt", "yuv420p"] + codec + [source])
                out = self.path("predicted.mkv")
                result = self.burn([source, out, "--codec", "ffv1"] + caption)
                self.assertEqual(result.returncode, 0, result.stderr)
                expected = self.video(caption, source)
                burnt = ffmpeg(["-i", out, "-f", "yuv4mpegpipe", "-"])
                self.assertEqual(len(burnt), len(expected))
                self.assertTrue(burnt == expected, "the burnt frames differ from textburn video's")

    def test_null_format_writes_nothing(self):
        result = self.burn([self.source, self.path("nothing.nut"), "--format", "null",
                            "--progress"] + CAPTION)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("\rtextburn: frame 25, ", result.stderr.decode())
        self.assertIn("25 frames, 25 painted", result.stderr.decode())
        self.assertEqual(os.listdir(self.dir), ["source.mkv"])

    def test_encoder_options(self):
        def burn(args):
            """Key frames, frames and bytes of the video stream."""
            out = self.path("mpeg4.mkv")
            result = self.burn([self.source, out, "--codec", "mpeg4"] + args + CAPTION)
            self.assertEqual(result.returncode, 0, result.stderr)
            frames = probe(out, "frame=key_frame")["frames"]
            video = ffmpeg(["-i", out, "-map", "0:v", "-c", "copy", "-f", "data", "-"])
            return sum(f["key_frame"] for f in frames), len(frames), len(video)
        keys, frames, default = burn([])
        self.assertLess(keys, frames)
        keys, frames, _ = burn(["--encoder-option", "g=1"])
        self.assertEqual(keys, frames)
        _, _, small = burn(["--bitrate", "20k"])
        self.assertLess(small * 1.5, default)

    def test_pixel_formats_the_table_lacks(self):
        # yuvj420p (what the MJPEG decoder gives) is yuv420p in full range: painted as such,
        # with no conversion.
        full = self.path("full.mkv")
        ffmpeg(["-i", self.source, "-map", "0:v", "-c:v", "mjpeg", "-pix_fmt", "yuvj420p",
                full])
        out = self.path("full-out.nut")
        result = self.burn([full, out, "--codec", "rawvideo"] + CAPTION)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn(b"warning", result.stderr)
        raw = ffmpeg(["-i", full, "-f", "rawvideo", "-"])
        expected = subprocess.run(
            TEXTBURN + ["video", "--frame-size", f"{WIDTH}x{HEIGHT}", "--pix-fmt", "yuv420p",
                        "--range", "pc"] + CAPTION,
            input=raw, capture_output=True, check=True, timeout=120).stdout
        self.assertTrue(ffmpeg(["-i", out, "-f", "rawvideo", "-"]) == expected)

        # yuv411p goes through libswscale, said once; every sample outside the caption's
        # rectangle stays the decoder's.
        odd = self.path("odd.mkv")
        ffmpeg(["-i", self.source, "-map", "0:v", "-c:v", "ffv1", "-pix_fmt", "yuv411p", odd])
        out = self.path("odd-out.mkv")
        result = self.burn([odd, out, "--codec", "ffv1"] + CAPTION)
        self.assertEqual(result.returncode, 0, result.stderr)
        warnings = [line for line in result.stderr.decode().splitlines() if "warning" in line]
        self.assertEqual(len(warnings), 1, warnings)
        self.assertIn("yuv411p", warnings[0])
        self.assertIn("libswscale", warnings[0])
        self.assertEqual(probe(out, "stream=pix_fmt")["streams"][0]["pix_fmt"], "yuv411p")
        # The caption's rectangle: where it paints a yuv444p copy of the frames.
        plain = ffmpeg(["-i", odd, "-pix_fmt", "yuv444p", "-f", "rawvideo", "-"])
        painted = subprocess.run(
            TEXTBURN + ["video", "--frame-size", f"{WIDTH}x{HEIGHT}", "--pix-fmt", "yuv444p"] +
            CAPTION, input=plain, capture_output=True, check=True, timeout=120).stdout
        frame = WIDTH * HEIGHT
        covered = [i % frame for i in range(len(plain)) if plain[i] != painted[i]]
        rows = {i // WIDTH for i in covered}
        columns = {i % WIDTH for i in covered}
        before = ffmpeg(["-i", odd, "-f", "rawvideo", "-"])
        after = ffmpeg(["-i", out, "-f", "rawvideo", "-"])
        self.assertEqual(len(before), len(after))
        # yuv411p: a luma plane, then two chroma planes of a quarter of the width.
        planes = [(0, WIDTH), (frame, WIDTH // 4), (frame + frame // 4, WIDTH // 4)]
        changed = 0
        for at in range(0, len(before), frame + frame // 2):
            for offset, width in planes:
                scale = WIDTH // width
                for row in range(HEIGHT):
                    start = at + offset + row * width
                    for x in range(width):
                        if before[start + x] == after[start + x]:
                            continue
                        changed += 1
                        self.assertIn(row, rows)
                        self.assertTrue(any(x * scale + k in columns for k in range(scale)))
        self.assertGreater(changed, 0, "the caption painted nothing")

    def test_a_format_the_encoder_does_not_take_is_converted(self):
        # The encoder's nearest format, as ffmpeg picks it, said once; the frames as ffmpeg's
        # scale filter converts burn's own painted frames, with the matrix and range of the
        # source's tags (Y'CbCr to R'G'B') or of the frame size (R'G'B' to Y'CbCr: BT.601 in
        # limited range at this size). PNG and x264 at qp 0 are lossless.
        rgb = self.path("rgb.mkv")
        ffmpeg(["-i", self.source, "-map", "0:v", "-c:v", "ffv1", "-pix_fmt", "bgr0", rgb])
        cases = [
            ("yuv420p to rgb24", self.source, ["--codec", "png"], "rgb24", ("pc", "gbr"),
             "scale=in_color_matrix=bt709:in_range=tv"),
            ("bgr0 to yuv444p", rgb, ["--codec", "libx264", "--encoder-option", "qp=0"],
             "yuv444p", ("tv", "bt470bg"), "scale=out_color_matrix=bt601:out_range=tv"),
        ]
        for name, source, codec, converted, tags, scale in cases:
            with self.subTest(name):
                painted = self.path("painted.nut")
                result = self.burn([source, painted, "--codec", "rawvideo"] + CAPTION)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertNotIn(b"libswscale", result.stderr)
                out = self.path("converted.mkv")
                result = self.burn([source, out] + codec + CAPTION)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = [line for line in result.stderr.decode().splitlines()
                         if "libswscale" in line]
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("converted to " + converted, lines[0])
                stream = probe(out, "stream=pix_fmt,color_range,color_space")["streams"][0]
                self.assertEqual(stream["pix_fmt"], converted)
                self.assertEqual((stream["color_range"], stream["color_space"]), tags)
                expected = ffmpeg(["-i", painted, "-vf", scale + ",format=" + converted,
                                   "-f", "rawvideo", "-"])
                got = ffmpeg(["-i", out, "-f", "rawvideo", "-"])
                self.assertEqual(len(got), len(expected))
                self.assertTrue(got == expected, "the converted frames differ from ffmpeg's")

    def test_truncated_input(self):
        cut = self.path("cut.mkv")
        with open(self.source, "rb") as f:
            data = f.read()
        with open(cut, "wb") as f:
            f.write(data[:len(data) * 6 // 10])
        out = self.path("cut-out.mkv")
        result = self.burn([cut, out, "--codec", "ffv1"] + CAPTION)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 2, lines)
        self.assertIn("cut.mkv", lines[0])
        self.assertIn("the frames decoded are burnt", lines[0])

        decodable = len(ffmpeg(["-i", cut, "-f", "rawvideo", "-pix_fmt", "gray", "-"]))
        self.assertGreater(decodable, 0)
        self.assertLess(decodable, 25 * WIDTH * HEIGHT)
        burnt = len(ffmpeg(["-i", out, "-f", "rawvideo", "-pix_fmt", "gray", "-"]))
        self.assertEqual(burnt, decodable)
        self.assertEqual(sorted(os.listdir(self.dir)), ["cut-out.mkv", "cut.mkv", "source.mkv"])

    def test_two_runs_writing_one_output(self):
        out = self.path("shared.mkv")
        runs = [subprocess.Popen(TEXTBURN + ["burn", self.source, out, "--codec", "ffv1"] +
                                 CAPTION + BURN_EXTRA, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
                for _ in range(4)]
        for run in runs:
            _, err = run.communicate(timeout=120)
            self.assertEqual(run.returncode, 0, err)
        self.assertEqual(sorted(os.listdir(self.dir)), ["shared.mkv", "source.mkv"])
        self.assertFramesAsVideo(CAPTION, out)

    def test_interrupted_run_leaves_no_file(self):
        # Long enough to be caught at work: 20 s of frames through a slow encoder.
        long = self.path("long.mkv")
        ffmpeg(["-f", "lavfi", "-i", f"testsrc=size={WIDTH}x{HEIGHT}:rate=25:duration=20",
                "-c:v", "ffv1", "-pix_fmt", "yuv420p", long])
        out = self.path("stopped.mkv")
        for stop in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal.Signals(stop).name):
                run = subprocess.Popen(TEXTBURN + ["burn", long, out, "--codec", "libx264",
                                                   "--preset", "veryslow"] + CAPTION +
                                       BURN_EXTRA, stderr=subprocess.PIPE)
                started = time.monotonic()
                while not any(n.startswith("stopped.mkv.") for n in os.listdir(self.dir)):
                    self.assertIsNone(run.poll(), "the run ended before it was stopped")
                    self.assertLess(time.monotonic() - started, 60)
                    time.sleep(0.01)
                # textburn runs textburn-burn in its own place (exec), so the signal reaches it.
                run.send_signal(stop)
                run.communicate(timeout=60)
                self.assertNotEqual(run.returncode, 0)
                self.assertEqual(sorted(os.listdir(self.dir)), ["long.mkv", "source.mkv"])

    def test_bad_inputs(self):
        silent = self.path("silent.mka")
        ffmpeg(["-f", "lavfi", "-i", "sine=duration=0.2", "-c:a", "flac", silent])
        # Two pictures sizes in one stream: the second half is 160x90.
        for name, size in (("a.h264", "192x108"), ("b.h264", "160x90")):
            ffmpeg(["-f", "lavfi", "-i", f"testsrc=size={size}:rate=25:duration=0.4",
                    "-c:v", "libx264", "-pix_fmt", "yuv420p", self.path(name)])
        resized = self.path("resized.h264")
        with open(resized, "wb") as f:
            for name in ("a.h264", "b.h264"):
                with open(self.path(name), "rb") as part:
                    f.write(part.read())
                os.remove(self.path(name))
        # A file where the output's folder should be: no folder to write in, even as root.
        locked = self.path("locked")
        with open(locked, "wb") as f:
            f.write(b"not a folder")
        cases = [
            ("missing file", [self.path("none.mkv"), self.path("a.mkv")], "none.mkv"),
            ("no video stream", [silent, self.path("b.mkv")], "no video stream"),
            ("unknown codec", [self.source, self.path("c.mkv"), "--codec", "nosuch"], "nosuch"),
            ("unknown format", [self.source, self.path("c.mkv"), "--format", "nosuch"],
             "--format"),
            ("unwritable folder", [self.source, os.path.join(locked, "d.mkv"), "--codec",
                                   "ffv1"], "locked"),
            ("no such encoder option", [self.source, self.path("e.mkv"), "--codec", "ffv1",
                                        "--encoder-option", "nosuch=1"], "no option nosuch"),
            ("a value the encoder refuses", [self.source, self.path("e.mkv"), "--codec",
                                             "libx264", "--crf", "many"], "--crf"),
            ("not KEY=VALUE", [self.source, self.path("e.mkv"), "--encoder-option", "g"],
             "KEY=VALUE"),
            ("a frame of another size", [resized, self.path("f.mkv"), "--codec", "ffv1"],
             "frame 10 changes the frame size"),
            ("a stream mp4 holds only as an experiment",
             [self.source, self.path("g.mp4"), "--codec", "libx264"], "experimental"),
        ]
        for name, args, named in cases:
            with self.subTest(name):
                before = sorted(os.listdir(self.dir))
                result = self.burn(args + CAPTION)
                self.assertNotEqual(result.returncode, 0)
                lines = [line for line in result.stderr.decode().splitlines()
                         if "warning" not in line]
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(named, lines[0])
                self.assertEqual(sorted(os.listdir(self.dir)), before)


def main():
    global TEXTBURN, BURN_EXTRA
    parser = argparse.ArgumentParser()
    parser.add_argument("--textburn", required=True)
    parser.add_argument("--codec-threads")
    args, rest = parser.parse_known_args()
    TEXTBURN = [args.textburn]
    if args.codec_threads:
        BURN_EXTRA = ["--threads", args.codec_threads]
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
