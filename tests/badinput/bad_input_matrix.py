#!/usr/bin/python3
"""Bad input through the real chart tool and the real game, one case at a time.

Every case runs vexatune-chart, and with --game also vexatune playing the song headless with the
autoplay, each in a scratch directory of its own (its working directory, HOME and data directory
are in there), and checks that
  - the tool exits 0 with a chart that reads back, or 1 with a message naming the file on stderr;
  - the game plays a song the tool charts to its end, every note Perfect, or exits 1 with the
    decode-error message (or the chart-not-saved one) and no play report;
  - the game plays a good song whose chart cache file is damaged (cut short, deeply nested, of
    wrong values, of a length no song has) to an end;
  - neither crashes, hangs or writes anything outside its data directory (and the report);
  - a chart and a results file saved in the data directory before the run are still there, whole,
    afterwards (the game may add its own result to the results file, keeping the earlier one).

The read-only and full data directories are real file systems when the test runs as root (a tmpfs
in a private mount namespace); otherwise a read-only directory is made with chmod and a full one
with a file-size limit of 0 bytes.
"""

import argparse
import hashlib
import json
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import wave
import math
import random

TIMEOUT_SEC = 120
OLD_CHART = "Old Song-Band-V20-0"
OLD_TEXT = '{"easy":[{"timestamp":3.0,"laneIndex":1,"longNoteDuration":0.0,"noteType":3}],' \
           '"normal":[],"hard":[],"crazy":[],"bar":[],"duration":9.0}'
RESULTS_FILE = "RESULT_DATA_FILE"
OLD_RESULTS = '{"list":[{"key":"Old Song-Band","result":6}]}'
OLD_FILES = {OLD_CHART: OLD_TEXT, RESULTS_FILE: OLD_RESULTS}
# What the game says when a song cannot be charted ("notAvailable"), or its chart cannot be saved.
GAME_NOT_PLAYABLE = "can\u2019t be played"
GAME_NOT_SAVED = "the chart was not saved"
# A song that decodes but holds nothing to tap: no chart, and this message.
GAME_SILENT = "No notes found: the song is silent."
TOOL_SILENT = "no notes found: the song is silent"
# The chart cache file of "cached.wav" (no tags: titled after its file name, no artist) on easy.
CACHED_CHART = "cached--V20-0"


# [SECTION] Songs

def tone_frames(rate, channels, seconds):
    """16-bit little-endian frames of bursts over a quiet hum, every channel alike."""
    out = bytearray()
    rng = random.Random(5)
    for i in range(int(rate * seconds)):
        t = i / rate
        v = 0.02 * math.sin(2 * math.pi * 440 * t)
        if (t % 0.5) < 0.05:
            v += 0.5 * (rng.random() * 2 - 1) + 0.3 * math.sin(2 * math.pi * min(3000, rate / 3) * t)
        s = max(-32768, min(32767, int(v * 32767)))
        out += struct.pack("<h", s) * channels
    return bytes(out)


def wav_bytes(rate, channels, seconds, data_size=None, frames=None):
    data = frames if frames is not None else tone_frames(rate, channels, seconds)
    size = len(data) if data_size is None else data_size
    block = max(channels, 1) * 2
    header = b"RIFF" + struct.pack("<I", (36 + size) & 0xFFFFFFFF) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, channels, rate, rate * block, block, 16) + b"data" + struct.pack("<I", size & 0xFFFFFFFF)
    return header + data


def id3v2_title(title):
    """An ID3v2.3 tag holding one TIT2 frame of `title` (UTF-16 with BOM)."""
    text = b"\x01" + "\ufeff".encode("utf-16-le") + title.encode("utf-16-le")
    frame = b"TIT2" + struct.pack(">I", len(text)) + b"\x00\x00" + text
    size = len(frame)
    synchsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\x00\x00" + synchsafe + frame


# [SECTION] Running a program

class Scratch:
    """A directory for one run: songs/, data/, home/, the working directory cwd/, and after/, which
    holds what data/ held when the program ended (data/ may be a file system gone by then)."""

    def __init__(self, root, name):
        self.path = tempfile.mkdtemp(prefix=name.replace(" ", "-")[:30] + "-", dir=root)
        for sub in ("songs", "data", "home", "cwd", "after"):
            os.makedirs(os.path.join(self.path, sub))
        self.songs = os.path.join(self.path, "songs")
        self.data = os.path.join(self.path, "data")
        self.after = os.path.join(self.path, "after")
        self.report = os.path.join(self.path, "report.json")

    def listing(self):
        """Every path under the scratch directory outside data/ and after/ and but the play
        report, with its size."""
        found = {}
        for top, dirs, files in os.walk(self.path):
            rel = os.path.relpath(top, self.path)
            if rel.split(os.sep)[0] in ("data", "after"):
                continue
            for name in dirs + files:
                full = os.path.join(top, name)
                if full != self.report:
                    found[os.path.relpath(full, self.path)] = os.lstat(full).st_size if name in files else -1
        return found


