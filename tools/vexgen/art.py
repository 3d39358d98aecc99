"""The game's sprite frames, drawn as SVG.

One look for everything: white line icons on translucent dark-navy discs, a cyan-to-pink
gradient for the highlighted state, the Gill-style face for words. Frames the scenes tint (the
cover, the lane light, the glows) are white with alpha so the colour themes show through.
Sizes are in design points of the 640 x 1136 portrait screen.
"""
FONT = "Gillius ADF"
CYAN, PINK, VIOLET, GOLD, NAVY = "#5ce8ff", "#ff4fa8", "#9a6bff", "#ffd35c", "#0c1030"

DEFS = """
<defs>
  <linearGradient id="hot" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="%(c)s"/><stop offset="0.55" stop-color="%(v)s"/><stop offset="1" stop-color="%(p)s"/>
  </linearGradient>
  <linearGradient id="hotx" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="%(c)s"/><stop offset="0.5" stop-color="%(v)s"/><stop offset="1" stop-color="%(p)s"/>
  </linearGradient>
  <linearGradient id="gold" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#fff6c8"/><stop offset="0.5" stop-color="%(g)s"/><stop offset="1" stop-color="%(p)s"/>
  </linearGradient>
  <linearGradient id="cyan" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#e8fdff"/><stop offset="0.55" stop-color="%(c)s"/><stop offset="1" stop-color="#3a7bff"/>
  </linearGradient>
  <linearGradient id="green" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#effff0"/><stop offset="0.55" stop-color="#7dff9a"/><stop offset="1" stop-color="#1fb36a"/>
  </linearGradient>
  <linearGradient id="grey" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#ffffff"/><stop offset="0.5" stop-color="#b9bdd6"/><stop offset="1" stop-color="#ff5c7a"/>
  </linearGradient>
  <radialGradient id="glowW">
    <stop offset="0" stop-color="#fff" stop-opacity="1"/><stop offset="1" stop-color="#fff" stop-opacity="0"/>
  </radialGradient>
  <radialGradient id="glowC">
    <stop offset="0" stop-color="#fff" stop-opacity="0.95"/><stop offset="0.35" stop-color="%(c)s" stop-opacity="0.8"/><stop offset="1" stop-color="%(c)s" stop-opacity="0"/>
  </radialGradient>
  <radialGradient id="glowP">
    <stop offset="0" stop-color="#fff" stop-opacity="0.95"/><stop offset="0.35" stop-color="%(p)s" stop-opacity="0.8"/><stop offset="1" stop-color="%(p)s" stop-opacity="0"/>
  </radialGradient>
  <filter id="soft" x="-30%%" y="-30%%" width="160%%" height="160%%"><feGaussianBlur stdDeviation="3"/></filter>
  <filter id="blur8" x="-50%%" y="-50%%" width="200%%" height="200%%"><feGaussianBlur stdDeviation="8"/></filter>
</defs>""" % {"c": CYAN, "p": PINK, "v": VIOLET, "g": GOLD}


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s%s</svg>'
            % (w, h, w, h, DEFS, body))


def text(x, y, s, size, fill="#fff", anchor="middle", weight="bold", extra=""):
    return ('<text x="%s" y="%s" font-family="%s" font-weight="%s" font-size="%s" fill="%s" '
            'text-anchor="%s" %s>%s</text>' % (x, y, FONT, weight, size, fill, anchor, extra, s))


def disc(size, selected):
    c, r = size / 2, size / 2 - 4
    if selected:
        return ('<circle cx="%s" cy="%s" r="%s" fill="url(#hot)"/>'
                '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#fff" stroke-width="3"/>' % (c, c, r, c, c, r))
    return ('<circle cx="%s" cy="%s" r="%s" fill="%s" fill-opacity="0.6"/>'
            '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#fff" stroke-opacity="0.9" stroke-width="3"/>'
            % (c, c, r, NAVY, c, c, r))


def line_icon(paths, scale=1.0, offset=(0, 0), width=6):
    """White stroked paths drawn in a 100 x 100 box."""
    return ('<g transform="translate(%s %s) scale(%s)" fill="none" stroke="#fff" stroke-width="%s" '
            'stroke-linecap="round" stroke-linejoin="round">%s</g>' % (offset[0], offset[1], scale, width, paths))


