"""The caption library's C interface through ctypes: the reference the package's paint is
compared with, byte for byte. Settings are given as the C calls they are."""

import ctypes
import os

import numpy as np

_lib = ctypes.CDLL(os.environ["TEXTBURN_CAPTION_LIBRARY"])
_lib.textburn_caption_new.restype = ctypes.c_void_p
_lib.textburn_caption_free.argtypes = [ctypes.c_void_p]
_lib.textburn_caption_last_error.restype = ctypes.c_char_p
_lib.textburn_caption_last_error.argtypes = [ctypes.c_void_p]

# The C enumerations' values, as caption.h gives them.
FORMATS = {"pal8": 1, "rgb555": 2, "rgb565": 3, "bgr24": 4, "bgrx": 5, "rgb24": 6, "rgbx": 7,
           "xrgb": 8, "xbgr": 9, "bgra": 10, "rgba": 11, "argb": 12, "abgr": 13, "gray8": 20,
           "i420": 21, "yv12": 22, "nv12": 23, "nv21": 24, "i422": 25, "i444": 26, "yuy2": 27,
           "uyvy": 28, "i420_10le": 29, "p010": 30, "i422_10le": 31, "i444_10le": 32,
           "i420_12le": 33, "y210": 34, "x2rgb10": 36, "x2bgr10": 37}
MATRICES = {"auto": 0, "bt601": 1, "bt709": 2, "bt2020": 3}
TRANSFERS = {"sdr": 0, "pq": 1, "hlg": 2}
PRIMARIES = {"auto": 0, "bt709": 1, "bt2020": 2}
RANGES = {"limited": 0, "full": 1}


class Frame(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int32), ("width", ctypes.c_int32),
                ("height", ctypes.c_int32), ("plane", ctypes.c_void_p * 3),
                ("stride", ctypes.c_ssize_t * 3), ("matrix", ctypes.c_int32),
                ("range", ctypes.c_int32), ("palette_index", ctypes.c_int32),
                ("transfer", ctypes.c_int32), ("primaries", ctypes.c_int32),
                ("white_nits", ctypes.c_float), ("palette", ctypes.c_void_p),
                ("palette_entries", ctypes.c_int32)]


class Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32), ("width", ctypes.c_int32),
                ("height", ctypes.c_int32)]


_ARGTYPES = {
    "set_size": [ctypes.c_double], "set_style": [ctypes.c_int, ctypes.c_int],
    "set_line_spacing": [ctypes.c_double], "set_letter_spacing": [ctypes.c_double],
    "set_mono": [ctypes.c_int],
    "set_fill": [ctypes.c_uint32], "set_outline": [ctypes.c_double, ctypes.c_uint32],
    "set_shadow": [ctypes.c_int32, ctypes.c_int32, ctypes.c_uint32],
    "set_box": [ctypes.c_int32, ctypes.c_uint32, ctypes.c_int],
    "set_anchor": [ctypes.c_int32], "set_offset": [ctypes.c_int32, ctypes.c_int32],
    "set_margins": [ctypes.c_int32] * 4, "set_align": [ctypes.c_int32],
    "set_font": [ctypes.c_char_p], "set_font_file": [ctypes.c_char_p, ctypes.c_int32],
    "set_x_expr": [ctypes.c_char_p], "set_y_expr": [ctypes.c_char_p],
    "set_alpha_expr": [ctypes.c_char_p], "set_enable_expr": [ctypes.c_char_p],
    "set_time": [ctypes.c_int64, ctypes.c_double],
    "set_phases": [ctypes.c_int32, ctypes.c_int32],
    "set_position": [ctypes.c_double, ctypes.c_double], "set_opacity": [ctypes.c_double],
}


class CCaption:
    """A textburn_caption driven call by call: CCaption(("set_size", 40), ...)."""

    def __init__(self, text, *calls):
        self.handle = _lib.textburn_caption_new()
        assert self.handle
        for name, *args in calls:
            self.call(name, *args)
        data = text.encode()
        self.call("set_text", data, len(data))

    def call(self, name, *args):
        function = getattr(_lib, "textburn_caption_" + name)
        function.argtypes = [ctypes.c_void_p] + _ARGTYPES.get(name, [ctypes.c_char_p,
                                                                    ctypes.c_size_t])
        args = [a.encode() if isinstance(a, str) else a for a in args]
        status = function(self.handle, *args)
        assert status == 0, _lib.textburn_caption_last_error(self.handle)

    def extent(self, width, height):
        rect = Rect()
        _lib.textburn_caption_get_extent.argtypes = [ctypes.c_void_p, ctypes.c_int32,
                                                     ctypes.c_int32, ctypes.POINTER(Rect)]
        assert _lib.textburn_caption_get_extent(self.handle, width, height,
                                                ctypes.byref(rect)) == 0
        return rect.x, rect.y, rect.width, rect.height

    def paint(self, format, width, height, planes, matrix="auto", range="limited",
              palette_index=10, transfer="sdr", primaries="auto", white_nits=0.0):
        """Paints planes given as (array, row stride in bytes) pairs, the array's first
        element being the plane's top left sample."""
        frame = Frame()
        frame.format = FORMATS[format]
        frame.width, frame.height = width, height
        for i, (array, stride) in enumerate(planes):
            frame.plane[i] = array.ctypes.data
            frame.stride[i] = stride
        frame.matrix, frame.range = MATRICES[matrix], RANGES[range]
        frame.palette_index = palette_index
        frame.transfer, frame.primaries = TRANSFERS[transfer], PRIMARIES[primaries]
        frame.white_nits = white_nits
        _lib.textburn_caption_paint.argtypes = [ctypes.c_void_p, ctypes.POINTER(Frame)]
        status = _lib.textburn_caption_paint(self.handle, ctypes.byref(frame))
        assert status == 0, _lib.textburn_caption_last_error(self.handle)

    def paint_array(self, format, array, **frame):
        """A packed (H, W[, C]) array, C-contiguous."""
        assert array.flags.c_contiguous
        self.paint(format, array.shape[1], array.shape[0], [(array, array.strides[0])],
                   **frame)

    def __del__(self):
        _lib.textburn_caption_free(self.handle)


class FormatInfo(ctypes.Structure):
    """The leading fields of textburn_format_info, the ones the names tests read."""
    _fields_ = [("format", ctypes.c_int32), ("name", ctypes.c_char_p),
                ("ffmpeg_name", ctypes.c_char_p), ("gstreamer_name", ctypes.c_char_p),
                ("planes", ctypes.c_int32)]


def format_table():
    """(format value, name, ffmpeg's name, GStreamer's name) of every row of the C table."""
    _lib.textburn_format_at.restype = ctypes.POINTER(FormatInfo)
    _lib.textburn_format_at.argtypes = [ctypes.c_size_t]
    rows, i = [], 0
    while _lib.textburn_format_at(i):
        info = _lib.textburn_format_at(i).contents
        i += 1
        if info.format == 35:  # v210: samples at no fixed step, no array shape
            continue
        rows.append((info.format, info.name.decode(),
                     info.ffmpeg_name and info.ffmpeg_name.decode(),
                     info.gstreamer_name and info.gstreamer_name.decode()))
    return rows


def noise(shape, dtype=np.uint8, seed=1, high=None):
    """A frame of seeded noise, so that every unchanged byte is seen to be unchanged."""
    rng = np.random.default_rng(seed)
    high = high if high is not None else np.iinfo(dtype).max + 1
    return rng.integers(0, high, size=shape, dtype=dtype)
