"""The four themes: far and near backgrounds, bubbles, springs and the pillar armatures.

Slots 0..3 are ice field, lava cave, bamboo forest and blossom; spring sheet 0 is the plain tutorial look.
"""
import json
import math
import random

import numpy as np
from PIL import Image

from . import out, sheet
from .draw import OUTLINE, Canvas, rgb, shade, subtract, union, mix

W, H = 1080, 1920
NEAR_H = 460  # near strip height
# Ground line in the strip, from its top: 300 points above the screen's bottom, where the springs stand
# (their base is at 0.1 of the height plus half a spring).
GROUND_Y = NEAR_H - 300

# (body w, h), part A, B, C sizes, B x, C x, armature drop: the hit boxes the pillar art must fill.
BODY = {
    0: ((202, 1338), (202, 571), (161, 357), (155, 412), 17, 17, 0.13),
    1: ((192, 1339), (192, 578), (156, 403), (125, 358), 24, 26, 0.1),
    2: ((144, 1467), (144, 738), (112, 371), (80, 358), 0, 25, 0.03),
    3: ((189, 1467), (189, 558), (154, 569), (106, 341), 18.5, 47, 0.1),
}
ARMATURES = {0: "bingyuan", 1: "rongdong", 2: "zhulin", 3: "yinghua"}

PALETTE = {
    0: dict(sky=("#bfe9ff", "#f4fbff"), far=("#9ccfe8", "#e6f6ff"), mid=("#7fb8d8", "#cfeaf7"),
            ground=("#ffffff", "#d3ecf7"), accent="#6fc3e8"),
    1: dict(sky=("#2b0f12", "#5a1e10"), far=("#4a1c16", "#2a0e0c"), mid=("#3a1410", "#1c0908"),
            ground=("#3b2522", "#1b0f0d"), accent="#ff7a1a"),
    2: dict(sky=("#dff5d0", "#a9dc8e"), far=("#8fcf7a", "#6bb35a"), mid=("#5e9e4b", "#3f7d34"),
            ground=("#7cc35a", "#4c8f36"), accent="#2f6b2a"),
    3: dict(sky=("#ffe0ec", "#fff4e6"), far=("#f7b6cf", "#fcd9e6"), mid=("#e58fb0", "#f5c2d6"),
            ground=("#f9c9da", "#e79ab8"), accent="#ff5d8f"),
}


def _ridge(rng, base, amp, waves):
    """A skyline height function, periodic over the picture width so copies join seamlessly."""
    terms = [(rng.choice(waves), rng.random() * 2 * math.pi, amp * (0.4 + rng.random() * 0.6)) for _ in range(4)]

    def f(x):
        return base + sum(a * math.sin(2 * math.pi * k * x / W + p) for k, p, a in terms)
    return f


def _ridge_mask(c, f, bottom, step=6):
    pts = [(x, f(x)) for x in range(0, W + step, step)]
    return c.poly(pts + [(W, bottom), (0, bottom)])


def _wrapped(fn, x, *args):
    for dx in (-W, 0, W):
        fn(x + dx, *args)


# Far backgrounds ------------------------------------------------------------------------------------

def far_background(slot):
    p = PALETTE[slot]
    rng = random.Random(100 + slot)
    c = Canvas(W, H, ss=1)
    c.fill(c.rect((0, 0, W, H)), ("v", rgb(p["sky"][0]), rgb(p["sky"][1])))
    if slot == 0:
        _ice_far(c, rng, p)
    elif slot == 1:
        _lava_far(c, rng, p)
    elif slot == 2:
        _bamboo_far(c, rng, p)
    else:
        _blossom_far(c, rng, p)
    return c.final()


