"""Pillow images painted in place, in their own memory: the same pixels as the same array
painted through NumPy, lazily loaded and block-stored images included."""

import numpy as np
import pytest
from PIL import Image

import textburn
from reference import noise

CAPTION = dict(size=24, color="#30c0ffd0", outline=2, outline_color="#200000",
               anchor="center", box=3, box_color="#ffffff40")
TEXT = "Pillow, in place\nकखग"

# Pillow's mode, the array's format, the samples of its pixels
MODES = [("RGB", "rgb", 3), ("RGBA", "rgba", 4), ("L", "gray", 1)]


def expected_pixels(pixels, format, **frame):
    expected = pixels.copy()
    textburn.Caption(TEXT, **CAPTION).paint(expected, format=format, **frame)
    return expected


@pytest.mark.parametrize("mode,format,samples", MODES)
def test_an_image_is_painted_in_place_as_its_array_is(mode, format, samples):
    pixels = noise((70, 150, samples)[:3 if samples > 1 else 2])
    image = Image.fromarray(pixels, mode)
    textburn.Caption(TEXT, **CAPTION).paint(image, range="full")
    painted = np.asarray(image)
    np.testing.assert_array_equal(painted, expected_pixels(pixels, format, range="full"))
    assert (painted != pixels).any()


@pytest.mark.parametrize("mode,format,samples", MODES)
def test_without_access_to_its_pixels_an_image_is_painted_through_one_copy(
        mode, format, samples, monkeypatch):
    # Pillow 10 and later give no row pointers: the same pixels, put back into the same image.
    from textburn import _targets
    monkeypatch.setattr(_targets, "_row_pointers", lambda core: None)
    pixels = noise((70, 150, samples)[:3 if samples > 1 else 2])
    image = Image.fromarray(pixels, mode)
    textburn.Caption(TEXT, **CAPTION).paint(image, range="full")
    painted = np.asarray(image)
    np.testing.assert_array_equal(painted, expected_pixels(pixels, format, range="full"))
    assert (painted != pixels).any()


def test_a_lazily_loaded_image_is_read_before_it_is_painted(tmp_path):
    pixels = noise((60, 120, 3))
    Image.fromarray(pixels).save(tmp_path / "in.png")
    image = Image.open(tmp_path / "in.png")
    textburn.Caption(TEXT, **CAPTION).paint(image)
    image.save(tmp_path / "out.png")
    with Image.open(tmp_path / "out.png") as reread:
        np.testing.assert_array_equal(np.asarray(reread), expected_pixels(pixels, "rgb"))


def test_an_image_stored_in_blocks_is_painted_row_by_row():
    old = Image.core.get_block_size()
    Image.core.set_block_size(4096)  # a few rows to a block, so rows are not evenly apart
    try:
        pixels = noise((90, 200, 4))
        image = Image.fromarray(pixels, "RGBA")
        image.load()
        textburn.Caption(TEXT, **CAPTION).paint(image)
    finally:
        Image.core.set_block_size(old)
    np.testing.assert_array_equal(np.asarray(image), expected_pixels(pixels, "rgba"))


def test_an_image_over_a_shared_buffer_is_copied_by_pillow_and_the_buffer_kept():
    shared = bytearray(noise((40, 80, 4)).tobytes())
    before = bytes(shared)
    image = Image.frombuffer("RGBA", (80, 40), shared, "raw", "RGBA", 0, 1)
    textburn.Caption("Shared", size=20).paint(image)
    assert bytes(shared) == before
    assert np.asarray(image).tobytes() != before


@pytest.mark.parametrize("mode,format,words", [
    ("P", None, "mode 'P' cannot be painted"),
    ("CMYK", None, "mode 'CMYK' cannot be painted"),
    ("I;16", None, "cannot be painted"),
    ("RGB", "bgr", "does not match the Pillow image's mode 'RGB'"),
    ("L", "rgba", "does not match"),
])
def test_images_that_cannot_be_painted_are_refused_untouched(mode, format, words):
    image = Image.new(mode, (60, 30))
    before = image.tobytes()
    with pytest.raises(ValueError, match=words.replace("(", r"\(")):
        textburn.Caption("No", box=2).paint(image, format)
    assert image.tobytes() == before
