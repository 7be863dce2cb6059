"""Buttons, panels, badges, bars, the coin, the roster cards, the tutorial hand and the localised titles."""
import math

from PIL import Image

from . import heroes, out, sheet, texts
from .draw import LATIN_BOLD, OUTLINE, Canvas, rgb, shade, subtract, text_picture, union

GREEN, ORANGE, BLUE, RED, PURPLE, GREY, GOLD, TEAL = (rgb(h) for h in (
    "#43c463", "#ff9f1c", "#3a86ff", "#ef3e4a", "#8e5bd6", "#8d99ae", "#ffc93c", "#2ec4b6"))
PANEL = rgb("#fff8ec")
PANEL_EDGE = rgb("#7a5230")
WHITE = (255, 255, 255)


def button(w, h, col, icon=None, radius=None, pressed=False):
    c = Canvas(w, h)
    r = radius if radius is not None else min(w, h) * 0.3
    dy = 4 if pressed else 0
    top = shade(col, -0.15) if pressed else col
    c.fill(c.rrect((4, 10, w - 4, h - 4), r), shade(col, -0.45))  # the button's side
    c.fill(c.rrect((4, 4 + dy, w - 4, h - 12 + dy), r), ("v", shade(top, 0.3), shade(top, -0.1)), OUTLINE, 4)
    c.fill(c.rrect((16, 10 + dy, w - 16, (h - 12) * 0.42 + dy), r * 0.6), WHITE, alpha=70)
    if icon:
        icon(c, w / 2, (h - 8) / 2 + dy, min(w, h - 12) * 0.32)
    return c.final()


def round_button(d, col, icon):
    c = Canvas(d, d)
    c.fill(c.circle(d / 2, d / 2 + 4, d / 2 - 4), shade(col, -0.45))
    c.fill(c.circle(d / 2, d / 2, d / 2 - 6), ("v", shade(col, 0.3), shade(col, -0.12)), OUTLINE, 4)
    c.fill(c.ellipse((d * 0.22, d * 0.12, d * 0.78, d * 0.42)), WHITE, alpha=70)
    icon(c, d / 2, d / 2, d * 0.26)
    return c.final()


def panel(w, h, col=PANEL, edge=PANEL_EDGE, radius=36, header=None):
    c = Canvas(w, h)
    c.fill(c.rrect((6, 12, w - 6, h - 4), radius), (0, 0, 0), alpha=60)
    c.fill(c.rrect((6, 6, w - 6, h - 12), radius), ("v", shade(col, 0.2), shade(col, -0.06)), edge, 5)
    c.fill(c.rrect((22, 22, w - 22, h - 28), radius * 0.7), shade(col, 0.35), shade(col, -0.15), 2)
    if header:
        c.fill(c.rrect((6, 6, w - 6, min(130, h * 0.22)), radius), ("v", shade(header, 0.25), header), edge, 5)
    return c.final()


def ribbon(w, h, col):
    c = Canvas(w, h)
    for s in (-1, 1):  # folded tails
        x = w / 2 + s * (w / 2 - 70)
        c.fill(c.poly([(x - 60 * s + 0, h * 0.3), (x + 60 * s, h * 0.3), (x + 40 * s, h * 0.62),
                       (x + 70 * s, h * 0.94), (x - 60 * s, h * 0.94)]), shade(col, -0.3), OUTLINE, 4)
    c.fill(c.rrect((60, 10, w - 60, h * 0.8), 24), ("v", shade(col, 0.3), shade(col, -0.12)), OUTLINE, 5)
    c.fill(c.rrect((80, 22, w - 80, h * 0.36), 14), WHITE, alpha=60)
    return c.final()


def bar(w, h, col, edge=OUTLINE, inner=None):
    c = Canvas(w, h)
    c.fill(c.rrect((3, 3, w - 3, h - 3), h / 2 - 3), ("v", shade(col, 0.25), shade(col, -0.15)), edge, 3)
    if inner:
        c.fill(c.rrect((10, 8, w - 10, h * 0.45), h / 4), WHITE, alpha=inner)
    return c.final()