def _ice_far(c, rng, p):
    c.fill(c.circle(820, 330, 90), ("r", (255, 255, 240), (255, 246, 200), 820, 330, 90), alpha=230)
    for i in range(6):  # soft clouds
        x, y = rng.randrange(W), 200 + rng.randrange(500)
        _wrapped(lambda xx: c.fill(union(c.ellipse((xx - 120, y - 30, xx + 120, y + 30)),
                                         c.ellipse((xx - 60, y - 60, xx + 50, y + 10))), (255, 255, 255), alpha=170), x)
    far = _ridge(rng, 1050, 140, [2, 3, 5])
    m = _ridge_mask(c, lambda x: far(x) - 120 * abs(math.sin(math.pi * 4 * x / W)), H)
    c.fill(m, ("v", rgb("#e9f7ff"), rgb("#9fd0ea")), shade(rgb("#9fd0ea"), -0.3), 3)
    mid = _ridge(rng, 1350, 90, [3, 4, 6])
    c.fill(_ridge_mask(c, mid, H), ("v", rgb("#ffffff"), rgb("#b7def2")), shade(rgb("#9fd0ea"), -0.35), 3)
    low = _ridge(rng, 1600, 40, [2, 5])
    c.fill(_ridge_mask(c, low, H), ("v", rgb("#ffffff"), rgb("#dff1fa")), shade(rgb("#9fd0ea"), -0.3), 3)
    for i in range(7):  # ice crystals on the plain
        x, y = rng.randrange(W), 1640 + rng.randrange(200)
        hgt = 60 + rng.randrange(90)
        _wrapped(lambda xx: c.fill(c.poly([(xx - 22, y), (xx - 6, y - hgt), (xx + 8, y - hgt * 0.7), (xx + 24, y)]),
                                   ("v", rgb("#e8fbff"), rgb("#7cc7e6")), shade(rgb("#7cc7e6"), -0.4), 3), x)


def _lava_far(c, rng, p):
    # glowing lava lake far below, cave wall and stalactites
    c.fill(c.rect((0, 1300, W, H)), ("v", rgb("#ff9a2e"), rgb("#c2310f")))
    back = _ridge(rng, 1250, 90, [2, 3, 5])
    c.fill(_ridge_mask(c, back, H), ("v", rgb("#5a2418"), rgb("#2c0f0b")), OUTLINE, 3)
    for i in range(10):  # lava falls
        x = rng.randrange(W)
        _wrapped(lambda xx: c.fill(c.rrect((xx - 10, 900 + rng.random() * 0, xx + 10, 1330), 10),
                                   ("v", rgb("#ffd36b"), rgb("#ff6a00")), alpha=200), x)
    front = _ridge(rng, 1520, 70, [3, 4, 7])
    c.fill(_ridge_mask(c, front, H), ("v", rgb("#3e1812"), rgb("#1a0806")), OUTLINE, 3)
    for i in range(22):  # cracks glowing in the rock
        x, y = rng.randrange(W), 1560 + rng.randrange(330)
        pts = [(x, y)]
        for _ in range(4):
            pts.append((pts[-1][0] + rng.randrange(-30, 31), pts[-1][1] + rng.randrange(8, 30)))
        _wrapped(lambda xx: c.fill(c.line([(px + xx - x, py) for px, py in pts], 4), rgb("#ff8a1e"), alpha=200), x)
    # stalactites hanging from the ceiling
    c.fill(c.rect((0, 0, W, 120)), ("v", rgb("#1a0706"), rgb("#3a1410")))
    for i in range(16):
        x = int(i * W / 16 + rng.randrange(-20, 20))
        length = 120 + rng.randrange(260)
        wdt = 30 + rng.randrange(40)
        _wrapped(lambda xx: c.fill(c.poly([(xx - wdt, 100), (xx, 100 + length), (xx + wdt, 100)]),
                                   ("v", rgb("#3a1410"), rgb("#6a2a18")), OUTLINE, 3), x)
    for i in range(40):  # embers
        x, y, r = rng.randrange(W), 300 + rng.randrange(1200), 3 + rng.random() * 5
        _wrapped(lambda xx: c.fill(c.circle(xx, y, r), rgb("#ffb347"), alpha=150 + rng.randrange(100)), x)


