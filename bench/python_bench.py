#!/usr/bin/python3
"""The Python package beside the tools Python users burn text with, in one run:

  1. a 40-character anti-aliased caption with a 2-pixel outline into a 1920x1080 RGB NumPy
     array: textburn's paint (the caption laid out once; and with a new text every frame)
     against Pillow's ImageDraw.text with stroke_width=2 (only the draw call timed) and
     OpenCV's cv2.putText at a comparable height (anti-aliased; alone, and twice for an
     outline), when python3-opencv is installed (tools/install-deps bench);
  2. the binding's own cost per paint: paint() from Python against the C call looped in C on
     the same caption and frame;
  3. 8 threads painting their own captions into their own frames against one thread, by
     paint() from Python and, as the ceiling the machine gives, by the C call looped in C
     (the GIL released once per thread).

Rounds of every contender alternate, and each figure is the median of the rounds.

  PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py [--rounds N]
"""

import argparse
import os
import statistics
import threading
import time

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import textburn

try:
    import cv2
except ImportError:
    cv2 = None

TEXT = "Camera 2  The quick brown fox jumps 0042"
SIZE = 36
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WIDTH, HEIGHT = 1920, 1080
assert len(TEXT) == 40


def per_call(run, calls):
    start = time.perf_counter_ns()
    run(calls)
    return (time.perf_counter_ns() - start) / calls / 1000.0  # microseconds


def textburn_paint(calls, _state={}):
    if "caption" not in _state:
        _state["caption"] = textburn.Caption(TEXT, font_file=FONT, size=SIZE, outline=2,
                                             anchor="bottom", margins=(0, 0, 0, 40))
        _state["frame"] = np.full((HEIGHT, WIDTH, 3), 90, np.uint8)
    caption, frame = _state["caption"], _state["frame"]
    for _ in range(calls):
        caption.paint(frame, format="rgb")


def textburn_new_text(calls, _state={}):
    if "caption" not in _state:
        _state["caption"] = textburn.Caption(font_file=FONT, size=SIZE, outline=2,
                                             anchor="bottom", margins=(0, 0, 0, 40))
        _state["frame"] = np.full((HEIGHT, WIDTH, 3), 90, np.uint8)
        _state["texts"] = [TEXT[:-4] + f"{i:04d}" for i in range(100)]
    caption, frame, texts = _state["caption"], _state["frame"], _state["texts"]
    for i in range(calls):
        caption.text = texts[i % 100]
        caption.paint(frame, format="rgb")


