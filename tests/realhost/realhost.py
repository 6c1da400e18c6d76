#!/usr/bin/env python3
"""Makes the LMMS projects of the real-host test and checks their renders.

  realhost.py project TEMPLATE OUT [--plugin PATH]
      OUT is TEMPLATE with the effect's DLL path set to PATH; without
      --plugin, OUT has no effect at all (the unprocessed reference).
  realhost.py check PROJECT PLAIN.wav PROCESSED.wav
      Checks the two renders of PROJECT; prints PASS or FAIL lines, exits 1 on
      a failure.

Standard library only: CI machines start fresh.
"""

import math
import struct
import sys
import xml.etree.ElementTree as ET

RATE = 44100
# LMMS renders in periods of this many frames.
PERIOD = 256
TICKS_PER_BEAT = 48

TARGET = 0.5
# A sound is over when this much silence follows it.
GAP_FRAMES = RATE // 100
SILENT = 1e-4
# How much of the first sound the bound check skips: nothing. The attack is
# instant (a sample beyond the envelope becomes the envelope and so comes out
# at exactly the target), and LMMS hands the plug-in the render's first block
# (seen: the render through the DLL matched a model of the effect from frame
# 0 on). A skip would only hide a first block that passed the plug-in by.
SKIP_FRAMES = 0


def make_project(template, out, plugin):
    text = open(template, encoding="utf-8").read()
    head, sep, body = text.partition("<lmms-project")
    root = ET.fromstring(sep + body)
    for chain in root.iter("fxchain"):
        effects = [e for e in chain if e.tag == "effect" and e.get("name") == "vsteffect"]
        if not effects:
            continue
        for effect in effects:
            if plugin is None:
                chain.remove(effect)
                continue
            effect.find("vsteffectcontrols").set("plugin", plugin)
            for attribute in effect.iter("attribute"):
                if attribute.get("name") == "file":
                    attribute.set("value", plugin)
        left = sum(1 for e in chain if e.tag == "effect")
        chain.set("numofeffects", str(left))
        chain.set("enabled", "1" if left else "0")
    with open(out, "w", encoding="utf-8") as f:
        # LMMS wants the declaration and doctype that ElementTree drops.
        f.write(head)
        f.write(ET.tostring(root, encoding="unicode"))
        f.write("\n")