def environment(scratch):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VEXATUNE_") and k != "XDG_DATA_HOME"}
    env["HOME"] = os.path.join(scratch.path, "home")
    return env


def run_program(argv, scratch, data_dir_kind="normal", extra_files=None):
    """Runs argv with OLD_FILES (and extra_files, name to text) in the data directory; returns
    (exit status, stderr). Afterwards scratch.after holds what the data directory held."""
    files = dict(OLD_FILES, **(extra_files or {}))
    env = environment(scratch)
    cwd = os.path.join(scratch.path, "cwd")
    if data_dir_kind in ("read-only", "full") and os.geteuid() == 0 and shutil.which("unshare"):
        # A real file system, in a mount namespace of the program's own: nothing is left mounted.
        size = "1m" if data_dir_kind == "read-only" else "64k"
        stage = os.path.join(scratch.path, "cwd", ".old")
        os.makedirs(stage)
        for name, text in files.items():
            with open(os.path.join(stage, name), "w") as f:
                f.write(text)
        fill = 'dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null || true; ' if data_dir_kind == "full" else ""
        script = (
            'set -e; mount -t tmpfs -o size=' + size + ' tmpfs "$1"; cp "$2"/* "$1"/; rm -r "$2"; '
            + fill
            + ('mount -o remount,ro "$1"; ' if data_dir_kind == "read-only" else "")
            + 'data="$1"; after="$3"; shift 3; set +e; "$@"; status=$?; cp -r "$data"/. "$after"/; rm -f "$after/filler"; '
            'exit $status'
        )
        proc = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", scratch.data,
                               stage, scratch.after] + argv, env=env, cwd=cwd, capture_output=True,
                              timeout=TIMEOUT_SEC)
        return proc.returncode, proc.stderr.decode("utf-8", "replace")

    for name, text in files.items():
        with open(os.path.join(scratch.data, name), "w") as f:
            f.write(text)
    preexec = None
    if data_dir_kind == "read-only":
        os.chmod(scratch.data, 0o555)
    elif data_dir_kind == "full":
        def preexec():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, resource.RLIM_INFINITY))
    try:
        proc = subprocess.run(argv, env=env, cwd=cwd, capture_output=True, timeout=TIMEOUT_SEC, preexec_fn=preexec)
    finally:
        os.chmod(scratch.data, 0o755)
    shutil.rmtree(scratch.after)
    shutil.copytree(scratch.data, scratch.after, symlinks=True)
    return proc.returncode, proc.stderr.decode("utf-8", "replace")


def chart_files(data_dir):
    return [n for n in os.listdir(data_dir)
            if "-V20-" in n and n != OLD_CHART and ".tmp-" not in n]


def check_chart(path):
    with open(path, "rb") as f:
        chart = json.loads(f.read())
    # "source" records the audio file the chart was made from.
    assert list(chart.keys()) == ["easy", "normal", "hard", "crazy", "bar", "duration", "source"], list(chart.keys())
    assert list(chart["source"].keys()) == ["bytes", "modifiedNs"], chart["source"]
    return chart


