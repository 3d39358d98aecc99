#!/usr/bin/python3
"""Charts generated songs with the chart tool and with tools/reference_chart.py and compares them.

The reference is a second implementation of the analysis written separately from the C++ one, so
agreement means both carry out every step of the analysis alike. The two cannot agree to the last bit:
the chart tool's FFT is FFTW in single precision, the reference's is numpy's in double, rounded to
single precision. Features that sit exactly on a decision boundary (a threshold comparison, a steady
band, the loudness gate) may therefore rarely come out the other way, and from the first such flip
on the random lane draws of the two are out of step. So the check is, per song and difficulty:

  * note times, types and long-note durations: all but 2% of the notes of either chart (and never
    fewer than all but 2 notes) are matched one to one by a note of the other at the same time
    (within 1e-4 s) with the same type and long-note duration (within 1e-4 s), the matched times show
    no offset, and the note counts differ by no more than that;
  * lanes: up to the first note where times, types or durations part, every lane is the same (both
    sides draw from a Mersenne Twister with the same seed), and that exact stretch covers at least
    the first 40 notes (the first half of a shorter chart);
  * the chart file's other members: empty lists for the other difficulties and the bar lines, and
    the song's duration.

In practice the charts so far agree bit for bit; the margins are there so that a flip on a boundary
does not fail the test, while a step done differently by the two sides shows up as lost notes, a
time offset or a lane that parts early. Agreement only means something for decisions the songs
reach, so the reference counts how often each decision of the analysis went each way, and the test
requires the generated songs to reach every one of REQUIRED_DECISIONS. With --demo, the demo song
is compared too (real music, and the MP3 path of the chart tool).

Usage: compare_with_reference.py --chart-tool PATH [--reference PATH] [--demo song.mp3] [--work-dir DIR]
"""

import argparse
import collections
import json
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_REFERENCE = os.path.normpath(os.path.join(HERE, "..", "..", "tools", "reference_chart.py"))
DIFFICULTIES = ["easy", "normal", "hard", "crazy"]
TIME_TOLERANCE = 1e-4
MAX_UNMATCHED_SHARE = 0.02   # of the notes of a chart, but at least MIN_UNMATCHED_ALLOWANCE notes
MIN_UNMATCHED_ALLOWANCE = 2
MIN_EXACT_PREFIX = 40        # notes, or half the chart when it is shorter
SEED = 20261223


# --- generated songs ---------------------------------------------------------------------------

def band_noise(rng, length, rate, low, high):
    """White noise limited to [low, high] Hz, unit standard deviation."""
    spectrum = np.fft.rfft(rng.standard_normal(length))
    freqs = np.fft.rfftfreq(length, 1.0 / rate)
    spectrum[(freqs < low) | (freqs > high)] = 0
    noise = np.fft.irfft(spectrum, length)
    return noise / (np.std(noise) + 1e-12)


def add(track, start, sound):
    begin = int(start)
    end = min(len(track), begin + len(sound))
    if end > begin:
        track[begin:end] += sound[: end - begin]


