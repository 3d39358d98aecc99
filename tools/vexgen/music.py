"""Our own music and effects: the menu loop, the bundled demo song, and the interface sounds."""
import math
import os
import tempfile

from . import audio, smf
from .notation import chord_pitches, parse_length, parse_pitch

DRUMS = 9
KICK, SNARE, CLAP, HAT, OPEN_HAT, CRASH, RIDE, TOM_LO, TOM_HI, SHAKER = 36, 38, 39, 42, 46, 49, 51, 45, 50, 70


class Score:
    """Tracks of one piece, written by beat (quarter notes)."""

    def __init__(self, bpm, programs):
        self.bpm = bpm
        self.tracks = {}
        for name, (channel, program) in programs.items():
            t = smf.Track(name)
            if channel != DRUMS:
                t.program(0, channel, program)
            t.control(0, channel, 7, 100)
            self.tracks[name] = (t, channel)

    def note(self, track, beat, length, pitch, velocity=90):
        t, ch = self.tracks[track]
        t.note(int(round(beat * smf.PPQ)), max(1, int(round(length * smf.PPQ)) - 8), ch, pitch, velocity)

    def melody(self, track, beat, text, velocity=90):
        """'E5:1 r:.5 G5:.5 ...' from beat; returns the beat after it."""
        last = 1.0
        for tok in text.split():
            name, _, ln = tok.partition(":")
            length = float(parse_length(ln)) if ln else last
            last = length
            if name != "r":
                for p in name.split("+"):
                    self.note(track, beat, length, parse_pitch(p), velocity)
            beat += length
        return beat

    def write(self, path):
        smf.write(path, [smf.tempo_track(self.bpm)] + [t for t, _ in self.tracks.values()])


def _progression(text):
    return [c for c in text.split()]


def cadence_of_life(sc, start):
    """The menu theme: 32 bars of 4/4 at 100 bpm, A minor, electric piano, pad, bass, soft kit."""
    prog = _progression("Am F C G Am F C E Am F C G Dm F E E "
                        "F G Em Am F G C C Dm Em F G Am F G E")
    for bar, chord in enumerate(prog):
        b = start + bar * 4
        bass, tones = chord_pitches(chord)
        # pad holds the chord, the electric piano plays it in a gentle syncopation
        for p in tones[:3]:
            sc.note("pad", b, 4, p + 12, 46)
        for off, ln, vel in ((0, 1.5, 64), (1.5, 1, 52), (2.5, 1.5, 58)):
            for p in tones[:3]:
                sc.note("keys", b + off, ln, p + 12, vel)
        for off, ln in ((0, 1.5), (1.5, 0.5), (2, 1), (3, 0.5), (3.5, 0.5)):
            sc.note("bass", b + off, ln, bass + (12 if off == 3.5 else 0), 84)
        section = bar // 8
        if section >= 1:
            for beat in range(4):
                sc.note("drums", b + beat + 0.5, 0.25, HAT, 50)
                sc.note("drums", b + beat, 0.25, SHAKER, 34)
            sc.note("drums", b, 0.5, KICK, 84)
            sc.note("drums", b + 2.5, 0.5, KICK, 70)
            sc.note("drums", b + 1, 0.5, CLAP if section == 2 else SNARE, 56)
            sc.note("drums", b + 3, 0.5, CLAP if section == 2 else SNARE, 60)
    tunes = [
        "A5:1.5 G5:.5 E5:2 | F5:1 E5:.5 D5:.5 C5:2 | E5:1.5 D5:.5 C5:1 G4:1 | B4:3 r:1 |"
        " A4:.5 C5 E5 A5 G5:1.5 E5:.5 | F5:1 A5:1 C6:2 | G5:1.5 E5:.5 C5:1 D5:1 | E5:2 G#5:2 |",
        "A5:1 B5:.5 C6:.5 B5:1 A5:1 | F5:3 r:1 | G5:1 A5:.5 G5:.5 E5:1 C5:1 | D5:3 r:1 |"
        " A5:1 B5:.5 C6:.5 D6:1 C6:.5 B5:.5 | A5:1 F5:1 D5:2 | E5:1.5 D5:.5 C5:1 B4:1 | E5:4 |",
        "C6:1.5 B5:.5 G5:2 | A5:1 G5:.5 E5:.5 D5:2 | E5:1.5 G5:.5 B5:2 | A5:3 r:1 |"
        " F5:1 G5:1 A5:1 C6:1 | D6:1.5 C6:.5 B5:1 G5:1 | C6:1 B5:.5 A5:.5 G5:1 E5:1 | G5:3 r:1 |",
        "F5:1 E5:.5 D5:.5 E5:1 F5:1 | G5:1 F5:.5 E5:.5 D5:1 E5:1 | A5:1.5 G5:.5 F5:1 E5:1 | D5:2 E5:2 |"
        " C5:1 D5:.5 E5:.5 F5:1 A5:1 | G5:1 E5:1 D5:1 B4:1 | C5:1 E5:1 A5:1 G5:1 | G#5:4 |",
    ]
    for section, tune in enumerate(tunes):
        sc.melody("lead", start + section * 32, tune.replace("|", ""), 76 if section else 70)
    return start + 32 * 4


