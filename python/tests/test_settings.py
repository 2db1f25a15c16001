"""Each setting reaches the C interface as the call it names (the same bytes as that call),
colours and names are read as documented, and the library's failures arrive as exceptions
with its one-line message."""

import numpy as np
import pytest

import textburn
from reference import CCaption, noise

SERIF = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"

# (keywords of Caption, the C calls they stand for)
SETTINGS = [
    ({}, []),
    ({"size": 40}, [("set_size", 40.0)]),
    ({"font": "Liberation Serif"}, [("set_font", "Liberation Serif")]),
    ({"font_file": SERIF}, [("set_font_file", SERIF, 0)]),
    ({"bold": True}, [("set_style", 1, 0)]),
    ({"italic": True}, [("set_style", 0, 1)]),
    ({"bold": True, "italic": True}, [("set_style", 1, 1)]),
    ({"color": "#12345678"}, [("set_fill", 0x12345678)]),
    ({"color": "tomato"}, [("set_fill", 0xFF6347FF)]),
    ({"color": (10, 20, 30)}, [("set_fill", 0x0A141EFF)]),
    ({"outline": 3}, [("set_outline", 3.0, 0x000000FF)]),
    ({"outline": 1.5, "outline_color": "#f0f"}, [("set_outline", 1.5, 0xFF00FFFF)]),
    ({"shadow": (4, -2)}, [("set_shadow", 4, -2, 0x000000FF)]),
    ({"shadow": (2, 2), "shadow_color": (0, 0, 255, 128)}, [("set_shadow", 2, 2, 0x0000FF80)]),
    ({"box": 6}, [("set_box", 6, 0x00000080, 0)]),
    ({"box": 3, "box_color": "navy", "box_per_line": True}, [("set_box", 3, 0x000080FF, 1)]),
    ({"anchor": "bottom-right"}, [("set_anchor", 8)]),
    ({"anchor": "center", "offset": (-7, 9)}, [("set_anchor", 4), ("set_offset", -7, 9)]),
    ({"anchor": "bottom", "margins": (0, 0, 0, 20)},
     [("set_anchor", 7), ("set_margins", 0, 0, 0, 20)]),
    ({"margins": 15}, [("set_margins", 15, 15, 15, 15)]),
    ({"align": "right"}, [("set_align", 2)]),
    ({"align": "center", "line_spacing": 1.6}, [("set_align", 1), ("set_line_spacing", 1.6)]),
    ({"letter_spacing": 4.5}, [("set_letter_spacing", 4.5)]),
    ({"letter_spacing": -2}, [("set_letter_spacing", -2.0)]),
    ({"x_expr": "w - tw - 3", "y_expr": "h/2 + 0.25"},
     [("set_x_expr", "w - tw - 3"), ("set_y_expr", "h/2 + 0.25")]),
    ({"alpha_expr": "0.5"}, [("set_alpha_expr", "0.5")]),
    ({"position": (12.25, 30.5)}, [("set_position", 12.25, 30.5)]),
    ({"phases": (5, 1), "position": (12.4, 30.5)},
     [("set_phases", 5, 1), ("set_position", 12.4, 30.5)]),
    ({"anchor": "bottom", "position": (None, 4)},
     [("set_anchor", 7), ("set_position", float("nan"), 4.0)]),
    ({"opacity": 0.4, "box": 2}, [("set_box", 2, 0x00000080, 0), ("set_opacity", 0.4)]),
    ({"mono": True}, [("set_mono", 1)]),
    ({"mono": True, "outline": 1}, [("set_mono", 1), ("set_outline", 1.0, 0x000000FF)]),
]
TEXT = "Settings,\nlonger line"


@pytest.mark.parametrize("keywords,calls", SETTINGS, ids=[str(k) for k, _ in SETTINGS])
def test_each_setting_paints_as_its_c_call(keywords, calls):
    frame = noise((120, 200, 4))
    expected = frame.copy()
    caption = textburn.Caption(TEXT, **keywords)
    caption.paint(frame, format="bgra")
    reference = CCaption(TEXT, *calls)
    reference.paint_array("bgra", expected)
    np.testing.assert_array_equal(frame, expected)
    assert tuple(caption.extent(200, 120)) == reference.extent(200, 120)