def pillow_draw(calls, _state={}):
    if "draw" not in _state:
        _state["image"] = Image.new("RGB", (WIDTH, HEIGHT), (90, 90, 90))
        _state["draw"] = ImageDraw.Draw(_state["image"])
        _state["font"] = ImageFont.truetype(FONT, SIZE)
    draw, font = _state["draw"], _state["font"]
    total = 0
    for _ in range(calls):
        start = time.perf_counter_ns()
        draw.text((WIDTH // 2, HEIGHT - 40), TEXT, fill=(255, 255, 255), font=font,
                  anchor="md", stroke_width=2, stroke_fill=(0, 0, 0))
        total += time.perf_counter_ns() - start
    return total


def cv2_scale():
    """The font scale whose capital height matches the TrueType font's at SIZE pixels."""
    capital = ImageFont.truetype(FONT, SIZE).getbbox("H", anchor="ls")
    target = -capital[1]
    (_, height), _ = cv2.getTextSize("H", cv2.FONT_HERSHEY_SIMPLEX, 1.0, 2)
    return target / height


def cv2_put(calls, outline, _state={}):
    if "frame" not in _state:
        _state["frame"] = np.full((HEIGHT, WIDTH, 3), 90, np.uint8)
        _state["scale"] = cv2_scale()
    frame, scale = _state["frame"], _state["scale"]
    origin = (WIDTH // 2 - 400, HEIGHT - 40)
    for _ in range(calls):
        if outline:
            cv2.putText(frame, TEXT, origin, cv2.FONT_HERSHEY_SIMPLEX, scale, (0, 0, 0), 6,
                        cv2.LINE_AA)
        cv2.putText(frame, TEXT, origin, cv2.FONT_HERSHEY_SIMPLEX, scale, (255, 255, 255), 2,
                    cv2.LINE_AA)


def timed_pillow(calls):
    return pillow_draw(calls) / calls / 1000.0


def overhead(frame_shape, text, size, calls):
    caption = textburn.Caption(text, size=size, outline=2)
    frame = np.zeros(frame_shape, np.uint8)
    python = per_call(lambda n: [caption.paint(frame, format="rgb") for _ in range(n)], calls)
    c = caption._time_c_paints(frame, "rgb", calls) / calls * 1e6
    return python, c


def threads_round(threads, paints, c_loop=False):
    captions = [textburn.Caption(TEXT[:-4] + f"{i:04d}", font_file=FONT, size=SIZE, outline=2,
                                 anchor="bottom", margins=(0, 0, 0, 40)) for i in range(threads)]
    frames = [np.full((HEIGHT, WIDTH, 3), 90, np.uint8) for _ in range(threads)]
    barrier = threading.Barrier(threads + 1)

    def work(i):
        barrier.wait()
        if c_loop:
            captions[i]._time_c_paints(frames[i], "rgb", paints)
            return
        for _ in range(paints):
            captions[i].paint(frames[i], format="rgb")

    workers = [threading.Thread(target=work, args=(i,)) for i in range(threads)]
    for w in workers:
        w.start()
    barrier.wait()
    start = time.perf_counter_ns()
    for w in workers:
        w.join()
    seconds = (time.perf_counter_ns() - start) / 1e9
    return threads * paints / seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--calls", type=int, default=200, help="calls per round and contender")
    args = parser.parse_args()

    contenders = {
        "textburn paint (laid out once)": lambda: per_call(textburn_paint, args.calls),
        "textburn text set + paint": lambda: per_call(textburn_new_text, args.calls),
        "Pillow ImageDraw.text stroke_width=2": lambda: timed_pillow(max(args.calls // 4, 10)),
    }
    if cv2 is not None:
        contenders["cv2.putText LINE_AA"] = lambda: per_call(
            lambda n: cv2_put(n, outline=False), args.calls)
        contenders["cv2.putText LINE_AA, outlined (2 calls)"] = lambda: per_call(
            lambda n: cv2_put(n, outline=True), args.calls)
    for run in contenders.values():
        run()  # warm: fonts loaded, caches filled
    figures = {name: [] for name in contenders}
    for _ in range(args.rounds):
        for name, run in contenders.items():
            figures[name].append(run())
    print(f"textburn {textburn.LIBRARY_VERSION}; Pillow {Image.__version__}; "
          f"OpenCV {cv2.__version__ if cv2 else 'not installed'}; load average "
          f"{' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    print(f"1. {len(TEXT)} characters, {SIZE} px, 2 px outline, into {WIDTH}x{HEIGHT} RGB "
          f"(median of {args.rounds} rounds, us per call)")
    ours = statistics.median(figures["textburn paint (laid out once)"])
    for name, values in figures.items():
        median = statistics.median(values)
        print(f"   {name:42s} {median:9.2f} us   {median / ours:6.2f}x textburn's paint")

    print("2. the binding's own cost: paint() from Python against the C call looped in C")
    for label, shape, text, size in [("a 2-character caption into 64x32", (32, 64, 3), "Hi", 16),
                                     (f"the caption above into {WIDTH}x{HEIGHT}",
                                      (HEIGHT, WIDTH, 3), TEXT, SIZE)]:
        rows = [overhead(shape, text, size, 20000 if shape[0] < 100 else args.calls)
                for _ in range(args.rounds)]
        python = statistics.median(r[0] for r in rows)
        c = statistics.median(r[1] for r in rows)
        print(f"   {label:42s} paint() {python:8.3f} us, C call {c:8.3f} us, "
              f"binding {python - c:6.3f} us")

    print("3. threads painting their own captions into their own 1920x1080 frames")
    for label, c_loop in (("paint() from Python", False), ("the C call looped in C", True)):
        one, eight = [], []
        for _ in range(args.rounds):
            one.append(threads_round(1, args.calls * 4, c_loop))
            eight.append(threads_round(8, args.calls * 4, c_loop))
        one, eight = statistics.median(one), statistics.median(eight)
        print(f"   {label:24s} 1 thread {one:8.0f} paints/s, 8 threads {eight:8.0f} paints/s: "
              f"{eight / one:.2f}x")
    print(f"   ({os.cpu_count()} processors, load average now "
          f"{' '.join(f'{x:.1f}' for x in os.getloadavg())})")

if __name__ == "__main__":
    main()
