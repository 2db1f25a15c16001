"""Anti-aliased captions in any script, with outline, shadow and box, painted in place into
NumPy arrays, Pillow images and PyAV frames by textburn's caption library.

    import numpy, textburn
    frame = numpy.zeros((720, 1280, 3), numpy.uint8)
    caption = textburn.Caption(text="Hi", size=32, color="#ff0000")
    caption.paint(frame, format="rgb")
"""

import os
from typing import NamedTuple, Optional, Tuple, Union

from . import _targets, _textburn
from ._colours import Colour, colour_text, parse_colour
from ._textburn import (DEFAULT_FONT, DEFAULT_SIZE, LIBRARY_VERSION, MAX_BOX_PADDING,
                        MAX_LETTER_SPACING, MAX_LINE_SPACING, MAX_OUTLINE, MAX_SHADOW_OFFSET,
                        MAX_SIZE, MAX_TEXT, MAX_WRAP_WIDTH, MIN_LINE_SPACING, MIN_SIZE,
                        CaptionBase, Error, FontError)

__all__ = ["Caption", "Extent", "Error", "FontError", "LIBRARY_VERSION", "ANCHORS", "ALIGNMENTS",
           "DEFAULT_FONT", "DEFAULT_SIZE", "MIN_SIZE", "MAX_SIZE", "MAX_OUTLINE",
           "MAX_SHADOW_OFFSET", "MAX_BOX_PADDING", "MIN_LINE_SPACING", "MAX_LINE_SPACING",
           "MAX_LETTER_SPACING", "MAX_WRAP_WIDTH", "MAX_TEXT"]

_textburn._set_describer(_targets.describe)

# In the order of the C interface's textburn_anchor and textburn_align.
ANCHORS = ("top-left", "top", "top-right", "left", "center", "right",
           "bottom-left", "bottom", "bottom-right")
ALIGNMENTS = ("left", "center", "right")


class Extent(NamedTuple):
    """The rectangle a caption covers in a frame; it may reach beyond the frame."""
    x: int
    y: int
    width: int
    height: int


# The names of an edge's middle and of the centre that the other front-ends take too.
_SAME = {"middle": "center", "top-center": "top", "bottom-center": "bottom",
         "center-left": "left", "left-center": "left", "center-right": "right",
         "right-center": "right"}


def _choice(value, names, what):
    if isinstance(value, str):
        key = value.lower().replace("_", "-").replace("centre", "center")
        key = _SAME.get(key, key)
        if key in names:
            return names.index(key)
    raise ValueError(f"unknown {what} {value!r}: one of {', '.join(names)}")


def _pair(value, what):
    try:
        a, b = value
    except (TypeError, ValueError):
        raise ValueError(f"{what} must be a pair of ints, not {value!r}") from None
    return int(a), int(b)