def make_song(seed, rate, channels, seconds):
    """A drum-and-tone piece with every situation the detector distinguishes: broadband hits, low and
    mid hits alone and together (double notes), held tones of many lengths (long notes that stand or
    are cancelled), a quiet pad with soft hits near the loudness limits, an overloaded tone, silence."""
    rng = np.random.default_rng(seed)
    length = int(seconds * rate)
    t = np.arange(length) / rate
    left = np.zeros(length)
    right = np.zeros(length)

    # Quiet pad through the whole song, louder in the middle third.
    pad = sum(a * np.sin(2 * np.pi * f * t + rng.uniform(0, 6.28))
              for f, a in ((220, 0.01), (1650, 0.003), (3300, 0.0015), (4950, 0.001), (7100, 0.0005)))
    swell = 1.0 + 2.0 * ((t > seconds / 3) & (t < 2 * seconds / 3))
    left += pad * swell
    right += pad * swell * 0.8

    # A fixed opening. A short burst in the last 512 kept samples before 2.0 s: with 25600 Hz audio
    # frames of every window size end at exactly 2.0 s, and a peak there must not count. Then a loud
    # low+mid hit (a double note that opens the chart) and a hit close after it.
    factor = 4 if rate > 50000 else 2 if rate > 30000 else 1
    burst_size = int(0.01 * rate)
    burst = 0.5 * np.exp(-np.arange(burst_size) / (0.002 * rate)) * band_noise(rng, burst_size, rate, 500, rate / 2)
    add(left, int(2.0 * rate) - 500 * factor, burst)
    add(right, int(2.0 * rate) - 500 * factor, burst)
    size = int(0.3 * rate)
    envelope = np.exp(-np.arange(size) / (0.04 * rate))
    pair = 0.5 * envelope * (band_noise(rng, size, rate, 1100, 2500) + band_noise(rng, size, rate, 3300, 6400))
    add(left, 2.4 * rate, pair)
    add(right, 2.4 * rate, pair)
    hit = 0.4 * envelope * band_noise(rng, size, rate, 100, rate / 2)
    add(left, 2.85 * rate, hit)
    add(right, 2.85 * rate, hit)

    # Random hits up to `end`, then a sweep of isolated soft hits that walks through the loudness
    # limits of every difficulty.
    end = seconds - 7.5 if seconds >= 12 else seconds - 2.0
    beat = 0.25
    time = 3.3
    while time < end:
        kind = rng.choice(["broad", "low", "mid", "both", "tone", "soft", "rest"],
                          p=[0.15, 0.15, 0.15, 0.15, 0.2, 0.15, 0.05])
        start = int((time + rng.uniform(-0.03, 0.03)) * rate)
        decay = rng.uniform(0.03, 0.12)
        size = int(rate * 0.4)
        envelope = np.exp(-np.arange(size) / (decay * rate))
        gain = rng.uniform(0.15, 0.6)
        pan = rng.uniform(0.3, 1.0)
        sound = None
        if kind == "broad":
            sound = gain * envelope * band_noise(rng, size, rate, 100, rate / 2)
        elif kind == "low":
            sound = gain * envelope * band_noise(rng, size, rate, 1100, 2500)
        elif kind == "mid":
            sound = gain * envelope * band_noise(rng, size, rate, 3300, 6400)
        elif kind == "both":
            sound = gain * envelope * (band_noise(rng, size, rate, 1100, 2500) + band_noise(rng, size, rate, 3300, 6400))
        elif kind == "soft":
            # Near the loudness limits: soft broad hits, and quiet narrow low+mid pairs.
            if rng.uniform() < 0.5:
                sound = np.exp(rng.uniform(np.log(0.004), np.log(0.05))) * envelope * \
                    band_noise(rng, size, rate, 900, 8000)
            else:
                sound = rng.uniform(0.012, 0.03) * envelope * \
                    (band_noise(rng, size, rate, 1300, 1900) + band_noise(rng, size, rate, 3400, 4000))
        elif kind == "tone":
            # A struck, then held tone in the middle bands; lengths from far too short to long.
            hold = rng.choice([0.15, 0.3, 0.5, 0.8, 1.4, 2.2, 3.0])
            hold_size = int(hold * rate)
            tt = np.arange(hold_size) / rate
            freq = rng.uniform(3500, 6200)
            level = rng.uniform(0.05, 0.25)
            tone = level * (np.sin(2 * np.pi * freq * tt) + 0.5 * np.sin(2 * np.pi * (freq * 1.18) * tt))
            tone *= np.minimum(1.0, (hold_size - np.arange(hold_size)) / (0.01 * rate))  # short release
            click = np.zeros(hold_size)
            click_size = min(hold_size, int(0.05 * rate))
            click[:click_size] = gain * np.exp(-np.arange(click_size) / (0.015 * rate)) * \
                band_noise(rng, click_size, rate, 800, rate / 2)
            sound = tone + click
            # Low hits over most held tones: notes made while a long note runs.
            if hold >= 0.5 and rng.uniform() < 0.8:
                hit_size = int(0.2 * rate)
                hit_envelope = np.exp(-np.arange(hit_size) / (0.03 * rate))
                at = rng.uniform(0.15, 0.3)
                while at < hold - 0.2:
                    hit = rng.uniform(0.1, 0.4) * hit_envelope * band_noise(rng, hit_size, rate, 1100, 2400)
                    add(sound, at * rate, hit)
                    at += rng.uniform(0.12, 0.4)
            time += hold
        if sound is not None:
            add(left, start, sound)
            add(right, start, sound * pan)
        time += beat * rng.choice([1, 1, 1, 2, 0.5])

    size = int(0.4 * rate)
    envelope = np.exp(-np.arange(size) / (0.05 * rate))
    for step, time in enumerate(np.arange(end + 0.3, seconds - 2.0, 0.45)):
        if step % 2 == 0:
            gain = 0.003 * 5.0 ** (step / 12)
            sound = gain * envelope * band_noise(rng, size, rate, 900, 8000)
        else:
            gain = 0.008 * 4.0 ** (step / 12)
            sound = gain * envelope * (band_noise(rng, size, rate, 1300, 1900) + band_noise(rng, size, rate, 3400, 4000))
        add(left, time * rate, sound)
        add(right, time * rate, sound)

    # An overloaded tone (above the magnitude limit in the easy windows), which then goes on softer
    # under a few hits: in the first frames after the drop, the tone's bins still count as
    # overloaded through the frame before and take no part in the features.
    start = int(end * 0.55 * rate)
    size = int(1.2 * rate)
    level = np.where(np.arange(size) < size // 2, 0.95, 0.35)
    loud = level * np.sin(2 * np.pi * 4306.6 * np.arange(size) / rate)
    for at in (0.3, 0.6, 0.9):
        add(loud, at * rate, 0.3 * envelope[: int(0.2 * rate)] * band_noise(rng, int(0.2 * rate), rate, 900, 3000))
    add(left, start, loud)
    add(right, start, loud)

    # A stretch of digital silence.
    quiet = slice(int(end * 0.4 * rate), int(end * 0.4 * rate) + int(0.8 * rate))
    left[quiet] = 0
    right[quiet] = 0

    # A struck tone held to the very end: the long note still runs when the song ends.
    tail = int(1.7 * rate)
    tt = np.arange(tail) / rate
    held = 0.2 * np.sin(2 * np.pi * 4800 * tt) + 0.4 * np.exp(-tt / 0.02) * band_noise(rng, tail, rate, 800, rate / 2)
    add(left, length - tail, held)
    add(right, length - tail, held)

    tracks = [left, right][:channels]
    # Channels after the first two take no part in the analysis: fill them with loud hits of their own.
    for _ in range(channels - 2):
        decoy = np.zeros(length)
        for time in np.arange(2.1, seconds, 0.37):
            add(decoy, time * rate, 0.8 * envelope * band_noise(rng, len(envelope), rate, 100, rate / 2))
        tracks.append(decoy)
    mix = np.stack(tracks, axis=1)
    return np.clip(np.round(mix * 32767), -32768, 32767).astype("<i2")


def write_wav(path, rate, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(samples.shape[1])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


# Decisions of the analysis (as the reference counts them) that the songs must reach at least once.
REQUIRED_DECISIONS = [
    "bins over the limit", "gate closed", "peak before 2 s", "peak at exactly 2 s",
    "band 1 peak", "band 2 peak", "band 3 peak", "band 4 peak", "band 5 peak", "band 6 peak",
    "easy: band flux falls, total flux does not", "louder frame is M", "louder frame is P",
    "loudness accepted", "loudness rejected", "middle loudness accepted", "middle loudness rejected",
    "long note starts", "long note goes on", "long note too short", "long note stands", "long note runs at the end",
    "candidate after lane 0", "candidate after lane 1", "candidate after lane 2", "candidate after lane 3",
    "first lane free", "first lane beside the last", "first lane after a double note",
    "first lane beside an opening double note",
    "second lane random", "second lane close after the last", "double note too quiet",
    "song scaled to full level", "song analysed at its own level",
]

def make_edge_song():
    """22050 Hz mono, built frame by frame on the 2048-sample grid of the easy windows (and so on the
    grids of every window size), with no pad: isolated events whose outcome hangs on one detail each,
    so a detail done differently changes a note for certain.

    * An overloaded tone that drops to a softer level at a frame boundary, with a click in the last
      loud frame: the note of the click is followed by the first soft frame, whose tone bin still
      counts as overloaded through the frame before, so that frame's band energy lacks the tone and
      no long note starts (counting the bin would make the two frames steady and start one).
    * A click, then ten easy frames later a chord of tones periodic in every window size that lasts
      two windows: its two frames are identical, so their total energies tie and the louder frame is
      the earlier one, which puts the chord less than 1 s after the click (the lane beside the last
      one), where the later frame would be 1 s or more away (any lane).
    * Quiet low+mid pairs of rising level, each starting on a frame boundary: only those whose louder
      frame's total energy exceeds 0.01 get their second note.
    """
    rate, n = 22050, 2048
    frames = 190
    track = np.zeros(frames * n)
    rng = np.random.default_rng(SEED)
    index = np.arange(len(track))

    def frame_start(k):  # first sample of the frame whose window ends at k * n
        return (k - 1) * n

    def click(k, gain, decay=0.01):
        size = int(0.03 * rate)
        add(track, frame_start(k), gain * np.exp(-np.arange(size) / (decay * rate)) *
            band_noise(rng, size, rate, 500, rate / 2))

    # Overloaded tone (bin 400 of the easy window, magnitude ~10.9) over frames 30..39, softer (~4.1)
    # over frames 40..55.
    tone = np.sin(2 * np.pi * 400 * index / n)
    level = np.zeros(len(track))
    level[frame_start(30):frame_start(40)] = 0.8
    level[frame_start(40):frame_start(56)] = 0.3
    track += level * tone
    click(39, 0.05)

    # The click and the chord ten frames later.
    click(66, 0.3)
    chord = sum(0.05 * np.sin(2 * np.pi * b * index / n) for b in (152, 252, 352, 452, 552, 652))
    track[frame_start(76):frame_start(78)] += chord[frame_start(76):frame_start(78)]

    # Quiet pairs from frame 90, every 6 frames.
    size = int(0.2 * rate)
    envelope = np.exp(-np.arange(size) / (0.05 * rate))
    for step in range(14):
        gain = 0.02 * 5.0 ** (step / 13)
        pair = gain * envelope * (band_noise(rng, size, rate, 1300, 1900) + band_noise(rng, size, rate, 3400, 4000))
        add(track, frame_start(90 + 6 * step), pair)

    return rate, np.clip(np.round(track * 32767), -32768, 32767).astype("<i2")[:, None]


SONGS = [
    # name, rate, channels, seconds
    ("stereo-44k", 44100, 2, 30.0),
    ("mono-22k", 22050, 1, 20.0),
    ("stereo-48k", 48000, 2, 10.0),
    ("mono-25.6k", 25600, 1, 8.0),
    ("3-channel-44k", 44100, 3, 8.0),
    ("mono-96k", 96000, 1, 8.0),
]

# Quiet copies of songs above (name, index in SONGS, level in dB): analysed as if at full level. The
# 3-channel song's peak is in its third channel, which the mix leaves out.
QUIET_SONGS = [
    ("stereo-44k-at-minus-15-dB", 0, -15.0),
    ("mono-22k-at-minus-40-dB", 1, -40.0),
    ("3-channel-44k-at-minus-9-dB", 4, -9.0),
]


# --- the MP3 stream -----------------------------------------------------------------------------

MP3_DECODER_DELAY = 529  # samples every Layer III decoder adds in front, cut with the encoder's delay


def lame_encoder_delay(path):
    """The encoder delay in the LAME tag of an MP3's info frame, or None without one."""
    with open(path, "rb") as f:
        head = f.read(64 * 1024)
    start = 0
    if head[:3] == b"ID3" and len(head) >= 10:
        start = 10 + ((head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 | (head[9] & 0x7F))
    window = head[start:start + 2048]
    tag = max(window.find(b"Info"), window.find(b"Xing"))
    lame = window.find(b"LAME", tag) if tag >= 0 else -1
    if lame < 0 or lame + 24 > len(window):
        return None
    return (window[lame + 21] << 4) | (window[lame + 22] >> 4)


def mp3_pieces(path, rate):
    """The --pieces of the reference for an MP3: the game decodes it one frame per call, and with
    a LAME tag the first frame comes out shortened by the encoder and decoder delays."""
    every = 1152 if rate >= 32000 else 576
    delay = lame_encoder_delay(path)
    cut = 0 if delay is None else delay + MP3_DECODER_DELAY
    return f"{every - cut % every},{every}"


def read_wav_rate(path):
    with wave.open(path, "rb") as w:
        return w.getframerate()


# --- charting ----------------------------------------------------------------------------------

def chart_with_tool(tool, wav, difficulty, out, data_dir, seed):
    env = dict(os.environ, VEXATUNE_CHART_SEED=str(seed))
    done = subprocess.run([tool, "--quiet", "--difficulty", difficulty, "--out", out, "--data-dir", data_dir, wav],
                          env=env, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"chart tool failed on {wav} ({difficulty}): {done.stderr.strip()}")
    with open(out) as f:
        return json.load(f)


def chart_with_reference(reference, wav, difficulty, seed, branches_file, extra_args=()):
    done = subprocess.run(["/usr/bin/python3", reference, "--difficulty", difficulty, "--seed", str(seed),
                           "--branches", branches_file, *extra_args, wav], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"reference failed on {wav} ({difficulty}): {done.stderr.strip()}")
    with open(branches_file) as f:
        return json.loads(done.stdout), f.read()


# --- comparison --------------------------------------------------------------------------------

def same_note(a, b):
    return (abs(a["timestamp"] - b["timestamp"]) <= TIME_TOLERANCE and a["noteType"] == b["noteType"]
            and abs(a["longNoteDuration"] - b["longNoteDuration"]) <= TIME_TOLERANCE)


def match_notes(ref, cpp):
    """Pairs the notes of two time-ordered charts one to one by time (notes of a double note share a
    time and pair in order). Returns the pairs of indexes whose notes agree in type and duration."""
    pairs = []
    i = j = 0
    while i < len(ref) and j < len(cpp):
        dt = ref[i]["timestamp"] - cpp[j]["timestamp"]
        if abs(dt) <= TIME_TOLERANCE:
            if same_note(ref[i], cpp[j]):
                pairs.append((i, j))
            i += 1
            j += 1
        elif dt < 0:
            i += 1
        else:
            j += 1
    return pairs


def compare(label, ref_file, cpp_file, difficulty, strict=False):
    """Returns (list of failure texts, summary line). Strict: every note must agree, lanes included."""
    failures = []
    ref, cpp = ref_file[difficulty], cpp_file[difficulty]
    for member in DIFFICULTIES + ["bar"]:
        if member != difficulty and cpp_file.get(member) != []:
            failures.append(f"{label}: chart file member \"{member}\" should be an empty list")
    if abs(cpp_file.get("duration", -1) - ref_file["duration"]) > 1e-3:
        failures.append(f"{label}: duration {cpp_file.get('duration')} s, expected {ref_file['duration']} s")

    total = max(len(ref), len(cpp))
    pairs = match_notes(ref, cpp)
    rate = len(pairs) / total if total else 1.0
    allowance = 0 if strict else max(MIN_UNMATCHED_ALLOWANCE, int(MAX_UNMATCHED_SHARE * total))
    if total == 0:
        failures.append(f"{label}: no notes at all; the song should give notes")
    if total - len(pairs) > allowance:
        failures.append(f"{label}: only {len(pairs)} of {total} notes agree in time, type and duration "
                        f"({rate:.1%}; at most {allowance} may differ)")
    if abs(len(ref) - len(cpp)) > allowance:
        failures.append(f"{label}: {len(cpp)} notes from the chart tool, {len(ref)} from the reference")
    offsets = [cpp[j]["timestamp"] - ref[i]["timestamp"] for i, j in pairs]
    mean_offset = float(np.mean(offsets)) if offsets else 0.0
    if abs(mean_offset) > 1e-6:
        failures.append(f"{label}: matched note times are offset by {mean_offset:.3g} s on average")

    prefix = 0
    while prefix < min(len(ref), len(cpp)) and same_note(ref[prefix], cpp[prefix]):
        prefix += 1
    lane_mismatch = next((k for k in range(prefix) if ref[k]["laneIndex"] != cpp[k]["laneIndex"]), None)
    if lane_mismatch is not None:
        k = lane_mismatch
        failures.append(f"{label}: note {k} at {cpp[k]['timestamp']:.6f} s is in lane {cpp[k]['laneIndex']}, "
                        f"the reference puts it in lane {ref[k]['laneIndex']} (both should draw from a Mersenne "
                        f"Twister seeded with VEXATUNE_CHART_SEED)")
    needed = total if strict else min(MIN_EXACT_PREFIX, (total + 1) // 2)
    if prefix < needed:
        k = prefix
        failures.append(f"{label}: the charts part at note {k} (tool: {cpp[k] if k < len(cpp) else None}, "
                        f"reference: {ref[k] if k < len(ref) else None}); expected at least "
                        f"{needed} identical notes first")
    kinds = {t: sum(n["noteType"] == t for n in cpp) for t in (1, 3, 4)}
    doubles = sum(1 for a, b in zip(cpp, cpp[1:]) if a["timestamp"] == b["timestamp"])
    lanes_upto = (prefix if lane_mismatch is None else lane_mismatch)
    summary = (f"{label:22s} notes tool {len(cpp):4d} ref {len(ref):4d}  matched {len(pairs):4d} ({rate:6.1%})  "
               f"identical incl. lanes: first {lanes_upto}/{total}  "
               f"[tap {kinds[3]}, long {kinds[4]}, candidate {kinds[1]}, double {doubles}]"
               f"{'  bit for bit' if ref == cpp else ''}")
    return failures, summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--chart-tool", required=True)
    parser.add_argument("--reference", default=DEFAULT_REFERENCE)
    parser.add_argument("--demo", help="an MP3 song to compare too: the tool charts the MP3, the reference "
                                       "the WAV that mpg123 (the same decoder library, gapless) makes of it")
    parser.add_argument("--work-dir", help="where the songs and charts go, kept for a look (default: a "
                                           "temporary directory, removed)")
    args = parser.parse_args()

    work = args.work_dir or tempfile.mkdtemp(prefix="vexatune-reference-")
    if args.work_dir:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
    failures = []
    reached = collections.Counter()

    def compare_song(name, number, tool_input, reference_input, count_decisions, strict=False, reference_args=()):
        for difficulty in DIFFICULTIES:
            seed = SEED + 17 * number + DIFFICULTIES.index(difficulty)
            stem = os.path.join(work, f"{name}-{difficulty}")
            cpp = chart_with_tool(args.chart_tool, tool_input, difficulty, stem + ".json", work, seed)
            ref, branches = chart_with_reference(args.reference, reference_input, difficulty, seed,
                                                 stem + ".branches.json", reference_args)
            with open(stem + ".reference.json", "w") as f:
                json.dump(ref, f)
            if count_decisions:
                reached.update(json.loads(branches))
            found, summary = compare(f"{name}/{difficulty}", ref, cpp, difficulty, strict)
            print(summary)
            failures.extend(found)

    try:
        for number, (name, rate, channels, seconds) in enumerate(SONGS):
            wav = os.path.join(work, name + ".wav")
            write_wav(wav, rate, make_song(SEED + number, rate, channels, seconds))
            compare_song(name, number, wav, wav, True)
        for number, (name, index, db) in enumerate(QUIET_SONGS, start=len(SONGS) + 2):
            _, rate, channels, seconds = SONGS[index]
            loud = make_song(SEED + index, rate, channels, seconds).astype(np.float64)
            wav = os.path.join(work, name + ".wav")
            write_wav(wav, rate, np.round(loud * 10 ** (db / 20)).astype("<i2"))
            # Strict: a gain taken from another peak than the song's (the mix's, say) moves only a
            # few notes, which the margins would let through.
            compare_song(name, number, wav, wav, True, strict=True)
        # Its events sit far from every boundary but the ones it is built on, so it must agree exactly.
        wav = os.path.join(work, "edge.wav")
        write_wav(wav, *make_edge_song())
        compare_song("edge", len(SONGS), wav, wav, True, strict=True)
        if args.demo:
            mpg123 = shutil.which("mpg123")
            if not mpg123:
                print(f"SKIPPED the demo song {args.demo}: no mpg123 to decode it (scripts/setup installs it)")
            else:
                wav = os.path.join(work, "demo.wav")
                # Gapless, as the game decodes: the encoder delay and padding are cut.
                subprocess.run([mpg123, "-q", "-w", wav, args.demo], check=True)
                rate = read_wav_rate(wav)
                compare_song("demo", len(SONGS) + 1, os.path.abspath(args.demo), wav, False,
                             reference_args=("--pieces", mp3_pieces(args.demo, rate)))
    finally:
        if not args.work_dir:
            shutil.rmtree(work, ignore_errors=True)

    # Agreement only means something for the decisions the songs reach.
    missing = [name for name in REQUIRED_DECISIONS if not reached[name]]
    if missing:
        failures.append("the generated songs never reach these decisions of the analysis: " + ", ".join(missing))

    for failure in failures:
        print("FAIL " + failure)
    print("charts agree" if not failures else f"{len(failures)} disagreement(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
