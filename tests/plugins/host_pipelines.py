#!/usr/bin/env python3
"""The element and the filter inside the real hosts: gst-launch-1.0, ffmpeg, melt and GStreamer's
frei0r bridge, each run as a person runs it on generated video.

Every painted frame is compared with what the caption engine paints, through its C interface
alone (textburn_paint_frames), into the same frame taken from the same pipeline without the
caption. Frames without a caption must come out as they went in.

Usage: host_pipelines.py --paint PATH --gst-plugins DIR --frei0r DIR [--preload LIB] [unittest arguments, e.g. a test class name]
--preload puts a library first in every host (the sanitizer runtime that the sanitizer builds
of the plug-ins need); the hosts' own leaks are then not reported.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

PAINT = None
ENV = dict(os.environ)
W, H = 320, 240

FRAME_BYTES = {"I420": W * H * 3 // 2, "NV12": W * H * 3 // 2, "BGRx": W * H * 4,
               "RGBA": W * H * 4}


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, timeout=300, env=ENV, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s" % (" ".join(args), result.returncode,
                                                      result.stderr.decode(errors="replace")))
    return result


def paint(raw, fmt, *caption):
    """The engine's painting of every frame of raw."""
    return run([PAINT, "--format", fmt, "--frame", "%dx%d" % (W, H)] + list(caption),
               input=raw).stdout


def frames(data, fmt):
    size = FRAME_BYTES[fmt]
    if len(data) % size:
        raise AssertionError("%d bytes are no whole number of %s frames" % (len(data), fmt))
    return [data[i:i + size] for i in range(0, len(data), size)]