def expected_frames(project):
    """LMMS 1.2.2 renders up to one bar past the bar of the last note's end,
    in whole periods, rounded down (measured at 120 and 140 BPM: notes
    ending at 0.75, 1, 1.04, 2 and 2.08 bars gave 2, 2, 3, 3 and 4 bars)."""
    root = ET.parse(project).getroot()
    head = root.find("head")
    bpm = float(head.get("bpm"))
    ticks_per_bar = (TICKS_PER_BEAT * 4 * int(head.get("timesig_numerator"))
                     // int(head.get("timesig_denominator")))
    end = 0
    for pattern in root.iter("pattern"):
        start = int(pattern.get("pos"))
        for note in pattern.iter("note"):
            end = max(end, start + int(note.get("pos")) + int(note.get("len")))
    bars = -(-end // ticks_per_bar) + 1
    frames = bars * ticks_per_bar * RATE * 60.0 / (bpm * TICKS_PER_BEAT)
    return int(frames // PERIOD) * PERIOD


def read_wav(path):
    """Returns (channels of samples as floats in [-1, 1), tolerance): 32-bit
    float data exactly, 16-bit PCM with one step of tolerance for LMMS's
    rounding."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF WAVE file")
    fmt = None
    samples = None
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, pos)
        body = data[pos + 8:pos + 8 + size]
        if len(body) < size:
            raise ValueError(f"{path}: chunk {chunk!r} runs past the end")
        if chunk == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE and size >= 40:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    if rate != RATE or channels == 0:
        raise ValueError(f"{path}: {channels} channels at {rate} Hz, expected {RATE} Hz")
    if tag == 3 and bits == 32:
        count = len(samples) // 4
        values = struct.unpack(f"<{count}f", samples[:count * 4])
        tolerance = 0.0
    elif tag == 1 and bits == 16:
        count = len(samples) // 2
        values = [v / 32768.0 for v in struct.unpack(f"<{count}h", samples[:count * 2])]
        tolerance = 1.0 / 32768.0
    else:
        raise ValueError(f"{path}: format {tag} with {bits} bits is neither float 32 nor PCM 16")
    frames = count // channels
    return [list(values[c:frames * channels:channels]) for c in range(channels)], tolerance


def sounds(channels):
    """(first, end) frame ranges of the sounds, split by GAP_FRAMES of silence."""
    found = []
    first = last = None
    for i in range(len(channels[0])):
        if any(abs(ch[i]) > SILENT for ch in channels):
            if first is None or i - last > GAP_FRAMES:
                if first is not None:
                    found.append((first, last + 1))
                first = i
            last = i
    if first is not None:
        found.append((first, last + 1))
    return found


def check(project, plain_path, processed_path):
    failures = []
    plain, _ = read_wav(plain_path)
    processed, tolerance = read_wav(processed_path)
    want = expected_frames(project)
    for name, channels in (("unprocessed", plain), ("processed", processed)):
        if len(channels) != 2:
            failures.append(f"{name} render has {len(channels)} channels, expected 2")
        if len(channels[0]) != want:
            failures.append(f"{name} render has {len(channels[0])} frames, expected {want}")
    if failures:
        return failures

    # The fixture must show the effect: loud beyond the target, and quiet.
    parts = sounds(plain)
    peaks = [max(abs(v) for ch in plain for v in ch[a:b]) for a, b in parts]
    print("sounds (frames, unprocessed peak): "
          + ", ".join(f"{a}-{b} {p:.3f}" for (a, b), p in zip(parts, peaks)))
    if len(parts) < 2 or max(peaks) < 0.6 or min(peaks) > 0.25:
        failures.append(f"unprocessed render lacks a sound beyond 0.6 and one below 0.25: {peaks}")
        return failures

    difference = max(abs(p - q) for a, b in zip(plain, processed) for p, q in zip(a, b))
    print(f"largest difference processed - unprocessed: {difference:.6f}")
    if difference < 0.1:
        failures.append(f"processed render is (nearly) the unprocessed one: largest difference {difference}")

    bound = TARGET + tolerance
    skipped = range(parts[0][0], parts[0][0] + SKIP_FRAMES)
    for c, ch in enumerate(processed):
        outside = [(i, v) for i, v in enumerate(ch) if not abs(v) <= bound and i not in skipped]
        if outside:
            i, v = outside[0]
            worst = max(outside, key=lambda e: abs(e[1]) if math.isfinite(e[1]) else math.inf)
            failures.append(f"channel {c}: {len(outside)} samples lie outside +-{bound}: "
                            f"first at frame {i} ({v}), largest at frame {worst[0]} ({worst[1]})")

    # Every sound of the fixture is louder than the ones before it, so each
    # one's peaks are fresh attacks that the normaliser brings to the target
    # on both half-waves of both channels: (0.5 / p) * p is 0.5 within a
    # rounding of the double, which the narrowing to float removes.
    for c, ch in enumerate(processed):
        for a, b in parts:
            high, low = max(ch[a:b]), min(ch[a:b])
            print(f"channel {c}, frames {a}-{b}: processed peaks {high:+.7f} {low:+.7f}")
            if abs(high - TARGET) > 1e-6 + tolerance or abs(low + TARGET) > 1e-6 + tolerance:
                failures.append(f"channel {c}, frames {a}-{b}: peaks {high}, {low}, expected +-{TARGET}")
    return failures


def main(argv):
    if len(argv) >= 3 and argv[0] == "project":
        plugin = None
        if len(argv) == 5 and argv[3] == "--plugin":
            plugin = argv[4]
        elif len(argv) != 3:
            sys.exit(__doc__)
        make_project(argv[1], argv[2], plugin)
        return 0
    if len(argv) == 4 and argv[0] == "check":
        try:
            failures = check(*argv[1:])
        except (OSError, ValueError) as e:
            failures = [str(e)]
        for failure in failures:
            print(f"FAIL: {failure}")
        return 1 if failures else 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
