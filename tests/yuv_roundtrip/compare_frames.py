#!/usr/bin/env python3
"""compare_frames.py FORMAT WIDTH HEIGHT SOURCE PAINTED EXTENTS

Every frame not listed in EXTENTS must be byte for byte the source frame. Each listed frame
must differ from its source, and only in samples inside the caption's extent (chroma: the
samples whose 2x2 block meets it)."""
import sys


def main():
    fmt, width, height, source, painted, extents = sys.argv[1:]
    width, height = int(width), int(height)
    size = 1 if fmt == "yuv420p" else 2
    cw, ch = (width + 1) // 2, (height + 1) // 2
    planes = [(width, height, 1), (cw, ch, 2), (cw, ch, 2)]
    frame_bytes = sum(w * h for w, h, _ in planes) * size
    boxes = {}
    with open(extents) as f:
        for line in f:
            n, x, y, w, h = map(int, line.split())
            boxes[n] = (x, y, w, h)
    src = open(source, "rb").read()
    out = open(painted, "rb").read()
    if len(src) != len(out) or len(src) % frame_bytes or not src:
        sys.exit(f"sizes differ or are not whole frames: {len(src)} and {len(out)}")
    frames = len(src) // frame_bytes
    failures = []
    for n in range(frames):
        a = src[n * frame_bytes:(n + 1) * frame_bytes]
        b = out[n * frame_bytes:(n + 1) * frame_bytes]
        if n not in boxes:
            if a != b:
                first = next(k for k in range(frame_bytes) if a[k] != b[k])
                failures.append(f"frame {n} was not painted but byte {first} changed")
            continue
        if a == b:
            failures.append(f"frame {n} was painted but is unchanged")
            continue
        x, y, w, h = boxes[n]
        offset = 0
        for p, (pw, ph, scale) in enumerate(planes):
            # Samples of this plane that the extent reaches.
            x0, y0 = x // scale, y // scale
            x1, y1 = (x + w - 1) // scale, (y + h - 1) // scale
            for row in range(ph):
                start = offset + row * pw * size
                ra, rb = a[start:start + pw * size], b[start:start + pw * size]
                if ra == rb:
                    continue
                for col in range(pw):
                    k = col * size
                    if ra[k:k + size] != rb[k:k + size] and not (x0 <= col <= x1 and y0 <= row <= y1):
                        failures.append(f"frame {n} plane {p} sample {col},{row} changed outside "
                                        f"the extent {x},{y} {w}x{h}")
                        break
            offset += pw * ph * size
    painted_count = sum(1 for n in boxes if n < frames)
    print(f"{fmt}: {frames} frames, {painted_count} painted, {len(failures)} faults")
    for failure in failures[:20]:
        print(failure)
    sys.exit(1 if failures or painted_count != len(boxes) else 0)


main()