class Pipelines(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="textburn-hosts-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def assertFramesEqual(self, got, expected, fmt, what):
        got_frames, expected_frames = frames(got, fmt), frames(expected, fmt)
        self.assertEqual(len(got_frames), len(expected_frames), what + ": frame count")
        for i, (g, e) in enumerate(zip(got_frames, expected_frames)):
            if g != e:
                differing = sum(1 for a, b in zip(g, e) if a != b)
                self.fail("%s: frame %d differs from the engine's in %d bytes" % (what, i,
                                                                                   differing))
        self.assertEqual(hashlib.sha256(got).hexdigest(), hashlib.sha256(expected).hexdigest())

    def gst_launch(self, *pipeline):
        return run(["gst-launch-1.0", "-q"] + list(pipeline))


GST_CAPTION = ["text=Burnt in, 100%", "size=24", "color=0xFFFFD700", "outline=2",
               "halign=center", "valign=bottom", "deltay=-8", "box=4", "box-color=0x80000000"]
ENGINE_CAPTION = ["--text", "Burnt in, 100%", "--pixels", "24", "--fill", "FFD700FF",
                  "--outline", "2", "000000FF", "--anchor", "bottom", "--align", "center",
                  "--offset", "0,-8", "--box", "4", "00000080"]


class GstLaunch(Pipelines):
    def source(self, fmt, count=6):
        caps = "video/x-raw,format=%s,width=%d,height=%d,framerate=25/1" % (fmt, W, H)
        if fmt in ("I420", "NV12"):
            caps += ",colorimetry=bt601"
        return ["videotestsrc", "num-buffers=%d" % count, "pattern=smpte", "!", caps]

    def test_checksum_against_the_engine(self):
        for fmt in ("I420", "NV12", "BGRx"):
            with self.subTest(fmt=fmt):
                self.gst_launch(*self.source(fmt), "!", "filesink",
                                "location=" + self.path("plain.raw"))
                self.gst_launch(*self.source(fmt), "!", "textburn", *GST_CAPTION, "!",
                                "filesink", "location=" + self.path("painted.raw"))
                plain, painted = self.read("plain.raw"), self.read("painted.raw")
                self.assertNotEqual(plain, painted, "nothing painted")
                expected = paint(plain, fmt, *ENGINE_CAPTION, "--matrix", "bt601", "--range",
                                 "limited")
                self.assertFramesEqual(painted, expected, fmt, "gst-launch " + fmt)

    def test_frame_fields_and_time_range(self):
        # 25 frames a second: frames 5 to 9 lie from 200 ms to 400 ms.
        self.gst_launch(*self.source("I420", 12), "!", "filesink",
                        "location=" + self.path("plain.raw"))
        self.gst_launch(*self.source("I420", 12), "!", "textburn", "text=#%{frame} %{timecode}",
                        "start-time=200000000", "end-time=400000000", "!", "filesink",
                        "location=" + self.path("painted.raw"))
        plain = frames(self.read("plain.raw"), "I420")
        expected = b""
        for i, frame in enumerate(plain):
            if 5 <= i < 10:
                frame = paint(frame, "I420", "--text", "#%d 00:00:00:%02d" % (i, i), "--matrix",
                              "bt601")
            expected += frame
        self.assertFramesEqual(self.read("painted.raw"), expected, "I420", "fields")

    def test_subtitles_through_the_text_pad(self):
        with open(self.path("subs.srt"), "w") as f:
            f.write("1\n00:00:00,400 --> 00:00:01,000\nHello\n\n"
                    "2\n00:00:01,200 --> 00:00:01,600\n<i>World</i> & all\n\n")
        self.gst_launch(*self.source("I420", 50), "!", "filesink",
                        "location=" + self.path("plain.raw"))
        self.gst_launch(*self.source("I420", 50), "!", "textburn", "name=t", "size=24", "!",
                        "filesink", "location=" + self.path("painted.raw"), "filesrc",
                        "location=" + self.path("subs.srt"), "!", "subparse", "!", "t.text_sink")
        plain = frames(self.read("plain.raw"), "I420")
        expected = b""
        # subparse sends pango-markup: the second cue's italics are drawn.
        for i, frame in enumerate(plain):
            text = "Hello" if 10 <= i <= 24 else "<i>World</i> &amp; all" if 30 <= i <= 39 else None
            if text:
                frame = paint(frame, "I420", "--markup", text, "--pixels", "24", "--matrix",
                              "bt601")
            expected += frame
        self.assertFramesEqual(self.read("painted.raw"), expected, "I420", "subtitles")

    def test_inspect_documents_every_property(self):
        out = run(["gst-inspect-1.0", "textburn"]).stdout.decode()
        for name in ("text", "font", "font-file", "size", "bold", "italic", "mono", "color",
                     "opacity", "halign", "valign", "line-alignment", "deltax", "deltay",
                     "margin-left", "margin-top", "margin-right", "margin-bottom", "outline",
                     "outline-color", "shadow-x", "shadow-y", "shadow-color", "box", "box-color",
                     "box-per-line", "start-time", "end-time", "wait-text"):
            self.assertIn("\n  %-20s:" % name, out, name)
        for fmt in ("I420", "P010_10LE", "RGB15", "GRAY8", "UYVY"):
            self.assertIn(fmt, out)
        self.assertIn("text_sink", out)


FREI0R_CAPTION = ["--text", "Hello, hosts", "--pixels", "24", "--fill", "FFFF00FF", "--outline",
                  "2", "000000FF", "--box", "4", "0000FF80", "--anchor", "top-left", "--offset",
                  "32,48"]


class Ffmpeg(Pipelines):
    def test_frei0r_filter_on_a_generated_clip(self):
        run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "testsrc2=size=%dx%d:rate=25" % (W, H), "-frames:v", "10", "-c:v", "ffv1",
             self.path("clip.mkv")])
        decode = ["ffmpeg", "-v", "error", "-i", self.path("clip.mkv"), "-f", "rawvideo"]
        run(decode[:-2] + ["-vf", "format=rgba"] + decode[-2:] + [self.path("plain.rgba")])
        params = "|".join(["Hello, hosts", "DejaVu Sans", "24", "1/1/0", "1", "0.1", "0.2",
                           "top-left", "2", "0/0/0", "y", "4", "0/0/1", "0.5"])
        run(decode[:-2] + ["-vf", "format=rgba,frei0r=filter_name=textburn:filter_params=" +
                           params.replace(",", "\\,")] + decode[-2:] +
            [self.path("painted.rgba")])
        plain = self.read("plain.rgba")
        self.assertEqual(len(frames(plain, "RGBA")), 10)
        self.assertFramesEqual(self.read("painted.rgba"), paint(plain, "RGBA", *FREI0R_CAPTION),
                               "RGBA", "ffmpeg frei0r")