def badge_text(w, h, col, word, size=None, shape="pill"):
    c = Canvas(w, h)
    if shape == "pill":
        c.fill(c.rrect((3, 3, w - 3, h - 3), h / 2 - 3), ("v", shade(col, 0.3), shade(col, -0.15)), OUTLINE, 3)
    elif shape == "circle":
        c.fill(c.circle(w / 2, h / 2, min(w, h) / 2 - 3), ("v", shade(col, 0.3), shade(col, -0.15)), OUTLINE, 3)
    elif shape == "star":
        c.fill(c.poly(heroes._star(w / 2, h / 2 + 2, min(w, h) / 2 - 4, min(w, h) / 4, 5)),
               ("v", shade(col, 0.35), shade(col, -0.15)), OUTLINE, 3)
    m = c.text_mask(word, LATIN_BOLD, size or h * 0.5, w / 2, h / 2)
    c.fill(m, WHITE, OUTLINE, 2.5)
    return c.final()


# Icons: drawn in white with a dark outline at (x, y) with size s --------------------------------------------

def i_play(c, x, y, s):
    c.fill(c.poly([(x - s * 0.6, y - s), (x + s, y), (x - s * 0.6, y + s)]), WHITE, OUTLINE, 3)


def i_swords(c, x, y, s):
    for d in (-1, 1):
        blade = c.line([(x - d * s, y - s), (x + d * s * 0.7, y + s * 0.7)], s * 0.28)
        c.fill(blade, WHITE, OUTLINE, 3)
        c.fill(c.line([(x + d * s * 0.35, y + s * 0.75), (x + d * s * 0.95, y + s * 0.15)], s * 0.22), GOLD, OUTLINE, 2.5)


def i_info(c, x, y, s):
    c.fill(c.circle(x, y - s * 0.75, s * 0.22), WHITE, OUTLINE, 3)
    c.fill(c.rrect((x - s * 0.2, y - s * 0.35, x + s * 0.2, y + s), s * 0.1), WHITE, OUTLINE, 3)


def i_exit(c, x, y, s):
    ring = subtract(c.circle(x, y + s * 0.1, s * 0.9), c.circle(x, y + s * 0.1, s * 0.6))
    ring = subtract(ring, c.poly([(x - s * 0.45, y - s * 1.2), (x + s * 0.45, y - s * 1.2), (x, y)]))
    c.fill(ring, WHITE, OUTLINE, 3)
    c.fill(c.rrect((x - s * 0.14, y - s * 1.05, x + s * 0.14, y - s * 0.05), s * 0.1), WHITE, OUTLINE, 3)


def i_help(c, x, y, s):
    c.fill(c.text_mask("?", LATIN_BOLD, s * 2.3, x, y), WHITE, OUTLINE, 3)


def i_hero(c, x, y, s):
    img = heroes.draw_hero(1, heroes.Pose())
    k = s * 2.6 / img.width
    small = img.resize((int(img.width * k), int(img.height * k)), Image.LANCZOS)
    big = small.resize((small.width * c.ss, small.height * c.ss), Image.LANCZOS)
    c.img.alpha_composite(big, (int((x - small.width / 2) * c.ss), int((y - small.height / 2 - s * 0.1) * c.ss)))


def i_person(c, x, y, s):
    c.fill(c.circle(x, y - s * 0.45, s * 0.45), WHITE, OUTLINE, 3)
    c.fill(c.ellipse((x - s * 0.85, y + s * 0.1, x + s * 0.85, y + s * 1.4)), WHITE, OUTLINE, 3)


def i_mail(c, x, y, s):
    c.fill(c.rrect((x - s, y - s * 0.7, x + s, y + s * 0.7), s * 0.15), WHITE, OUTLINE, 3)
    c.fill(c.line([(x - s * 0.9, y - s * 0.55), (x, y + s * 0.15), (x + s * 0.9, y - s * 0.55)], s * 0.12), OUTLINE)


def i_more(c, x, y, s):
    for d in (-1, 0, 1):
        c.fill(c.circle(x + d * s * 0.75, y, s * 0.26), WHITE, OUTLINE, 3)


def i_music(c, x, y, s, crossed=False):
    c.fill(c.ellipse((x - s * 0.9, y + s * 0.35, x - s * 0.1, y + s * 0.95)), WHITE, OUTLINE, 3)
    c.fill(c.ellipse((x + s * 0.1, y + s * 0.15, x + s * 0.9, y + s * 0.75)), WHITE, OUTLINE, 3)
    c.fill(c.poly([(x - s * 0.2, y + s * 0.6), (x - s * 0.2, y - s * 0.8), (x + s * 0.8, y - s),
                   (x + s * 0.8, y + s * 0.4), (x + s * 0.62, y + s * 0.4), (x + s * 0.62, y - s * 0.55),
                   (x - s * 0.02, y - s * 0.4), (x - s * 0.02, y + s * 0.6)]), WHITE, OUTLINE, 3)
    if crossed:
        c.fill(c.line([(x - s, y - s), (x + s, y + s)], s * 0.22), RED, OUTLINE, 3)