ICONS = {
    "pause": '<path d="M38 30 V70 M62 30 V70" stroke-width="9"/>',
    "back": '<path d="M58 28 L36 50 L58 72"/>',
    "search": '<circle cx="44" cy="44" r="18"/><path d="M58 58 L72 72"/>',
    "close": '<path d="M34 34 L66 66 M66 34 L34 66"/>',
    "retry": '<path d="M70 50 A20 20 0 1 1 62 34"/><path d="M63 22 L63 36 L49 36"/>',
    "selectMusic": '<path d="M30 34 H58 M30 48 H58 M30 62 H46"/><path d="M66 66 V32 L76 36"/><circle cx="61" cy="67" r="6"/>',
    "review": '<path d="M50 26 L57 42 L74 43 L61 54 L65 71 L50 62 L35 71 L39 54 L26 43 L43 42 Z"/>',
    "gameCenter": '<path d="M36 28 H64 V44 A14 14 0 0 1 36 44 Z"/><path d="M36 33 H27 A9 9 0 0 0 38 48 M64 33 H73 A9 9 0 0 1 62 48"/><path d="M50 58 V66 M40 72 H60"/>',
}


def round_button(size, icon, selected, width=6):
    return svg(size, size, disc(size, selected) + line_icon(ICONS[icon], size / 100.0, width=width))


def speed_button(k, selected):
    s = 96
    return svg(s, s, disc(s, selected) + text(s / 2, 62, "%dx" % k, 40))


def pill(w, h, selected):
    r = h / 2 - 3
    if selected:
        return ('<rect x="3" y="3" width="%s" height="%s" rx="%s" fill="url(#hotx)"/>'
                '<rect x="3" y="3" width="%s" height="%s" rx="%s" fill="none" stroke="#fff" stroke-width="3"/>'
                % (w - 6, h - 6, r, w - 6, h - 6, r))
    return ('<rect x="3" y="3" width="%s" height="%s" rx="%s" fill="%s" fill-opacity="0.6"/>'
            '<rect x="3" y="3" width="%s" height="%s" rx="%s" fill="none" stroke="#fff" stroke-opacity="0.9" stroke-width="3"/>'
            % (w - 6, h - 6, r, NAVY, w - 6, h - 6, r))


def toggle(kind, selected):
    w, h = 230, 84
    if kind == "longnote":
        mark = '<rect x="30" y="18" width="22" height="48" rx="5" fill="#fff"/>'
        label = "LONG NOTE"
    else:
        mark = ('<rect x="22" y="34" width="18" height="16" rx="4" fill="#fff"/>'
                '<rect x="44" y="34" width="18" height="16" rx="4" fill="#fff"/>')
        label = "DOUBLE"
    tick = ('<path d="M196 42 l8 8 l14 -16" fill="none" stroke="#fff" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>'
            if selected else '<circle cx="206" cy="42" r="9" fill="none" stroke="#fff" stroke-opacity="0.7" stroke-width="3"/>')
    return svg(w, h, pill(w, h, selected) + mark + text(124, 51, label, 24) + tick)


TAB_ICONS = {
    "piano": '<rect x="24" y="26" width="52" height="40" rx="4"/><path d="M37 26 V66 M50 26 V66 M63 26 V66"/>'
             '<path d="M37 26 V48 M50 26 V48 M63 26 V48" stroke-width="9"/>',
    "recent": '<circle cx="50" cy="46" r="22"/><path d="M50 32 V46 L60 54"/>',
    "songs": '<path d="M44 62 V28 L70 22 V56"/><circle cx="37" cy="63" r="8"/><circle cx="63" cy="57" r="8"/>',
    "artist": '<circle cx="50" cy="36" r="12"/><path d="M28 70 A22 18 0 0 1 72 70"/>',
}
TAB_LABELS = {"piano": "PIANO", "recent": "RECENT", "songs": "SONGS", "artist": "ARTISTS"}


def tab(kind, selected):
    w, h = 150, 104
    body = ""
    if selected:
        body += '<rect x="10" y="6" width="130" height="92" rx="18" fill="url(#hot)" fill-opacity="0.85"/>'
    op = "1" if selected else "0.6"
    body += '<g opacity="%s">%s%s</g>' % (op, line_icon(TAB_ICONS[kind], 0.7, (40, 0), width=6),
                                           text(75, 90, TAB_LABELS[kind], 24))
    return svg(w, h, body)


