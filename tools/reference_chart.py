#!/usr/bin/python3
"""A second, deliberately plain implementation of Vexatune's song analysis.

It charts a 16-bit PCM WAV file the way the game's analysis does (mono mix, decimation, the gain of a
quiet song, back-to-back FFT windows, six band features per frame, the spectral-flux detector with its
long notes, candidate notes, double notes and lanes) and prints the chart as the JSON of the chart cache file. It exists to
check the C++ analysis independently: tests/analysis_reference/ charts generated songs with both and
compares them.

    tools/reference_chart.py [--difficulty 0..3|easy|...] [--seed N] [--branches FILE] [--pieces FIRST,EVERY] song.wav

With --seed N every random value comes from a 32-bit Mersenne Twister seeded with N, one raw output per
draw, in the order the detector makes them; the chart tool does the same when VEXATUNE_CHART_SEED=N
is set, so the lanes of the two can be compared.

Precision follows the game: samples, magnitudes, features, thresholds and timestamps are single
precision (np.float32, accumulated bin by bin and frame by frame in order, as a loop adding into a float does), the
threshold product and quotient and the energy comparisons that the game makes in double are made in
double. Only the FFT itself is computed in double (numpy) and rounded to single precision, so
magnitudes may differ from the game's single-precision FFT in their last bits.
"""

import argparse
import collections
import json
import os
import sys
import wave

import numpy as np

F32 = np.float32

# Per difficulty: FFT window N, threshold multiplier, threshold half-window W, first bin, end bin,
# band width in bins.
ENGINE_PARAMETERS = {
    0: (2048, 1.25, 10, 100, 700, 100),
    1: (1024, 1.65, 10, 50, 350, 50),
    2: (512, 2.0, 6, 30, 210, 30),
    3: (512, 1.45, 6, 10, 250, 40),
}
DIFFICULTY_NAMES = ["easy", "normal", "hard", "crazy"]

NOTE_TYPE_CANDIDATE = 1
NOTE_TYPE_NORMAL = 3
NOTE_TYPE_LONG = 4


