"""Rasterises SVG frames with rsvg-convert and packs them into one texture with a property list
in the common sprite-sheet layout (format 2, no rotation, no trimming)."""
import io
import os
import plistlib
import subprocess
import tempfile

from PIL import Image

PAD = 2            # transparent pixels between frames; the frame's edge is copied into 1 of them


def rasterise(svg_text):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg_text)
        path = f.name
    try:
        png = subprocess.run(["rsvg-convert", "-f", "png", path], check=True, capture_output=True).stdout
    finally:
        os.unlink(path)
    return Image.open(io.BytesIO(png)).convert("RGBA")


def shelf_pack(sizes, max_width):
    """Positions for (name, w, h) items: tallest first, left to right in rows."""
    order = sorted(sizes, key=lambda s: (-s[2], -s[1], s[0]))
    x = y = row_h = 0
    width = 0
    pos = {}
    for name, w, h in order:
        if x + w + PAD > max_width and x > 0:
            y += row_h
            x = row_h = 0
        pos[name] = (x + PAD, y + PAD)
        x += w + PAD
        row_h = max(row_h, h + PAD)
        width = max(width, x + PAD)
    return pos, width, y + row_h + PAD


def build_sheet(frames, png_path, plist_path, max_width=1024):
    images = {name: rasterise(text) for name, text in sorted(frames.items())}
    pos, width, height = shelf_pack([(n, im.width, im.height) for n, im in images.items()], max_width)
    width, height = (width + 3) // 4 * 4, (height + 3) // 4 * 4
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    meta = {}
    for name, im in sorted(images.items()):
        x, y = pos[name]
        w, h = im.size
        # Copy each edge one pixel outwards so filtering a stretched frame never samples its neighbour.
        sheet.paste(im.crop((0, 0, w, 1)), (x, y - 1))
        sheet.paste(im.crop((0, h - 1, w, h)), (x, y + h))
        sheet.paste(im.crop((0, 0, 1, h)), (x - 1, y))
        sheet.paste(im.crop((w - 1, 0, w, h)), (x + w, y))
        sheet.paste(im, (x, y))
        meta[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    sheet.save(png_path, optimize=True)
    plist = {
        "frames": meta,
        "metadata": {
            "format": 2,
            "realTextureFileName": os.path.basename(png_path),
            "size": "{%d,%d}" % (width, height),
            "textureFileName": os.path.basename(png_path),
        },
    }
    with open(plist_path, "wb") as f:
        plistlib.dump(plist, f, sort_keys=True)
    return images


def contact_sheet(images, path, columns=6, cell=(200, 190)):
    """Every frame on a checkerboard and on the game's dark background, with its name."""
    from PIL import ImageDraw, ImageFont
    names = sorted(images)
    rows = (len(names) + columns - 1) // columns
    out = Image.new("RGBA", (columns * cell[0], rows * cell[1]), (24, 26, 48, 255))
    draw = ImageDraw.Draw(out)
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11)
    except OSError:
        font = ImageFont.load_default()
    for i, name in enumerate(names):
        cx, cy = (i % columns) * cell[0], (i // columns) * cell[1]
        bg = (120, 60, 150, 255) if (i // columns + i) % 2 else (50, 90, 170, 255)
        draw.rectangle([cx + 4, cy + 4, cx + cell[0] - 4, cy + cell[1] - 24], fill=bg)
        im = images[name]
        scale = min(1.0, (cell[0] - 12) / im.width, (cell[1] - 34) / im.height)
        thumb = im.resize((max(1, int(im.width * scale)), max(1, int(im.height * scale))))
        ox = cx + (cell[0] - thumb.width) // 2
        oy = cy + 4 + (cell[1] - 28 - thumb.height) // 2
        out.alpha_composite(thumb, (ox, oy))
        draw.text((cx + 6, cy + cell[1] - 20), "%s %dx%d" % (name, im.width, im.height), fill="white", font=font)
    out.save(path)