def _bamboo_far(c, rng, p):
    c.fill(c.circle(260, 360, 120), ("r", (255, 255, 230), (240, 250, 200), 260, 360, 120), alpha=200)
    hills = _ridge(rng, 1250, 110, [2, 3])
    c.fill(_ridge_mask(c, hills, H), ("v", rgb("#b5e39a"), rgb("#86c66b")), shade(rgb("#86c66b"), -0.35), 3)
    for layer, (col0, col1, wdt, count) in enumerate((("#9fd486", "#7fbf68", 34, 14), ("#5fa84a", "#3f8a35", 48, 9))):
        for i in range(count):
            x = int((i + 0.5) * W / count + rng.randrange(-25, 25))
            _wrapped(lambda xx: _bamboo_stalk(c, xx, 0, H, wdt, rgb(col0), rgb(col1), rng_seed=i * 7 + layer), x)
    low = _ridge(rng, 1700, 30, [3, 5])
    c.fill(_ridge_mask(c, low, H), ("v", rgb("#8fd070"), rgb("#5ea447")), shade(rgb("#5ea447"), -0.35), 3)


def _bamboo_stalk(c, x, y0, y1, wdt, col0, col1, rng_seed):
    c.fill(c.rect((x - wdt / 2, y0, x + wdt / 2, y1)), ("h", shade(col0, 0.15), col1), shade(col1, -0.4), 2)
    seg = 150 + (rng_seed * 37) % 60
    y = y0 + (rng_seed * 53) % seg
    while y < y1:
        c.fill(c.rect((x - wdt / 2 - 2, y - 4, x + wdt / 2 + 2, y + 4)), shade(col1, -0.2))
        if (int(y) // seg + rng_seed) % 3 == 0:  # a leaf now and then
            s = 1 if (int(y) // seg) % 2 else -1
            c.fill(c.poly([(x + s * wdt / 2, y), (x + s * (wdt / 2 + 90), y - 30), (x + s * (wdt / 2 + 20), y + 8)]),
                   ("h", col0, col1), shade(col1, -0.4), 2)
        y += seg


def _blossom_far(c, rng, p):
    c.fill(c.circle(780, 420, 130), ("r", (255, 250, 240), (255, 220, 200), 780, 420, 130), alpha=220)
    # a snowy mountain, repeated once per picture width
    for dx in (-W, 0, W):
        m = c.poly([(dx - 60, 1400), (dx + 330, 820), (dx + 430, 820), (dx + 820, 1400)])
        c.fill(m, ("v", rgb("#b9a3d6"), rgb("#e3c8e8")), shade(rgb("#b9a3d6"), -0.35), 3)
        cap = c.poly([(dx + 240, 950), (dx + 330, 820), (dx + 430, 820), (dx + 520, 950), (dx + 450, 920),
                      (dx + 400, 960), (dx + 340, 915), (dx + 290, 960)])
        c.fill(cap, (255, 255, 255), shade(rgb("#b9a3d6"), -0.35), 2)
    hills = _ridge(rng, 1420, 80, [2, 3, 4])
    c.fill(_ridge_mask(c, hills, H), ("v", rgb("#f3b3cc"), rgb("#e892b4")), shade(rgb("#e892b4"), -0.35), 3)
    for i in range(6):  # blossom trees on the hills
        x = int((i + 0.5) * W / 6 + rng.randrange(-40, 40))
        y = hills(x) + 180 + rng.randrange(120)
        _wrapped(lambda xx: _blossom_tree(c, xx, y, 0.7 + rng.random() * 0.3, i), x)
    low = _ridge(rng, 1720, 30, [3, 5])
    c.fill(_ridge_mask(c, low, H), ("v", rgb("#fbd3e1"), rgb("#f2aac6")), shade(rgb("#e892b4"), -0.35), 3)


def _blossom_tree(c, x, y, k, seed):
    trunk = rgb("#7a4a3a")
    c.fill(c.poly([(x - 14 * k, y), (x - 6 * k, y - 160 * k), (x + 6 * k, y - 160 * k), (x + 14 * k, y)]),
           ("h", shade(trunk, 0.1), shade(trunk, -0.2)), OUTLINE, 2)
    r = random.Random(seed)
    for i in range(7):
        bx = x + r.randrange(-90, 90) * k
        by = y - 170 * k + r.randrange(-60, 40) * k
        c.fill(c.circle(bx, by, (50 + r.randrange(30)) * k), ("v", rgb("#ffd7e6"), rgb("#f59ac0")),
               shade(rgb("#f59ac0"), -0.35), 2)


# Near strips ------------------------------------------------------------------------------------------

def near_strip(slot):
    p = PALETTE[slot]
    rng = random.Random(200 + slot)
    c = Canvas(W, NEAR_H, ss=1)
    g0, g1 = rgb(p["ground"][0]), rgb(p["ground"][1])
    edge = shade(g1, -0.45)
    surface = lambda x: GROUND_Y - 4 * math.sin(2 * math.pi * 3 * x / W) - 3 * math.sin(2 * math.pi * 7 * x / W + 1)
    pts = [(x, surface(x)) for x in range(0, W + 6, 6)]
    m = c.poly(pts + [(W, NEAR_H), (0, NEAR_H)])
    if slot == 0:
        for i in range(8):  # snow drifts behind
            x = int((i + 0.5) * W / 8)
            _wrapped(lambda xx: c.fill(c.ellipse((xx - 110, GROUND_Y - 90, xx + 110, GROUND_Y + 40)),
                                       ("v", (255, 255, 255), rgb("#dcefff")), edge, 3), x)
        c.fill(m, ("v", g0, g1), edge, 3)
        for i in range(12):
            x, y = rng.randrange(W), GROUND_Y + 30 + rng.randrange(200)
            _wrapped(lambda xx: c.fill(c.ellipse((xx - 30, y - 6, xx + 30, y + 6)), rgb("#cfe8f6"), alpha=200), x)
    elif slot == 1:
        for i in range(9):  # rock teeth
            x = int((i + 0.5) * W / 9 + rng.randrange(-20, 20))
            hgt = 60 + rng.randrange(80)
            _wrapped(lambda xx: c.fill(c.poly([(xx - 50, GROUND_Y), (xx - 10, GROUND_Y - hgt), (xx + 20, GROUND_Y - hgt * 0.6),
                                               (xx + 50, GROUND_Y)]), ("v", rgb("#4a2a24"), rgb("#24120f")), OUTLINE, 3), x)
        c.fill(m, ("v", g0, g1), OUTLINE, 3)
        lava = c.new_mask()
        for i in range(5):
            x, y = int((i + 0.5) * W / 5), GROUND_Y + 90 + rng.randrange(100)
            _wrapped(lambda xx: c.ellipse((xx - 80, y - 14, xx + 80, y + 14), lava), x)
        c.fill(lava, ("v", rgb("#ffd36b"), rgb("#ff5a00")), rgb("#7a1a06"), 3)
    elif slot == 2:
        c.fill(m, ("v", g0, g1), edge, 3)
        for i in range(60):  # grass blades along the surface
            x = (i + 0.5) * W / 60
            y = surface(x)
            hgt = 20 + (i * 37) % 30
            _wrapped(lambda xx: c.fill(c.poly([(xx - 6, y + 4), (xx + (i % 3 - 1) * 8, y - hgt), (xx + 6, y + 4)]),
                                       ("v", rgb("#9be06f"), g0), edge, 1.5), x)
        for i in range(10):
            x, y = rng.randrange(W), GROUND_Y + 40 + rng.randrange(200)
            _wrapped(lambda xx: c.fill(c.ellipse((xx - 24, y - 10, xx + 24, y + 10)), ("v", rgb("#b8b8a8"), rgb("#8a8a7a")),
                                       OUTLINE, 2), x)
    else:
        c.fill(m, ("v", g0, g1), edge, 3)
        for i in range(40):  # fallen petals
            x, y = rng.randrange(W), surface(0) + 20 + rng.randrange(250)
            a = rng.random() * math.pi
            _wrapped(lambda xx: c.fill(c.poly([(xx + math.cos(a + t) * (14 if t % 2 < 1 else 6),
                                                y + math.sin(a + t) * (14 if t % 2 < 1 else 6))
                                               for t in (0, 1.5, 3.1, 4.6)]), rgb("#fff0f5"), alpha=230), x)
    return c.final()


def bamboo_leaves():
    """bg/bg_index_2_1.png: leaves hanging from the top edge of the bamboo forest."""
    c = Canvas(W, 420, ss=1)
    rng = random.Random(7)
    col0, col1 = rgb("#6cbf4f"), rgb("#2f7a2a")
    c.fill(c.rect((0, 0, W, 30)), ("v", col1, col0), shade(col1, -0.4), 2)
    for i in range(26):
        x = rng.randrange(-40, W + 40)
        length = 160 + rng.randrange(220)
        lean = rng.randrange(-90, 90)
        c.fill(c.poly([(x - 16, 10), (x + lean, length), (x + 16, 10)]), ("v", col1, col0), shade(col1, -0.45), 2.5)
    return c.final()


def bubbles():
    """bg/paopaos.plist: lava bubbles (paopao2) and forest dew drops (paopao3), 14 frames each."""
    frames = {}
    for theme, col in ((2, (255, 170, 60)), (3, (200, 255, 220))):
        for i in range(14):
            t = i / 13
            c = Canvas(80, 120)
            y = 100 - t * 70
            r = 10 + 16 * math.sin(min(t * 1.2, 1) * math.pi / 2)
            alpha = int(255 * (1 - max(0, t - 0.75) * 4)) if t < 1 else 0
            if i == 13:  # burst
                for k in range(6):
                    a = k * math.pi / 3
                    c.fill(c.circle(40 + math.cos(a) * 26, y + math.sin(a) * 26, 4), col, alpha=180)
            else:
                ring = subtract(c.circle(40, y, r), c.circle(40, y, r - 4))
                c.fill(c.circle(40, y, r), col, alpha=int(alpha * 0.35))
                c.fill(ring, col, alpha=alpha)
                c.fill(c.circle(40 - r * 0.4, y - r * 0.4, r * 0.25), (255, 255, 255), alpha=alpha)
            frames["paopao%d_%d.png" % (theme, i + 1)] = c.final()
    return frames


# Springs -----------------------------------------------------------------------------------------------

SPRING_W, SPRING_H = 180, 200
SQUEEZE = {1: 1.0, 2: 0.7, 3: 0.42, 4: 0.84, 5: 1.08}
COUNT_COLOURS = {3: rgb("#4cd964"), 2: rgb("#ffcc00"), 1: rgb("#ff3b30")}
SPRING_LOOK = {  # base, coil, pad colours
    0: (rgb("#555555"), rgb("#9a9a9a"), rgb("#333333")),
    1: (rgb("#5b8fb0"), rgb("#d7f1ff"), rgb("#ffffff")),
    2: (rgb("#3a2420"), rgb("#ff8a2a"), rgb("#5a3028")),
    3: (rgb("#6b4a2a"), rgb("#c9e07a"), rgb("#7cc35a")),
    4: (rgb("#8a4a5e"), rgb("#ffd0e0"), rgb("#ff86b0")),
}
REST_COIL = 120


def _spring(theme, count, squeeze, pieces=None):
    """pieces: None for a whole spring, else the breaking progress 0..1."""
    base_c, coil_c, pad_c = SPRING_LOOK[theme]
    c = Canvas(SPRING_W, SPRING_H)
    cx = SPRING_W / 2
    base_top = SPRING_H - 30
    # base plate with count lights
    c.fill(c.rrect((cx - 70, base_top, cx + 70, SPRING_H - 4), 12), ("v", shade(base_c, 0.2), shade(base_c, -0.2)),
           OUTLINE, 3)
    lit = COUNT_COLOURS.get(count, (80, 80, 80)) if theme else (240, 240, 240)
    for i in range(3):
        x = cx - 36 + i * 36
        on = i < count
        c.fill(c.circle(x, base_top + 13, 7), lit if on else shade(base_c, -0.4), OUTLINE, 2)
    if pieces is None:
        coil_h = REST_COIL * squeeze
        top = base_top - coil_h
        turns = 5
        pts = []
        for i in range(turns * 2 + 1):
            pts.append((cx + (42 if i % 2 else -42), base_top - coil_h * i / (turns * 2)))
        pts[0] = (cx, base_top)
        pts[-1] = (cx, top)
        c.fill(c.line(pts, 10), ("v", shade(coil_c, 0.3), shade(coil_c, -0.2)), OUTLINE, 3)
        _pad(c, theme, count, cx, top, pad_c, 1.0)
    else:
        t = pieces
        fade = int(255 * max(0.0, 1 - t * 1.1))
        for k in range(4):  # coil fragments flying apart
            a = -math.pi / 2 + (k - 1.5) * 0.7
            dist = 20 + 70 * t
            x = cx + math.cos(a) * dist * 1.2
            y = base_top - 50 + math.sin(a) * dist + 40 * t * t
            seg = [(x - 18, y - 8), (x + 18, y + 8)]
            if fade:
                c.fill(c.line(seg, 9), coil_c, OUTLINE, 2.5, alpha=fade)
        if fade:
            _pad(c, theme, count, cx + 30 * t, base_top - REST_COIL * (1 - t) - 20 * t, pad_c, 1 - t * 0.5,
                 tilt=t * 40, alpha=fade)
        if theme == 4 and t > 0.6:  # blossom springs scatter petals as they go
            for k in range(8):
                a = k * math.pi / 4
                d = 40 + 60 * t
                c.fill(c.circle(cx + math.cos(a) * d, base_top - 60 + math.sin(a) * d, 6), rgb("#ffc0d8"),
                       alpha=int(255 * (1.2 - t)))
    return c.final()


def _pad(c, theme, count, cx, top, pad_c, k, tilt=0.0, alpha=255):
    hw, hh = 62 * k, 14 * k
    ang = math.radians(tilt)

    def r(px, py):
        return (cx + px * math.cos(ang) - py * math.sin(ang), top + px * math.sin(ang) + py * math.cos(ang))
    m = c.poly([r(-hw, -hh), r(hw, -hh), r(hw, hh), r(-hw, hh)])
    c.fill(m, ("v", shade(pad_c, 0.25), shade(pad_c, -0.15)), OUTLINE, 3, alpha=alpha)
    if theme and count in COUNT_COLOURS:  # the pad's band repeats the count colour
        band = c.poly([r(-hw + 6, hh * 0.2), r(hw - 6, hh * 0.2), r(hw - 6, hh * 0.75), r(-hw + 6, hh * 0.75)])
        c.fill(band, COUNT_COLOURS[count], alpha=alpha)
    if theme == 1:  # snow cap
        c.fill(c.ellipse((cx - hw, top - hh - 10, cx + hw, top - hh + 6)), (255, 255, 255), OUTLINE, 2, alpha=alpha)
    elif theme == 2:
        c.fill(c.rect((cx - hw * 0.7, top - 3, cx + hw * 0.7, top + 3)), rgb("#ffb347"), alpha=alpha)
    elif theme == 3:
        for i in range(3):
            c.fill(c.rect((cx - hw + i * hw * 0.66 + 8, top - hh, cx - hw + i * hw * 0.66 + 12, top + hh)),
                   shade(pad_c, -0.35), alpha=alpha)
    elif theme == 4:
        c.fill(c.circle(cx, top - hh - 4, 10), ("v", (255, 240, 245), (255, 160, 200)), OUTLINE, 2, alpha=alpha)


def spring_frames(theme):
    f = {}
    for count in (1, 2, 3):
        for frame, sq in SQUEEZE.items():
            f["spring%d_%d_%d.png" % (theme, count, frame)] = _spring(theme, count, sq)
    if theme:
        n = 7 if theme == 4 else 6
        for frame in range(1, n + 1):
            f["spring%d_0_%d.png" % (theme, frame)] = _spring(theme, 0, 1.0, pieces=(frame - 1) / (n - 1))
    return f


# Pillars ----------------------------------------------------------------------------------------------

def pillar(slot):
    (bw, bh), (aw, ah), (sbw, sbh), (cw, ch), bx, cx, _ = BODY[slot]
    c = Canvas(bw, bh)
    p = PALETTE[slot]
    ax0 = (bw - aw) / 2
    a_box = (ax0, bh - ah, ax0 + aw, bh)
    b_box = (bx, bh - ah - sbh, bx + sbw, bh - ah + 2)
    c_box = (cx, 0, cx + cw, ch + 2)
    # Each body is far in colour from its own background: deep ice on the pale field, warm stone in the
    # dark cave, golden cane in the green forest.
    if slot == 0:
        cols = (rgb("#8fd0f2"), rgb("#2f86c0"))
        edge = rgb("#174d70")
    elif slot == 1:
        cols = (rgb("#b08a78"), rgb("#6a4a3e"))
        edge = OUTLINE
    elif slot == 2:
        cols = (rgb("#f6de8e"), rgb("#b9862f"))
        edge = rgb("#5a3a12")
    else:
        cols = (rgb("#a0664c"), rgb("#5e3424"))
        edge = OUTLINE
    ow = 4
    inset = ow  # the outline stays inside the hit boxes
    for box in (a_box, b_box, c_box):
        x0, y0, x1, y1 = box
        m = c.rrect((x0 + inset, y0 + inset, x1 - inset, y1 - inset), 10 if box is not c_box else 16)
        c.fill(m, ("h", cols[0], cols[1]), edge, ow)
    if slot == 0:
        _ice_detail(c, a_box, b_box, c_box)
    elif slot == 1:
        _lava_detail(c, a_box, b_box, c_box)
    elif slot == 2:
        _bamboo_detail(c, a_box, b_box, c_box)
    else:
        _blossom_detail(c, a_box, b_box, c_box)
    return c.final()


def _ice_detail(c, a, b, t):
    rng = random.Random(1)
    for box in (a, b, t):
        x0, y0, x1, y1 = box
        c.fill(c.rrect((x0 + 14, y0 + 14, x0 + 30, y1 - 14), 8), (255, 255, 255), alpha=150)
        for _ in range(int((y1 - y0) / 120)):
            y = rng.uniform(y0 + 40, y1 - 40)
            x = rng.uniform(x0 + 40, x1 - 30)
            c.fill(c.line([(x, y), (x + 20, y + 30), (x + 6, y + 60)], 3), rgb("#d8f3ff"), alpha=200)
    # snow cap on the tip
    x0, y0, x1, _ = t
    c.fill(c.rrect((x0 + 4, y0 + 4, x1 - 4, y0 + 46), 20), ("v", (255, 255, 255), rgb("#e2f4fc")), rgb("#174d70"), 3)


def _lava_detail(c, a, b, t):
    rng = random.Random(2)
    glow = rgb("#ff7a1a")
    for box in (a, b, t):
        x0, y0, x1, y1 = box
        for _ in range(int((y1 - y0) / 90)):
            x, y = rng.uniform(x0 + 20, x1 - 20), rng.uniform(y0 + 30, y1 - 30)
            pts = [(x, y)]
            for _ in range(3):
                pts.append((min(max(pts[-1][0] + rng.uniform(-25, 25), x0 + 12), x1 - 12), pts[-1][1] + rng.uniform(15, 35)))
            c.fill(c.line(pts, 5), glow, rgb("#ffd36b"), 0, alpha=230)
    x0, y0, x1, _ = t
    c.fill(c.rrect((x0 + 6, y0 + 6, x1 - 6, y0 + 40), 16), ("v", rgb("#ffe08a"), rgb("#ff5a00")), OUTLINE, 3)


def _bamboo_detail(c, a, b, t):
    for box in (a, b, t):
        x0, y0, x1, y1 = box
        y = y0 + 60
        while y < y1 - 30:
            c.fill(c.rrect((x0 + 2, y - 6, x1 - 2, y + 6), 6), rgb("#9a6a22"), rgb("#5a3a12"), 2)
            y += 150
        c.fill(c.rrect((x0 + 14, y0 + 12, x0 + 24, y1 - 12), 5), (255, 255, 255), alpha=90)
    x0, y0, x1, _ = t
    c.fill(c.ellipse((x0 + 6, y0 + 6, x1 - 6, y0 + 34)), ("v", rgb("#fff4c8"), rgb("#e0c27a")), rgb("#5a3a12"), 3)


def _blossom_detail(c, a, b, t):
    rng = random.Random(4)
    for box in (a, b, t):
        x0, y0, x1, y1 = box
        for _ in range(int((y1 - y0) / 70)):
            y = rng.uniform(y0 + 20, y1 - 20)
            c.fill(c.line([(x0 + 20, y), (x0 + (x1 - x0) * 0.5, y + 14)], 3), rgb("#4a281c"), alpha=160)
    for box in (b, t):  # blossom clusters on the steps
        x0, y0, x1, y1 = box
        for i in range(3):
            x = x0 + (x1 - x0) * (0.25 + 0.25 * i)
            y = y0 + 24 + (i % 2) * 10
            c.fill(c.circle(x, y, 16), ("v", rgb("#ffe3ee"), rgb("#ff8fb8")), rgb("#b0446c"), 2)
            c.fill(c.circle(x, y, 4), rgb("#ffd34d"))


def pillar_glow(slot):
    """A soft light for the tip that the armature pulses."""
    (bw, bh), _, _, (cw, ch), _, cx, _ = BODY[slot]
    col = {0: (220, 250, 255), 1: (255, 170, 60), 2: (230, 255, 180), 3: (255, 200, 225)}[slot]
    c = Canvas(int(cw) + 40, 120)
    w = c.w
    c.fill(c.ellipse((6, 6, w - 6, 114)), ("r", col, col, w / 2, 60, w / 2), alpha=120)
    return c.final()


def armature_json(name, body_size, glow_size, drop, glow_y):
    bw, bh = body_size
    # The armature sits k x h below the half's centre, so the body is raised by as much to cover it exactly.
    body_y = drop * bh
    frames = [{"fi": 0, "dI": 0, "x": 0, "y": 0, "z": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0, "tweenFrame": True,
               "color": {"a": 255, "r": 255, "g": 255, "b": 255}}]
    glow = [
        {"fi": f, "dI": 0, "x": 0, "y": 0, "z": 1, "cX": s, "cY": s, "kX": 0, "kY": 0, "tweenFrame": True,
         "color": {"a": a, "r": 255, "g": 255, "b": 255}}
        for f, s, a in ((0, 1.0, 90), (45, 1.15, 230), (90, 1.0, 90))
    ]
    return {
        "content_scale": 1.0,
        "armature_data": [{
            "name": name, "strVersion": "1.0", "version": 1.0,
            "bone_data": [
                {"name": "body", "parent": "", "x": 0, "y": 0, "z": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0,
                 "display_data": [{"name": "%s_0.png" % name, "displayType": 0,
                                   "skin_data": [{"x": 0, "y": body_y, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}]},
                {"name": "glow", "parent": "body", "x": 0, "y": body_y + glow_y, "z": 1, "cX": 1, "cY": 1,
                 "kX": 0, "kY": 0,
                 "display_data": [{"name": "%s_1.png" % name, "displayType": 0,
                                   "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}]},
            ],
        }],
        "animation_data": [{
            "name": name,
            "mov_data": [{"name": "idle", "dr": 90, "lp": True, "to": 0, "drTW": 90, "sc": 1,
                          "mov_bone_data": [{"name": "body", "dl": 0, "frame_data": frames},
                                            {"name": "glow", "dl": 0, "frame_data": glow}]}],
        }],
        "texture_data": [
            {"name": "%s_0" % name, "width": bw, "height": bh, "pX": 0.5, "pY": 0.5},
            {"name": "%s_1" % name, "width": glow_size[0], "height": glow_size[1], "pX": 0.5, "pY": 0.5},
        ],
        "config_file_path": ["%s0.plist" % name],
    }


def write_json(rel, obj):
    out.write_text(rel, json.dumps(obj, indent=1, sort_keys=False, ensure_ascii=False) + "\n")


def generate():
    for slot in range(4):
        out.write_png("bg/bg_index_%d.png" % slot, far_background(slot))
        out.write_png("bg/bg_index_%d_0.png" % slot, near_strip(slot))
    out.write_png("bg/bg_index_2_1.png", bamboo_leaves())
    sheet.write("bg/paopaos.plist", bubbles())
    for theme in range(5):
        sheet.write("spring/springs%d.plist" % theme, spring_frames(theme))
    for slot, name in ARMATURES.items():
        body = pillar(slot)
        glow = pillar_glow(slot)
        sheet.write("wall/%s0.plist" % name, {"%s_0.png" % name: body, "%s_1.png" % name: glow}, narrow=True)
        (bw, bh), _, _, (cw, ch), _, cx, drop = BODY[slot]
        # glow centred on the tip (box C's top), in armature coordinates relative to the body centre
        glow_y = bh / 2 - 30
        glow_x = cx + cw / 2 - bw / 2
        data = armature_json(name, (bw, bh), glow.size, drop, glow_y)
        data["armature_data"][0]["bone_data"][1]["x"] = glow_x
        write_json("wall/%s.ExportJson" % name, data)
