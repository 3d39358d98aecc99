"""Rendering MIDI with fluidsynth and encoding MP3 with lame, with fixed settings so that the
same input gives the same bytes."""
import array
import math
import os
import subprocess
import wave

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100


def render(midi_path, wav_path, reverb=True, gain=0.6):
    """MIDI to a 16-bit stereo WAV at 44.1 kHz."""
    subprocess.run([
        "fluidsynth", "-n", "-i", "-q", "-r", str(RATE), "-g", str(gain),
        "-o", "synth.reverb.active=%d" % (1 if reverb else 0),
        "-o", "synth.chorus.active=0",
        "-o", "synth.cpu-cores=1",
        "-o", "audio.file.type=wav", "-o", "audio.file.format=s16",
        "-F", wav_path, SOUND_FONT, midi_path,
    ], check=True, stdout=subprocess.DEVNULL)


def read_wav(path):
    """(channels, samples as floats in -1..1 per channel)."""
    with wave.open(path, "rb") as w:
        ch, n = w.getnchannels(), w.getnframes()
        data = array.array("h", w.readframes(n))
    return [[x / 32768.0 for x in data[c::ch]] for c in range(ch)]


def write_wav(path, channels):
    n = len(channels[0])
    data = array.array("h", bytes(2 * n * len(channels)))
    for c, samples in enumerate(channels):
        for i, x in enumerate(samples):
            data[i * len(channels) + c] = max(-32767, min(32767, int(round(x * 32767))))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def encode(wav_path, mp3_path, bitrate=96, mono=False, title=None, artist=None):
    """Constant bit rate, 44.1 kHz. The encoder's own ID3 tag is stripped so the output depends only
    on the samples; with a title or artist, a minimal tag of ours is written instead."""
    os.makedirs(os.path.dirname(os.path.abspath(mp3_path)), exist_ok=True)
    subprocess.run([
        "lame", "--silent", "--cbr", "-b", str(bitrate), "--resample", "44.1", "-q", "2",
        "-m", "m" if mono else "j", "--noreplaygain", "--id3v2-only", "--tt", "",
        wav_path, mp3_path,
    ], check=True)
    _strip_id3(mp3_path)
    if title or artist:
        write_id3(mp3_path, title or "", artist or "")


def _strip_id3(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:3] == b"ID3":
        size = 10 + ((data[6] & 0x7F) << 21 | (data[7] & 0x7F) << 14 | (data[8] & 0x7F) << 7 | (data[9] & 0x7F))
        data = data[size:]
        with open(path, "wb") as f:
            f.write(data)


def write_id3(path, title, artist):
    """Prepends an ID3v2.3 tag holding only a title and an artist (UTF-16 text with BOM)."""
    def frame(frame_id, text):
        body = b"\x01" + text.encode("utf-16")
        return frame_id.encode("ascii") + len(body).to_bytes(4, "big") + b"\x00\x00" + body
    frames = frame("TIT2", title) + frame("TPE1", artist)
    n = len(frames)
    size = bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
    _strip_id3(path)
    with open(path, "rb") as f:
        audio_bytes = f.read()
    with open(path, "wb") as f:
        f.write(b"ID3\x03\x00\x00" + size + frames + audio_bytes)


def peak(channels):
    return max(max(abs(x) for x in c) for c in channels) or 1.0


def normalise(channels, level=0.89):
    g = level / peak(channels)
    return [[x * g for x in c] for c in channels]


def fade_out(samples, seconds):
    n = min(len(samples), int(seconds * RATE))
    out = list(samples)
    for i in range(n):
        k = len(out) - n + i
        out[k] *= 0.5 * (1 + math.cos(math.pi * i / n))
    return out


def fade_in(samples, seconds):
    n = min(len(samples), int(seconds * RATE))
    out = list(samples)
    for i in range(n):
        out[i] *= 0.5 * (1 - math.cos(math.pi * i / n))
    return out