def build_menu_music(out_path):
    """An even loop: three passes rendered, the middle one kept, so the reverb tail of the end is
    already under the start and the file repeats without a seam."""
    bpm = 100
    sc = Score(bpm, {"keys": (0, 4), "pad": (1, 89), "bass": (2, 33), "lead": (3, 11), "drums": (DRUMS, 0)})
    beats = 0
    for _ in range(3):
        beats = cadence_of_life(sc, beats)
    loop = int(round(32 * 4 * 60.0 / bpm * audio.RATE))
    with tempfile.TemporaryDirectory() as tmp:
        mid, wav = os.path.join(tmp, "menu.mid"), os.path.join(tmp, "menu.wav")
        sc.write(mid)
        audio.render(mid, wav, reverb=True, gain=0.5)
        chans = audio.read_wav(wav)
        chans = [c[loop:2 * loop] for c in chans]
        chans = audio.normalise(chans, 0.85)
        audio.write_wav(wav, chans)
        audio.encode(wav, out_path, bitrate=112)


def build_demo_song(out_path):
    """"Neon Steps": 36 bars at 120 bpm (72 s), kit, bass, chords and a lead with sharp attacks."""
    bpm = 120
    sc = Score(bpm, {"lead": (0, 81), "bass": (1, 38), "chords": (2, 5), "drums": (DRUMS, 0), "bell": (3, 14)})
    prog = "Em C G D"
    sections = [("intro", 4), ("a", 8), ("b", 8), ("break", 4), ("a2", 8), ("outro", 4)]
    bar = 0
    lead_a = "E5:.5 r:.5 E5:.5 G5:.5 r:.5 A5:.5 B5:1 | C6:.5 r:.5 B5:.5 G5:.5 r:.5 E5:.5 G5:1 | " \
             "D5:.5 r:.5 D5:.5 F#5:.5 r:.5 A5:.5 B5:1 | A5:.5 G5:.5 F#5:.5 D5:.5 E5:2 |"
    lead_b = "B5:1 A5:.5 G5:.5 A5:1 B5:1 | C6:1.5 B5:.5 G5:2 | D6:1 C6:.5 B5:.5 A5:1 G5:1 | F#5:2 D5:2 |"
    for name, length in sections:
        for i in range(length):
            b = bar * 4
            chord = prog.split()[bar % 4]
            bass, tones = chord_pitches(chord)
            full = name not in ("intro", "break", "outro")
            # drums: kick on every beat in the choruses, snare on 2 and 4, closed hats on eighths
            for beat in range(4):
                if full or name == "outro" or beat in (0, 2):
                    sc.note("drums", b + beat, 0.5, KICK, 112)
                if beat in (1, 3) and name != "intro":
                    sc.note("drums", b + beat, 0.5, SNARE, 104 if full else 84)
                for half in (0, 0.5):
                    if name != "break" or beat >= 2:
                        sc.note("drums", b + beat + half, 0.25, HAT, 72 if half else 56)
            if i == 0:
                sc.note("drums", b, 1, CRASH, 96)
            if name == "break" and i == length - 1:
                for k, tom in enumerate((TOM_HI, TOM_HI, TOM_LO, TOM_LO)):
                    sc.note("drums", b + 2 + k * 0.5, 0.5, tom, 100)
            # bass: eighth-note pulse on the root, octave jump at the end of the bar
            if name != "break":
                for k in range(8):
                    sc.note("bass", b + k * 0.5, 0.4, bass + (12 if k == 7 else 0), 96 if k % 2 == 0 else 80)
            # chords: stabs on the off-beats in the choruses
            if full:
                for off in (0.5, 1.5, 2.5, 3.5):
                    for p in tones[:3]:
                        sc.note("chords", b + off, 0.3, p + 12, 64)
            bar += 1
        start = (bar - length) * 4
        if name in ("a", "a2"):
            sc.melody("lead", start, (lead_a + lead_a).replace("|", ""), 96)
        elif name == "b":
            sc.melody("lead", start, (lead_b + lead_b).replace("|", ""), 96)
            sc.melody("bell", start, ("E6:1 r:3 " * 8), 70)
        elif name == "outro":
            sc.melody("lead", start, "E5:1 G5:1 B5:1 E6:1 D6:2 B5:2 E5+B5:4 r:4 r:4", 90)
    total = bar * 4 * 60.0 / bpm + 2.0
    with tempfile.TemporaryDirectory() as tmp:
        mid, wav = os.path.join(tmp, "demo.mid"), os.path.join(tmp, "demo.wav")
        sc.write(mid)
        audio.render(mid, wav, reverb=True, gain=0.55)
        chans = [c[:int(total * audio.RATE)] for c in audio.read_wav(wav)]
        chans = [audio.fade_out(c, 2.0) for c in audio.normalise(chans, 0.9)]
        audio.write_wav(wav, chans)
        audio.encode(wav, out_path, bitrate=128, title="Neon Steps", artist="Vexatune")


