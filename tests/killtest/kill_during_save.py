#!/usr/bin/python3
"""Kills the chart tool with SIGKILL at random moments while it charts and saves, 20 times over one
data directory, and checks after every kill that

  - every file there is a whole chart, the settings database, or a temporary file of the pattern
    "<name>.tmp-<pid>-<n>" that the atomic write leaves when it is killed before its rename;
  - no chart that was whole before the kill is gone or damaged;
  - the settings database opens, passes SQLite's integrity check and reads.

The moments are drawn from the length of one undisturbed run, measured first.
"""

import argparse
import json
import math
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

from settings_check import check_settings

KILLS = 20
TEMP_PATTERN = re.compile(r".+\.tmp-\d+-\d+$")
SETTINGS = "settings.sqlite"


def write_song(path, seconds, seed):
    """A 44.1 kHz stereo WAV of bursts over a hum."""
    rate = 44100
    rng = random.Random(seed)
    frames = bytearray()
    for i in range(int(rate * seconds)):
        t = i / rate
        v = 0.02 * math.sin(2 * math.pi * 440 * t)
        if (t % 0.4) < 0.05:
            v += 0.5 * (rng.random() * 2 - 1)
        s = max(-32768, min(32767, int(v * 32767)))
        frames += struct.pack("<hh", s, s)
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 2, rate, rate * 4, 4, 16) + b"data" + struct.pack("<I", len(frames))
    with open(path, "wb") as f:
        f.write(header + frames)


def whole_chart(path):
    """True when the file is a chart exactly as the tool writes it."""
    try:
        with open(path, "rb") as f:
            chart = json.loads(f.read())
    except (OSError, ValueError):
        return False
    return isinstance(chart, dict) and list(chart.keys()) == ["easy", "normal", "hard", "crazy", "bar", "duration", "source"]


def run(tool, data_dir, songs, env):
    return subprocess.Popen([tool, "--difficulty", "all", "--jobs", "4", "--quiet", "--data-dir", data_dir] + songs,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, start_new_session=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chart-tool", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    print(f"seed {seed} (--seed {seed} repeats these moments)")

    shutil.rmtree(args.work_dir, ignore_errors=True)
    songs_dir = os.path.join(args.work_dir, "songs")
    os.makedirs(songs_dir)
    songs = []
    for i in range(4):
        path = os.path.join(songs_dir, f"song {i}.wav")
        write_song(path, 12 + 4 * i, i)
        songs.append(path)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VEXATUNE_")}
    env["HOME"] = os.path.join(args.work_dir, "home")

    # One undisturbed run: how long a run takes, and that it charts everything.
    reference = os.path.join(args.work_dir, "reference")
    started = time.monotonic()
    status = run(args.chart_tool, reference, songs, env).wait()
    length = time.monotonic() - started
    charted = sorted(n for n in os.listdir(reference) if whole_chart(os.path.join(reference, n)))
    if status != 0 or len(charted) != 16:
        print(f"FAILED: the undisturbed run exited {status} with {len(charted)} charts", file=sys.stderr)
        return 1
    print(f"an undisturbed run takes {length:.2f} s and writes {len(charted)} charts")

    data_dir = os.path.join(args.work_dir, "data")
    whole_before = set()
    failures = []
    settings_state = {}
    temporaries = set()
    for kill in range(1, KILLS + 1):
        proc = run(args.chart_tool, data_dir, songs, env)
        time.sleep(rng.uniform(0.05, length * 1.05))  # the random moment; the tool runs meanwhile
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
        # Its workers are in its process group; wait until none is left writing.
        while True:
            try:
                os.killpg(proc.pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.01)

        problems = []
        whole_now = set()
        names = os.listdir(data_dir) if os.path.isdir(data_dir) else []
        for name in names:
            path = os.path.join(data_dir, name)
            if name.startswith(SETTINGS):
                continue
            if TEMP_PATTERN.match(name):
                temporaries.add(name)
                continue
            if whole_chart(path):
                whole_now.add(name)
            else:
                problems.append(f"{name!r} is not a whole chart")
        lost = whole_before - whole_now
        if lost:
            problems.append(f"charts lost: {sorted(lost)}")
        settings = check_settings(data_dir, settings_state)
        if settings:
            problems.append(f"the settings database {settings}")
        print(f"kill {kill:2}: {len(whole_now):2} whole charts" + (" - " + "; ".join(problems) if problems else ""))
        if problems:
            failures.append(kill)
        whole_before = whole_now

    print(f"{len(temporaries)} temporary file(s) left by the kills, all of our own pattern")
    if failures:
        print(f"FAILED after kill(s) {failures} (seed {seed})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
