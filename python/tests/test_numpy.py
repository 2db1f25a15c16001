"""NumPy arrays painted in place: the same bytes as the C interface paints, views painted only
within themselves, and bad arrays refused before anything is painted."""

import numpy as np
import pytest

import textburn
from reference import FORMATS, CCaption, format_table, noise

STYLE = dict(size=26, color="#ffcc00e0", outline=2, outline_color="#0000ff",
             shadow=(3, 2), shadow_color="#00000080", anchor="center", offset=(5, -3))
STYLE_CALLS = [("set_size", 26.0), ("set_fill", 0xFFCC00E0), ("set_outline", 2.0, 0x0000FFFF),
               ("set_shadow", 3, 2, 0x00000080), ("set_anchor", 4), ("set_offset", 5, -3)]
TEXT = "Hé, wörld\nकखग 123"


def packed(samples, dtype=np.uint8):
    def make(width, height):
        shape = (height, width) if samples == 1 else (height, width, samples)
        return noise(shape, dtype)
    return make


def planes(*shapes, dtype=np.uint8):
    """Planes of (rows, columns[, samples]) given as functions of the frame's size."""
    def make(width, height):
        return tuple(noise(shape(width, height), dtype, seed=i + 1)
                     for i, shape in enumerate(shapes))
    return make


