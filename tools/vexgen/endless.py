"""The thirteen endless-mode parts: a theme on "Ah vous dirais-je, Maman" and twelve variations.

Each part is written from the theme's melody and harmony by one right-hand figure and one
left-hand figure; the parts are ordered so that each is busier than the one before it.
"""
from fractions import Fraction as F

from . import smf

THEME = "C5 C5 G5 G5 A5 A5 G5:2 F5 F5 E5 E5 D5 D5 C5:2 G5 G5 F5 F5 E5 E5 D5:2 G5 G5 F5 F5 E5 E5 D5:2 " \
        "C5 C5 G5 G5 A5 A5 G5:2 F5 F5 E5 E5 D5 D5 C5:2"
# One chord per beat (2/4 metre: two beats a bar), as (bass, triad) in C major.
HARMONY = "C C C C F C C C F C C C G C C C C G C G C G C G C G C G C G C G C C C C F C C C F C C C G C C C"
CHORDS = {"C": (36, (48, 52, 55)), "F": (41, (48, 53, 57)), "G": (43, (47, 50, 55))}
SCALE = [0, 2, 4, 5, 7, 9, 11]


def _pitch(name):
    from .notation import parse_pitch
    return parse_pitch(name)


def theme():
    """(beat, length, pitch) of the melody, lengths in beats."""
    out, t = [], F(0)
    for tok in THEME.split():
        name, _, ln = tok.partition(":")
        length = F(ln) if ln else F(1)
        out.append((t, length, _pitch(name)))
        t += length
    return out


def step(pitch, steps):
    """The pitch `steps` scale degrees of C major away (pitches are in C major)."""
    octave, pc = divmod(pitch, 12)
    deg = SCALE.index(pc) if pc in SCALE else 0
    deg += steps
    octave += deg // 7
    return octave * 12 + SCALE[deg % 7]


def rh_figure(kind, t, length, pitch, nxt, chord):
    """Right-hand notes (time, length, pitch, velocity) replacing one melody note."""
    beats = int(length)
    out = []
    for b in range(beats):
        bt = t + b
        first = b == 0
        p = pitch
        if kind == "plain":
            out.append((bt, F(1), p, 96))
        elif kind == "octave":
            out += [(bt, F(1), p, 96), (bt, F(1), p - 12, 70)]
        elif kind == "neighbour":
            out += [(bt, F(1, 2), p, 96), (bt + F(1, 2), F(1, 2), step(p, 1 if first else -1), 80)]
        elif kind == "triplet":
            out += [(bt + F(i, 3), F(1, 3), q, 92 if i == 0 else 76)
                    for i, q in enumerate((p, step(p, 1), p))]
        elif kind == "turn":
            out += [(bt + F(i, 4), F(1, 4), q, 92 if i == 0 else 74)
                    for i, q in enumerate((p, step(p, 1), p, step(p, -1)))]
        elif kind == "arpeggio":
            tones = sorted({(x - p) % 12 for x in chord[1]})
            ups = [p] + [p + ((x - p) % 12 or 12) for x in chord[1]]
            ups = sorted(set(ups))[:4]
            while len(ups) < 4:
                ups.append(ups[-1] + 12)
            out += [(bt + F(i, 4), F(1, 4), q, 92 if i == 0 else 74) for i, q in enumerate(ups)]
            del tones
        elif kind == "scale":
            target = nxt if nxt is not None else p
            direction = 1 if target >= p else -1
            out += [(bt + F(i, 4), F(1, 4), step(p, direction * i), 92 if i == 0 else 74) for i in range(4)]
        else:
            raise ValueError(kind)
    return out


def lh_figure(kind, t, chord):
    """Left-hand notes for one beat of the chord."""
    bass, triad = chord
    if kind == "held":
        return [(t, F(1), bass, 66)]
    if kind == "chords":
        return [(t, F(1, 2), bass, 66)] + [(t + F(1, 2), F(1, 2), p, 50) for p in triad]
    if kind == "alberti":
        cyc = (triad[0], triad[2], triad[1], triad[2])
        return [(t + F(i, 2), F(1, 2), cyc[i], 58) for i in range(2)] if int(t) % 2 == 0 else \
               [(t + F(i, 2), F(1, 2), cyc[2 + i], 54) for i in range(2)]
    if kind == "sixteenths":
        cyc = (bass + 12, triad[1], triad[2], triad[1])
        return [(t + F(i, 4), F(1, 4), cyc[i], 58 if i == 0 else 48) for i in range(4)]
    if kind == "octaves":
        return [(t, F(1, 2), bass, 70), (t + F(1, 2), F(1, 2), bass + 12, 60)]
    raise ValueError(kind)


# (right hand, left hand, tempo) of parts 1 to 13, in rising density.
PARTS = [
    ("plain", "held", 96), ("plain", "chords", 100), ("octave", "octaves", 100),
    ("neighbour", "held", 100), ("neighbour", "chords", 104), ("triplet", "held", 100),
    ("triplet", "alberti", 104), ("turn", "held", 96), ("turn", "alberti", 100),
    ("arpeggio", "chords", 100), ("scale", "alberti", 104), ("turn", "sixteenths", 104),
    ("scale", "sixteenths", 108),
]


def write_part(number, path):
    rh_kind, lh_kind, bpm = PARTS[number - 1]
    melody = theme()
    harmony = [CHORDS[c] for c in HARMONY.split()]
    rh, lh = smf.Track("Right hand"), smf.Track("Left hand")
    rh.program(0, 0, 0)
    lh.program(0, 1, 0)
    for rep in range(1):
        base = 0
        for i, (t, length, p) in enumerate(melody):
            nxt = melody[i + 1][2] if i + 1 < len(melody) else None
            last = i == len(melody) - 1
            kind = "plain" if last else rh_kind
            for nt, nl, np_, v in rh_figure(kind, t, length if not last else F(1), p, nxt, harmony[int(t)]):
                rh.note(int((base + nt) * smf.PPQ), int(nl * smf.PPQ) - 10, 0, np_, v)
            if last:
                rh.note(int((base + t) * smf.PPQ), int(2 * smf.PPQ), 0, p - 12, 70)
        for b, chord in enumerate(harmony):
            kind = "held" if b >= 46 else lh_kind
            for nt, nl, np_, v in lh_figure(kind, F(b), chord):
                lh.note(int((base + nt) * smf.PPQ), int(nl * smf.PPQ) - 10, 1, np_, v)
    smf.write(path, [smf.tempo_track(bpm, 2, 4, "Part %d" % number), rh, lh])


def part_score(number, midi_path):
    """Writes part `number` as MIDI and returns its score: one chart of both hands whose density
    rises part by part, from 1.4 notes a second in part 1 by 0.25 a part."""
    from . import score
    write_part(number, midi_path)
    return score.convert(smf.read(midi_path), ["crazy"], density=1.4 + (number - 1) * 0.25)