def judge(word, grad):
    w, h = 340, 96
    t = ('<text x="170" y="70" font-family="%s" font-weight="bold" font-style="italic" font-size="70" '
         'text-anchor="middle" letter-spacing="2" %%s>%s</text>' % (FONT, word))
    return svg(w, h, (t % 'fill="none" stroke="%s" stroke-width="10" stroke-linejoin="round" stroke-opacity="0.75"' % NAVY)
               + (t % 'fill="url(#%s)" stroke="#fff" stroke-width="1.5"' % grad))


def badge(word, grad):
    w, h = 380, 140
    star = ('<path transform="translate(190 36) scale(0.9)" d="M0 -30 L9 -10 L31 -9 L14 5 L19 27 L0 15 L-19 27 L-14 5 '
            'L-31 -9 L-9 -10 Z" fill="url(#%s)" stroke="#fff" stroke-width="3" stroke-linejoin="round"/>' % grad)
    ribbon = ('<path d="M20 62 H360 L340 92 L360 122 H20 L40 92 Z" fill="%s" fill-opacity="0.8" stroke="url(#%s)" stroke-width="4"/>'
              % (NAVY, grad))
    return svg(w, h, ribbon + star + text(190, 106, word, 38, fill="url(#%s)" % grad, extra='font-style="italic" letter-spacing="3"'))


def energy():
    w, h = 280, 28
    return svg(w, h, '<rect x="1" y="1" width="278" height="26" rx="13" fill="url(#hotx)"/>'
                     '<rect x="8" y="5" width="264" height="6" rx="3" fill="#fff" fill-opacity="0.45"/>'
                     '<rect x="1" y="1" width="278" height="26" rx="13" fill="none" stroke="#fff" stroke-width="2"/>')


def note_icon():
    w, h = 64, 100
    return svg(w, h, '<g filter="url(#soft)" opacity="0.6"><path d="M22 80 V16 L52 8 V26 L30 32 V80" fill="%s"/>'
                     '<ellipse cx="18" cy="80" rx="14" ry="11" fill="%s"/></g>'
                     '<path d="M24 78 V18 L50 10 V24 L30 30 V78 Z" fill="#fff"/>'
                     '<ellipse cx="18" cy="79" rx="13" ry="10" transform="rotate(-20 18 79)" fill="#fff"/>' % (CYAN, CYAN))


def logo():
    """Wordmark with the stage line under it; the bouncing note lands at x = 141 on the bottom."""
    w, h = 520, 210
    body = ('<g filter="url(#blur8)" opacity="0.8">%s</g>' % text(260, 118, "VEXATUNE", 94, fill=PINK, extra='letter-spacing="4"'))
    body += text(260, 118, "VEXATUNE", 94, fill="url(#hotx)", extra='letter-spacing="4" stroke="#fff" stroke-width="2.5"')
    body += text(520 - 8, 160, "TAP TO THE BEAT", 24, fill="#fff", anchor="end", extra='letter-spacing="5" opacity="0.85"')
    body += '<rect x="8" y="202" width="504" height="6" rx="3" fill="url(#hotx)"/>'
    for x in (134, 260, 386):
        body += '<rect x="%d" y="190" width="3" height="18" fill="#fff" opacity="0.5"/>' % x
    return svg(w, h, body)


def maker_cover():
    s = 640
    body = ""
    for i, r in enumerate(range(60, 330, 34)):
        body += '<circle cx="320" cy="320" r="%d" fill="none" stroke="#fff" stroke-width="%s" stroke-opacity="%.3f"/>' % (
            r, 2 if i % 2 else 4, 0.16 - i * 0.015)
    return svg(s, s, body)


def maker_logo():
    w, h = 320, 200
    mark = ('<path d="M160 10 L200 60 L160 110 L120 60 Z" fill="none" stroke="url(#hot)" stroke-width="8" stroke-linejoin="round"/>'
            '<path d="M160 36 L180 60 L160 84 L140 60 Z" fill="#fff"/>')
    return svg(w, h, mark + text(160, 168, "tessaly", 56, extra='letter-spacing="6"')
               + text(160, 196, "GAMES", 20, extra='letter-spacing="10" opacity="0.7"'))