def i_tasks(c, x, y, s):
    c.fill(c.rrect((x - s * 0.8, y - s, x + s * 0.8, y + s), s * 0.15), WHITE, OUTLINE, 3)
    c.fill(c.line([(x - s * 0.45, y), (x - s * 0.1, y + s * 0.4), (x + s * 0.5, y - s * 0.45)], s * 0.2), GREEN)


def i_globe(c, x, y, s):
    c.fill(c.circle(x, y, s), ("v", rgb("#9ee7ff"), rgb("#3aa0e0")), OUTLINE, 3)
    c.fill(union(c.ellipse((x - s * 0.7, y - s * 0.6, x + s * 0.1, y + s * 0.2)),
                 c.ellipse((x + 0, y + s * 0.1, x + s * 0.7, y + s * 0.7))), GREEN)
    ring = subtract(c.circle(x, y, s), c.circle(x, y, s * 0.88))
    c.fill(ring, OUTLINE)


def i_arrow_left(c, x, y, s):
    c.fill(c.poly([(x - s, y), (x, y - s * 0.9), (x, y - s * 0.35), (x + s, y - s * 0.35), (x + s, y + s * 0.35),
                   (x, y + s * 0.35), (x, y + s * 0.9)]), WHITE, OUTLINE, 3)


def i_home(c, x, y, s):
    c.fill(c.poly([(x - s, y - s * 0.05), (x, y - s), (x + s, y - s * 0.05)]), WHITE, OUTLINE, 3)
    c.fill(c.rect((x - s * 0.7, y - s * 0.1, x + s * 0.7, y + s * 0.9)), WHITE, OUTLINE, 3)
    c.fill(c.rect((x - s * 0.2, y + s * 0.3, x + s * 0.2, y + s * 0.9)), OUTLINE)


def i_replay(c, x, y, s):
    ring = subtract(c.circle(x, y, s), c.circle(x, y, s * 0.62))
    ring = subtract(ring, c.poly([(x, y), (x + s * 1.2, y - s * 1.2), (x + s * 1.2, y)]))
    c.fill(ring, WHITE, OUTLINE, 3)
    c.fill(c.poly([(x + s * 0.45, y - s * 0.2), (x + s * 1.25, y - s * 0.2), (x + s * 0.85, y + s * 0.45)]), WHITE,
           OUTLINE, 3)


def i_trophy(c, x, y, s):
    c.fill(c.poly([(x - s * 0.8, y - s), (x + s * 0.8, y - s), (x + s * 0.5, y + s * 0.1), (x - s * 0.5, y + s * 0.1)]),
           ("v", rgb("#fff3a0"), GOLD), OUTLINE, 3)
    c.fill(c.rect((x - s * 0.15, y + s * 0.1, x + s * 0.15, y + s * 0.6)), GOLD, OUTLINE, 3)
    c.fill(c.rrect((x - s * 0.6, y + s * 0.55, x + s * 0.6, y + s * 0.95), s * 0.1), GOLD, OUTLINE, 3)


def i_star(c, x, y, s):
    c.fill(c.poly(heroes._star(x, y, s, s * 0.45)), ("v", rgb("#fff3a0"), GOLD), OUTLINE, 3)


def i_close(c, x, y, s):
    c.fill(union(c.line([(x - s * 0.7, y - s * 0.7), (x + s * 0.7, y + s * 0.7)], s * 0.35),
                 c.line([(x - s * 0.7, y + s * 0.7), (x + s * 0.7, y - s * 0.7)], s * 0.35)), WHITE, OUTLINE, 3)


def i_pencil(c, x, y, s):
    c.fill(c.poly([(x - s, y + s), (x - s * 0.8, y + s * 0.3), (x + s * 0.5, y - s), (x + s, y - s * 0.5),
                   (x - s * 0.3, y + s * 0.8)]), WHITE, OUTLINE, 3)


# Pictures ------------------------------------------------------------------------------------------------