def stacked(dtype=np.uint8):
    return lambda width, height: noise((height * 3 // 2, width), dtype)


def luma(w, h): return (h, w)
def quarter(w, h): return ((h + 1) // 2, (w + 1) // 2)
def quarter_pairs(w, h): return ((h + 1) // 2, (w + 1) // 2, 2)
def half_across(w, h): return (h, (w + 1) // 2)


def stacked_planes(array, format, width, height):
    """The planes of one (H*3/2, W) array, as the C interface is given them."""
    flat = array.reshape(-1)
    step = array.itemsize
    y = flat[:width * height]
    if format in ("nv12", "nv21", "p010"):
        return [(y, width * step), (flat[width * height:], width * step)]
    quarter_size = (width // 2) * (height // 2)
    u = flat[width * height:]
    v = flat[width * height + quarter_size:]
    return [(y, width * step), (u, width // 2 * step), (v, width // 2 * step)]


# (format name as given, the C format, frame maker, width, height, frame settings)
CASES = [
    ("rgb", "rgb24", packed(3), 101, 61, {}),
    ("bgr24", "bgr24", packed(3), 101, 61, {}),
    ("rgba", "rgba", packed(4), 101, 61, {}),
    ("BGRA", "bgra", packed(4), 100, 60, {}),
    ("argb", "argb", packed(4), 100, 60, {}),
    ("abgr", "abgr", packed(4), 100, 60, {}),
    ("rgb0", "rgbx", packed(4), 100, 60, {}),
    ("bgrx", "bgrx", packed(4), 100, 60, {}),
    ("0rgb", "xrgb", packed(4), 101, 61, {}),
    ("xBGR", "xbgr", packed(4), 100, 60, {}),
    ("gray", "gray8", packed(1), 101, 61, {}),
    ("gray8", "gray8", packed(1), 100, 60, {"range": "full"}),
    ("rgb565", "rgb565", packed(1, np.uint16), 101, 61, {}),
    ("rgb555", "rgb555", packed(1, np.uint16), 100, 60, {}),
    ("yuyv422", "yuy2", packed(2), 100, 60, {}),
    ("uyvy", "uyvy", packed(2), 100, 60, {"matrix": "bt709"}),
    ("yuv420p", "i420", planes(luma, quarter, quarter), 101, 61, {}),
    ("i420", "i420", stacked(), 100, 60, {"matrix": "bt709", "range": "full"}),
    ("yv12", "yv12", stacked(), 100, 60, {}),
    ("nv12", "nv12", planes(luma, quarter_pairs), 101, 61, {}),
    ("nv12", "nv12", stacked(), 100, 60, {"matrix": "bt2020"}),
    ("nv21", "nv21", planes(luma, quarter_pairs), 100, 60, {}),
    ("y42b", "i422", planes(luma, half_across, half_across), 101, 61, {}),
    ("yuv444p", "i444", planes(luma, luma, luma), 100, 60, {"matrix": "bt601"}),
    ("yuv420p10le", "i420_10le", planes(luma, quarter, quarter, dtype=np.uint16), 101, 61, {}),
    ("i420_10le", "i420_10le", stacked(np.uint16), 100, 60, {"range": "full"}),
    ("p010le", "p010", planes(luma, quarter_pairs, dtype=np.uint16), 100, 60, {}),
    ("p010", "p010", stacked(np.uint16), 100, 60, {}),
    ("p010", "p010", stacked(np.uint16), 100, 60,
     {"matrix": "bt2020", "transfer": "pq", "primaries": "bt2020", "white_nits": 300.0}),
    ("yuv422p10le", "i422_10le", planes(luma, half_across, half_across, dtype=np.uint16), 101,
     61, {}),
    ("Y444_10LE", "i444_10le", planes(luma, luma, luma, dtype=np.uint16), 100, 60, {}),
    ("yuv420p12le", "i420_12le", stacked(np.uint16), 100, 60, {"range": "full"}),
    ("y210le", "y210", packed(2, np.uint16), 100, 60, {}),
    ("x2rgb10le", "x2rgb10", packed(1, np.uint32), 101, 61, {}),
    ("RGB10A2_LE", "x2bgr10", packed(1, np.uint32), 100, 60, {"transfer": "pq"}),
    ("yuv420p10le", "i420_10le", planes(luma, quarter, quarter, dtype=np.uint16), 100, 60,
     {"matrix": "bt2020", "transfer": "hlg"}),
]


def reference_planes(target, format, width, height):
    if isinstance(target, tuple):
        return [(plane, plane.strides[0]) for plane in target]
    if target.ndim == 2 and format in ("i420", "yv12", "nv12", "nv21", "i420_10le", "p010",
                                       "i420_12le"):
        return stacked_planes(target, format, width, height)
    return [(target, target.strides[0])]


def copy_of(target):
    return tuple(p.copy() for p in target) if isinstance(target, tuple) else target.copy()


def as_list(target):
    return list(target) if isinstance(target, tuple) else [target]


@pytest.mark.parametrize("name,c_format,make,width,height,frame",
                         CASES, ids=[f"{c[0]}-{c[3]}x{c[4]}-{c[2].__qualname__.split('.')[0]}"
                                     for c in CASES])
def test_paint_writes_the_bytes_the_c_interface_writes(name, c_format, make, width, height,
                                                        frame):
    target = make(width, height)
    before = copy_of(target)
    expected = copy_of(target)
    textburn.Caption(TEXT, **STYLE).paint(target, format=name, **frame)
    CCaption(TEXT, *STYLE_CALLS).paint(c_format, width, height,
                                       reference_planes(expected, c_format, width, height),
                                       **frame)
    for got, want, old in zip(as_list(target), as_list(expected), as_list(before)):
        np.testing.assert_array_equal(got, want)
    assert any((got != old).any() for got, old in zip(as_list(target), as_list(before)))


def test_every_format_of_the_library_is_found_by_each_of_its_names():
    rows = format_table()
    assert len(rows) >= len(FORMATS)
    painted = {c[1] for c in CASES} | {"pal8"}
    for value, name, ffmpeg, gstreamer in rows:
        for spelling in filter(None, (name, ffmpeg, gstreamer, name.upper(), name.lower())):
            assert textburn._textburn._format_name(spelling) == name.lower(), spelling
        assert FORMATS[name.lower()] == value
        assert name.lower() in painted, f"{name} has no case in CASES"


def test_pixels_outside_the_extent_keep_their_bytes():
    frame = noise((90, 160, 3))
    before = frame.copy()
    caption = textburn.Caption(TEXT, **STYLE)
    caption.paint(frame, format="rgb")
    x, y, w, h = caption.extent(160, 90)
    inside = np.zeros(frame.shape[:2], bool)
    inside[max(y, 0):y + h, max(x, 0):x + w] = True
    assert (frame != before).any(axis=2)[inside].sum() > 100
    np.testing.assert_array_equal(frame[~inside], before[~inside])


@pytest.mark.parametrize("view", [
    lambda a: a[10:70, 20:180],          # rows apart by the parent's stride: painted in place
    lambda a: a[::-1],                   # bottom-up rows
    lambda a: a[5:65, 3:303:2],          # every other pixel: painted through a copy
    lambda a: a[80:5:-1, ::-3],          # both reversed and apart
    lambda a: np.swapaxes(np.swapaxes(a, 0, 1)[::2], 0, 1),
], ids=["window", "flipped", "every-other-column", "reversed-steps", "transposed-back"])
def test_a_view_paints_only_its_own_pixels(view):
    parent = noise((90, 320, 3))
    original = parent.copy()
    target = view(parent)
    alone = np.ascontiguousarray(target)
    caption = textburn.Caption("Views, views", size=22, outline=1.5, anchor="center",
                               color="#ff00ff")
    caption.paint(target, format="rgb")
    caption.paint(alone, format="rgb")
    np.testing.assert_array_equal(target, alone)
    assert (alone != view(original)).any()
    # Every byte of the parent outside the view is as it was.
    marker = np.zeros(parent.shape, bool)
    view(marker)[...] = True
    np.testing.assert_array_equal(parent[~marker], original[~marker])


def test_a_caption_beyond_the_frame_paints_nothing_and_is_no_error():
    frame = noise((40, 60, 3))
    before = frame.copy()
    caption = textburn.Caption("far", offset=(500, 500))
    caption.paint(frame, format="rgb")
    caption.paint(frame[:, ::2], format="rgb")
    np.testing.assert_array_equal(frame, before)


def test_palette_frames_take_the_index_of_mono_captions():
    frame = noise((40, 80), high=8)
    expected = frame.copy()
    textburn.Caption("Pal", mono=True, size=24).paint(frame, format="pal8", palette_index=200)
    CCaption("Pal", ("set_mono", 1), ("set_size", 24.0)).paint_array("pal8", expected,
                                                                    palette_index=200)
    np.testing.assert_array_equal(frame, expected)
    assert (frame == 200).sum() > 20


def readonly():
    frame = np.zeros((40, 60, 3), np.uint8)
    frame.setflags(write=False)
    return frame


# (what is given, format, keywords, exception, words of the message)
BAD = [
    (readonly, "rgb", {}, ValueError, "read-only"),
    (lambda: np.zeros((40, 60, 3), np.float32), "rgb", {}, ValueError, "uint8"),
    (lambda: np.zeros((40, 60, 3), np.int8), "rgb", {}, ValueError, "uint8"),
    (lambda: np.zeros((40, 60, 3), np.uint16), "rgb", {}, ValueError, "uint8"),
    (lambda: np.zeros((40, 60), np.uint8), "rgb565", {}, ValueError, "uint16"),
    (lambda: np.zeros((40, 60), ">u2"), "rgb565", {}, ValueError, "uint16"),
    (lambda: np.zeros((40, 60, 4), np.uint8), "rgb", {}, ValueError, "(height, width, 3)"),
    (lambda: np.zeros((40, 60, 3), np.uint8), "rgba", {}, ValueError, "(height, width, 4)"),
    (lambda: np.zeros((40, 60), np.uint8), "rgb", {}, ValueError, "does not match rgb24"),
    (lambda: np.zeros(2400, np.uint8), "gray", {}, ValueError, "(height, width)"),
    (lambda: np.zeros((40, 60, 3), np.uint8), "rgb48", {}, ValueError, "unknown pixel format"),
    (lambda: np.zeros((40, 60, 3), np.uint8), None, {}, ValueError, "needs format="),
    (lambda: np.zeros((40, 60, 3), np.uint8)[..., ::-1], "rgb", {}, ValueError, "side by side"),
    (lambda: np.zeros((40, 60, 3), np.uint8, order="F"), "rgb", {}, ValueError, "Fortran"),
    (lambda: np.zeros((0, 0, 3), np.uint8), "rgb", {}, ValueError, "must be positive"),
    (lambda: (np.zeros((40, 60), np.uint8)[::-1], np.zeros((20, 30), np.uint8),
              np.zeros((20, 30), np.uint8)), "i420", {}, ValueError, "top-down"),
    (lambda: np.zeros((61, 60), np.uint8), "i420", {}, ValueError, "even width and height"),
    (lambda: np.zeros((90, 61), np.uint8), "nv12", {}, ValueError, "even width and height"),
    (lambda: np.zeros((90, 80), np.uint8)[:, :60], "i420", {}, ValueError, "contiguous rows"),
    (lambda: np.zeros((60, 40), np.uint8), "i422", {}, ValueError, "as a tuple"),
    (lambda: (np.zeros((40, 60), np.uint8),) * 2, "i420", {}, ValueError, "3 planes"),
    (lambda: (np.zeros((40, 60), np.uint8), np.zeros((20, 30), np.uint8),
              np.zeros((20, 31), np.uint8)), "i420", {}, ValueError, "plane 2 has shape (20, 31)"),
    (lambda: (np.zeros((40, 60), np.uint8), np.zeros((20, 30), np.uint16)), "nv12", {},
     ValueError, "plane 1 must hold uint8"),
    (lambda: np.zeros((40, 60, 3), np.uint8), "rgb", {"matrix": "bt999"}, ValueError,
     "unknown matrix"),
    (lambda: np.zeros((40, 60), np.uint8), "gray", {"range": "studio"}, ValueError,
     "unknown range"),
    (lambda: np.zeros((40, 60), np.uint8), "pal8", {}, ValueError, "mono captions only"),
    (lambda: np.zeros((60, 40), np.uint16), "p010", {"transfer": "gamma"}, ValueError,
     "unknown transfer"),
    (lambda: np.zeros((40, 60), np.uint8), "pal8", {"palette_index": 256}, ValueError,
     "palette index"),
    (lambda: np.zeros((40, 61, 2), np.uint8), "yuy2", {}, ValueError, "shorter than its rows"),
    (lambda: "not a frame", "rgb", {}, TypeError, "cannot paint into str"),
    (lambda: 42, "rgb", {}, TypeError, "cannot paint into int"),
]


@pytest.mark.parametrize("make,format,keywords,error,words", BAD,
                         ids=[f"{i}-{b[4] or b[3].__name__}" for i, b in enumerate(BAD)])
def test_bad_targets_are_refused_and_nothing_is_painted(make, format, keywords, error, words):
    target = make()
    before = [np.array(p, copy=True) for p in target] if isinstance(target, tuple) else \
        (np.array(target, copy=True) if isinstance(target, np.ndarray) else None)
    caption = textburn.Caption("Refused", size=20, box=2, box_color="white")
    with pytest.raises(error) as raised:
        caption.paint(target, format, **keywords)
    assert words in str(raised.value)
    assert "\n" not in str(raised.value)
    if isinstance(target, tuple):
        for plane, old in zip(target, before):
            np.testing.assert_array_equal(plane, old)
    elif before is not None:
        np.testing.assert_array_equal(target, before)


def test_a_closed_caption_refuses_every_call():
    caption = textburn.Caption("Closed")
    frame = np.zeros((20, 40, 3), np.uint8)
    with caption:
        caption.paint(frame, format="rgb")
    assert caption.closed
    frame[...] = 7
    for call in (lambda: caption.paint(frame, format="rgb"), lambda: caption.extent(40, 20),
                 lambda: setattr(caption, "text", "again"), lambda: setattr(caption, "size", 9)):
        with pytest.raises(ValueError, match="the caption is closed"):
            call()
    assert (frame == 7).all()
    caption.close()  # closing twice is harmless
    assert "closed" in repr(caption)


@pytest.mark.parametrize("call,words", [
    (lambda c, f: c.paint(), "needs a target"),
    (lambda c, f: c.paint(f, "rgb", "bt709"), "by position"),
    (lambda c, f: c.paint(f, "rgb", colour="red"), "unexpected keyword argument 'colour'"),
    (lambda c, f: c.paint(f, "rgb", format="rgb"), "multiple values for 'format'"),
    (lambda c, f: c.paint(f, 3), "format must be a str"),
    (lambda c, f: c.paint(f, "gray", palette_index="1"), "palette_index must be an int"),
    (lambda c, f: c.paint(f, "gray", white_nits="300"), "white_nits must be a number"),
])
def test_paint_refuses_arguments_it_does_not_take(call, words):
    frame = np.zeros((20, 40), np.uint8)
    with pytest.raises(TypeError, match=words):
        call(textburn.Caption("Args", box=1, box_color="white"), frame)
    assert not frame.any()
