#!/usr/bin/env python3
"""The Windows program's captions against the Linux program's: the same command, run by the
Linux build's textburn and by textburn.exe under Wine in one scratch folder, must write the same
bytes (pictures in BMP and PNG, raw and YUV4MPEG2 streams, and ASS subtitles through libass,
whose fonts fontconfig finds on Linux and DirectWrite under Wine).

Usage: windows_captions_e2e.py --linux PATH --windows PATH.exe --runner WINE_RUN
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

FONTS = "/usr/share/fonts/truetype"

# Pictures: the same options through both programs; IN is the Linux demo picture, or the PNG
# the Linux program made of it.
PICTURES = [
    ("hebrew-cjk-outline-box", "in.bmp", "out.png",
     ["--text", "שלום עולם\n中文字幕 Hello", "--size", "40", "--outline", "3:#002060",
      "--box", "8:#00000099", "--pos", "20,20"]),
    ("arabic-shadow-bmp", "in.bmp", "out.bmp",
     ["--text", "مرحبا بالعالم", "--size", "30", "--shadow", "2,2:#000000C0",
      "--anchor", "bottom-right", "--margin", "12", "--color", "gold"]),
    ("wrapped-file-font", "in.png", "out.png",
     ["--text", "one two three four five six seven", "--font-file", "fonts/DejaVuSerif.ttf",
      "--size", "26", "--wrap", "200", "--align", "centre", "--anchor", "centre", "--bold"]),
    ("markup-mono", "in.bmp", "out.bmp",
     ["--markup", "--text", "<b>Bold</b> <span foreground='red'>red</span> <i>it</i>",
      "--size", "24", "--mono", "--pos", "30,200"]),
]

# Streams: raw frames and YUV4MPEG2, a template and a moving caption.
STREAMS = [
    ("raw-yuv420p-template", ["--frame-size", "96x64", "--pix-fmt", "yuv420p", "--rate", "25",
                              "--text", "%{frame} %{timecode}", "--size", "14",
                              "--outline", "1"], "raw"),
    ("srt-subtitles", ["--frame-size", "96x64", "--pix-fmt", "rgb24", "--rate", "25",
                       "--subtitles", "cues.srt", "--size", "12"], "raw"),
    ("y4m-motion", ["--text", "Κινούμενο", "--size", "16", "--x", "4+t*40", "--y", "10",
                    "--box", "2"], "y4m"),
]

ASS_FILE = """[Script Info]
ScriptType: v4.00+
PlayResX: 160
PlayResY: 90

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, \
Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, \
Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,DejaVu Sans,18,&H00FFFFFF,&H000000FF,&H00202020,&H80000000,0,0,0,0,100,100,0,0,\
1,2,1,2,8,8,6,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:00.00,0:00:00.08,Default,,0,0,0,,Hello {\\b1}bold
Dialogue: 0,0:00:00.04,0:00:01.00,Default,,0,0,0,,{\\pos(80,30)\\bord3\\3c&H802000&}שלום עולם
"""


def run(args, stdin=b"", cwd=None):
    return subprocess.run(args, input=stdin, capture_output=True, cwd=cwd, timeout=120)


def raw_frames(width, height, count):
    frame = bytearray()
    for i in range(width * height * 3 // 2):
        frame.append((i * 7 + 3) & 0xFF)
    return bytes(frame) * count


def y4m_stream(width, height, count):
    header = b"YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C420jpeg\n" % (width, height)
    frame = raw_frames(width, height, 1)
    return header + (b"FRAME\n" + frame) * count


class Checks:
    def __init__(self, linux, windows, runner, scratch):
        self.linux = linux
        self.windows = [runner, windows]
        self.scratch = scratch
        self.failures = []

    def both(self, name, args, stdin=b"", outputs=()):
        """Runs both programs; returns (linux, windows) results and outputs or None."""
        results = []
        for program, tag in ((self.linux, "linux"), (self.windows, "windows")):
            command = (program if isinstance(program, list) else [program]) + args
            result = run(command, stdin, cwd=self.scratch)
            files = []
            for output in outputs:
                path = os.path.join(self.scratch, output)
                files.append(open(path, "rb").read() if os.path.exists(path) else None)
                if os.path.exists(path):
                    os.rename(path, path + "." + tag)
            results.append((result, files))
        return results

    def same(self, name, args, stdin=b"", outputs=()):
        before = len(self.failures)
        self.compare(name, args, stdin, outputs)
        print("%s: %s" % (name, "same bytes" if len(self.failures) == before else "DIFFERENT"))

    def compare(self, name, args, stdin, outputs):
        (linux, linux_files), (windows, windows_files) = self.both(name, args, stdin, outputs)
        if linux.returncode != 0:
            self.failures.append("%s: the Linux program failed: %s" % (name, linux.stderr))
            return
        if windows.returncode != 0:
            self.failures.append("%s: the Windows program failed (%d): %s"
                                 % (name, windows.returncode, windows.stderr))
            return
        if outputs:
            for output, a, b in zip(outputs, linux_files, windows_files):
                if a is None or b is None or a != b:
                    self.failures.append("%s: %s differs" % (name, output))
        elif linux.stdout != windows.stdout or not linux.stdout:
            self.failures.append("%s: the streams differ (%d and %d bytes)"
                                 % (name, len(linux.stdout), len(windows.stdout)))
        if not outputs and linux.stdout == stdin:
            self.failures.append("%s: nothing painted" % name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--runner", required=True)
    options = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="textburn-windows-captions-")
    try:
        os.mkdir(os.path.join(scratch, "fonts"))
        shutil.copy(os.path.join(FONTS, "dejavu/DejaVuSerif.ttf"), os.path.join(scratch, "fonts"))
        checks = Checks(options.linux, options.windows, options.runner, scratch)
        made = run([options.linux, "demo", "in.bmp"], cwd=scratch)
        png = run([options.linux, "image", "in.bmp", "in.png", "--text", " "], cwd=scratch)
        if made.returncode != 0 or png.returncode != 0:
            print("cannot make the input pictures: %s %s" % (made.stderr, png.stderr))
            return 1
        for name, source, output, args in PICTURES:
            checks.same(name, ["image", source, output] + args, outputs=[output])
        with open(os.path.join(scratch, "cues.srt"), "w", encoding="utf-8") as cues:
            cues.write("1\n00:00:00,000 --> 00:00:00,080\nשלום\n\n"
                       "2\n00:00:00,080 --> 00:00:01,000\nsecond cue\n")
        for name, args, kind in STREAMS:
            stdin = raw_frames(96, 64, 3) if kind == "raw" else y4m_stream(80, 48, 4)
            if "rgb24" in args:
                stdin = raw_frames(96, 128, 3)
            checks.same(name, ["video"] + args, stdin=stdin)

        # ASS: the file's own styles, override tags and timing, a bold face and Hebrew, in a
        # family both systems have (DejaVu Sans, which the Wine prefix lists among its fonts).
        with open(os.path.join(scratch, "signs.ass"), "w", encoding="utf-8") as ass:
            ass.write(ASS_FILE)
        checks.same("ass-subtitles", ["video", "--frame-size", "160x90", "--pix-fmt", "rgb24",
                                      "--rate", "25", "--subtitles", "signs.ass"],
                    stdin=raw_frames(160, 180, 3))

        for failure in checks.failures:
            print("FAILED: " + failure)
        return 1 if checks.failures else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