def _tone(freqs, seconds, attack=0.003, decay=8.0, noise=0.0):
    n = int(seconds * audio.RATE)
    out = []
    seed = 12345
    for i in range(n):
        t = i / audio.RATE
        env = min(1.0, t / attack) * math.exp(-decay * t)
        v = sum(math.sin(2 * math.pi * f * t) * a for f, a in freqs)
        if noise:
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF     # fixed generator: same bytes every run
            v += noise * (seed / 0x3FFFFFFF - 1.0) * math.exp(-60 * t)
        out.append(v * env)
    return out


def write_click(path):
    """A short wooden tick whose sound starts on its first sample."""
    samples = audio.fade_out(_tone([(2093, 0.7), (4186, 0.2), (1047, 0.3)], 0.05, attack=0.0002, decay=90.0, noise=0.2), 0.005)
    audio.write_wav(path, audio.normalise([samples], 0.8))


def build_effects(sounds_dir):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "fx.wav")

        def save(samples, name, level=0.8):
            samples = audio.fade_out(samples, 0.01)
            audio.write_wav(wav, audio.normalise([samples], level))
            audio.encode(wav, os.path.join(sounds_dir, name), bitrate=96, mono=True)

        # button: a short bright tick with a soft body
        save(_tone([(1760, 0.6), (2640, 0.25), (880, 0.3)], 0.09, decay=45.0, noise=0.3), "button.mp3", 0.7)
        # beep: the resume countdown's pip
        save(_tone([(988, 0.8), (1976, 0.15)], 0.18, attack=0.005, decay=10.0), "beep.mp3", 0.75)
        # click: the calibration's metronome tick, kept as WAV: an MP3 starts with the encoder's
        # delay, and the click's time is what the calibration measures against
        write_click(os.path.join(sounds_dir, "click.wav"))
        # silence: one second, for starting the audio device without a sound
        audio.write_wav(wav, [[0.0] * audio.RATE])
        audio.encode(wav, os.path.join(sounds_dir, "silence.mp3"), bitrate=96, mono=True)
        # game over: a falling phrase on vibraphone over a low string chord
        sc = Score(96, {"vib": (0, 11), "strings": (1, 49)})
        sc.melody("vib", 0, "E5:.5 C5:.5 A4:.5 F4:.5 E4:3", 96)
        for p in ("A2", "E3", "A3", "C4"):
            sc.note("strings", 0, 4.5, parse_pitch(p), 64)
        mid = os.path.join(tmp, "over.mid")
        sc.write(mid)
        audio.render(mid, wav, reverb=True, gain=0.6)
        chans = [c[:int(3.6 * audio.RATE)] for c in audio.read_wav(wav)]
        chans = [audio.fade_out(c, 0.8) for c in audio.normalise(chans, 0.85)]
        audio.write_wav(wav, chans)
        audio.encode(wav, os.path.join(sounds_dir, "gameover.mp3"), bitrate=96)