def test_properties_set_after_construction_paint_as_keywords_do():
    later = textburn.Caption()
    for name, value in [("size", 30), ("outline", 2), ("outline_color", "red"),
                        ("box", 4), ("box_color", "#0000ff80"), ("anchor", "center"),
                        ("bold", True), ("text", "Set later")]:
        setattr(later, name, value)
    at_once = textburn.Caption("Set later", size=30, outline=2, outline_color="red", box=4,
                               box_color="#0000ff80", anchor="center", bold=True)
    a, b = noise((80, 160, 3)), noise((80, 160, 3))
    later.paint(a, format="rgb")
    at_once.paint(b, format="rgb")
    np.testing.assert_array_equal(a, b)
    assert (later.size, later.outline_color, later.box, later.anchor, later.bold) == \
        (30.0, "#ff0000ff", 4, "center", True)


@pytest.mark.parametrize("given,anchor", [
    ("bottom-right", "bottom-right"), ("BOTTOM_RIGHT", "bottom-right"), ("centre", "center"),
    ("middle", "center"), ("bottom-centre", "bottom"), ("top-center", "top"),
    ("centre-left", "left"), ("right-centre", "right"),
])
def test_anchor_names_of_the_other_front_ends_are_read(given, anchor):
    assert textburn.Caption(anchor=given).anchor == anchor


@pytest.mark.parametrize("given,rgba", [
    ("#fff", 0xFFFFFFFF), ("#1234", 0x11223344), ("#A0B0C0", 0xA0B0C0FF),
    ("#a0b0c0d0", 0xA0B0C0D0), ("White", 0xFFFFFFFF), ("dark slate gray", 0x2F4F4FFF),
    ("transparent", 0), ((1, 2, 3), 0x010203FF), ((1, 2, 3, 4), 0x01020304),
    ([255, 0, 0, 0], 0xFF000000),
])
def test_colours_are_read_as_documented(given, rgba):
    assert textburn.Caption(color=given).color == f"#{rgba:08x}"


@pytest.mark.parametrize("given", ["#ggg", "#12345", "blurple", (1, 2), (0, 0, 256),
                                   (0.5, 0, 0), (True, 0, 0), 0xFF0000FF, None])
def test_bad_colours_are_value_errors_and_keep_the_colour(given):
    caption = textburn.Caption(color="red")
    with pytest.raises(ValueError, match="colour"):
        caption.color = given
    assert caption.color == "#ff0000ff"


@pytest.mark.parametrize("name,value,error,words", [
    ("size", 0, ValueError, "size must be 1 to 1000 pixels"),
    ("size", 5000, ValueError, "size must be 1 to 1000 pixels"),
    ("line_spacing", 20, ValueError, "line spacing must be 0.1 to 10"),
    ("outline", -1, ValueError, "outline width"),
    ("text", b"bad \xff", ValueError, "invalid UTF-8"),
    ("text", 12, TypeError, "text must be a str"),
    ("font_file", "/nonexistent/font.ttf", textburn.FontError, "/nonexistent/font.ttf"),
    ("anchor", "upside", ValueError, "unknown anchor"),
    ("align", "justify", ValueError, "unknown alignment"),
    ("box", -2, ValueError, "box padding"),
    ("margins", (1, 2), ValueError, "margins"),
    ("shadow", 3, ValueError, "shadow must be a pair"),
    ("x_expr", "w - ", ValueError, "the x expression .w - . at byte 4"),
    ("enable_expr", "between(t, 1", ValueError, "the enable expression"),
    ("position", (1, 2, 3), ValueError, "position must be"),
    ("phases", (0, 4), ValueError, "phases must be 1 to 16 across and down"),
    ("phases", (16, 16), ValueError, "phases across times phases down must be at most 64"),
    ("phases", 5, ValueError, "phases must be a pair"),
    ("opacity", 1.5, ValueError, "opacity must be 0 to 1"),
])
def test_a_refused_setting_raises_the_library_message_and_changes_nothing(name, value, error,
                                                                           words):
    caption = textburn.Caption("Kept", size=24)
    before = noise((50, 120, 3))
    expected = before.copy()
    caption.paint(expected, format="rgb")
    old = getattr(caption, name)
    with pytest.raises(error, match=words.replace("(", r"\(")) as raised:
        setattr(caption, name, value)
    assert "\n" not in str(raised.value)
    assert getattr(caption, name) == old
    caption.paint(before, format="rgb")
    np.testing.assert_array_equal(before, expected)