def classic(level):
    colours = {"easy": "#63e6a0", "normal": CYAN, "hard": "#ffa44f", "crazy": PINK}
    dots = {"easy": 1, "normal": 2, "hard": 3, "crazy": 4}[level]
    s = 84
    body = '<rect x="2" y="2" width="80" height="80" rx="16" fill="%s" fill-opacity="0.75" stroke="%s" stroke-width="3"/>' % (NAVY, colours[level])
    body += '<rect x="16" y="16" width="52" height="36" rx="3" fill="#fff"/>'
    for x in (29, 42, 55):
        body += '<rect x="%d" y="16" width="8" height="22" fill="%s"/>' % (x - 4, NAVY)
    for i in range(dots):
        body += '<circle cx="%d" cy="66" r="5" fill="%s"/>' % (42 - (dots - 1) * 7 + i * 14, colours[level])
    return svg(s, s, body)


def endless_icon():
    s = 84
    return svg(s, s, '<rect x="2" y="2" width="80" height="80" rx="16" fill="%s" fill-opacity="0.75" stroke="url(#hot)" stroke-width="3"/>'
                     '<path d="M42 42 C32 28 16 30 16 42 C16 54 32 56 42 42 C52 28 68 30 68 42 C68 54 52 56 42 42 Z" '
                     'fill="none" stroke="url(#hotx)" stroke-width="7"/>' % NAVY)


def album_icon():
    s = 84
    body = '<rect x="2" y="2" width="80" height="80" rx="16" fill="%s" fill-opacity="0.75" stroke="#fff" stroke-opacity="0.8" stroke-width="3"/>' % NAVY
    body += '<circle cx="42" cy="42" r="28" fill="#1a1f4a" stroke="#fff" stroke-width="2"/>'
    for r in (22, 16):
        body += '<circle cx="42" cy="42" r="%d" fill="none" stroke="#fff" stroke-opacity="0.3" stroke-width="1.5"/>' % r
    body += '<circle cx="42" cy="42" r="9" fill="url(#hot)"/><circle cx="42" cy="42" r="2.5" fill="#fff"/>'
    return svg(s, s, body)


def focus(grad, colour):
    s = 150
    return svg(s, s, '<circle cx="75" cy="75" r="72" fill="url(#%s)" opacity="0.55"/>'
                     '<circle cx="75" cy="75" r="46" fill="none" stroke="%s" stroke-width="10" opacity="0.9"/>'
                     '<circle cx="75" cy="75" r="46" fill="none" stroke="#fff" stroke-width="3"/>' % (grad, colour))


def explosion(grad, colour):
    s = 160
    rays = ""
    for i in range(12):
        long_ray = i % 2 == 0
        rays += ('<path transform="rotate(%d 80 80)" d="M80 %d L85 80 L80 86 L75 80 Z" fill="%s"/>'
                 % (i * 30 + 15, 4 if long_ray else 22, "#fff" if long_ray else colour))
    return svg(s, s, '<circle cx="80" cy="80" r="78" fill="url(#%s)"/>' % grad + rays
               + '<circle cx="80" cy="80" r="34" fill="none" stroke="#fff" stroke-width="4" opacity="0.9"/>')


def cover():
    """Light beams and soft discs in white; the scenes tint it with the theme's cover colour."""
    w, h = 320, 568
    body = '<defs><linearGradient id="fade" x1="0" y1="0" x2="0" y2="1">' \
           '<stop offset="0" stop-color="#fff" stop-opacity="0.05"/><stop offset="1" stop-color="#fff" stop-opacity="0.55"/>' \
           '</linearGradient></defs>'
    body += '<rect width="320" height="568" fill="url(#fade)"/>'
    for x, wd, op in ((-40, 70, 0.22), (60, 30, 0.16), (130, 90, 0.2), (250, 40, 0.18), (300, 60, 0.14)):
        body += '<path d="M%d 0 h%d L%d 568 h-%d Z" fill="#fff" opacity="%s"/>' % (x, wd, x + 160, wd * 2, op)
    for cx, cy, r, op in ((60, 120, 40, 0.18), (250, 220, 60, 0.12), (120, 420, 30, 0.2), (280, 480, 24, 0.22), (40, 300, 18, 0.25)):
        body += '<circle cx="%d" cy="%d" r="%d" fill="#fff" opacity="%s"/>' % (cx, cy, r, op)
    return svg(w, h, body)


