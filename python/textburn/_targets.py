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
    core = image.im
    if not hasattr(core, "unsafe_ptrs"):
        raise ValueError("this Pillow gives no access to its pixels: paint "
                         "numpy.array(image) and make the image again with Image.fromarray")
    rows = dict(core.unsafe_ptrs)["image"]
    width, height = image.size
    # The core image owns the rows: held by the tuple while they are painted, even if another
    # thread gives the image a new core meanwhile.
    return ours, width, height, rows, False, core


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