def coin(d=72):
    c = Canvas(d, d)
    c.fill(c.circle(d / 2, d / 2, d / 2 - 3), ("v", rgb("#ffe680"), rgb("#f0a500")), rgb("#8a5a00"), 3)
    c.fill(c.circle(d / 2, d / 2, d / 2 - 12), ("v", rgb("#ffc93c"), rgb("#ffe680")), rgb("#b37400"), 2)
    c.fill(c.poly(heroes._star(d / 2, d / 2 + 1, d * 0.22, d * 0.1)), rgb("#fff6c8"), rgb("#b37400"), 1.5)
    c.fill(c.ellipse((d * 0.22, d * 0.14, d * 0.5, d * 0.3)), WHITE, alpha=150)
    return c.final()


def title_bar(w=1080, h=170, col=BLUE):
    """The bar behind a screen's title; the roster hangs its level and coin plates in its lower part."""
    c = Canvas(w, h)
    c.fill(c.rect((0, 0, w, h - 14)), ("v", shade(col, 0.25), shade(col, -0.1)))
    c.fill(c.rect((0, h - 18, w, h - 8)), shade(col, -0.4))
    for i in range(0, w, 90):
        c.fill(c.circle(i + 45, h - 26, 8), WHITE, alpha=60)
    return c.final()


def loading_circle(d=150):
    c = Canvas(d, d)
    for i in range(12):
        a = i * math.pi / 6
        r = d * 0.38
        c.fill(c.circle(d / 2 + math.cos(a) * r, d / 2 + math.sin(a) * r, d * 0.07 * (0.5 + i / 22)), WHITE,
               alpha=int(60 + 195 * i / 11))
    return c.final()


def tick(d=130):
    c = Canvas(d, d)
    c.fill(c.circle(d / 2, d / 2, d / 2 - 4), ("v", shade(GREEN, 0.3), shade(GREEN, -0.1)), OUTLINE, 4)
    c.fill(c.line([(d * 0.28, d * 0.52), (d * 0.44, d * 0.68), (d * 0.74, d * 0.34)], d * 0.1), WHITE, OUTLINE, 3)
    return c.final()


def exp_cell(d, full):
    c = Canvas(d, d)
    if full:
        c.fill(c.poly(heroes._star(d / 2, d / 2 + 2, d / 2 - 3, d / 4)), ("v", rgb("#fff3a0"), GOLD), OUTLINE, 3)
    else:
        c.fill(c.poly(heroes._star(d / 2, d / 2 + 2, d / 2 - 3, d / 4)), rgb("#d9d2c5"), rgb("#8a7d6a"), 3)
    return c.final()


def vs_icon(d=220):
    c = Canvas(d, d)
    c.fill(c.poly(heroes._star(d / 2, d / 2, d / 2 - 6, d / 3, 10)), ("v", rgb("#fff07a"), ORANGE), OUTLINE, 4)
    m = c.text_mask("VS", LATIN_BOLD, d * 0.36, d / 2, d / 2)
    c.fill(m, ("v", WHITE, rgb("#ffd6d6")), RED, 5)
    return c.final()


def ko_stamp(w=180, h=110):
    c = Canvas(w, h)
    c.fill(c.rrect((6, 6, w - 6, h - 6), 20), RED, OUTLINE, 4)
    c.fill(c.text_mask("KO", LATIN_BOLD, h * 0.6, w / 2, h / 2), WHITE, OUTLINE, 3)
    return Image.Image.rotate(c.final(), 12, resample=Image.BICUBIC, expand=True)


def cover(w, h):
    c = Canvas(w, h)
    c.fill(c.rrect((4, 4, w - 4, h - 4), 28), (30, 30, 40), alpha=170)
    return c.final()


def info_panel(w, h, col):
    """A rim in the card's colour round a dark body, so that a name or score drawn anywhere on the body in
    the card's own colour (orange-red on red, cyan on blue) stands at 4.5:1 or more against it."""
    c = Canvas(w, h)
    c.fill(c.rrect((4, 4, w - 4, h - 4), 28), ("v", shade(col, 0.3), shade(col, -0.15)), OUTLINE, 4)
    c.fill(c.rrect((18, 18, w - 18, h - 18), 18), ("v", shade(col, -0.78), shade(col, -0.86)), OUTLINE, 3)
    return c.final()