class MT19937:
    """The standard 32-bit Mersenne Twister (init_genrand seeding), as C++ std::mt19937."""

    def __init__(self, seed):
        self.mt = [0] * 624
        self.mt[0] = seed & 0xFFFFFFFF
        for i in range(1, 624):
            prev = self.mt[i - 1]
            self.mt[i] = (1812433253 * (prev ^ (prev >> 30)) + i) & 0xFFFFFFFF
        self.index = 624

    def _twist(self):
        mt = self.mt
        for i in range(624):
            y = (mt[i] & 0x80000000) | (mt[(i + 1) % 624] & 0x7FFFFFFF)
            value = mt[(i + 397) % 624] ^ (y >> 1)
            if y & 1:
                value ^= 0x9908B0DF
            mt[i] = value
        self.index = 0

    def __call__(self):
        if self.index >= 624:
            self._twist()
        y = self.mt[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y & 0xFFFFFFFF


def read_wav(path):
    """Returns (sample rate, channel count, int16 array of shape (frames, channels))."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise SystemExit(f"{path}: only 16-bit PCM WAV is supported")
        rate, channels, frames = w.getframerate(), w.getnchannels(), w.getnframes()
        data = np.frombuffer(w.readframes(frames), dtype="<i2")
    return rate, channels, data.reshape(-1, channels)


def resample_factor(rate):
    if rate > 50000:
        return 4
    if rate > 30000:
        return 2
    return 1


def piece_starts(frames, pieces):
    """Where each piece of the stream starts. pieces is None (one piece) or (first, every): a first
    piece of `first` sample frames, then pieces of `every` frames, as an MP3 arrives one decoded frame
    at a time with the first one shortened by the gapless cut."""
    if pieces is None:
        return [0]
    first, every = pieces
    return [0] + list(range(first, frames, every)) if first < frames else [0]


# A song whose peak reaches -3 dBFS (32768 x 10^(-3/20), rounded up) is analysed as it is; one whose
# peak is at most -60 dBFS is silence or hiss, and is analysed as it is too (it charts nothing).
LOUD_PEAK = 23198
SILENT_PEAK = 32
FULL_SCALE = 32767


def song_peak(data):
    """The largest absolute sample of the song over all its channels and every frame, before the
    mix and the decimation."""
    return int(np.abs(data.astype(np.int32)).max()) if data.size else 0


def level_gain(mixed, peak):
    """A quiet song (a peak between the two levels above) is analysed as if its peak were at full
    scale: every mono 16-bit sample s becomes sign(s) x round(|s| x 32767 / peak), halves away from
    zero, in integers."""
    if not SILENT_PEAK < peak < LOUD_PEAK:
        return mixed
    return np.sign(mixed) * ((2 * np.abs(mixed) * FULL_SCALE + peak) // (2 * peak))


def mono_samples(data, rate, pieces=None):
    """The kept mono samples as float32, scaled by level_gain. The decimation starts again with the
    first sample frame of every piece, as the game's does. The chart tool feeds PCM in pieces whose
    frame counts are multiples of every decimation factor, which is the same as one piece."""
    factor = resample_factor(rate)
    starts = piece_starts(len(data), pieces)
    ends = starts[1:] + [len(data)]
    kept = np.concatenate([data[a:b:factor] for a, b in zip(starts, ends)]).astype(np.int32)
    if kept.shape[1] >= 2:
        total = kept[:, 0] + kept[:, 1]
        mixed = np.sign(total) * (np.abs(total) // 2)  # integer halving toward zero
    else:
        mixed = kept[:, 0]
    mixed = level_gain(mixed.astype(np.int64), song_peak(data))
    return mixed.astype(F32) * F32(2.0 ** -15)


def seq_sum(values):
    """Sum in float32, one value after the other (as a C++ loop adds into a float)."""
    if len(values) == 0:
        return F32(0)
    return np.cumsum(np.asarray(values, dtype=F32), dtype=F32)[-1]


def tpv(flux, threshold):
    """Excess of a flux over its threshold, or 0."""
    return F32(flux - threshold) if flux > threshold else F32(0)


class Frame:
    def __init__(self, timestamp):
        self.timestamp = timestamp
        self.mags = None
        self.flux = F32(0)
        self.total_energy = F32(0)
        self.flux_k = [F32(0)] * 6
        self.energy_k = [F32(0)] * 6
        self.threshold = F32(0)
        self.threshold_k = [F32(0)] * 6
        self.is_peak = False
        self.peak_k = [False] * 6
        self.longnote_k = {3: False, 4: False, 5: False}
        self.has_candidate = False
        self.complete = False


class Note:
    def __init__(self, time, lane):
        self.time = float(time)
        self.lane = lane
        self.type = NOTE_TYPE_NORMAL
        self.duration = 0.0
        self.is_candidate = False


class Analysis:
    def __init__(self, difficulty, random):
        self.difficulty = difficulty
        (self.n, self.multiplier, self.w, self.start, self.end, self.band) = ENGINE_PARAMETERS[difficulty]
        self.random = random
        self.window = []
        self.long_note = []
        self.notes = []
        self.note_offset = F32(F32(self.n) / F32(22050)) * F32(0.5)
        # How often each decision went each way; lets a test see that its songs reach every decision.
        self.branches = collections.Counter()

    # --- features of one frame -------------------------------------------------------------
    def features(self, frame, samples):
        spectrum = (np.fft.rfft(samples.astype(np.float64)) * 2.0)[self.start:self.end]
        re = spectrum.real.astype(F32)
        im = spectrum.imag.astype(F32)
        mags = np.sqrt(re * re + im * im, dtype=F32) / F32(150)
        frame.mags = mags
        valid = ~(np.isnan(mags) | (np.abs(mags) > F32(10)))
        if not valid.all():
            self.branches["bins over the limit"] += 1
        prev = self.window[-1] if self.window else None
        if prev is not None:
            valid &= ~(np.isnan(prev.mags) | (np.abs(prev.mags) > F32(10)))
            fb = mags - prev.mags
            ft = mags - F32(4) * prev.mags
        else:
            fb = np.zeros_like(mags)
            ft = np.zeros_like(mags)
        zero = F32(0)
        count = int(np.count_nonzero(valid))
        total = seq_sum(np.where(valid, mags, zero))
        frame.flux = seq_sum(np.where(valid & (ft > zero), ft, zero))
        with np.errstate(invalid="ignore", divide="ignore"):
            frame.total_energy = F32(total / F32(count)) if count else F32(np.nan)
        b = self.band
        energy, flux = [], []
        for k in range(6):
            sl = slice(k * b, (k + 1) * b)
            v = valid[sl]
            energy.append(F32(seq_sum(np.where(v, mags[sl], zero)) / F32(b)))
            flux.append(seq_sum(np.where(v & (fb[sl] > zero), fb[sl], zero)))
        frame.energy_k, frame.flux_k = energy, flux

    # --- the detector ------------------------------------------------------------------------
    def add_frame(self, frame):
        self.window.append(frame)
        w = self.w
        if len(self.window) > w and not self.window[w].complete:
            self.detect(self.window[w], self.window[w - 1])
            self.window[w].complete = True
        if len(self.window) > 2 * w:
            self.window.pop(0)

    def thresholds(self, m):
        nf = len(self.window)
        mult = self.multiplier
        m.threshold = F32(mult * float(seq_sum([f.flux for f in self.window])) / nf)
        m.threshold_k = [F32(mult * float(seq_sum([f.flux_k[k] for f in self.window])) / nf) for k in range(6)]

    def draw(self, n):
        return self.random() % n

    def detect(self, m, p):
        """Handles the centre frame m of the window; p is the frame before it."""
        self.thresholds(m)

        steady = {}
        for k in (3, 4, 5):
            pe, me = float(p.energy_k[k - 1]), float(m.energy_k[k - 1])
            steady[k] = abs(pe - me) < 0.25 * pe and me > 0.005

        # Long notes.
        if p.is_peak and any(steady.values()):
            self.long_note = [p, m]
            m.longnote_k = dict(steady)
            self.notes[-1].type = NOTE_TYPE_LONG
            self.branches["long note starts"] += 1
        elif any(p.longnote_k.values()):
            if any(p.longnote_k[k] and steady[k] for k in (3, 4, 5)):
                self.long_note.append(m)
                m.longnote_k = dict(steady)
                self.branches["long note goes on"] += 1
            else:
                minimum = 13 if self.n == 512 else 7
                if len(self.long_note) < minimum:
                    self.branches["long note too short"] += 1
                    self.long_note = []
                    for note in reversed(self.notes):
                        if note.is_candidate:
                            note.is_candidate = False
                            note.type = NOTE_TYPE_NORMAL
                        elif note.type == NOTE_TYPE_LONG:
                            note.type = NOTE_TYPE_NORMAL
                            break
                else:
                    self.branches["long note stands"] += 1
                    duration = F32(self.long_note[-1].timestamp - self.long_note[0].timestamp)
                    self.long_note = []
                    for note in reversed(self.notes):
                        if note.type == NOTE_TYPE_LONG:
                            note.duration = float(duration)
                            break

        # Two neighbouring frames never both yield notes.
        if p.is_peak or p.has_candidate:
            self.branches["gate closed"] += 1
            return

        # Band peaks.
        for k in range(6):
            pe, me = p.energy_k[k], m.energy_k[k]
            if (tpv(p.flux_k[k], p.threshold_k[k]) > tpv(m.flux_k[k], m.threshold_k[k])
                    and max(pe, me) > F32(1.1) * p.total_energy
                    and abs(float(pe) - float(me)) > 0.015 * float(pe)
                    and p.flux_k[k] > 1.0):
                m.peak_k[k] = True
                self.branches[f"band {k + 1} peak"] += 1

        # Peak decision.
        peak = tpv(p.flux, p.threshold) > tpv(m.flux, m.threshold)
        if self.difficulty == 0 and not peak:
            # Easy also takes a fall of the excess flux of band 2, 3 or 4.
            peak = any(tpv(p.flux_k[k - 1], p.threshold_k[k - 1]) > tpv(m.flux_k[k - 1], m.threshold_k[k - 1])
                       for k in (2, 3, 4))
            if peak:
                self.branches["easy: band flux falls, total flux does not"] += 1
        if not peak:
            m.is_peak = False
            return

        # Loudness gate on the louder of the two frames.
        loud = m if m.total_energy > p.total_energy else p
        t_loud, e = float(loud.timestamp), float(loud.total_energy)
        self.branches["louder frame is M" if loud is m else "louder frame is P"] += 1
        if not t_loud > 2.0:
            self.branches["peak at exactly 2 s" if t_loud == 2.0 else "peak before 2 s"] += 1
            return
        pflux = float(p.flux)
        if self.difficulty in (1, 2):
            accepted = (0.003 <= e < 0.005 and pflux > 0.07) or (e >= 0.005 and pflux > 0.03)
        else:
            accepted = (0.004 < e < 0.005 and pflux > 0.35) or (e >= 0.005 and pflux > 0.2)
        middle = (0.003 <= e < 0.005) if self.difficulty in (1, 2) else (0.004 < e < 0.005)
        self.branches[("middle loudness " if middle else "loudness ") + ("accepted" if accepted else "rejected")] += 1
        if not accepted:
            return

        t = F32(p.timestamp - self.note_offset)
        q = self.notes[-1] if self.notes else None

        if self.long_note:
            if q is None or q.lane == 0:
                lane = 1 + self.draw(3)
            elif q.lane == 1:
                lane = 2 + self.draw(2)
            elif q.lane == 2:
                lane = self.draw(2)
            elif q.lane == 3:
                lane = self.draw(3)
            else:
                lane = 0
            self.branches[f"candidate after lane {q.lane if q else None}"] += 1
            if len(self.long_note) >= 2:
                note = self.add_note(t, lane)
                note.is_candidate = True
                note.type = NOTE_TYPE_CANDIDATE
                m.has_candidate = True
            return

        m.is_peak = True
        if q is None or abs(q.time - t_loud) >= 1.0:
            first = self.draw(4)
            self.branches["first lane free"] += 1
        else:
            first = (q.lane + 1 + self.draw(3)) % 4
            if len(self.notes) >= 3 and self.notes[-2].time == q.time:
                first = lowest_free_lane({q.lane, self.notes[-2].lane}, first)
                self.branches["first lane after a double note"] += 1
            else:
                self.branches["first lane beside an opening double note" if len(self.notes) == 2 and self.notes[0].time == q.time
                              else "first lane beside the last"] += 1
        double = (m.peak_k[0] or m.peak_k[1]) and (m.peak_k[2] or m.peak_k[3] or m.peak_k[4])
        self.add_note(t, first)
        if e > 0.01 and double:
            second = (first + 1 + self.draw(3)) % 4
            if q is not None and abs(q.time - t_loud) < 0.5:
                second = lowest_free_lane({q.lane, first}, second)
                self.branches["second lane close after the last"] += 1
            else:
                self.branches["second lane random"] += 1
            self.add_note(t, second)
        elif double:
            self.branches["double note too quiet"] += 1

    def add_note(self, time, lane):
        note = Note(time, lane)
        self.notes.append(note)
        return note


def lowest_free_lane(used, fallback):
    for lane in range(4):
        if lane not in used:
            return lane
    return fallback


def chart(path, difficulty, random, pieces=None):
    """Returns the chart file's contents and the analysis's decision counts."""
    rate, channels, data = read_wav(path)
    samples = mono_samples(data, rate, pieces)
    analysis = Analysis(difficulty, random)
    peak = song_peak(data)
    analysis.branches["song scaled to full level" if SILENT_PEAK < peak < LOUD_PEAK else
                      "song analysed at its own level"] += 1
    n = analysis.n
    effective_rate = F32(rate) / F32(resample_factor(rate))
    for k in range(1, len(samples) // n + 1):
        frame = Frame(F32(F32(n) / effective_rate) * F32(k))
        analysis.features(frame, samples[(k - 1) * n:k * n])
        analysis.add_frame(frame)
    if analysis.long_note:
        analysis.branches["long note runs at the end"] += 1
    notes = [{"timestamp": note.time, "laneIndex": note.lane, "longNoteDuration": note.duration,
              "noteType": note.type} for note in analysis.notes]
    result = {name: [] for name in DIFFICULTY_NAMES}
    result[DIFFICULTY_NAMES[difficulty]] = notes
    result["bar"] = []
    result["duration"] = float(F32(len(data) / rate))
    return result, analysis.branches


def parse_difficulty(text):
    if text in DIFFICULTY_NAMES:
        return DIFFICULTY_NAMES.index(text)
    if text in ("0", "1", "2", "3"):
        return int(text)
    raise argparse.ArgumentTypeError(f"unknown difficulty '{text}'")


def parse_pieces(text):
    try:
        first, every = (int(v) for v in text.split(","))
    except ValueError:
        raise argparse.ArgumentTypeError(f"expected FIRST,EVERY, got '{text}'")
    if first < 1 or every < 1:
        raise argparse.ArgumentTypeError(f"expected piece sizes of 1 or more, got '{text}'")
    return first, every


def main():
    parser = argparse.ArgumentParser(description="Charts a 16-bit PCM WAV file; prints the chart file's JSON.")
    parser.add_argument("--difficulty", type=parse_difficulty, default=0, help="0..3 or easy|normal|hard|crazy")
    parser.add_argument("--seed", type=int, default=None, help="seed of the lane draws (default: random)")
    parser.add_argument("--branches", metavar="FILE", help="write how often each decision went each way, as JSON")
    parser.add_argument("--pieces", metavar="FIRST,EVERY", type=parse_pieces,
                        help="the stream came in pieces: FIRST sample frames, then EVERY frames each (an "
                             "MP3's decoded frames); the decimation starts again with every piece")
    parser.add_argument("song")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else int.from_bytes(os.urandom(4), "little")
    result, branches = chart(args.song, args.difficulty, MT19937(seed), args.pieces)
    json.dump(result, sys.stdout, separators=(",", ":"))
    sys.stdout.write("\n")
    if args.branches:
        with open(args.branches, "w") as f:
            json.dump(dict(sorted(branches.items())), f, indent=1)


if __name__ == "__main__":
    main()
