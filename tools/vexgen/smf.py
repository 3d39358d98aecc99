"""Minimal Standard MIDI File writer and reader: enough for our own songs and for ordinary piano MIDI."""
import struct

PPQ = 480


def _vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(out))


class Track:
    """Events as (tick, order, bytes); order keeps note-offs before note-ons at the same tick."""

    def __init__(self, name=None):
        self.events = []
        if name:
            self.meta(0, 0x03, name.encode("utf-8"))

    def meta(self, tick, kind, data):
        self.events.append((tick, 0, bytes([0xFF, kind]) + _vlq(len(data)) + data))

    def program(self, tick, channel, program):
        self.events.append((tick, 1, bytes([0xC0 | channel, program])))

    def control(self, tick, channel, ctl, value):
        self.events.append((tick, 1, bytes([0xB0 | channel, ctl, value])))

    def note(self, tick, length, channel, pitch, velocity):
        self.events.append((tick, 2, bytes([0x90 | channel, pitch, velocity])))
        self.events.append((tick + max(1, length), 0, bytes([0x80 | channel, pitch, 0])))

    def encode(self):
        data = bytearray()
        last = 0
        for tick, _, ev in sorted(self.events, key=lambda e: (e[0], e[1])):
            data += _vlq(tick - last) + ev
            last = tick
        data += _vlq(0) + b"\xFF\x2F\x00"
        return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def tempo_track(bpm, numerator=4, denominator=4, name=None):
    t = Track(name)
    t.meta(0, 0x51, struct.pack(">I", int(round(60000000 / bpm)))[1:])
    t.meta(0, 0x58, bytes([numerator, denominator.bit_length() - 1, 24, 8]))
    return t


def write(path, tracks, ppq=PPQ):
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), ppq))
        for t in tracks:
            f.write(t.encode())


class Note:
    __slots__ = ("start", "end", "pitch", "velocity", "track", "channel", "start_tick", "end_tick")

    def __init__(self, start_tick, end_tick, pitch, velocity, track, channel):
        self.start_tick, self.end_tick = start_tick, end_tick
        self.pitch, self.velocity, self.track, self.channel = pitch, velocity, track, channel
        self.start = self.end = 0.0


class Song:
    """What a MIDI file says about notes and time: notes in seconds, tempo map, metre, track names."""

    def __init__(self):
        self.ppq = PPQ
        self.notes = []
        self.tempos = [(0, 500000)]       # (tick, microseconds per quarter)
        self.meters = [(0, 4, 4)]         # (tick, numerator, denominator)
        self.track_names = {}

    def seconds(self, tick):
        t, sec, us = 0, 0.0, self.tempos[0][1]
        for tt, tus in self.tempos[1:]:
            if tt >= tick:
                break
            sec += (tt - t) * us / 1e6 / self.ppq
            t, us = tt, tus
        return sec + (tick - t) * us / 1e6 / self.ppq

    def bar_ticks(self, end_tick):
        """Ticks of every bar line from 0 up to end_tick, following metre changes."""
        bars = []
        meters = self.meters + [(1 << 62, 0, 0)]
        for i, (tick, num, den) in enumerate(meters[:-1]):
            length = self.ppq * 4 * num // den
            nxt = meters[i + 1][0]
            t = tick
            while t < nxt and t <= end_tick:
                bars.append(t)
                t += length
        return bars

    def bar_length(self, tick):
        num, den = 4, 4
        for t, n, d in self.meters:
            if t <= tick:
                num, den = n, d
        return self.ppq * 4 * num // den

    def beat_ticks(self, tick):
        """Length of the metre's counted beat at tick (a dotted quarter in compound metres)."""
        num, den = 4, 4
        for t, n, d in self.meters:
            if t <= tick:
                num, den = n, d
        if den == 8 and num % 3 == 0:
            return self.ppq * 3 // 2
        return self.ppq * 4 // den


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"MThd":
        raise ValueError("not a MIDI file: %s" % path)
    hlen, = struct.unpack(">I", data[4:8])
    fmt, ntracks, division = struct.unpack(">HHH", data[8:14])
    if division & 0x8000:
        raise ValueError("SMPTE time division is not supported")
    song = Song()
    song.ppq = division
    pos = 8 + hlen
    tempos, meters = [], []
    for ti in range(ntracks):
        while data[pos:pos + 4] != b"MTrk":
            if pos >= len(data):
                break
            clen, = struct.unpack(">I", data[pos + 4:pos + 8])
            pos += 8 + clen
        if pos >= len(data):
            break
        tlen, = struct.unpack(">I", data[pos + 4:pos + 8])
        p, end = pos + 8, pos + 8 + tlen
        pos = end
        tick, status = 0, 0
        open_notes = {}

        def vlq():
            nonlocal p
            n = 0
            while True:
                b = data[p]
                p += 1
                n = (n << 7) | (b & 0x7F)
                if not b & 0x80:
                    return n

        while p < end:
            tick += vlq()
            b = data[p]
            if b & 0x80:
                status = b
                p += 1
            if status == 0xFF:
                kind = data[p]
                p += 1
                ln = vlq()
                body = data[p:p + ln]
                p += ln
                if kind == 0x51 and ln == 3:
                    tempos.append((tick, int.from_bytes(body, "big")))
                elif kind == 0x58 and ln >= 2:
                    meters.append((tick, body[0], 1 << body[1]))
                elif kind == 0x03:
                    song.track_names[ti] = body.decode("latin-1")
                continue
            if status in (0xF0, 0xF7):
                p += vlq()
                continue
            kind, ch = status & 0xF0, status & 0x0F
            if kind in (0xC0, 0xD0):
                p += 1
                continue
            a, v = data[p], data[p + 1]
            p += 2
            if kind == 0x90 and v > 0:
                open_notes.setdefault((ch, a), []).append((tick, v))
            elif kind == 0x80 or (kind == 0x90 and v == 0):
                starts = open_notes.get((ch, a))
                if starts:
                    st, vel = starts.pop(0)
                    if ch != 9:
                        song.notes.append(Note(st, tick, a, vel, ti, ch))
    if tempos:
        song.tempos = sorted(tempos)
        if song.tempos[0][0] != 0:
            song.tempos.insert(0, (0, 500000))
    if meters:
        song.meters = sorted(meters)
        if song.meters[0][0] != 0:
            song.meters.insert(0, (0, 4, 4))
    for n in song.notes:
        n.start, n.end = song.seconds(n.start_tick), song.seconds(n.end_tick)
    song.notes.sort(key=lambda n: (n.start_tick, -n.pitch))
    return song