class Melt(Pipelines):
    def test_frei0r_filter_renders_a_clip(self):
        run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "testsrc2=size=%dx%d:rate=25" % (W, H), "-frames:v", "10", "-pix_fmt", "rgba",
             "-c:v", "ffv1", self.path("clip.mkv")])
        with open(self.path("profile"), "w") as f:
            f.write("description=test\nframe_rate_num=25\nframe_rate_den=1\nwidth=%d\n"
                    "height=%d\nprogressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                    "display_aspect_num=4\ndisplay_aspect_den=3\ncolorspace=601\n" % (W, H))

        def render(out, *params):
            run(["melt", "-quiet", "-profile", self.path("profile"), self.path("clip.mkv"),
                 "-filter", "frei0r.textburn"] + list(params) +
                ["-consumer", "avformat:" + self.path(out), "f=rawvideo", "vcodec=rawvideo",
                 "pix_fmt=rgba", "an=1", "real_time=0"])

        # The clip through the same filter with no caption, so both renders take the same path.
        render("plain.rgba")
        render("painted.rgba", "text=Hello, hosts", "size=24", "colour=#ffff00",
               "x=0.1", "y=0.2", "alignment=top-left", "outline=2", "outline-colour=#000000",
               "box=1", "box-padding=4", "box-colour=#0000ff", "box-opacity=0.5")
        plain = self.read("plain.rgba")
        self.assertEqual(len(frames(plain, "RGBA")), 10)
        self.assertFramesEqual(self.read("painted.rgba"), paint(plain, "RGBA", *FREI0R_CAPTION),
                               "RGBA", "melt")


class GstFrei0rBridge(Pipelines):
    def test_filter_through_gstreamers_frei0r_elements(self):
        source = ["videotestsrc", "num-buffers=4", "!",
                  "video/x-raw,format=RGBA,width=%d,height=%d,framerate=25/1" % (W, H)]
        self.gst_launch(*source, "!", "filesink", "location=" + self.path("plain.rgba"))
        self.gst_launch(*source, "!", "frei0r-filter-textburn", "text=Hello, hosts",
                        "size=0.1", "colour-r=1", "colour-g=1", "colour-b=0", "x=0.1", "y=0.2",
                        "alignment=top-left", "outline=0.00833333333",
                        "box=true", "box-padding=0.0166666667", "box-colour-b=1",
                        "box-opacity=0.5", "!", "filesink",
                        "location=" + self.path("painted.rgba"))
        plain = self.read("plain.rgba")
        self.assertFramesEqual(self.read("painted.rgba"), paint(plain, "RGBA", *FREI0R_CAPTION),
                               "RGBA", "frei0r bridge")


def main():
    global PAINT
    parser = argparse.ArgumentParser()
    parser.add_argument("--paint", required=True)
    parser.add_argument("--gst-plugins", required=True)
    parser.add_argument("--frei0r", required=True)
    parser.add_argument("--preload")
    args, rest = parser.parse_known_args()
    if args.preload:
        ENV["LD_PRELOAD"] = args.preload
        ENV["ASAN_OPTIONS"] = "detect_leaks=0"
    PAINT = args.paint
    # The build's plug-ins, in a registry made afresh for this run: the user's stays untouched,
    # and a plug-in that once failed to load is not remembered as broken.
    registry = tempfile.mkdtemp(prefix="textburn-registry-")
    ENV["GST_PLUGIN_PATH"] = args.gst_plugins
    ENV["GST_REGISTRY"] = os.path.join(registry, "registry.bin")
    ENV["FREI0R_PATH"] = args.frei0r
    ENV.pop("MLT_FREI0R_PLUGIN_PATH", None)
    try:
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        shutil.rmtree(registry, ignore_errors=True)


if __name__ == "__main__":
    main()