def card(w, h, locked, pressed):
    c = Canvas(w, h)
    col = rgb("#9aa3b5") if locked else rgb("#ffe9a8")
    if pressed:
        col = shade(col, -0.15)
    c.fill(c.rrect((6, 12, w - 6, h - 4), 30), (0, 0, 0), alpha=60)
    c.fill(c.rrect((6, 6, w - 6, h - 12), 30), ("v", shade(col, 0.25), shade(col, -0.08)), OUTLINE, 4)
    c.fill(c.ellipse((w * 0.08, h * 0.58, w * 0.68, h * 0.86)), shade(col, -0.2), alpha=120)  # hero's stage
    if locked:
        # in the top right corner, clear of the widest condition the card shows under it ("800", "Lv.100")
        x, y = w * 0.925, h * 0.18
        c.fill(c.rrect((x - 17, y - 3, x + 17, y + 23), 6), GOLD, OUTLINE, 3)
        c.fill(subtract(c.ellipse((x - 12, y - 19, x + 12, y + 7)), c.ellipse((x - 6, y - 13, x + 6, y + 5))), GREY,
               OUTLINE, 2)
    return c.final()


def hand(pressed):
    c = Canvas(160, 200)
    skin = rgb("#ffd9b8")
    dy = 10 if pressed else 0
    c.fill(c.rrect((55, 10 + dy, 90, 120 + dy), 17), ("v", skin, shade(skin, -0.08)), OUTLINE, 4)  # finger
    c.fill(c.rrect((40, 80 + dy, 140, 190), 34), ("v", skin, shade(skin, -0.12)), OUTLINE, 4)
    for i in range(3):
        c.fill(c.line([(92 + i * 16, 92 + dy), (92 + i * 16, 116 + dy)], 4), shade(skin, -0.3))
    if pressed:
        ring = subtract(c.circle(72, 14, 30), c.circle(72, 14, 22))
        c.fill(ring, WHITE, OUTLINE, 2, alpha=220)
    return c.final()


# The menu draws its logo between the exit and the more buttons (160 wide, 36 from the window's sides, on
# a 1080 wide window): 688 free, so the logo keeps at least 44 clear of each button.
LOGO_W = 600


def _fit(img, max_w, max_h):
    k = min(1.0, max_w / img.width, max_h / img.height)
    if k >= 1.0:
        return img
    return img.resize((max(1, int(img.width * k)), max(1, int(img.height * k))), Image.LANCZOS)


def logo(lang, w=LOGO_W):
    """The game's name as a logo: a small upper line on a ribbon over the big main word, in front of a
    cloud with a pair of wings, a star at each end of the ribbon; all within w."""
    upper, main = texts.LOGO_LINES[lang]
    cjk = not main.isascii()
    word = _fit(text_picture(main, 170 if cjk else 150, ("v", WHITE, rgb("#ffd23f")), OUTLINE, 9), w - 60, 190)
    top = _fit(text_picture(upper, 76 if cjk else 70, ("v", WHITE, rgb("#d6f1ff")), OUTLINE, 6), w * 0.42, 96)
    h = 380
    c = Canvas(w, h)
    sky, sky_edge = rgb("#5fc4ff"), rgb("#1d5fa8")
    cy = 250  # centre of the cloud and of the main word
    # wings behind the cloud, one feather row each side
    for s in (-1, 1):
        for dx, dy, r in ((150, -70, 62), (205, -40, 52), (250, -4, 42)):
            x = w / 2 + s * min(dx, w / 2 - r - 8)
            c.fill(c.ellipse((x - r, cy + dy - r * 0.55, x + r, cy + dy + r * 0.55)),
                   ("v", WHITE, rgb("#cfeaff")), OUTLINE, 4)
    cloud = union(*(c.circle(w / 2 + dx, cy + dy, r) for dx, dy, r in (
        (-190, 20, 70), (-110, -20, 92), (0, -38, 108), (110, -20, 92), (190, 20, 70))),
        c.rrect((w / 2 - 250, cy - 10, w / 2 + 250, cy + 100), 50))
    c.fill(cloud, ("v", shade(sky, 0.35), shade(sky, -0.1)), sky_edge, 5)
    c.fill(c.ellipse((w / 2 - 150, cy - 130, w / 2 + 60, cy - 60)), WHITE, alpha=80)
    # ribbon for the upper line
    rw, rh, ry = max(top.width + 70, 240), 92, 64
    c.fill(c.rrect((w / 2 - rw / 2, ry - rh / 2, w / 2 + rw / 2, ry + rh / 2), 26),
           ("v", shade(ORANGE, 0.2), shade(ORANGE, -0.2)), OUTLINE, 5)
    for s in (-1, 1):  # a star at each end of the ribbon
        x = w / 2 + s * (rw / 2 + 34)
        c.fill(c.poly(heroes._star(x, ry, 28, 12)), ("v", rgb("#fff3a0"), GOLD), OUTLINE, 3)
    img = c.final()
    img.alpha_composite(top, (int(w / 2 - top.width / 2), int(ry - top.height / 2)))
    img.alpha_composite(word, (int(w / 2 - word.width / 2), int(cy + 8 - word.height / 2)))
    bbox = img.getchannel("A").getbbox()
    assert bbox[0] >= 0 and bbox[2] <= w, "the logo spills out of its width"
    return img.crop((0, bbox[1], w, bbox[3]))


