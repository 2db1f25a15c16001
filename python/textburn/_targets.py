"""How Pillow images and PyAV frames are painted: their format and their planes, for the
extension's paint(). NumPy arrays and tuples of planes never come here."""

from . import _textburn

# PyAV's format names whose range is full by definition (the "j" of JPEG).
_FULL_RANGE = {"yuvj420p": "i420", "yuvj422p": "i422", "yuvj444p": "i444"}

# Pillow keeps RGB as four bytes a pixel, the fourth unused.
_PILLOW_MODES = {"RGB": ("rgbx", {"rgb", "rgbx"}), "RGBX": ("rgbx", {"rgb", "rgbx"}),
                 "RGBA": ("rgba", {"rgba"}), "L": ("gray8", {"gray8"})}


def _canonical(name):
    canonical = _textburn._format_name(name)
    if canonical is None:
        raise ValueError(f"unknown pixel format {name!r}")
    return canonical


def _pillow(image, format):
    mode = image.mode
    if mode not in _PILLOW_MODES:
        raise ValueError(f"a Pillow image in mode {mode!r} cannot be painted: RGB, RGBA or L "
                         "(convert it first, e.g. image.convert('RGB'))")
    ours, accepted = _PILLOW_MODES[mode]
    if format is not None and format.lower() not in accepted and _canonical(format) != ours:
        raise ValueError(f"format={format!r} does not match the Pillow image's mode {mode!r}")
    # A lazily loaded image is read now; one that shares a read-only buffer becomes its own.
    if hasattr(image, "_ensure_mutable"):
        image._ensure_mutable()
    else:
        image.load()
    rows = _row_pointers(image.im)
    if rows is None:
        return _pillow_copy(image, ours)
    core = image.im
    width, height = image.size
    # The core image owns the rows: held by the tuple while they are painted, even if another
    # thread gives the image a new core meanwhile.
    return ours, width, height, rows, False, core


def _row_pointers(core):
    """The address of the image's table of row pointers, or None where this Pillow gives no
    access to its pixels (Pillow 10 and later)."""
    if not hasattr(core, "unsafe_ptrs"):
        return None
    return dict(core.unsafe_ptrs)["image"]


# The array numpy.asarray(image) gives for each mode, in the library's names.
_COPY_FORMATS = {"rgbx": "rgb", "rgba": "rgba", "gray8": "gray8"}


def _pillow_copy(image, ours):
    """The one copy where Pillow gives no access to its pixels: the image's pixels into an
    array, painted there, and the array's bytes put back into the same image."""
    import numpy  # only here: NumPy is needed for Pillow images only on this path

    pixels = numpy.array(image)
    height, width = pixels.shape[:2]

    def put_back():
        image.frombytes(pixels.tobytes())

    return (_COPY_FORMATS[ours], width, height, [(pixels, pixels.strides[0])], False, pixels,
            put_back)


def _pyav(frame, format):
    name = frame.format.name
    full = name in _FULL_RANGE
    ours = _FULL_RANGE.get(name) or _textburn._format_name(name)
    if ours is None:
        raise ValueError(f"a PyAV frame in {name!r} cannot be painted (reformat it, e.g. "
                         "frame.reformat(format='yuv420p'))")
    if format is not None and _canonical(format) != ours:
        raise ValueError(f"format={format!r} does not match the frame's format {name!r}")
    planes = [(plane, plane.line_size) for plane in frame.planes]
    return ours, frame.width, frame.height, planes, full, frame


def describe(target, format):
    module = type(target).__module__
    if module.startswith("PIL.") and hasattr(target, "im"):
        return _pillow(target, format)
    if module.startswith("av.") and hasattr(target, "planes"):
        return _pyav(target, format)
    raise TypeError(f"cannot paint into {type(target).__name__}: a NumPy array (or another "
                    "writable buffer), a tuple of planes, a PIL.Image.Image or an av.VideoFrame")
