import os
from typing import Any, NamedTuple, Optional, Sequence, Tuple, Union

from ._textburn import CaptionBase, Error as Error, FontError as FontError, Matrix, Primaries, Range,
                         Transfer

LIBRARY_VERSION: str
DEFAULT_FONT: str
DEFAULT_SIZE: float
MIN_SIZE: float
MAX_SIZE: float
MAX_OUTLINE: float
MAX_SHADOW_OFFSET: int
MAX_BOX_PADDING: int
MIN_LINE_SPACING: float
MAX_LINE_SPACING: float
MAX_LETTER_SPACING: float
MAX_WRAP_WIDTH: int
MAX_TEXT: int
ANCHORS: Tuple[str, ...]
ALIGNMENTS: Tuple[str, ...]

Colour = Union[str, Tuple[int, int, int], Tuple[int, int, int, int]]

# What paint() takes: a NumPy array (or another writable buffer), a tuple of planes, a
# PIL.Image.Image (RGB, RGBA, L) or an av.VideoFrame.
Target = Any

class Extent(NamedTuple):
    x: int
    y: int
    width: int
    height: int

class Caption(CaptionBase):
    def __init__(self, text: str = "", *, markup: Optional[str] = None, font: str = ...,
                 font_file: Optional[Union[str, os.PathLike[str]]] = None, font_index: int = 0,
                 size: float = ..., bold: bool = False, italic: bool = False,
                 color: Colour = "white", outline: float = 0, outline_color: Colour = "black",
                 shadow: Tuple[int, int] = (0, 0), shadow_color: Colour = "black",
                 box: Optional[int] = None, box_color: Colour = "#00000080",
                 box_per_line: bool = False, anchor: str = "top-left",
                 offset: Tuple[int, int] = (0, 0),
                 margins: Union[int, Tuple[int, int, int, int]] = 0, align: str = "left",
                 line_spacing: float = 1.0, letter_spacing: float = 0,
                 mono: bool = False, x_expr: Optional[str] = None,
                 y_expr: Optional[str] = None, alpha_expr: Optional[str] = None,
                 enable_expr: Optional[str] = None,
                 position: Optional[Tuple[Optional[float], Optional[float]]] = None,
                 opacity: Optional[float] = None) -> None: ...
    position: Optional[Tuple[Optional[float], Optional[float]]]
    opacity: Optional[float]
    def set_time(self, frame: int = 0, seconds: float = 0.0) -> None: ...
    @property
    def time(self) -> Tuple[int, float]: ...
    x_expr: Optional[str]
    y_expr: Optional[str]
    alpha_expr: Optional[str]
    enable_expr: Optional[str]
    def __enter__(self) -> "Caption": ...
    def __exit__(self, *exc: object) -> None: ...
    def extent(self, width: int, height: int) -> Extent: ...
    def paint(self, target: Target, format: Optional[str] = None, *,
              matrix: Optional[Matrix] = None, range: Optional[Range] = None,
              palette_index: int = 10, transfer: Optional[Transfer] = None,
              primaries: Optional[Primaries] = None, white_nits: float = 0) -> None: ...
    text: Union[str, bytes]
    markup: Optional[str]
    font: str
    font_file: Optional[Union[str, os.PathLike[str]]]
    font_index: int
    @property
    def font_substitute(self) -> Optional[str]: ...
    size: float
    bold: bool
    italic: bool
    color: Colour
    outline: float
    outline_color: Colour
    shadow: Tuple[int, int]
    shadow_color: Colour
    box: Optional[int]
    box_color: Colour
    box_per_line: bool
    anchor: str
    offset: Tuple[int, int]
    margins: Union[int, Tuple[int, int, int, int]]
    align: str
    line_spacing: float
    letter_spacing: float
    mono: bool