@pytest.mark.parametrize("name,limit,past", [
    ("size", textburn.MAX_SIZE, textburn.MAX_SIZE + 0.5),
    ("size", textburn.MIN_SIZE, textburn.MIN_SIZE - 0.5),
    ("outline", textburn.MAX_OUTLINE, textburn.MAX_OUTLINE + 0.5),
    ("shadow", (textburn.MAX_SHADOW_OFFSET, -textburn.MAX_SHADOW_OFFSET),
     (0, -textburn.MAX_SHADOW_OFFSET - 1)),
    ("box", textburn.MAX_BOX_PADDING, textburn.MAX_BOX_PADDING + 1),
    ("line_spacing", textburn.MAX_LINE_SPACING, textburn.MAX_LINE_SPACING + 0.01),
    ("line_spacing", textburn.MIN_LINE_SPACING, textburn.MIN_LINE_SPACING - 0.01),
    ("letter_spacing", -textburn.MAX_LETTER_SPACING, -textburn.MAX_LETTER_SPACING - 0.5),
])
def test_the_exported_limits_are_the_ends_the_library_takes(name, limit, past):
    caption = textburn.Caption("Limits", font=textburn.DEFAULT_FONT, size=textburn.DEFAULT_SIZE)
    setattr(caption, name, limit)
    assert getattr(caption, name) == limit
    with pytest.raises(ValueError):
        setattr(caption, name, past)
    assert getattr(caption, name) == limit


def test_font_errors_are_textburn_errors():
    assert issubclass(textburn.FontError, textburn.Error)
    with pytest.raises(textburn.Error):
        textburn.Caption(font_file="/nonexistent/font.ttf")


def test_an_unknown_family_is_substituted_and_named():
    assert textburn.Caption("x").font_substitute is None
    substituted = textburn.Caption("x", font="No Such Family 12345")
    assert substituted.font_substitute


def test_unknown_keywords_are_refused():
    with pytest.raises(TypeError):
        textburn.Caption("x", colour="red")
    with pytest.raises(ValueError, match="text or markup"):
        textburn.Caption("x", markup="<b>x</b>")


MARKUP = "<b>Bold</b> and <span foreground='#ff000080' size='30px'>red</span>\n<i>it</i>"


def test_markup_paints_as_the_c_call_and_text_drops_it():
    caption = textburn.Caption(markup=MARKUP, size=20, outline=1)
    reference = CCaption("", ("set_size", 20.0), ("set_outline", 1.0, 0x000000FF))
    data = MARKUP.encode()
    reference.call("set_markup", data, len(data))
    got, want = noise((90, 220, 3)), noise((90, 220, 3))
    caption.paint(got, format="rgb")
    reference.paint_array("rgb24", want)
    np.testing.assert_array_equal(got, want)
    assert caption.markup == MARKUP
    caption.text = "Bold and red\nit"
    plain, styled = noise((90, 220, 3)), want
    caption.paint(plain, format="rgb")
    assert caption.markup is None and not np.array_equal(plain, styled)


def test_bad_markup_names_its_byte_and_keeps_the_caption():
    caption = textburn.Caption("Kept", size=20)
    before, expected = noise((40, 100, 3)), noise((40, 100, 3))
    caption.paint(expected, format="rgb")
    with pytest.raises(ValueError, match="byte") as raised:
        caption.markup = "<b>unclosed"
    assert "\n" not in str(raised.value)
    assert caption.text == "Kept" and caption.markup is None
    caption.paint(before, format="rgb")
    np.testing.assert_array_equal(before, expected)


def test_the_extent_is_empty_for_an_empty_text_and_follows_the_anchor():
    caption = textburn.Caption(size=20)
    assert caption.extent(100, 50).width == 0
    caption.text = "Wide"
    left = caption.extent(100, 50)
    caption.anchor = "top-right"
    right = caption.extent(100, 50)
    assert right.width == left.width and right.x + right.width > 90 > left.x + left.width


def test_expressions_read_the_time_set_last():
    caption = textburn.Caption("Timed", size=20, x_expr="t * 10", enable_expr="lt(n, 5)")
    reference = CCaption("Timed", ("set_size", 20.0), ("set_x_expr", "t * 10"),
                         ("set_enable_expr", "lt(n, 5)"))
    for frame, seconds in [(0, 0.0), (3, 2.5), (7, 4.0)]:
        caption.set_time(frame, seconds)
        reference.call("set_time", frame, seconds)
        got, want = noise((40, 120, 3)), noise((40, 120, 3))
        caption.paint(got, format="rgb")
        reference.paint_array("rgb24", want)
        np.testing.assert_array_equal(got, want)
        assert tuple(caption.extent(120, 40)) == reference.extent(120, 40)
    assert caption.time == (7, 4.0)
    assert caption.extent(120, 40).width == 0  # hidden from frame 5 on
    caption.enable_expr = None
    assert caption.extent(120, 40).width > 0