def track_effect():
    w, h = 64, 600
    return svg(w, h, '<defs><linearGradient id="up" x1="0" y1="1" x2="0" y2="0">'
                     '<stop offset="0" stop-color="#fff" stop-opacity="0.85"/><stop offset="0.3" stop-color="#fff" stop-opacity="0.3"/>'
                     '<stop offset="1" stop-color="#fff" stop-opacity="0"/></linearGradient>'
                     '<linearGradient id="side" x1="0" y1="0" x2="1" y2="0">'
                     '<stop offset="0" stop-color="#fff" stop-opacity="0.6"/><stop offset="0.15" stop-color="#fff" stop-opacity="0"/>'
                     '<stop offset="0.85" stop-color="#fff" stop-opacity="0"/><stop offset="1" stop-color="#fff" stop-opacity="0.6"/>'
                     '</linearGradient><mask id="m"><rect width="64" height="600" fill="url(#up)"/></mask></defs>'
                     '<rect width="64" height="600" fill="url(#up)"/>'
                     '<rect width="64" height="600" fill="url(#side)" mask="url(#m)"/>')


def line_glow():
    w, h = 64, 40
    return svg(w, h, '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
                     '<stop offset="0" stop-color="%s" stop-opacity="0"/><stop offset="0.5" stop-color="#fff" stop-opacity="0.95"/>'
                     '<stop offset="1" stop-color="%s" stop-opacity="0"/></linearGradient></defs>'
                     '<rect width="64" height="40" fill="url(#g)"/>' % (CYAN, CYAN))


def transparent():
    return svg(4, 4, "")


def frames():
    """Frame name -> SVG text, for every frame of the sheets."""
    f = {}
    for k in range(1, 5):
        f["icon-%dx.png" % k] = speed_button(k, False)
        f["icon-%dx-selected.png" % k] = speed_button(k, True)
    for kind in ("longnote", "doublenote"):
        f["menu-%s.png" % kind] = toggle(kind, False)
        f["menu-%s-selected.png" % kind] = toggle(kind, True)
    for kind in TAB_ICONS:
        f["menu-%s.png" % kind] = tab(kind, False)
        f["menu-%s-selected.png" % kind] = tab(kind, True)
    f["icon-perfect.png"] = judge("PERFECT", "gold")
    f["icon-great.png"] = judge("GREAT", "cyan")
    f["icon-good.png"] = judge("GOOD", "green")
    f["icon-miss.png"] = judge("MISS", "grey")
    f["icon-perfectGame.png"] = badge("ALL PERFECT", "gold")
    f["icon-allComboGame.png"] = badge("FULL COMBO", "cyan")
    f["icon-energy.png"] = energy()
    for name, icon, size in (("pause", "pause", 80), ("back", "back", 80), ("search", "search", 80),
                             ("retry", "retry", 130), ("selectMusic", "selectMusic", 130), ("review", "review", 110)):
        f["icon-%s.png" % name] = round_button(size, icon, False)
        f["icon-%s-selected.png" % name] = round_button(size, icon, True)
    f["icon-gameCenter2.png"] = round_button(110, "gameCenter", False)
    f["icon-gameCenter-selected.png"] = round_button(110, "gameCenter", True)
    f["icon-reset-search.png"] = round_button(56, "close", False, width=8)
    f["icon-close.png"] = round_button(60, "close", False, width=8)
    f["icon-vexatuneWithoutNote.png"] = logo()
    f["icon-note.png"] = note_icon()
    f["layer-cover-tessaly.png"] = maker_cover()
    f["icon-tessaly.png"] = maker_logo()
    for level in ("easy", "normal", "hard", "crazy"):
        f["icon-classic-%s.png" % level] = classic(level)
    f["icon-endless-mode.png"] = endless_icon()
    f["icon-album.png"] = album_icon()
    f["icon-focus.png"] = focus("glowC", CYAN)
    f["icon-focus-pink.png"] = focus("glowP", PINK)
    f["image-explosion-blue.png"] = explosion("glowC", CYAN)
    f["image-explosion-pink.png"] = explosion("glowP", PINK)
    f["layer-cover2.png"] = cover()
    f["layer-trackEffect.png"] = track_effect()
    f["image-highlitedLineForDestination.png"] = line_glow()
    f["image-transparent.png"] = transparent()
    return f


# Frames of the list screens' own sheet: row pictures, tabs and the search layer's buttons.
SELECT_FRAMES = [
    "icon-album.png", "icon-classic-easy.png", "icon-classic-normal.png", "icon-classic-hard.png",
    "icon-classic-crazy.png", "icon-endless-mode.png", "icon-back.png", "icon-back-selected.png",
    "icon-search.png", "icon-search-selected.png", "icon-reset-search.png",
] + ["menu-%s%s.png" % (k, s) for k in TAB_ICONS for s in ("", "-selected")]
