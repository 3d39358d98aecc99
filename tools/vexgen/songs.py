"""The built-in piano songs, the endless parts and the built-in song list."""
import glob
import json
import os
import tempfile

from . import endless, notation, score, smf

ENDLESS_NAME = "scores/Brevane@12_Variations_on_Ah_vous_dirais-je,_Maman_Part.%02d.json"
ENDLESS_ENTRY = {
    "title": "Endless",
    "artist": "Ah vous dirais-je, Maman: theme and variations",
    "id": "piano-endless",
}


def song_files(songs_dir):
    return sorted(glob.glob(os.path.join(songs_dir, "*.txt")))


def build_song(text_path, resources, tmp):
    """Writes one song's score file; returns its built-in list entry."""
    song = notation.SongText(text_path)
    base = os.path.splitext(os.path.basename(text_path))[0]
    if song.get("midi"):
        midi = os.path.join(os.path.dirname(text_path), song.get("midi"))
    else:
        midi = os.path.join(tmp, base + ".mid")
        song.to_midi(midi)
    wanted = song.get("difficulties")
    wanted = [d for d in score.DIFFICULTIES if d in wanted.split()] if wanted else None
    result = score.convert(smf.read(midi), wanted)
    rel = "scores/%s.json" % base
    score.write(result, os.path.join(resources, rel))
    offered = [d for d in score.DIFFICULTIES if result.get(d)]
    return {
        "KEY_FOR_SONG_TITLE": song.get("title", base),
        "KEY_FOR_SONG_ID": song.get("id", "piano-" + base),
        "KEY_FOR_ARTIST_NAME": song.get("artist", ""),
        "KEY_FOR_ALBUM_NAME": song.get("album", ""),
        "KEY_FOR_ALBUM_IMAGE_NAME": "",
        "KEY_FOR_AUDIO_FILE_NAME": "",
        "KEY_FOR_SCORE_FILE_NAME": rel,
        "KEY_FOR_IS_MIDI": 1,
        "KEY_FOR_HAS_EASY": int("easy" in offered),
        "KEY_FOR_HAS_NORMAL": int("normal" in offered),
        "KEY_FOR_HAS_HARD": int("hard" in offered),
        "KEY_FOR_HAS_CRAZY": int("crazy" in offered),
    }, result


def build_all(songs_dir, resources):
    """Score files of every song and every endless part, and config/rmc.json.
    Returns the set of sample names the score files use."""
    used = set()
    entries = []
    with tempfile.TemporaryDirectory() as tmp:
        for path in song_files(songs_dir):
            entry, result = build_song(path, resources, tmp)
            entries.append(entry)
            used.update(result["noteNameList"])
        for n in range(1, 14):
            result = endless.part_score(n, os.path.join(tmp, "part%02d.mid" % n))
            score.write(result, os.path.join(resources, ENDLESS_NAME % n))
            used.update(result["noteNameList"])
    entries.sort(key=lambda e: e["KEY_FOR_SONG_TITLE"].lower())
    endless_entry = {
        "KEY_FOR_SONG_TITLE": ENDLESS_ENTRY["title"],
        "KEY_FOR_SONG_ID": ENDLESS_ENTRY["id"],
        "KEY_FOR_ARTIST_NAME": ENDLESS_ENTRY["artist"],
        "KEY_FOR_ALBUM_NAME": "Piano Classics",
        "KEY_FOR_ALBUM_IMAGE_NAME": "",
        "KEY_FOR_AUDIO_FILE_NAME": "",
        "KEY_FOR_SCORE_FILE_NAME": ENDLESS_NAME % 1,
        "KEY_FOR_IS_MIDI": 1,
        "KEY_FOR_IS_ENDLESS": 1,
        # endless play always runs at difficulty 2
        "KEY_FOR_HAS_EASY": 0, "KEY_FOR_HAS_NORMAL": 0, "KEY_FOR_HAS_HARD": 1, "KEY_FOR_HAS_CRAZY": 0,
    }
    os.makedirs(os.path.join(resources, "config"), exist_ok=True)
    with open(os.path.join(resources, "config", "rmc.json"), "w", encoding="utf-8") as f:
        json.dump({"KEY_FOR_RMC_LIST": [endless_entry] + entries}, f, ensure_ascii=False, indent=1)
        f.write("\n")
    return used
