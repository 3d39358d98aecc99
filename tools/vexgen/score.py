"""Turns a piano MIDI file into a score file: four charts, bar lines, background notes, samples.

Charts are picked by density: easy keeps the melody notes on the metre's main beats, normal the
whole melody, hard adds the left hand where the melody rests, crazy nearly everything either hand
strikes. A chart note sounds the chord its hand strikes at that moment; what no chart note plays is
kept as background notes, so the song is complete whichever difficulty is played.
"""
import json
import os

NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
LOWEST, HIGHEST = 36, 96          # C2 .. C7: the piano samples every song can rely on
DIFFICULTIES = ("easy", "normal", "hard", "crazy")
# Shortest time between two chart notes of one difficulty, seconds.
MIN_GAP = {"easy": 0.56, "normal": 0.2, "hard": 0.125, "crazy": 0.095}
CHORD_WINDOW = 0.03               # notes struck this close together count as one chord


def note_name(pitch):
    while pitch < LOWEST:
        pitch += 12
    while pitch > HIGHEST:
        pitch -= 12
    return "%s%d" % (NOTE_NAMES[pitch % 12], pitch // 12 - 1)


def _r(x):
    return round(x, 4)


class Strike:
    """Every note one hand starts at one moment."""

    def __init__(self, hand, notes):
        self.hand = hand
        self.notes = sorted(notes, key=lambda n: -n.pitch)
        self.time = min(n.start for n in notes)
        self.tick = min(n.start_tick for n in notes)
        self.top = self.notes[0] if hand == "rh" else self.notes[-1]
        self.length = max(n.end for n in notes) - self.time

    def sounds(self, volume_scale=1.0):
        out, seen = [], set()
        for n in self.notes:
            name = note_name(n.pitch)
            if name not in seen:
                seen.add(name)
                out.append({"sound": name, "volume": _r(min(1.0, n.velocity / 100.0 * volume_scale))})
        return out


def split_hands(song):
    """Right hand and left hand notes: by part (track, or channel in a one-track file) when the
    file has several, the highest part being the right hand; else split at middle C."""
    parts = sorted({(n.track, n.channel) for n in song.notes})
    if len(parts) >= 2:
        named = {p: song.track_names.get(p[0], "").lower() for p in parts}
        left = [p for p in parts if "left" in named[p] or "bass" in named[p]]
        if not left or len(left) == len(parts):
            mean = {p: sum(n.pitch for n in song.notes if (n.track, n.channel) == p) /
                    max(1, sum(1 for n in song.notes if (n.track, n.channel) == p)) for p in parts}
            top = max(parts, key=lambda p: mean[p])
            left = [p for p in parts if p != top]
        return ([n for n in song.notes if (n.track, n.channel) not in left],
                [n for n in song.notes if (n.track, n.channel) in left])
    return [n for n in song.notes if n.pitch >= 60], [n for n in song.notes if n.pitch < 60]


def strikes_of(notes, hand):
    out, group = [], []
    for n in sorted(notes, key=lambda n: n.start):
        if group and n.start - group[0].start > CHORD_WINDOW:
            out.append(Strike(hand, group))
            group = []
        group.append(n)
    if group:
        out.append(Strike(hand, group))
    return out


def on_beat(song, strike):
    return strike.tick % song.beat_ticks(strike.tick) == 0


def candidates(song, difficulty, rh, lh, min_gap=None):
    if difficulty == "easy":
        cands = [s for s in rh if on_beat(song, s)]
    elif difficulty == "normal":
        cands = list(rh)
    elif difficulty == "hard":
        rh_times = [s.time for s in rh]
        cands = list(rh) + [s for s in lh if on_beat(song, s) and not _near(rh_times, s.time, CHORD_WINDOW)]
    else:
        cands = list(rh) + list(lh)
    cands.sort(key=lambda s: (s.time, s.hand != "rh"))
    chosen, last = [], -10.0
    for s in cands:
        if s.time - last >= (min_gap or MIN_GAP[difficulty]):
            chosen.append(s)
            last = s.time
        elif difficulty == "crazy" and s.hand == "lh" and chosen and chosen[-1].hand == "rh" \
                and abs(s.time - chosen[-1].time) < CHORD_WINDOW and s.tick % song.bar_length(s.tick) == 0:
            chosen.append(s)      # both hands on a downbeat: a double note
    return chosen


def by_weight(song, rh, lh, count):
    """About `count` strikes of either hand, the metrically strongest first (downbeats, beats,
    half beats, the rest; the right hand before the left), never two closer than crazy's gap."""
    def weight(s):
        beat = song.beat_ticks(s.tick)
        if s.tick % song.bar_length(s.tick) == 0:
            w = 0
        elif s.tick % beat == 0:
            w = 1
        elif s.tick % (beat // 2) == 0:
            w = 2
        else:
            w = 3
        return (w, s.hand != "rh", s.time)
    chosen = []
    for s in sorted(rh + lh, key=weight):
        if len(chosen) >= count:
            break
        if all(abs(s.time - c.time) >= MIN_GAP["crazy"] for c in chosen):
            chosen.append(s)
    return sorted(chosen, key=lambda s: s.time)


def _near(times, t, window):
    import bisect
    i = bisect.bisect_left(times, t - window)
    return i < len(times) and times[i] <= t + window


def assign_lanes(chart, difficulty, beat_sec):
    # Lanes by where a pitch lies among the chart's pitches, weighted by use, so that all four
    # lanes get a fair share whatever the melody's range.
    counts = {}
    for s in chart:
        counts[s.top.pitch] = counts.get(s.top.pitch, 0) + 1
    below, quantile = 0, {}
    for p in sorted(counts):
        quantile[p] = (below + counts[p] / 2.0) / max(1, len(chart))
        below += counts[p]
    busy = [-1.0] * 4                      # time until which each lane is held or just used
    out, prev = [], None
    long_min = {"easy": 2.0, "normal": 1.0, "hard": 1.0, "crazy": 1.0}[difficulty] * beat_sec
    for i, s in enumerate(chart):
        lane = min(3, int(quantile[s.top.pitch] * 4))
        if prev is not None and s.time - prev[0].time < 0.6:
            ps, plane = prev
            if s.top.pitch == ps.top.pitch:
                lane = plane
            elif lane == plane:
                lane = plane + (1 if s.top.pitch > ps.top.pitch else -1)
                if lane < 0 or lane > 3:
                    lane = plane - (1 if s.top.pitch > ps.top.pitch else -1)
        if s.hand == "lh" and prev is not None and s.time - prev[0].time < CHORD_WINDOW:
            lane = prev[1] - 1 if prev[1] > 0 else prev[1] + 1     # the left hand sits left of the right
        free = [l for l in range(4) if busy[l] < s.time - 0.02]
        if not free:
            continue
        if lane not in free:
            lane = min(free, key=lambda l: (abs(l - lane), l))
        hold = 0.0
        if s.hand == "rh" and s.top.end - s.time >= max(long_min, 0.5):
            hold = s.top.end - s.time - min(0.12, beat_sec * 0.25)
        busy[lane] = s.time + hold if hold else s.time
        out.append((s, lane, hold))
        prev = (s, lane)
    return out


def note_object(strike, lane, hold):
    return {
        "timestamp": _r(strike.time),
        "laneIndex": lane,
        "noteType": 4 if hold else 3,
        "longNoteDuration": _r(hold),
        "noteSound": note_name(strike.top.pitch),
        "midiNotes": strike.sounds(1.0 if strike.hand == "rh" else 0.85),
    }


def convert(song, difficulties=None, offset=2.0, min_gap=None, density=None):
    """The score dictionary of a song read by smf.read; difficulties=None picks them by density.

    offset delays everything so the first notes fall in from the top of the screen; min_gap
    replaces the difficulties' own shortest gap between chart notes; density (notes per second)
    makes every chart hold that many notes, picked by metrical weight."""
    for n in song.notes:
        n.start += offset
        n.end += offset
    right, left = split_hands(song)
    rh, lh = strikes_of(right, "rh"), strikes_of(left, "lh")
    beat_sec = song.seconds(song.ppq) - song.seconds(0)
    if density:
        count = int(round(density * (max(n.end for n in song.notes) + 1.5)))
        charts = {d: assign_lanes(by_weight(song, rh, lh, count), d, beat_sec) for d in DIFFICULTIES}
    else:
        charts = {d: assign_lanes(candidates(song, d, rh, lh, min_gap), d, beat_sec) for d in DIFFICULTIES}
    if difficulties is None:
        difficulties, prev = [], 0
        for d in DIFFICULTIES:
            if len(charts[d]) >= 8 and len(charts[d]) >= prev * 1.15:
                difficulties.append(d)
                prev = len(charts[d])
    score = {}
    for d in difficulties:
        score[d] = [note_object(s, lane, hold) for s, lane, hold in charts[d]]
    # Background notes: what no chart note of the first offered difficulty plays (the one file
    # holds one background list for all charts, and the game plays the first chart it finds).
    played = {id(s) for s, _, _ in charts[difficulties[0]]} if difficulties else set()
    bg = [s for s in sorted(rh + lh, key=lambda s: (s.time, s.hand)) if id(s) not in played]
    end_tick = max(n.end_tick for n in song.notes)
    score["bar"] = [{"timestamp": _r(song.seconds(t) + offset)} for t in song.bar_ticks(end_tick)]
    score["bgList"] = [dict(note_object(s, 0, 0.0), noteType=3) for s in bg]
    score["noteNameList"] = sorted({note_name(n.pitch) for n in song.notes},
                                   key=lambda nm: (int(nm[-1]), NOTE_NAMES.index(nm[:-1])))
    score["duration"] = _r(max(n.end for n in song.notes) + 1.5)
    return score


def write(score_dict, path):
    """Compact, key-ordered JSON so a regenerated file has the same bytes."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(score_dict, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")