def localised_titles():
    for lang in texts.LANGS:
        out.write_png("index/img_title_%s.png" % texts.PICTURE_SUFFIX[lang], logo(lang))
    palette = {
        "ResultLayer/re_title_over": (("v", WHITE, rgb("#ffd0d0")), 110, 640),
        "ResultLayer/re_title_timeout": (("v", WHITE, rgb("#ffe6a0")), 110, 640),
        "ResultLayer/re_title_win": (("v", WHITE, rgb("#fff07a")), 120, 640),
        "ResultLayer/re_title_draw": (("v", WHITE, rgb("#d0e8ff")), 120, 640),
        "ResultLayer/re_title_lose": (("v", WHITE, rgb("#d8d8e8")), 120, 640),
    }
    for base, words in texts.PICTURE_TITLES.items():
        if base == "index/img_title":
            continue  # the logo above
        fill, size, max_w = palette[base]
        for lang, word in words.items():
            img = text_picture(word, size, fill, OUTLINE, 8, max_w=max_w)
            out.write_png("%s_%s.png" % (base, texts.PICTURE_SUFFIX[lang]), img)


def generate():
    w = out.write_png
    w("common/btn_back_0.png", button(130, 120, BLUE, i_arrow_left))
    w("common/num_bg.png", bar(320, 84, rgb("#3d3a5c"), inner=40))
    w("common/red_btn.png", button(380, 140, RED))
    w("common/score_bg.png", panel(380, 150, rgb("#3d3a5c"), OUTLINE, 40))
    w("common/sp_biao.png", coin())
    # The roster puts its title (font_1, 86 high) 4.8 under the top, its plates (84 high) 48 over the bar's
    # bottom, both centred: the bar must be taller than 1.5 x 86 + 4.8 + 48 + 84 = 265.8 for both to show.
    w("common/title_bg.png", title_bar(h=280))
    # The play and versus buttons' centres are 1080 / 5.5 x 2 = 392.7 apart: 370 wide leaves a gap.
    w("index/btn_play.png", button(370, 190, GREEN, i_play))
    w("index/btn_pvp.png", button(370, 190, ORANGE, i_swords))
    for name, col, icon in (("about", TEAL, i_info), ("exit", RED, i_exit), ("help", PURPLE, i_help),
                            ("hero", GOLD, i_hero), ("info", BLUE, i_person), ("message", ORANGE, i_mail),
                            ("more", GREY, i_more), ("music", GREEN, i_music),
                            ("music1", GREY, lambda c, x, y, s: i_music(c, x, y, s, True)),
                            ("tasks", TEAL, i_tasks), ("vs", BLUE, i_globe)):
        w("index/img_btn_%s.png" % name, round_button(160, col, icon))
    w("index/shop_tips.png", badge_text(60, 60, RED, "!", shape="circle"))
    # result screen
    w("ResultLayer/lv.png", badge_text(100, 100, PURPLE, "Lv", 34, "star"))
    # the result screen writes its localised "new_best" text on the badge
    w("ResultLayer/new.png", badge_text(150, 64, RED, ""))
    w("ResultLayer/re_bg_pvp.png", panel(920, 900, header=rgb("#ffb347")))
    w("ResultLayer/re_bg_score.png", panel(920, 880, header=rgb("#7ec8ff")))
    w("ResultLayer/re_draw_bg.png", ribbon(900, 230, rgb("#5b8def")))
    w("ResultLayer/re_lose_bg.png", ribbon(900, 230, rgb("#8a6fc9")))
    w("ResultLayer/re_win_bg.png", ribbon(900, 230, rgb("#ff9f1c")))
    w("ResultLayer/re_exp_bg.png", bar(660, 70, rgb("#5a4a3a"), inner=30))
    w("ResultLayer/re_exp_full.png", exp_cell(56, True))
    w("ResultLayer/re_exp_null.png", exp_cell(56, False))
    w("ResultLayer/re_home_0.png", round_button(190, BLUE, i_home))
    w("ResultLayer/re_mark_0.png", round_button(190, GOLD, i_star))
    w("ResultLayer/re_rank_0.png", round_button(190, PURPLE, i_trophy))
    w("ResultLayer/re_replay_0.png", round_button(190, GREEN, i_replay))
    # rating prompt and race dialogs: the two buttons together are as wide as the panel
    # no title band (neither the rating prompt nor the race dialogs have a title), and low enough to sit
    # under the result screen's banner
    w("evaluate/eva_bg.png", panel(880, 460))
    w("evaluate/eva_later.png", button(440, 156, GREY, radius=40))
    w("evaluate/eva_now.png", button(440, 156, GREEN, radius=40))
    # profile
    w("playerInfo/bg.png", panel(920, 1180, header=rgb("#7ec8ff")))
    w("playerInfo/btn_close.png", round_button(110, RED, i_close))
    w("playerInfo/btn_play.png", button(380, 160, GREEN))
    w("playerInfo/btn_setName.png", button(320, 120, BLUE))
    w("playerInfo/exp_bg.png", bar(720, 64, rgb("#5a4a3a"), inner=30))
    w("playerInfo/exp_frame.png", panel(800, 220, rgb("#ffe9c7"), radius=28))
    w("playerInfo/exp_full.png", exp_cell(54, True))
    w("playerInfo/exp_null.png", exp_cell(54, False))
    # the name is drawn in white, so its field is dark and wide enough for twelve CJK characters at 50;
    # the frame is tall enough that the change button (24 above its lower edge) clears the field
    w("playerInfo/input_bg.png", bar(680, 104, rgb("#5a4a3a")))
    w("playerInfo/name_frame.png", panel(800, 420, rgb("#ffe9c7"), radius=28))
    # versus
    w("pvp/beforepvp_info_bg_blue.png", info_panel(520, 320, BLUE))
    w("pvp/beforepvp_info_bg_red.png", info_panel(520, 320, RED))
    w("pvp/btn_startpvp.png", button(400, 170, ORANGE, i_swords))
    w("pvp/icon_vs.png", vs_icon())
    w("pvp/info_bg_blue1.png", info_panel(440, 160, BLUE))
    w("pvp/info_bg_red1.png", info_panel(440, 160, RED))
    w("pvp/info_cover1.png", cover(440, 160))
    w("pvp/info_cover_ko.png", ko_stamp())
    w("pvp/loading_bg.png", panel(420, 420, rgb("#3d3a5c"), OUTLINE, 50))
    w("pvp/loading_circle.png", loading_circle())
    w("pvp/lv.png", badge_text(90, 90, PURPLE, "Lv", 30, "star"))
    # tasks
    w("tasks/bg_down.png", panel(920, 600, header=rgb("#9be07a")))
    w("tasks/bg_up.png", panel(920, 320, header=rgb("#ffc36b")))
    w("tasks/btn_show.png", button(560, 120, TEAL))
    w("tasks/progress_bg.png", bar(720, 72, rgb("#5a4a3a")))
    w("tasks/progress_full.png", bar(700, 56, GREEN, shade(GREEN, -0.4), inner=90))
    w("tasks/title_bg.png", title_bar(col=TEAL))
    w("tasks/vs_popup_right.png", tick())
    w("tasks/vs_target_com_notpopup.png", panel(920, 320, header=rgb("#ffc36b")))
    w("tasks/vs_target_com_popup.png", panel(920, 440, header=rgb("#9be07a")))
    # roster
    w("herofamily/new.png", badge_text(110, 60, RED, "NEW", 28))
    w("herofamily/toast_bg.png", panel(760, 220, rgb("#3d3a5c"), OUTLINE, 40))
    sheet.write("herofamily/hero_f_img.plist", {
        "hero_item_bg_0_0.png": card(500, 290, False, False), "hero_item_bg_0_1.png": card(500, 290, False, True),
        "hero_item_bg_1_0.png": card(500, 290, True, False), "hero_item_bg_1_1.png": card(500, 290, True, True)})
    sheet.write("common/hands.plist", {"shou0.png": hand(False), "shou1.png": hand(True)})
    localised_titles()