class Caption(CaptionBase):
    """One caption: its text, font, style and placement, shaped and rasterised once and then
    painted into as many frames as you like.

    Every setting is a keyword of the constructor and a property. Colours are "#RRGGBB",
    "#RRGGBBAA", CSS names or tuples (r, g, b[, a]). Setting a property lays the caption out
    again (the GIL is released meanwhile); painting only blends. One caption is used by one
    thread at a time (calls from several threads wait for each other); different captions paint
    in parallel. close() (or a with block) frees it; later calls raise ValueError.
    """

    def __init__(self, text: str = "", *, markup: Optional[str] = None, font: str = DEFAULT_FONT,
                 font_file: Optional[Union[str, os.PathLike]] = None, font_index: int = 0,
                 size: float = DEFAULT_SIZE, bold: bool = False, italic: bool = False,
                 color: Colour = "white", outline: float = 0, outline_color: Colour = "black",
                 shadow: Tuple[int, int] = (0, 0), shadow_color: Colour = "black",
                 box: Optional[int] = None, box_color: Colour = "#00000080",
                 box_per_line: bool = False, anchor: str = "top-left",
                 offset: Tuple[int, int] = (0, 0),
                 margins: Union[int, Tuple[int, int, int, int]] = 0, align: str = "left",
                 line_spacing: float = 1.0, letter_spacing: float = 0,
                 mono: bool = False, x_expr: Optional[str] = None,
                 y_expr: Optional[str] = None, alpha_expr: Optional[str] = None,
                 enable_expr: Optional[str] = None, phases: Tuple[int, int] = (4, 4),
                 position: Optional[Tuple[Optional[float], Optional[float]]] = None,
                 opacity: Optional[float] = None) -> None:
        super().__init__()
        if markup is not None and text:
            raise ValueError("a caption takes text or markup, not both")
        self._font = DEFAULT_FONT
        self._font_file = None
        self._font_index = 0
        self._bold = self._italic = False
        self._outline = 0.0
        self._outline_color = parse_colour("black")
        self._shadow = (0, 0)
        self._shadow_color = parse_colour("black")
        self._box = None
        self._box_color = parse_colour("#00000080")
        self._box_per_line = False
        self._text = ""
        self._markup = None
        # The font and style first, the text last, so that the text is shaped once.
        if font_file is not None:
            self._font_index = int(font_index)
            self.font_file = font_file
        elif font != self._font:
            self.font = font
        self.size = size
        if bold or italic:
            self._bold, self._italic = bool(bold), bool(italic)
            self._set_style(self._bold, self._italic)
        self.color = color
        self._outline_color = parse_colour(outline_color)
        self.outline = outline
        self._shadow_color = parse_colour(shadow_color)
        self.shadow = shadow
        self._box_color = parse_colour(box_color)
        self._box_per_line = bool(box_per_line)
        self.box = box
        self.anchor = anchor
        self.offset = offset
        self.margins = margins
        self.align = align
        self.line_spacing = line_spacing
        self.letter_spacing = letter_spacing
        self.mono = mono
        self._expressions = {"x": None, "y": None, "alpha": None, "enable": None}
        self._frame, self._seconds = 0, 0.0
        # Before the expressions and the position, so that the phases are rasterised once.
        self._phases = (4, 4)
        if tuple(phases) != self._phases:
            self.phases = phases
        for which, source in (("x", x_expr), ("y", y_expr), ("alpha", alpha_expr),
                              ("enable", enable_expr)):
            if source is not None:
                self._set_expression(which, source)
        self._position, self._opacity = None, None
        if position is not None:
            self.position = position
        if opacity is not None:
            self.opacity = opacity
        if text:
            self.text = text
        elif markup is not None:
            self.markup = markup

    def __enter__(self) -> "Caption":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __repr__(self) -> str:
        if self.closed:
            return "<textburn.Caption closed>"
        return f"<textburn.Caption {self._text!r} {self._font!r} {self._size:g}px>"

    def extent(self, width: int, height: int) -> Extent:
        """The rectangle (x, y, width, height) the caption covers in a frame of this size,
        outline, shadow and box included; empty for an empty text."""
        return Extent(*self._extent(int(width), int(height)))

    def set_time(self, frame: int = 0, seconds: float = 0.0) -> None:
        """The frame number (n) and time in seconds (t) the expressions read from now on."""
        self._set_time(int(frame), float(seconds))
        self._frame, self._seconds = int(frame), float(seconds)

    @property
    def time(self) -> Tuple[int, float]:
        """(frame, seconds) as set_time() set them last."""
        return self._frame, self._seconds

    def _set_expression(self, which: str, source: Optional[str]) -> None:
        if source is not None and not isinstance(source, str):
            raise TypeError(f"{which}_expr must be a str or None")
        self._set_expr(which, source or "")
        self._expressions[which] = source or None

    # Expressions of t, n, w, h, tw, th evaluated at every paint (see caption.h): x and y place
    # the block's left and top edge instead of the anchor, alpha (0 to 1) fades every layer,
    # enable shows the caption while it is neither 0 nor NaN. None removes one.
    x_expr = property(lambda self: self._expressions["x"],
                      lambda self, source: self._set_expression("x", source),
                      doc="The block's left edge as an expression, e.g. \"w - mod(t*200, w+tw)\".")
    y_expr = property(lambda self: self._expressions["y"],
                      lambda self, source: self._set_expression("y", source),
                      doc="The block's top edge as an expression, e.g. \"h - th - 20\".")
    alpha_expr = property(lambda self: self._expressions["alpha"],
                          lambda self, source: self._set_expression("alpha", source),
                          doc="Opacity 0 to 1 as an expression, e.g. \"clip(t, 0, 1)\".")
    enable_expr = property(lambda self: self._expressions["enable"],
                           lambda self, source: self._set_expression("enable", source),
                           doc="Painted while this is neither 0 nor NaN, e.g. \"between(t,2,5)\".")

    @property
    def position(self) -> Optional[Tuple[Optional[float], Optional[float]]]:
        """The block's top-left corner (x, y) in pixels, fractions painted at quarter-pixel
        phases, in place of the anchor and of x_expr and y_expr; None on an axis (or for both)
        places it by the anchor again. Cheap to change on every frame."""
        return self._position

    @position.setter
    def position(self, value: Optional[Tuple[Optional[float], Optional[float]]]) -> None:
        if value is None:
            x = y = None
        else:
            try:
                x, y = value
            except (TypeError, ValueError):
                raise ValueError(f"position must be (x, y) or None, not {value!r}") from None
        nan = float("nan")
        self._set_position(nan if x is None else float(x), nan if y is None else float(y))
        self._position = None if value is None else (x, y)

    @property
    def phases(self) -> Tuple[int, int]:
        """The phases of a pixel (across, down) a fractional position, by x_expr, y_expr or
        position, is painted at: 1 to 16 each, at most 64 together; (1, 1) is whole pixels. A
        steady p/q pixels a frame steps evenly with q: (5, 1) for 0.4 pixels a frame across.
        Each phase is the caption rasterised once more."""
        return self._phases

    @phases.setter
    def phases(self, value: Tuple[int, int]) -> None:
        across, down = _pair(value, "phases")
        self._set_phases(across, down)
        self._phases = (across, down)

    @property
    def opacity(self) -> Optional[float]:
        """0 to 1, multiplying every layer's opacity in place of alpha_expr; None until set.
        Cheap to change on every frame."""
        return self._opacity

    @opacity.setter
    def opacity(self, value: float) -> None:
        self._set_opacity(float(value))
        self._opacity = float(value)

    @property
    def text(self) -> str:
        """The text (UTF-8 when bytes); lines end at "\\n" or "\\r\\n"."""
        return self._text

    @text.setter
    def text(self, value: str) -> None:
        self._set_text(value)
        self._text = value.decode() if isinstance(value, bytes) else value
        self._markup = None

    @property
    def markup(self) -> Optional[str]:
        """Text with markup, a subset of Pango's (<b>, <i>, <u>, <s>, <span> with foreground,
        alpha, font_family, size, weight, style, underline, strikethrough, letter_spacing);
        None when the caption holds plain text. Setting text drops the styles again."""
        return self._markup

    @markup.setter
    def markup(self, value: str) -> None:
        self._set_markup(value)
        self._markup, self._text = value, ""

    @property
    def font(self) -> str:
        """A fontconfig name or pattern, e.g. "DejaVu Sans:bold". An unknown family is not an
        error: fontconfig's substitute is used and font_substitute names it."""
        return self._font

    @font.setter
    def font(self, pattern: str) -> None:
        self._set_font(str(pattern))
        self._font, self._font_file = str(pattern), None

    @property
    def font_file(self) -> Optional[str]:
        """A font file (the face font_index within it), or None when font names the font.
        A file that cannot be loaded raises FontError and keeps the font."""
        return self._font_file

    @font_file.setter
    def font_file(self, path: Union[str, os.PathLike]) -> None:
        path = os.fspath(path)
        self._set_font_file(path, self._font_index)
        self._font_file = path

    @property
    def font_index(self) -> int:
        return self._font_index

    @font_index.setter
    def font_index(self, index: int) -> None:
        if self._font_file is not None:
            self._set_font_file(self._font_file, int(index))
        self._font_index = int(index)

    @property
    def font_substitute(self) -> Optional[str]:
        """The family used instead of the one asked for, or None."""
        return self._font_substitute()

    @property
    def size(self) -> float:
        """The em size in pixels, 1 to 1000."""
        return self._size

    @size.setter
    def size(self, pixels: float) -> None:
        self._set_size(float(pixels))
        self._size = float(pixels)

    @property
    def bold(self) -> bool:
        return self._bold

    @bold.setter
    def bold(self, on: bool) -> None:
        self._set_style(bool(on), self._italic)
        self._bold = bool(on)

    @property
    def italic(self) -> bool:
        return self._italic

    @italic.setter
    def italic(self, on: bool) -> None:
        self._set_style(self._bold, bool(on))
        self._italic = bool(on)

    @property
    def color(self) -> str:
        """The fill colour, as "#rrggbbaa"."""
        return colour_text(self._color)

    @color.setter
    def color(self, value: Colour) -> None:
        rgba = parse_colour(value)
        self._set_fill(rgba)
        self._color = rgba

    @property
    def outline(self) -> float:
        """The outline's width in pixels, outward from the glyphs; 0 for none."""
        return self._outline

    @outline.setter
    def outline(self, width: float) -> None:
        self._set_outline(float(width), self._outline_color)
        self._outline = float(width)

    @property
    def outline_color(self) -> str:
        return colour_text(self._outline_color)

    @outline_color.setter
    def outline_color(self, value: Colour) -> None:
        rgba = parse_colour(value)
        self._set_outline(self._outline, rgba)
        self._outline_color = rgba

    @property
    def shadow(self) -> Tuple[int, int]:
        """The shadow's offset (dx, dy) in pixels; (0, 0) for none."""
        return self._shadow

    @shadow.setter
    def shadow(self, offset: Tuple[int, int]) -> None:
        dx, dy = _pair(offset, "shadow")
        self._set_shadow(dx, dy, self._shadow_color)
        self._shadow = (dx, dy)

    @property
    def shadow_color(self) -> str:
        return colour_text(self._shadow_color)

    @shadow_color.setter
    def shadow_color(self, value: Colour) -> None:
        rgba = parse_colour(value)
        self._set_shadow(*self._shadow, rgba)
        self._shadow_color = rgba

    @property
    def box(self) -> Optional[int]:
        """The background box's padding in pixels around the block (or each line, with
        box_per_line); None for no box."""
        return self._box

    @box.setter
    def box(self, padding: Optional[int]) -> None:
        if padding is not None and int(padding) < 0:
            raise ValueError("box padding must be 0 or more (None for no box)")
        self._set_box(-1 if padding is None else int(padding), self._box_color,
                      self._box_per_line)
        self._box = None if padding is None else int(padding)

    @property
    def box_color(self) -> str:
        return colour_text(self._box_color)

    @box_color.setter
    def box_color(self, value: Colour) -> None:
        rgba = parse_colour(value)
        self._set_box(-1 if self._box is None else self._box, rgba, self._box_per_line)
        self._box_color = rgba

    @property
    def box_per_line(self) -> bool:
        return self._box_per_line

    @box_per_line.setter
    def box_per_line(self, on: bool) -> None:
        self._set_box(-1 if self._box is None else self._box, self._box_color, bool(on))
        self._box_per_line = bool(on)

    @property
    def anchor(self) -> str:
        """The frame's point (within the margins) where the block's same point goes: one of
        ANCHORS, e.g. "bottom" or "top-left"."""
        return ANCHORS[self._anchor]

    @anchor.setter
    def anchor(self, name: str) -> None:
        index = _choice(name, ANCHORS, "anchor")
        self._set_anchor(index)
        self._anchor = index

    @property
    def offset(self) -> Tuple[int, int]:
        """(dx, dy) in pixels from the anchored place; negative allowed."""
        return self._offset

    @offset.setter
    def offset(self, value: Tuple[int, int]) -> None:
        dx, dy = _pair(value, "offset")
        self._set_offset(dx, dy)
        self._offset = (dx, dy)

    @property
    def margins(self) -> Tuple[int, int, int, int]:
        """(left, top, right, bottom) in pixels; one int sets all four."""
        return self._margins

    @margins.setter
    def margins(self, value: Union[int, Tuple[int, int, int, int]]) -> None:
        if isinstance(value, int):
            value = (value,) * 4
        try:
            left, top, right, bottom = (int(v) for v in value)
        except (TypeError, ValueError):
            raise ValueError(f"margins must be an int or 4 ints, not {value!r}") from None
        self._set_margins(left, top, right, bottom)
        self._margins = (left, top, right, bottom)

    @property
    def align(self) -> str:
        """Each line's alignment within the block: left, center or right."""
        return ALIGNMENTS[self._align]

    @align.setter
    def align(self, name: str) -> None:
        index = _choice(name, ALIGNMENTS, "alignment")
        self._set_align(index)
        self._align = index

    @property
    def line_spacing(self) -> float:
        """A factor of the font's line height, 0.1 to 10."""
        return self._line_spacing

    @line_spacing.setter
    def line_spacing(self, factor: float) -> None:
        self._set_line_spacing(float(factor))
        self._line_spacing = float(factor)

    @property
    def letter_spacing(self) -> float:
        """Extra pixels between neighbouring clusters of a line, -1000 to 1000."""
        return self._letter_spacing

    @letter_spacing.setter
    def letter_spacing(self, pixels: float) -> None:
        self._set_letter_spacing(float(pixels))
        self._letter_spacing = float(pixels)

    @property
    def mono(self) -> bool:
        """Hinted one-bit glyphs painted in exactly the colour (no anti-aliasing)."""
        return self._mono

    @mono.setter
    def mono(self, on: bool) -> None:
        self._set_mono(bool(on))
        self._mono = bool(on)
