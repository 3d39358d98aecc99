"""Takes out of a font the substitutions that shaping applies by default and that draw other glyphs
than the letters typed: a required ligature turned "ae" into "æ" and "oe" into "œ"
("Michael" showed as "Michæl"), and the standard ligatures join "fi", "fl", "ff" into one glyph.
Names, search keywords and typed text must show letter for letter, so both features go."""
from fontTools.ttLib import TTFont

# Shaping applies these by default; the optional ones (dlig, hlig, ...) stay, as nothing asks for them.
DROPPED_FEATURES = ("rlig", "liga")


def drop_features(src, dst, tags=DROPPED_FEATURES):
    """Writes `src` to `dst` without the GSUB features `tags` (their lookups stay, unreferenced).
    The head table's timestamps are kept, so the output is the same on every run."""
    font = TTFont(src, recalcTimestamp=False)
    if "GSUB" in font:
        gsub = font["GSUB"].table
        records = gsub.FeatureList.FeatureRecord
        kept = [i for i, r in enumerate(records) if r.FeatureTag not in tags]
        new_index = {old: new for new, old in enumerate(kept)}
        gsub.FeatureList.FeatureRecord = [records[i] for i in kept]
        gsub.FeatureList.FeatureCount = len(kept)
        for script in gsub.ScriptList.ScriptRecord:
            systems = [script.Script.DefaultLangSys] + [r.LangSys for r in script.Script.LangSysRecord]
            for lang in systems:
                if lang is None:
                    continue
                if lang.ReqFeatureIndex != 0xFFFF:
                    lang.ReqFeatureIndex = new_index.get(lang.ReqFeatureIndex, 0xFFFF)
                lang.FeatureIndex = [new_index[i] for i in lang.FeatureIndex if i in new_index]
                lang.FeatureCount = len(lang.FeatureIndex)
    font.save(dst)


def feature_tags(path):
    """The GSUB feature tags of the font at `path`, for checks."""
    font = TTFont(path)
    if "GSUB" not in font:
        return []
    return [r.FeatureTag for r in font["GSUB"].table.FeatureList.FeatureRecord]


if __name__ == "__main__":
    import sys
    drop_features(sys.argv[1], sys.argv[2])
