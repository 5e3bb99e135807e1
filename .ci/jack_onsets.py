#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tabulon developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares the onsets jack_rec recorded from Tabulon's ports with those the rhythm puts
at the JACK transport's positions.

Usage: jack_onsets.py LOOP.wav BEATS RECORDING.wav PERIOD SEGMENT...
A SEGMENT is FRAME@BPM: the transport rolled from FRAME at BPM (JACK's own transport master
counts beats from frame 0 at its tempo). The recording starts at a period's first frame, and
so does every transport change, so each segment lies in the recording at a whole number of
periods; the one that matches most onsets is taken. Prints one line per scenario: onsets
matched, the largest error in frames; exits 1 when an onset is further than 2 frames from
where the rhythm puts it, or too few onsets were heard.
"""
import os
import struct
import sys
import wave

TOLERANCE = 2.0


def read_left(path):
    with wave.open(path, "rb") as w:
        channels, width, rate, count = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(count)
    if width != 2:
        sys.exit(f"{path}: 16-bit samples expected")
    values = struct.unpack(f"<{count * channels}h", raw)
    return list(values[0::channels]), rate


def onsets(samples, circular=False, gap=3000):
    """Each hit's first frame at a third of its own peak, a hit being the first frame above a
    twentieth of the loudest after a quiet stretch: the same point of every hit whatever its
    loudness, in the rendered loop and in the recording alike."""
    n = len(samples)
    floor = (max(abs(v) for v in samples) or 1) / 20
    loud = [i for i, v in enumerate(samples) if abs(v) > floor]
    found = []
    for k, i in enumerate(loud):
        previous = loud[k - 1] if k > 0 else (loud[-1] - n if circular and loud else None)
        if previous is not None and i - previous <= gap:
            continue
        window = [abs(samples[(i + d) % n]) for d in range(600)] if circular else \
            [abs(v) for v in samples[i:i + 600]]
        third = max(window) / 3
        found.append(i + next(d for d, v in enumerate(window) if v >= third))
    return found


def main():
    loop_path, beats, rec_path, period = sys.argv[1], float(sys.argv[2]), sys.argv[3], int(sys.argv[4])
    segments = [(int(s.split("@")[0]), float(s.split("@")[1])) for s in sys.argv[5:]]
    loop, loop_rate = read_left(loop_path)
    recording, rate = read_left(rec_path)
    loop_beats = [o / len(loop) * beats for o in onsets(loop, circular=True)]
    heard = onsets(recording)
    if len(heard) < 3:
        print(f"only {len(heard)} onsets heard")
        return 1

    # Each segment takes the onsets its best placement explains (within 50 frames); the
    # next segment places itself among those left.
    errors = [None] * len(heard)
    placements = []
    for frame, bpm in segments:
        per_beat = 60.0 * rate / bpm
        span = len(recording) + period
        expected = []
        m = int(frame / per_beat // beats)
        while not expected or expected[-1] <= span:
            for b in loop_beats:
                tf = (m * beats + b) * per_beat
                if tf >= frame:
                    expected.append(tf - frame)
            m += 1
        left = [j for j in range(len(heard)) if errors[j] is None]
        best = None
        candidates = {round((heard[j] - e) / period) for j in left for e in expected}
        for c in sorted(candidates):
            shifted = [e + c * period for e in expected]
            errs = {j: min(abs(heard[j] - s) for s in shifted) for j in left}
            close = [e for e in errs.values() if e <= TOLERANCE]
            # Most onsets explained, then the smallest errors (a pattern may repeat nearby).
            score = (len(close), -sum(close))
            if best is None or score > best[0]:
                best = (score, errs, shifted)
        if best is None:
            print(f"the transport from frame {frame} at {bpm} was not heard")
            return 1
        placements.append(best[2])
        explained = 0
        for j, e in best[1].items():
            if e <= TOLERANCE:
                errors[j] = e
                explained += 1
        # Every stretch of the transport must be heard, or a silent output would pass.
        if explained < 2:
            print(f"the transport from frame {frame} at {bpm} was not heard")
            return 1
    # What no placement explains within the tolerance: its distance to the nearest, reported.
    for j, e in enumerate(errors):
        if e is None and placements:
            near = min(abs(heard[j] - s) for c in placements for s in c)
            if near <= 50:
                errors[j] = near
    if os.environ.get("JACK_ONSETS_VERBOSE"):
        print("loop beats", [round(b, 4) for b in loop_beats])
        print("heard", heard)
        print("errors", errors)
    missing = sum(1 for e in errors if e is None)
    matched = [e for e in errors if e is not None]
    worst = max(matched) if matched else float("inf")
    print(f"{len(heard)} onsets, {missing} unexplained, largest error {worst:.2f} frames")
    return 0 if missing == 0 and worst <= TOLERANCE else 1


if __name__ == "__main__":
    sys.exit(main())
