#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tabulon developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks a recording in which the loop was replaced by another while the transport rolled.

Usage: jack_handover.py OLD.wav NEW.wav BEATS BPM RECORDING.wav
OLD and NEW are the two loops (one pass each, BEATS beats long, at the recording's rate);
the transport rolled from frame 0 at BPM. The recording is placed against OLD's first
onset; from there every frame must be OLD at the transport's beat (the player reads a loop at
beat / BEATS of its length) up to the hand-over, then lie between OLD and NEW for no longer
than the crossfade, then be NEW to the end: no restart, no jump, no click. Prints one line;
exits 1 on a failure.
"""
import math
import struct
import sys
import wave

# 16-bit steps, plus a share of the value: the float round trip, the recorder's scaling and
# the player's cubic reading of a loop at another tempo in single precision.
TOLERANCE = 3
RELATIVE = 0.002
CROSSFADE_SECONDS = 0.005


def read_left(path):
    with wave.open(path, "rb") as w:
        channels, width, rate, count = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(count)
    if width != 2:
        sys.exit(f"{path}: 16-bit samples expected")
    return list(struct.unpack(f"<{count * channels}h", raw)[0::channels]), rate


def hermite(loop, at):
    """The loop's value at fractional frame `at`, the player's cubic through four frames."""
    n = len(loop)
    whole = math.floor(at)
    t = at - whole
    i1 = whole % n
    y0, y1, y2, y3 = loop[(i1 - 1) % n], loop[i1], loop[(i1 + 1) % n], loop[(i1 + 2) % n]
    a = -0.5 * y0 + 1.5 * y1 - 1.5 * y2 + 0.5 * y3
    b = y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3
    d = -0.5 * y0 + 0.5 * y2
    return ((a * t + b) * t + d) * t + y1


def first_onset(samples):
    floor = (max(abs(v) for v in samples) or 1) / 20
    return next(i for i, v in enumerate(samples) if abs(v) > floor)


def main():
    old, rate = read_left(sys.argv[1])
    new, _ = read_left(sys.argv[2])
    beats, bpm = float(sys.argv[3]), float(sys.argv[4])
    recording, rec_rate = read_left(sys.argv[5])
    if rec_rate != rate:
        sys.exit("the loops and the recording must share a rate")
    frames_per_beat = rate * 60.0 / bpm
    # The old loop's first onset, in the old loop and in the recording, places the transport's
    # frame 0 in the recording.
    beat0 = first_onset(old) / len(old) * beats
    start = first_onset(recording) - round(beat0 * frames_per_beat)
    last = max(i for i, v in enumerate(recording) if v != 0)

    fade = round(CROSSFADE_SECONDS * rate)
    handover = None
    bad = []
    for i in range(max(start, 0), last + 1):
        beat = ((i - start) / frames_per_beat) % beats
        a = hermite(old, beat / beats * len(old))
        b = hermite(new, beat / beats * len(new))
        v = recording[i]
        is_old = abs(v - a) <= TOLERANCE + RELATIVE * abs(a)
        is_new = abs(v - b) <= TOLERANCE + RELATIVE * abs(b)
        if is_old and (handover is None or is_new):
            continue
        if handover is None:
            handover = i  # the first frame that is not the old loop
        slack = TOLERANCE + RELATIVE * max(abs(a), abs(b))
        between = min(a, b) - slack <= v <= max(a, b) + slack
        if is_new or (i - handover <= fade and between):
            continue
        bad.append(i)
    problems = []
    if handover is None:
        problems.append("the new loop was never heard")
    if bad:
        problems.append(f"{len(bad)} frames are not where the loops put them (first at "
                        f"{(bad[0] - start) / rate:.4f} s)")
    where = f"{(handover - start) / rate:.3f} s" if handover is not None else "-"
    print(f"hand-over at {where}, {last - start + 1} frames checked against a crossfade of {fade} frames: "
          + ("; ".join(problems) if problems else "phase kept, no click"))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
