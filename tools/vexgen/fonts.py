"""Interface fonts (copied from Debian's font packages with their licences) and the bitmap font
of the combo counter."""
import json
import os
import shutil

from PIL import Image, ImageDraw, ImageFont

from . import font_features

GILL = "/usr/share/fonts/truetype/adf/GilliusADF-Bold.otf"
GILL_LICENCE = "/usr/share/doc/fonts-adf-gillius/copyright"
FALLBACK = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
FALLBACK_LICENCE = "/usr/share/doc/fonts-droid-fallback/copyright"
# Droid Sans Fallback has Chinese and Japanese but no Hangul syllables; this compact rounded sans
# has all 11172 of them and sits well next to the Gill-style interface font.
HANGUL = "/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf"
HANGUL_LICENCE = "/usr/share/doc/fonts-nanum/copyright"

# Digits for the combo count, and enough letters and signs for short numeric captions.
CHARSET = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZx%+-.,:/!"
SIZE = 64
OUTLINE = 4
TOP, BOTTOM = (0xE8, 0xFD, 0xFF), (0xFF, 0x4F, 0xA8)


def copy_fonts(resources):
    fonts = os.path.join(resources, "fonts")
    os.makedirs(fonts, exist_ok=True)
    def copy(src, lic, drop_ligatures=False):
        name = os.path.basename(src)
        if drop_ligatures:
            font_features.drop_features(src, os.path.join(fonts, name))
        else:
            shutil.copyfile(src, os.path.join(fonts, name))
        shutil.copyfile(lic, os.path.join(fonts, "LICENSE-%s.txt" % os.path.splitext(name)[0]))
        return "fonts/" + name

    # "fallback" lists the fonts tried, in order, for glyphs the main font lacks.
    mapping = {
        # Gillius ligates "ae" and "oe" into "æ" and "œ" by default; text must show as typed.
        "GillSans-SemiBold": copy(GILL, GILL_LICENCE, drop_ligatures=True),
        "fallback": [copy(FALLBACK, FALLBACK_LICENCE), copy(HANGUL, HANGUL_LICENCE)],
    }
    with open(os.path.join(fonts, "fonts.json"), "w", encoding="utf-8") as f:
        json.dump(mapping, f, indent=1, sort_keys=True)
        f.write("\n")


def bitmap_font(resources):
    """fonts/font.fnt (BMFont text format) and fonts/font.png: gradient glyphs with a dark rim."""
    font = ImageFont.truetype(GILL, SIZE)
    ascent, descent = font.getmetrics()
    line_height = ascent + descent + 2 * OUTLINE
    glyphs = []
    for ch in CHARSET:
        left, top, right, bottom = font.getbbox(ch)
        advance = int(round(font.getlength(ch)))
        w = max(1, right - left) + 2 * OUTLINE
        h = max(1, bottom - top) + 2 * OUTLINE
        if ch == " ":
            w = h = 1
        glyphs.append((ch, left, top, w, h, advance))
    width = 512
    x = y = row = 0
    placed = []
    for ch, left, top, w, h, adv in glyphs:
        if x + w + 2 > width:
            x, y, row = 0, y + row + 2, 0
        placed.append((ch, x, y, left, top, w, h, adv))
        x += w + 2
        row = max(row, h)
    height = 1
    while height < y + row + 2:
        height *= 2
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for ch, gx, gy, left, top, w, h, adv in placed:
        if ch == " ":
            continue
        mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(mask).text((OUTLINE - left, OUTLINE - top), ch, font=font, fill=255)
        rim = Image.new("L", (w, h), 0)
        ImageDraw.Draw(rim).text((OUTLINE - left, OUTLINE - top), ch, font=font, fill=255,
                                 stroke_width=OUTLINE, stroke_fill=255)
        glyph = Image.new("RGBA", (w, h), (12, 16, 48, 0))
        glyph.putalpha(rim.point(lambda v: v * 200 // 255))
        fill = Image.new("RGBA", (w, h))
        for row_y in range(h):
            t = (top + row_y - OUTLINE) / float(ascent)
            t = min(1.0, max(0.0, t)) ** 2
            c = tuple(int(TOP[i] + (BOTTOM[i] - TOP[i]) * t) for i in range(3))
            ImageDraw.Draw(fill).line([(0, row_y), (w, row_y)], fill=c + (255,))
        fill.putalpha(mask)
        glyph.alpha_composite(fill)
        sheet.paste(glyph, (gx, gy))
    fonts = os.path.join(resources, "fonts")
    os.makedirs(fonts, exist_ok=True)
    sheet.save(os.path.join(fonts, "font.png"), optimize=True)
    lines = [
        'info face="Gillius ADF" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=2,2 outline=%d' % (SIZE, OUTLINE),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (line_height, ascent + OUTLINE, width, height),
        'page id=0 file="font.png"',
        "chars count=%d" % len(placed),
    ]
    for ch, gx, gy, left, top, w, h, adv in placed:
        xoff, yoff = (left, top) if ch != " " else (0, 0)
        lines.append("char id=%-4d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d xadvance=%-5d page=0  chnl=15"
                     % (ord(ch), gx, gy, w, h, xoff, yoff, adv + (OUTLINE if ch != " " else 0)))
    lines.append("kernings count=0")
    with open(os.path.join(fonts, "font.fnt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
