"""Plain-text song notation, turned into a two-hand piano MIDI file.

A song file has "key: value" header lines and voice lines:

    title: Ode to Joy            shown in the song list
    artist: Ludwig van Beethoven
    tempo: 112                   quarter notes per minute
    meter: 4/4
    pickup: 1                    beats before the first full bar (optional)
    difficulties: easy normal hard crazy
    pattern: alberti             how [chord] tokens are played (block, alberti, waltz, arp, bass, broken)
    rh: E4 E4 F4 G4 | G4 F4 E4 D4 | ...
    lh: [C]:4 | [G7]:4 | ...

Tokens of a voice line: a pitch with an optional length in quarter notes ("E4", "F#5:2", "Bb3:.5",
"A4:1/3"; a missing length repeats the previous one), a rest ("r:1"), a chord of pitches joined by
"+" ("C3+E3+G3:2"), a chord symbol played in the song's pattern ("[Am]:3", "[G7/B]:2",
"[F]:2:block") and "|", a bar check that fails loudly when the notes before it do not fill whole
bars. Lines starting with "#" are comments. "rh" is the right hand, "lh" the left; more lines of
the same voice continue it.
"""
from fractions import Fraction
import re

from . import smf

NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
QUALITIES = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11),
    "dim": (0, 3, 6), "dim7": (0, 3, 6, 9), "aug": (0, 4, 8), "sus4": (0, 5, 7), "6": (0, 4, 7, 9),
}


def parse_pitch(text):
    m = re.fullmatch(r"([A-Ga-g])([#b]*)(-?\d)", text)
    if not m:
        raise ValueError("bad pitch %r" % text)
    pc = NAMES[m.group(1).upper()] + m.group(2).count("#") - m.group(2).count("b")
    return 12 * (int(m.group(3)) + 1) + pc


def parse_length(text):
    if "/" in text:
        a, b = text.split("/")
        return Fraction(int(a or 1), int(b))
    return Fraction(text)


def chord_pitches(symbol):
    m = re.fullmatch(r"([A-G])([#b]?)([a-z0-9]*)(?:/([A-G][#b]?))?", symbol)
    if not m or m.group(3) not in QUALITIES:
        raise ValueError("bad chord %r" % symbol)
    root = NAMES[m.group(1)] + (1 if m.group(2) == "#" else -1 if m.group(2) == "b" else 0)
    bass_pc = root
    if m.group(4):
        b = m.group(4)
        bass_pc = NAMES[b[0]] + (1 if b[1:] == "#" else -1 if b[1:] == "b" else 0)
    bass = 36 + bass_pc % 12
    if bass > 43:                      # keep the bass between C2 and G2, where it sounds full
        bass -= 12
    low = 48 + root % 12
    if low > 55:
        low -= 12
    tones = [low + i for i in QUALITIES[m.group(3)]]
    return bass, tones


def pattern_notes(symbol, length, pattern, beat):
    """(offset, length, pitch, velocity) of an accompaniment figure filling `length` quarters."""
    bass, tones = chord_pitches(symbol)
    out = []
    if pattern == "block":
        step = Fraction(2) if length >= 2 else length
        t = Fraction(0)
        while t < length:
            d = min(step, length - t)
            out.append((t, d, bass, 70))
            out += [(t, d, p, 56) for p in tones[:3]]
            t += d
    elif pattern == "bass":
        out.append((Fraction(0), length, bass, 72))
        out.append((Fraction(0), length, bass + 12, 56))
    elif pattern in ("waltz", "gymno"):
        t = Fraction(0)
        while t < length:
            d = min(beat * 3, length - t)
            out.append((t, d if pattern == "gymno" else beat, bass, 70))
            if d > beat:
                if pattern == "gymno":
                    out += [(t + beat, d - beat, p + 12, 48) for p in tones[:3]]
                else:
                    for k in (1, 2):
                        if t + beat * k < t + d:
                            out += [(t + beat * k, beat, p, 52) for p in tones[:3]]
            t += d
    elif pattern in ("alberti", "arp", "broken"):
        if pattern == "alberti":
            cycle = [tones[0], tones[2], tones[1], tones[2]]
        elif pattern == "arp":
            cycle = [bass, tones[2] - 12 if tones[2] - 12 > bass else tones[2], tones[0] + 12 if len(tones) < 4 else tones[3], tones[1] + 12]
        else:
            cycle = [bass, tones[0], tones[1], tones[2]]
        step = Fraction(1, 2)
        t, i = Fraction(0), 0
        while t < length:
            d = min(step, length - t)
            vel = 62 if i % len(cycle) == 0 else 50
            out.append((t, d, cycle[i % len(cycle)], vel))
            if pattern == "alberti" and i % 4 == 0:
                out.append((t, min(Fraction(2), length - t), bass, 66))
            t += d
            i += 1
    else:
        raise ValueError("unknown pattern %r" % pattern)
    return out


class SongText:
    def __init__(self, path):
        self.path = path
        self.header = {}
        self.voices = {"rh": [], "lh": []}
        with open(path, encoding="utf-8") as f:
            for raw in f:
                line = "" if raw.lstrip().startswith("#") else raw.strip()
                if not line:
                    continue
                key, _, value = line.partition(":")
                key, value = key.strip().lower(), value.strip()
                if key in self.voices:
                    self.voices[key].append(value)
                else:
                    self.header[key] = value

    def get(self, key, default=None):
        return self.header.get(key, default)

    @property
    def meter(self):
        num, den = self.get("meter", "4/4").split("/")
        return int(num), int(den)

    def to_midi(self, path):
        if self.get("midi"):
            raise ValueError("%s takes its notes from a MIDI file" % self.path)
        num, den = self.meter
        bar = Fraction(4 * num, den)
        beat = Fraction(3, 2) if den == 8 and num % 3 == 0 else Fraction(4, den)
        pickup = Fraction(self.get("pickup", "0"))
        pattern = self.get("pattern", "block")
        bpm = float(self.get("tempo", "100"))
        tracks = [smf.tempo_track(bpm, num, den, self.get("title"))]
        lengths = {}
        for ch, voice in enumerate(("rh", "lh")):
            tr = smf.Track("Right hand" if voice == "rh" else "Left hand")
            tr.program(0, ch, 0)
            # A pickup starts inside the first bar, so bar lines fall where the metre puts them.
            t, last = (bar - pickup) % bar, Fraction(1)
            for token in " ".join(self.voices[voice]).split():
                if token == "|":
                    if t % bar:
                        raise ValueError("%s: %s bar check failed at beat %s" % (self.path, voice, t))
                    continue
                if token.startswith("["):
                    m = re.fullmatch(r"\[([^\]]+)\](?::([\d./]+))?(?::(\w+))?", token)
                    if not m:
                        raise ValueError("%s: bad token %r" % (self.path, token))
                    length = parse_length(m.group(2)) if m.group(2) else last
                    for off, d, p, v in pattern_notes(m.group(1), length, m.group(3) or pattern, beat):
                        tr.note(int((t + off) * smf.PPQ), int(d * smf.PPQ) - 6, ch, p, v)
                    t += length
                    last = length
                    continue
                body, _, ln = token.partition(":")
                length = parse_length(ln) if ln else last
                last = length
                if body.lower() != "r":
                    for i, name in enumerate(body.split("+")):
                        vel = 92 if voice == "rh" and i == 0 else 64
                        tr.note(int(t * smf.PPQ), int(length * smf.PPQ) - 12, ch, parse_pitch(name), vel)
                t += length
            lengths[voice] = t
            tracks.append(tr)
        smf.write(path, tracks)
        return lengths