def sha256_of(path):
    try:
        with open(path, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()
    except OSError as e:
        return f"unreadable ({e.strerror})"


def old_files_problems(data_dir, may_add_results):
    """What became of the files saved before the run: the chart stays byte for byte; the results
    file too, unless the run may add its own result, and even then it keeps the earlier one."""
    problems = []
    if sha256_of(os.path.join(data_dir, OLD_CHART)) != hashlib.sha256(OLD_TEXT.encode()).hexdigest():
        problems.append("the chart saved before the run changed or went")
    results = os.path.join(data_dir, RESULTS_FILE)
    if not may_add_results:
        if sha256_of(results) != hashlib.sha256(OLD_RESULTS.encode()).hexdigest():
            problems.append("the results file changed or went")
    else:
        try:
            with open(results, "rb") as f:
                kept = {e["key"]: e["result"] for e in json.loads(f.read())["list"]}
            if kept.get("Old Song-Band") != 6:
                problems.append(f"the results file lost the earlier result: {kept}")
        except (OSError, ValueError, KeyError, TypeError) as e:
            problems.append(f"the results file does not read back: {e}")
    return problems


def tool_problems(tool, scratch, song_path, expected, kind):
    """The chart tool: exit 0 with one chart that reads back, or 1 naming the file."""
    status, err = run_program([tool, "--difficulty", "easy", "--data-dir", scratch.data, song_path], scratch, kind)
    problems = []
    if status != expected:
        problems.append(f"expected exit {expected}, got {status}")
    if status not in (0, 1):
        problems.append("the tool did not end normally (crash or signal)")
    shown = os.path.basename(song_path)
    if status == 1 and shown not in err:
        problems.append(f"stderr does not name {shown!r}: {err.strip()[:300]!r}")
    if "silent" in shown and TOOL_SILENT not in err:
        problems.append(f"expected {TOOL_SILENT!r}, got {err.strip()[:300]!r}")
    if status == 0:
        charts = chart_files(scratch.after)
        problems += one_chart_problems(scratch.after, charts)
        for chart in charts:
            if len(os.fsencode(chart)) > 255:
                problems.append(f"chart name longer than a file name may be: {len(os.fsencode(chart))} bytes")
    problems += old_files_problems(scratch.after, may_add_results=False)
    return status, err, problems


def game_problems(game, scratch, song_path, expected, kind):
    """The game, playing the song headless with the autoplay: a song the tool charts is played to
    its end, every note Perfect, from a chart that reads back; any other ends in the decode-error
    message (or the chart-not-saved one) with exit 1 and no report."""
    argv = [game, "--headless", "--data-dir", scratch.data, "--play", song_path, "--difficulty", "easy",
            "--autoplay", "--report", scratch.report]
    status, err = run_program(argv, scratch, kind)
    problems = []
    if status != expected:
        problems.append(f"expected exit {expected}, got {status}")
    if status not in (0, 1):
        problems.append("the game did not end normally (crash or signal)")
    charts = chart_files(scratch.after)
    if status == 1:
        if "silent" in os.path.basename(song_path):
            if GAME_SILENT not in err:
                problems.append(f"expected {GAME_SILENT!r}, got {err.strip()[:300]!r}")
        elif GAME_NOT_PLAYABLE not in err and GAME_NOT_SAVED not in err:
            problems.append(f"expected the decode-error or chart-not-saved message, got {err.strip()[:300]!r}")
        # The song decoded: the player is told its chart could not be written, not that it cannot be played.
        if kind != "normal" and GAME_NOT_SAVED not in err:
            problems.append(f"expected the chart-not-saved message, got {err.strip()[:300]!r}")
        if os.path.exists(scratch.report):
            problems.append("a play report was written for a song that could not be played")
        if charts:
            problems.append(f"a chart was left of a song that could not be played: {charts}")
    if status == 0:
        problems += one_chart_problems(scratch.after, charts)
        problems += played_to_the_end_problems(scratch.report)
    problems += old_files_problems(scratch.after, may_add_results=status == 0)
    return status, err, problems


def one_chart_problems(data_dir, charts):
    """What is wrong with the chart files a charted song left: there must be one, and it must read
    back."""
    problems = [] if len(charts) == 1 else [f"expected one chart file, found {charts}"]
    for chart in charts:
        try:
            check_chart(os.path.join(data_dir, chart))
        except Exception as e:  # noqa: BLE001 - any failure to read back is the finding
            problems.append(f"chart {chart!r} does not read back: {e}")
    return problems


def played_to_the_end_problems(report_path):
    """What is wrong with an autoplay's report: the play must have finished with every note it kept
    Perfect on lanes 0-3."""
    problems = []
    try:
        with open(report_path, "rb") as f:
            report = json.loads(f.read())
        if report["ended"] != "finished":
            problems.append(f"expected the play to finish, got {report['ended']!r}")
        misplayed = [j for j in report["judgements"] if j[2] != "Perfect" or not 0 <= j[1] <= 3]
        if misplayed:
            problems.append(f"expected the autoplay to play every note Perfect on lanes 0-3, got {misplayed[:5]}")
    except (OSError, ValueError, KeyError, TypeError, IndexError) as e:
        problems.append(f"the play report does not read back: {e}")
    return problems


def game_cache_problems(game, scratch, cache_text, kind):
    """The game on a song whose chart cache file is in the data directory, often damaged: it reads
    the file instead of analysing, and must still end the play, every note it kept Perfect, also
    when nothing can be written (a read-only or full data directory)."""
    song_path = write(os.path.join(scratch.songs, "cached.wav"), wav_bytes(22050, 1, 6))
    argv = [game, "--headless", "--data-dir", scratch.data, "--play", song_path, "--difficulty", "easy",
            "--autoplay", "--report", scratch.report]
    status, err = run_program(argv, scratch, kind, {CACHED_CHART: cache_text})
    problems = [] if status == 0 else [f"expected exit 0, got {status}"]
    problems += played_to_the_end_problems(scratch.report)
    problems += old_files_problems(scratch.after, may_add_results=True)
    return status, err, problems


# [SECTION] The cases

def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def make_dir(path):
    os.makedirs(path)
    return path


def make_fifo(path):
    os.mkfifo(path)
    return path


def build_cases(fixtures):
    """(name, maker(songs dir) -> song path, expected exit status, data directory kind)."""
    mp3 = open(os.path.join(fixtures, "tone_22k_mono_10s.mp3"), "rb").read()
    # Long enough that a third of it still holds notes (none fall in the first 2 s).
    wav = wav_bytes(44100, 2, 12)
    hiss = b"".join(struct.pack("<h", v) for v in (random.Random(4).randint(-12, 12) for _ in range(22050 * 5)))
    junk = bytes(random.Random(9).getrandbits(8) for _ in range(20000))
    j = os.path.join
    return [
        ("truncated wav", lambda d: write(j(d, "cut.wav"), wav[: len(wav) // 3]), 0, "normal"),
        ("truncated mp3", lambda d: write(j(d, "cut.mp3"), mp3[: len(mp3) * 4 // 10]), 0, "normal"),
        ("truncated to its header", lambda d: write(j(d, "header.wav"), wav[:40]), 1, "normal"),
        ("spliced mp3", lambda d: write(j(d, "spliced.mp3"), mp3[: len(mp3) // 2] + junk + mp3[len(mp3) // 2:]), 0, "normal"),
        ("two wavs spliced", lambda d: write(j(d, "two.wav"), wav[: len(wav) // 2] + wav_bytes(22050, 1, 1)), 0, "normal"),
        ("empty", lambda d: write(j(d, "empty.mp3"), b""), 1, "normal"),
        ("wav header lying about its size", lambda d: write(j(d, "liar.wav"), wav_bytes(44100, 2, 5, data_size=0x7FFFFFF0)), 0, "normal"),
        ("mp3 whose ID3v2 size runs past the end",
         lambda d: write(j(d, "tag-liar.mp3"), b"ID3\x03\x00\x00\x7f\x7f\x7f\x7f" + mp3), 0, "normal"),
        ("text renamed as mp3", lambda d: write(j(d, "notes.mp3"), b"just some notes\n" * 500), 1, "normal"),
        ("text renamed as wav", lambda d: write(j(d, "notes.wav"), b"RIFF but not really\n" * 300), 1, "normal"),
        ("0 channels", lambda d: write(j(d, "none.wav"), wav_bytes(44100, 0, 0, frames=b"\x00" * 4000)), 1, "normal"),
        ("9 channels", lambda d: write(j(d, "nine.wav"), wav_bytes(44100, 9, 5)), 0, "normal"),
        ("8 kHz", lambda d: write(j(d, "low.wav"), wav_bytes(8000, 1, 4)), 0, "normal"),
        ("192 kHz", lambda d: write(j(d, "high.wav"), wav_bytes(192000, 2, 3)), 0, "normal"),
        ("a silent wav", lambda d: write(j(d, "silent.wav"), wav_bytes(22050, 1, 5, frames=b"\x00" * 22050 * 10)), 1, "normal"),
        ("a wav of hiss at -69 dBFS", lambda d: write(j(d, "silent-hiss.wav"), wav_bytes(22050, 1, 5, frames=hiss)), 1, "normal"),
        ("a directory", lambda d: make_dir(j(d, "folder.mp3")), 1, "normal"),
        ("a FIFO", lambda d: make_fifo(j(d, "pipe.wav")), 1, "normal"),
        ("a name with a newline", lambda d: write(j(d, "two\nlines.wav"), wav), 0, "normal"),
        ("a name that is not UTF-8", lambda d: write(os.fsdecode(os.fsencode(d) + b"/bad\xff\xfe.wav"), wav), 0, "normal"),
        ("a 10 kB title in the tags",
         lambda d: write(j(d, "long-title.mp3"), id3v2_title("T" * 5000 + "\u00e9" * 2500) + mp3), 0, "normal"),
        ("a read-only data directory", lambda d: write(j(d, "ro.wav"), wav), 1, "read-only"),
        ("a full data directory", lambda d: write(j(d, "full.wav"), wav), 1, "full"),
    ]


def build_cache_cases():
    """(name, text of the song's chart cache file, data directory kind) for the game."""
    note = '{"timestamp":%s,"laneIndex":%s,"longNoteDuration":%s,"noteType":%s}'
    wrong = ",".join([note % ("1.0", "9", "0.0", "3"), note % ("1.5", "-1", "-5", "77"), note % ("1e300", "2", "1e300", "4")])
    good = '{"easy":[' + note % ("1.0", "1", "0.0", "3") + '],"normal":[],"hard":[],"crazy":[],"bar":[],"duration":3}'
    return [
        ("a chart cache cut short", '{"easy":[' + note % ("1.0", "1", "0.0", "3"), "normal"),
        ("a chart cache of wrong values",
         '{"easy":[' + wrong + '],"normal":[],"hard":[],"crazy":[],"bar":[{"timestamp":1e300}],"duration":-3}', "normal"),
        ("a chart cache whose song lasts 1e30 s", good.replace('"duration":3', '"duration":1e30'), "normal"),
        ("a chart cache nested 100000 deep", '{"easy":' + "[" * 100000, "normal"),
        # The play itself needs no write: it goes on though nothing it would store can be.
        ("a cached chart and a read-only data directory", good, "read-only"),
        ("a cached chart and a full data directory", good, "full"),
    ]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chart-tool", required=True)
    parser.add_argument("--game", help="also play every case in the game, headless")
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--only", help="run only the cases whose name holds this text")
    args = parser.parse_args()
    programs = [("chart tool", tool_problems, os.path.abspath(args.chart_tool))]
    if args.game:
        programs.append(("game", game_problems, os.path.abspath(args.game)))
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)

    failures = []
    for name, make, expected, kind in build_cases(args.fixtures):
        if args.only and args.only not in name:
            continue
        for program, check, path in programs:
            scratch = Scratch(args.work_dir, program + " " + name)
            song_path = make(scratch.songs)
            before = scratch.listing()
            try:
                status, err, problems = check(path, scratch, song_path, expected, kind)
            except subprocess.TimeoutExpired:
                print(f"FAILED {program}, {name}: still running after {TIMEOUT_SEC} s")
                failures.append(f"{program}, {name}")
                continue
            extra = sorted(set(scratch.listing()) - set(before))
            if extra:
                problems.append(f"wrote outside its data directory: {extra}")
            leftovers = [n for n in os.listdir(scratch.after) if ".tmp-" in n]
            if leftovers:
                problems.append(f"left temporary files: {leftovers}")
            if os.environ.get("VEXATUNE_SHOW_STDERR"):
                print("   " + err.strip().replace("\n", "\n   "))
            verdict = "ok" if not problems else "FAILED"
            print(f"{verdict:6} {program}, {name}: exit {status}" + ("" if not problems else " - " + "; ".join(problems)))
            if problems:
                failures.append(f"{program}, {name}")
    if args.game:
        for name, text, kind in build_cache_cases():
            if args.only and args.only not in name:
                continue
            scratch = Scratch(args.work_dir, "game " + name)
            try:
                status, err, problems = game_cache_problems(os.path.abspath(args.game), scratch, text, kind)
            except subprocess.TimeoutExpired:
                print(f"FAILED game, {name}: still running after {TIMEOUT_SEC} s")
                failures.append(f"game, {name}")
                continue
            if os.environ.get("VEXATUNE_SHOW_STDERR"):
                print("   " + err.strip().replace("\n", "\n   "))
            verdict = "ok" if not problems else "FAILED"
            print(f"{verdict:6} game, {name}: exit {status}" + ("" if not problems else " - " + "; ".join(problems)))
            if problems:
                failures.append(f"game, {name}")
    if failures:
        print(f"{len(failures)} bad-input case(s) failed: {'; '.join(failures)}", file=sys.stderr)
        return 1
    print("every bad input was handled")
    return 0


if __name__ == "__main__":
    sys.exit(main())
