"""The README's Python section stays true: its three examples run as shown, on the files
they name (made here with Pillow and ffmpeg), and do what it says."""

import os
import pathlib
import re
import subprocess
import sys

import numpy as np
import pytest
from PIL import Image

README = pathlib.Path(os.environ["TEXTBURN_SOURCE_DIR"]) / "README.md"


def python_examples():
    text = README.read_text()
    section = text.split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"(?:^    .*\n|^\n)+", section, flags=re.M)
    code = [re.sub(r"^    ", "", b, flags=re.M).strip() + "\n" for b in blocks]
    return [c for c in code if c.startswith(("import ", "from "))]


def run(code, folder):
    subprocess.run([sys.executable, "-c", code], cwd=folder, check=True, timeout=120)


def test_the_section_shows_a_numpy_a_pillow_and_a_pyav_example():
    examples = python_examples()
    assert len(examples) == 3
    assert "numpy" in examples[0] and "PIL" in examples[1] and "import av" in examples[2]


def test_the_numpy_example_paints_the_frame(tmp_path):
    code = python_examples()[0] + "assert frame[..., 0].any() and not frame[..., 2].any()\n"
    run(code, tmp_path)


def test_the_pillow_example_captions_the_photo(tmp_path):
    Image.new("RGB", (640, 360), "#336699").save(tmp_path / "photo.jpg", quality=95)
    run(python_examples()[1], tmp_path)
    before = np.asarray(Image.open(tmp_path / "photo.jpg"), np.int16)
    after = np.asarray(Image.open(tmp_path / "captioned.jpg"), np.int16)
    changed = np.abs(after - before).max(axis=2) > 60
    rows, columns = np.nonzero(changed)
    assert changed.sum() > 200
    assert rows.min() > 360 / 2 and columns.max() > 640 - 16 - 24  # at the bottom right


def test_the_pyav_example_captions_every_frame(tmp_path):
    subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                    "color=c=gray:size=320x240:rate=25", "-frames:v", "8", "-pix_fmt",
                    "yuv420p", "-c:v", "libx264", "in.mp4"], cwd=tmp_path, check=True)
    run(python_examples()[2], tmp_path)
    import av
    with av.open(str(tmp_path / "out.mp4")) as result:
        frames = [f.to_ndarray()[:240] for f in result.decode(video=0)]
    assert len(frames) == 8
    for luma in frames:
        bottom, top = luma[160:], luma[:120]
        assert (np.abs(bottom.astype(int) - 126) > 60).sum() > 100  # the caption
        assert (np.abs(top.astype(int) - 126) > 30).sum() == 0       # nothing above it


def test_the_benchmark_the_performance_section_names_runs(tmp_path):
    bench = README.parent / "bench" / "python_bench.py"
    assert f"bench/{bench.name}" in README.read_text()
    out = subprocess.run([sys.executable, str(bench), "--rounds", "1", "--calls", "4"],
                         cwd=tmp_path, check=True, capture_output=True, text=True,
                         timeout=120).stdout
    for line in ("textburn paint (laid out once)", "Pillow ImageDraw.text", "binding",
                 "8 threads"):
        assert line in out
