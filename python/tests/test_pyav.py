"""PyAV frames painted in their own planes and line sizes, and a decode, caption and encode
loop over a clip that ffmpeg makes."""

import subprocess

import av
import numpy as np
import pytest

import textburn
from reference import CCaption, noise

CAPTION = dict(size=22, color="yellow", outline=2, anchor="bottom", margins=(0, 0, 0, 6))
CALLS = [("set_size", 22.0), ("set_fill", 0xFFFF00FF), ("set_outline", 2.0, 0x000000FF),
         ("set_anchor", 7), ("set_margins", 0, 0, 0, 6)]
TEXT = "PyAV frame 42"

# PyAV's format, the C format, the frame's range unless given
FORMATS = [("yuv420p", "i420", "limited"), ("yuvj420p", "i420", "full"),
           ("nv12", "nv12", "limited"), ("yuv422p", "i422", "limited"),
           ("yuv444p", "i444", "limited"), ("yuyv422", "yuy2", "limited"),
           ("rgb24", "rgb24", "limited"), ("bgr24", "bgr24", "limited"),
           ("rgba", "rgba", "limited"), ("bgra", "bgra", "limited"),
           ("argb", "argb", "limited"), ("gray", "gray8", "limited"),
           ("yuv420p10le", "i420_10le", "limited"), ("p010le", "p010", "limited"),
           ("yuv422p10le", "i422_10le", "limited"), ("yuv444p10le", "i444_10le", "limited"),
           ("yuv420p12le", "i420_12le", "limited"), ("y210le", "y210", "limited")]


@pytest.mark.parametrize("name,c_format,c_range", FORMATS, ids=[f[0] for f in FORMATS])
@pytest.mark.parametrize("width,height", [(160, 90), (101, 61)])
def test_a_frame_is_painted_in_its_planes_as_the_c_interface_paints(name, c_format, c_range,
                                                                     width, height):
    if c_format in ("yuy2", "y210") and width % 2:
        width += 1
    frame = av.VideoFrame(width, height, name)
    expected = []
    for i, plane in enumerate(frame.planes):
        data = noise(plane.buffer_size, seed=i + 3)
        plane.update(data.tobytes())
        expected.append(data)
    textburn.Caption(TEXT, **CAPTION).paint(frame)
    CCaption(TEXT, *CALLS).paint(c_format, width, height,
                                 [(data, plane.line_size)
                                  for data, plane in zip(expected, frame.planes)],
                                 range=c_range)
    for plane, data in zip(frame.planes, expected):
        assert bytes(plane) == data.tobytes()
    assert any(bytes(p) != noise(p.buffer_size, seed=i + 3).tobytes()
               for i, p in enumerate(frame.planes))


@pytest.mark.parametrize("name,format,error,words", [
    ("yuv420p", "rgb", ValueError, "does not match the frame's format 'yuv420p'"),
    ("rgb48le", None, ValueError, "'rgb48le' cannot be painted"),
    ("yuv420p", "nonsense", ValueError, "unknown pixel format"),
])
def test_frames_that_cannot_be_painted_are_refused_untouched(name, format, error, words):
    frame = av.VideoFrame(64, 32, name)
    for plane in frame.planes:
        plane.update(bytes(plane.buffer_size))
    with pytest.raises(error, match=words):
        textburn.Caption("No", box=4, box_color="white").paint(frame, format)
    assert all(bytes(p) == bytes(p.buffer_size) for p in frame.planes)


def make_clip(path, frames=10):
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=160x120:rate=25", "-frames:v", str(frames), "-c:v", "mpeg4",
                    "-g", "5", "-pix_fmt", "yuv420p", str(path)], check=True)


def test_decode_caption_encode_gives_each_frame_its_caption(tmp_path):
    make_clip(tmp_path / "in.mp4")
    caption = textburn.Caption(**CAPTION)
    with av.open(str(tmp_path / "in.mp4")) as source, \
            av.open(str(tmp_path / "out.mkv"), "w") as sink:
        stream = sink.add_stream("ffv1", rate=25)
        stream.width, stream.height, stream.pix_fmt = 160, 120, "yuv420p"
        for index, frame in enumerate(source.decode(video=0)):
            # The decoder still predicts from its frames: paint a copy of each.
            pixels = frame.to_ndarray()
            caption.text = f"frame {index}"
            caption.paint(pixels, format="i420")
            for packet in stream.encode(av.VideoFrame.from_ndarray(pixels, format="yuv420p")):
                sink.mux(packet)
        for packet in stream.encode():
            sink.mux(packet)

    with av.open(str(tmp_path / "in.mp4")) as source:
        plain = [frame.to_ndarray() for frame in source.decode(video=0)]
    with av.open(str(tmp_path / "out.mkv")) as result:
        encoded = [frame.to_ndarray() for frame in result.decode(video=0)]
    assert len(encoded) == len(plain) == 10
    for index, (got, original) in enumerate(zip(encoded, plain)):
        want = original.copy()
        reference = CCaption(f"frame {index}", *CALLS)
        y = want.reshape(-1)
        reference.paint("i420", 160, 120, [(y, 160), (y[160 * 120:], 80),
                                           (y[160 * 120 + 80 * 60:], 80)])
        np.testing.assert_array_equal(got, want)
        assert (got != original).any()


def test_a_frame_reformatted_from_a_decoded_one_is_painted_in_place(tmp_path):
    make_clip(tmp_path / "in.mp4", frames=3)
    caption = textburn.Caption("in place", **CAPTION)
    with av.open(str(tmp_path / "in.mp4")) as source:
        for frame in source.decode(video=0):
            rgb = frame.reformat(format="rgb24")
            expected = rgb.to_ndarray()
            caption.paint(rgb)
            caption.paint(expected, format="rgb")
            np.testing.assert_array_equal(rgb.to_ndarray(), expected)
