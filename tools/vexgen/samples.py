"""Piano samples: one clean note per pitch from the sound font's grand piano, each cut to the
same length with a natural decay and a short fade, normalised to the same peak."""
import os
import tempfile

from . import audio, smf
from .score import NOTE_NAMES

SPACING = 4.0       # seconds between notes in the render, so no note's tail reaches the next
LENGTH = 2.2        # seconds kept per sample
HOLD = 1.4          # seconds the key is held before release


def name(pitch):
    return "%s%d" % (NOTE_NAMES[pitch % 12], pitch // 12 - 1)


def generate(pitches, out_dir, bitrate=64):
    pitches = sorted(set(pitches))
    with tempfile.TemporaryDirectory() as tmp:
        mid, wav = os.path.join(tmp, "scale.mid"), os.path.join(tmp, "scale.wav")
        tempo = smf.tempo_track(60)
        tr = smf.Track("Piano")
        tr.program(0, 0, 0)
        ticks = int(SPACING * smf.PPQ)
        start = smf.PPQ // 2
        for i, p in enumerate(pitches):
            tr.note(start + i * ticks, int(HOLD * smf.PPQ), 0, p, 100)
        smf.write(mid, [tempo, tr])
        audio.render(mid, wav, reverb=False, gain=0.5)
        left, right = audio.read_wav(wav)
        mono = [(a + b) * 0.5 for a, b in zip(left, right)]
        n = int(LENGTH * audio.RATE)
        for i, p in enumerate(pitches):
            at = int((0.5 + i * SPACING) * audio.RATE)
            cut = mono[at:at + n]
            cut += [0.0] * (n - len(cut))
            cut = audio.fade_out(cut, 0.35)
            cut = audio.normalise([cut], 0.7)
            part = os.path.join(tmp, "n.wav")
            audio.write_wav(part, cut)
            audio.encode(part, os.path.join(out_dir, name(p) + ".mp3"), bitrate=bitrate, mono=True)
