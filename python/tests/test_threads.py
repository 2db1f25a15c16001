"""Captions on several threads: each paints what it paints alone, and one caption shared by
threads that set its text and paint it is used by one at a time."""

import threading

import numpy as np

import textburn
from reference import noise


def run_all(workers):
    threads = [threading.Thread(target=w) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def test_threads_with_their_own_captions_paint_as_one_thread_does():
    texts = [f"Thread {i}: ǅ ж ק ক" for i in range(8)]
    alone = []
    for i, text in enumerate(texts):
        frame = noise((120, 320, 3), seed=i)
        textburn.Caption(text, size=30, outline=2, anchor="center").paint(frame, format="rgb")
        alone.append(frame)
    mismatches, errors = [], []

    def worker(i):
        def run():
            try:
                caption = textburn.Caption(size=30, outline=2, anchor="center")
                for round in range(24):
                    k = (i + round) % 8
                    caption.text = texts[k]
                    frame = noise((120, 320, 3), seed=k)
                    caption.paint(frame, format="rgb")
                    if not np.array_equal(frame, alone[k]):
                        mismatches.append((i, round))
            except Exception as e:  # reported below, on the main thread
                errors.append(e)
        return run

    run_all([worker(i) for i in range(8)])
    assert not errors
    assert not mismatches


def test_one_caption_shared_by_threads_paints_one_whole_text_at_a_time():
    texts = ["short", "a much longer line of text", "two\nlines", "ÄÖÜ"]
    outcomes = {}
    for text in texts:
        frame = np.zeros((60, 300), np.uint8)
        textburn.Caption(text, size=20).paint(frame, format="gray")
        outcomes[frame.tobytes()] = text
    shared = textburn.Caption(size=20)
    painted, errors = [], []

    def worker(i):
        def run():
            try:
                for round in range(50):
                    shared.text = texts[(i + round) % 4]
                    frame = np.zeros((60, 300), np.uint8)
                    shared.paint(frame, format="gray")
                    painted.append(frame.tobytes())
            except Exception as e:
                errors.append(e)
        return run

    run_all([worker(i) for i in range(4)])
    assert not errors
    assert len(painted) == 200
    assert all(p in outcomes for p in painted)


def test_closing_while_other_threads_paint_ends_them_with_value_errors():
    caption = textburn.Caption("closing", size=20)
    seen = []

    def painter():
        frame = np.zeros((40, 200, 3), np.uint8)
        try:
            for _ in range(100000):
                caption.paint(frame, format="rgb")
        except ValueError as e:
            seen.append(str(e))

    threads = [threading.Thread(target=painter) for _ in range(3)]
    for t in threads:
        t.start()
    caption.close()
    for t in threads:
        t.join()
    assert seen == ["the caption is closed"] * 3
