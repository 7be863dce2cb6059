"""The 28 heroes: every frame of hero/hero_N.plist, the idle sheets, the death burst and the trail."""
import math

from PIL import Image

from . import sheet
from .draw import OUTLINE, Canvas, rgb, shade, union, subtract, rot

FRAME = 200  # untrimmed frame size of every hero picture
FEET_Y = 186
SPINNING = {5, 7, 8, 9, 11, 13, 14, 16, 18, 19, 21, 25, 26}
SPIN_FRAMES = {13: 2, 19: 3}

# number: (body colour, belly colour, silhouette, accessory, eye style)
HEROES = {
    1: ("#ffd23f", "#fff4c2", "round", "beak", "normal"),
    2: ("#e63946", "#ffd6d9", "square", "headband", "normal"),
    3: ("#3a86ff", "#d6e6ff", "egg", "cap", "normal"),
    4: ("#52b788", "#d8f3dc", "drop", "sprout", "normal"),
    5: ("#8e44ad", "#e8d5f2", "round", "witch_hat", "normal"),
    6: ("#fb8500", "#ffe5c2", "bean", "cat_ears", "normal"),
    7: ("#ff8fab", "#ffe5ec", "egg", "bunny_ears", "normal"),
    8: ("#2a9d8f", "#cdeae6", "square", "helmet", "normal"),
    9: ("#e9ecef", "#ffffff", "round", "halo", "sleepy"),
    10: ("#283c63", "#9fb3d9", "bean", "mask", "normal"),
    11: ("#a7c957", "#eef6d5", "pear", "antenna", "normal"),
    12: ("#5e60ce", "#d9d9fb", "round", "crown", "normal"),
    13: ("#8d5b3e", "#e6cbb3", "square", "horns", "normal"),
    14: ("#00b4d8", "#caf0f8", "drop", "propeller", "normal"),
    15: ("#d81b60", "#f8c8dc", "egg", "tophat", "normal"),
    16: ("#f3722c", "#ffd8b8", "round", "flame", "normal"),
    17: ("#74c69d", "#e3f5ea", "bean", "flower", "normal"),
    18: ("#c77dff", "#f1dcff", "egg", "tiara", "normal"),
    19: ("#2b2d42", "#8d99ae", "round", "ninja", "visor"),
    20: ("#8ecae6", "#e4f4fb", "square", "glasses", "normal"),
    21: ("#ff6f59", "#ffd3cb", "drop", "bow", "normal"),
    22: ("#6a994e", "#d4e7c5", "pear", "mohawk", "normal"),
    23: ("#b8a1e3", "#efe8fb", "round", "scarf", "normal"),
    24: ("#adb5bd", "#e9ecef", "square", "robot", "visor"),
    25: ("#ffb703", "#fff0c2", "bean", "wings", "normal"),
    26: ("#9d0208", "#f4b4b4", "egg", "devil", "normal"),
    27: ("#0077b6", "#bde0fe", "round", "goggles", "normal"),
    28: ("#ff70a6", "#ffe0ee", "bell", "star", "normal"),
}

SHAPES = {  # superellipse exponent, bottom widening, teardrop
    "round": (2.0, 0.0, False),
    "egg": (2.0, 0.12, False),
    "square": (4.5, 0.0, False),
    "drop": (2.0, 0.0, True),
    "bean": (2.6, 0.0, False),
    "pear": (2.2, 0.22, False),
    "bell": (3.2, 0.2, False),
}
BASE_SIZE = {"bean": (136, 108), "square": (118, 118), "drop": (118, 132), "egg": (112, 128),
             "pear": (118, 126), "bell": (120, 124), "round": (122, 122)}


def _body_points(shape, cx, cy, a, b):
    n, k, tear = SHAPES[shape]
    pts = []
    for i in range(96):
        t = 2 * math.pi * i / 96
        u, v = math.cos(t), math.sin(t)
        x = math.copysign(abs(u) ** (2 / n), u)
        y = math.copysign(abs(v) ** (2 / n), v)
        wf = 1 + k * v
        if tear:
            wf = 0.18 + 0.82 * ((1 + v) / 2) ** 0.55
        pts.append((cx + a * x * wf, cy + b * y))
    return pts


class Pose:
    def __init__(self, sx=1.0, sy=1.0, eyes="open", mouth="smile", arms="down", feet=True, dy=0.0,
                 tilt=0.0, stars=None, ball=False):
        self.sx, self.sy, self.eyes, self.mouth, self.arms = sx, sy, eyes, mouth, arms
        self.feet, self.dy, self.tilt, self.stars, self.ball = feet, dy, tilt, stars, ball


def draw_hero(n, pose):
    body_hex, belly_hex, shape, acc, eye_style = HEROES[n]
    body, belly = rgb(body_hex), rgb(belly_hex)
    dark = shade(body, -0.55)
    c = Canvas(FRAME, FRAME)
    bw, bh = BASE_SIZE[shape]
    bw *= pose.sx
    bh *= pose.sy
    if pose.ball:  # crossing: a tucked ball centred on the frame, so turning it looks right
        cy = FRAME / 2 + 12  # accessories stick out at the top
    else:
        cy = FEET_Y - 10 - bh / 2 + pose.dy
    cx = FRAME / 2
    top = cy - bh / 2
    g = Geometry(cx, cy, bw, bh, top)

    # feet and arms behind the body
    if pose.feet and not pose.ball:
        for s in (-1, 1):
            m = c.ellipse((cx + s * bw * 0.22 - 16, cy + bh / 2 - 12, cx + s * bw * 0.22 + 16, cy + bh / 2 + 8))
            c.fill(m, ("v", shade(body, -0.1), shade(body, -0.35)), dark, 2.5)
    if acc in ("wings",) or (acc == "beak"):
        _wings(c, g, body, dark, pose, small=(acc == "beak"))
    if acc in BACK_ACCESSORIES:
        BACK_ACCESSORIES[acc](c, g, body, belly, dark, pose)

    m = c.poly(_body_points(shape, cx, cy, bw / 2, bh / 2))
    c.fill(m, ("v", shade(body, 0.18), shade(body, -0.18)), dark, 3)
    # belly patch
    bm = c.ellipse((cx - bw * 0.3, cy + bh * 0.02, cx + bw * 0.3, cy + bh * 0.44))
    c.fill(subtract(bm, subtract(bm, m)), belly)
    # cheek shine
    c.fill(c.ellipse((cx - bw * 0.34, top + bh * 0.12, cx - bw * 0.18, top + bh * 0.24)), (255, 255, 255), alpha=150)

    _face(c, g, body, dark, pose, eye_style)
    if acc in FRONT_ACCESSORIES:
        FRONT_ACCESSORIES[acc](c, g, body, belly, dark, pose)
    if not pose.ball:
        _arms(c, g, body, dark, pose)
    if pose.stars is not None:
        _dizzy_stars(c, g, pose.stars)
    c.outline_all(2.5)
    img = c.final()
    if pose.tilt:
        img = rot(img, pose.tilt)
    if pose.ball:  # small enough that every accessory stays inside the frame while it turns
        k = 0.72
        small = img.resize((int(FRAME * k), int(FRAME * k)), Image.LANCZOS)
        img = Image.new("RGBA", (FRAME, FRAME), (0, 0, 0, 0))
        img.alpha_composite(small, ((FRAME - small.width) // 2, (FRAME - small.height) // 2))
    return img


class Geometry:
    def __init__(self, cx, cy, bw, bh, top):
        self.cx, self.cy, self.bw, self.bh, self.top = cx, cy, bw, bh, top


def _face(c, g, body, dark, pose, style):
    ex = g.bw * 0.2
    ey = g.cy - g.bh * 0.1
    r = max(9, g.bw * 0.09)
    look = {"up": -4, "down": 4}.get(pose.eyes, 0)
    if style == "visor" and pose.eyes in ("open", "up", "down"):
        vm = c.rrect((g.cx - g.bw * 0.38, ey - r * 1.1, g.cx + g.bw * 0.38, ey + r * 1.1), r)
        c.fill(vm, ("v", (60, 60, 80), (20, 20, 30)), OUTLINE, 2)
        for s in (-1, 1):
            c.fill(c.ellipse((g.cx + s * ex - r * 0.6, ey - r * 0.5 + look, g.cx + s * ex + r * 0.6,
                              ey + r * 0.5 + look)), (120, 240, 255))
    else:
        for s in (-1, 1):
            x = g.cx + s * ex
            if pose.eyes in ("open", "up", "down"):
                c.fill(c.ellipse((x - r, ey - r * 1.15, x + r, ey + r * 1.15)), (255, 255, 255), OUTLINE, 2)
                pr = r * 0.55
                c.fill(c.circle(x + s * 1.5, ey + look, pr), (30, 25, 40))
                c.fill(c.circle(x + s * 1.5 - pr * 0.35, ey + look - pr * 0.4, pr * 0.35), (255, 255, 255))
                if style == "sleepy":
                    c.fill(c.rect((x - r - 1, ey - r * 1.3, x + r + 1, ey - r * 0.1)), shade(body, -0.1), dark, 1.5)
            elif pose.eyes == "happy":
                c.fill(c.line([(x - r, ey + 3), (x, ey - r * 0.6), (x + r, ey + 3)], 4), OUTLINE)
            elif pose.eyes == "closed":
                c.fill(c.line([(x - r, ey - 4 * s), (x + r * 0.2 * s, ey), (x - r, ey + 4 * s)]
                              if s < 0 else [(x + r, ey - 4), (x - r * 0.2, ey), (x + r, ey + 4)], 4), OUTLINE)
            elif pose.eyes == "blink":
                c.fill(c.line([(x - r, ey), (x + r, ey)], 4), OUTLINE)
            elif pose.eyes == "x":
                c.fill(union(c.line([(x - r * 0.8, ey - r * 0.8), (x + r * 0.8, ey + r * 0.8)], 4),
                             c.line([(x - r * 0.8, ey + r * 0.8), (x + r * 0.8, ey - r * 0.8)], 4)), OUTLINE)
            elif pose.eyes == "spiral":
                pts = [(x + math.cos(t / 3) * t / 10 * r / 2, ey + math.sin(t / 3) * t / 10 * r / 2)
                       for t in range(0, 40)]
                c.fill(c.line(pts, 2.5), OUTLINE)
    my = g.cy + g.bh * 0.12
    mw = g.bw * 0.12
    # blush
    for s in (-1, 1):
        c.fill(c.ellipse((g.cx + s * g.bw * 0.33 - 9, my - 6, g.cx + s * g.bw * 0.33 + 9, my + 2)),
               (255, 120, 140), alpha=110)
    if pose.mouth == "smile":
        c.fill(c.line([(g.cx - mw, my - 2), (g.cx, my + mw * 0.6), (g.cx + mw, my - 2)], 3.5), OUTLINE)
    elif pose.mouth == "o":
        c.fill(c.ellipse((g.cx - mw * 0.55, my - mw * 0.4, g.cx + mw * 0.55, my + mw * 0.7)), (120, 30, 50),
               OUTLINE, 2)
    elif pose.mouth == "grin":
        m = c.poly([(g.cx - mw * 1.2, my - 3), (g.cx + mw * 1.2, my - 3), (g.cx, my + mw)])
        c.fill(m, (150, 40, 60), OUTLINE, 2)
    elif pose.mouth == "wave":
        pts = [(g.cx - mw * 1.2 + i * mw * 0.3, my + 3 * math.sin(i * 1.6)) for i in range(9)]
        c.fill(c.line(pts, 3), OUTLINE)


def _arms(c, g, body, dark, pose):
    for s in (-1, 1):
        x = g.cx + s * g.bw * 0.5
        if pose.arms == "down":
            box = (x - 11, g.cy + 2, x + 11, g.cy + 30)
        elif pose.arms == "out":
            box = (x - 4 + s * 8 - 14, g.cy - 6, x - 4 + s * 8 + 14, g.cy + 12)
        else:  # up
            ax, ay = x + s * 10, g.cy - g.bh * 0.28
            box = (ax - 10, ay - 16, ax + 10, ay + 12)
        c.fill(c.ellipse(box), ("v", shade(body, 0.1), shade(body, -0.25)), dark, 2.5)


def _wings(c, g, body, dark, pose, small):
    up = pose.arms == "up"
    for s in (-1, 1):
        x = g.cx + s * g.bw * 0.42
        size = 0.6 if small else 0.72
        tip_y = g.cy - (46 if up else 4) * size
        pts = [(x, g.cy - 14), (x + s * 52 * size, tip_y - 10 * size), (x + s * 44 * size, tip_y + 14 * size),
               (x + s * 30 * size, tip_y + 26 * size), (x, g.cy + 18)]
        col = (255, 255, 255) if not small else shade(body, -0.15)
        c.fill(c.poly(pts), ("v", col, shade(col, -0.2)), dark, 2.5)


def _dizzy_stars(c, g, phase):
    for i in range(3):
        a = phase + i * 2 * math.pi / 3
        x = g.cx + math.cos(a) * g.bw * 0.45
        y = g.top - 12 + math.sin(a) * 8
        c.fill(c.poly(_star(x, y, 9, 4)), (255, 230, 80), OUTLINE, 1.5)


def _star(x, y, ro, ri, n=5, rot0=-math.pi / 2):
    pts = []
    for i in range(n * 2):
        r = ro if i % 2 == 0 else ri
        a = rot0 + i * math.pi / n
        pts.append((x + math.cos(a) * r, y + math.sin(a) * r))
    return pts


# Accessories -------------------------------------------------------------------------------------------

def _beak(c, g, body, belly, dark, pose):
    y = g.cy + g.bh * 0.02
    c.fill(c.poly([(g.cx - 13, y), (g.cx + 13, y), (g.cx, y + 16)]), ("v", (255, 150, 40), (230, 100, 20)),
           OUTLINE, 2)
    # head tuft
    c.fill(c.poly([(g.cx - 4, g.top + 4), (g.cx - 12, g.top - 16), (g.cx + 2, g.top - 6), (g.cx + 10, g.top - 20),
                   (g.cx + 8, g.top + 4)]), shade(body, -0.1), dark, 2)


def _headband(c, g, body, belly, dark, pose):
    y = g.top + g.bh * 0.2
    m = subtract(c.rect((0, y - 8, 200, y + 8)), c.new_mask())
    m = _clip_body(c, g, m)
    c.fill(m, ("v", (255, 255, 255), (220, 220, 230)), OUTLINE, 2)
    c.fill(c.circle(g.cx, y, 6), (230, 57, 70))
    x = g.cx + g.bw * 0.48
    c.fill(c.poly([(x - 6, y - 4), (x + 24, y - 16), (x + 20, y - 2), (x + 26, y + 10), (x - 6, y + 6)]),
           (255, 255, 255), OUTLINE, 2)


def _clip_body(c, g, m):
    # Band-like accessories follow the body outline (approximated by the base ellipse).
    e = c.ellipse((g.cx - g.bw / 2 - 3, g.top - 3, g.cx + g.bw / 2 + 3, g.top + g.bh + 3))
    from .draw import intersect
    return intersect(m, e)


def _cap(c, g, body, belly, dark, pose):
    t = g.top
    c.fill(c.ellipse((g.cx - g.bw * 0.42, t - 16, g.cx + g.bw * 0.42, t + 26)), ("v", (255, 90, 90), (200, 40, 50)),
           OUTLINE, 2.5)
    c.fill(c.ellipse((g.cx - 4, t + 8, g.cx + g.bw * 0.62, t + 24)), (200, 40, 50), OUTLINE, 2.5)
    c.fill(c.circle(g.cx, t - 14, 5), (255, 255, 255), OUTLINE, 1.5)


def _sprout(c, g, body, belly, dark, pose):
    t = g.top + 4
    c.fill(c.line([(g.cx, t), (g.cx + 2, t - 22)], 4), (60, 140, 60))
    for s in (-1, 1):
        c.fill(c.ellipse((g.cx + (0 if s > 0 else -26), t - 34, g.cx + (26 if s > 0 else 0), t - 18)),
               ("v", (140, 220, 110), (70, 160, 70)), OUTLINE, 2)


def _witch_hat(c, g, body, belly, dark, pose):
    t = g.top + 10
    c.fill(c.poly([(g.cx - 22, t - 4), (g.cx + 6, t - 62), (g.cx + 16, t - 56), (g.cx + 24, t - 4)]),
           ("v", (90, 60, 140), (50, 30, 90)), OUTLINE, 2.5)
    c.fill(c.ellipse((g.cx - g.bw * 0.52, t - 12, g.cx + g.bw * 0.52, t + 6)), (60, 40, 100), OUTLINE, 2.5)
    c.fill(c.rect((g.cx - 20, t - 16, g.cx + 22, t - 8)), (255, 210, 60))


def _cat_ears(c, g, body, belly, dark, pose):
    t = g.top + 10
    for s in (-1, 1):
        x = g.cx + s * g.bw * 0.3
        c.fill(c.poly([(x - 18, t + 4), (x + s * 4, t - 30), (x + 18, t + 4)]), shade(body, -0.05), dark, 2.5)
        c.fill(c.poly([(x - 8, t), (x + s * 3, t - 18), (x + 8, t)]), (255, 180, 190))


def _bunny_ears(c, g, body, belly, dark, pose):
    t = g.top + 12
    for s in (-1, 1):
        x = g.cx + s * g.bw * 0.2
        lean = s * (6 if pose.arms == "up" else 12)
        c.fill(c.poly([(x - 11, t), (x + lean - 9, t - 60), (x + lean, t - 70), (x + lean + 9, t - 60),
                       (x + 11, t)]), ("v", shade(body, 0.1), body), dark, 2.5)
        c.fill(c.poly([(x - 5, t - 4), (x + lean - 3, t - 54), (x + lean + 3, t - 54), (x + 5, t - 4)]),
               (255, 220, 230))


def _helmet(c, g, body, belly, dark, pose):
    t = g.top
    m = c.ellipse((g.cx - g.bw * 0.5 - 4, t - 8, g.cx + g.bw * 0.5 + 4, t + g.bh * 0.55))
    m = subtract(m, c.rect((0, t + g.bh * 0.3, 200, 200)))
    c.fill(m, ("v", (250, 250, 255), (170, 190, 200)), OUTLINE, 2.5)
    c.fill(c.rect((g.cx - 5, t - 8, g.cx + 5, t + g.bh * 0.3)), (230, 60, 60))


def _halo(c, g, body, belly, dark, pose):
    t = g.top - 14
    ring = subtract(c.ellipse((g.cx - 30, t - 9, g.cx + 30, t + 9)), c.ellipse((g.cx - 21, t - 4, g.cx + 21, t + 4)))
    c.fill(ring, ("v", (255, 240, 130), (240, 190, 40)), (150, 110, 20), 2)


def _mask(c, g, body, belly, dark, pose):
    ey = g.cy - g.bh * 0.1
    m = c.rrect((g.cx - g.bw * 0.44, ey - 15, g.cx + g.bw * 0.44, ey + 15), 12)
    m = subtract(m, union(c.ellipse((g.cx - g.bw * 0.2 - 12, ey - 12, g.cx - g.bw * 0.2 + 12, ey + 12)),
                          c.ellipse((g.cx + g.bw * 0.2 - 12, ey - 12, g.cx + g.bw * 0.2 + 12, ey + 12))))
    c.fill(m, (30, 30, 40), OUTLINE, 1.5)
    x = g.cx - g.bw * 0.5
    c.fill(c.poly([(x + 4, ey - 6), (x - 24, ey - 14), (x - 18, ey + 2), (x + 4, ey + 6)]), (30, 30, 40), OUTLINE, 1.5)


def _antenna(c, g, body, belly, dark, pose):
    t = g.top + 4
    for s in (-1, 1):
        x = g.cx + s * 14
        tip = (x + s * 16, t - 34)
        c.fill(c.line([(x, t), tip], 3.5), dark)
        c.fill(c.circle(tip[0], tip[1], 7), ("v", (255, 250, 140), (250, 200, 40)), OUTLINE, 2)


def _crown(c, g, body, belly, dark, pose):
    t = g.top + 8
    pts = [(g.cx - 30, t), (g.cx - 34, t - 30), (g.cx - 17, t - 14), (g.cx, t - 36), (g.cx + 17, t - 14),
           (g.cx + 34, t - 30), (g.cx + 30, t)]
    c.fill(c.poly(pts), ("v", (255, 240, 120), (230, 170, 30)), (130, 90, 10), 2.5)
    for x in (-17, 0, 17):
        c.fill(c.circle(g.cx + x, t - 6, 4), (230, 40, 80))


def _horns(c, g, body, belly, dark, pose):
    t = g.top + 12
    for s in (-1, 1):
        x = g.cx + s * g.bw * 0.32
        c.fill(c.poly([(x - 10 * s, t + 4), (x + s * 28, t - 30), (x + s * 10, t - 2)]),
               ("v", (250, 240, 220), (200, 180, 150)), OUTLINE, 2.5)


def _propeller(c, g, body, belly, dark, pose):
    t = g.top + 2
    c.fill(c.ellipse((g.cx - 24, t - 12, g.cx + 24, t + 14)), ("v", (255, 220, 60), (240, 150, 20)), OUTLINE, 2)
    c.fill(c.rect((g.cx - 2.5, t - 26, g.cx + 2.5, t - 8)), (80, 80, 90))
    blade = 34 if pose.arms != "up" else 24
    c.fill(c.ellipse((g.cx - blade, t - 32, g.cx + blade, t - 22)), ("h", (230, 50, 60), (60, 120, 230)), OUTLINE, 2)


def _tophat(c, g, body, belly, dark, pose):
    t = g.top + 8
    c.fill(c.rrect((g.cx - 22, t - 50, g.cx + 22, t), 4), ("v", (60, 60, 70), (20, 20, 25)), OUTLINE, 2.5)
    c.fill(c.rect((g.cx - 22, t - 14, g.cx + 22, t - 6)), (220, 40, 90))
    c.fill(c.ellipse((g.cx - 38, t - 6, g.cx + 38, t + 6)), (30, 30, 35), OUTLINE, 2.5)


def _flame(c, g, body, belly, dark, pose):
    t = g.top + 14
    pts = [(g.cx - 34, t), (g.cx - 30, t - 30), (g.cx - 16, t - 18), (g.cx - 8, t - 50), (g.cx + 6, t - 24),
           (g.cx + 18, t - 44), (g.cx + 24, t - 16), (g.cx + 36, t - 26), (g.cx + 34, t)]
    c.fill(c.poly(pts), ("v", (255, 240, 90), (255, 90, 20)), (150, 40, 10), 2.5)


def _flower(c, g, body, belly, dark, pose):
    x, y = g.cx + g.bw * 0.26, g.top + 10
    for i in range(5):
        a = i * 2 * math.pi / 5
        c.fill(c.circle(x + math.cos(a) * 11, y + math.sin(a) * 11, 9), ("v", (255, 250, 255), (255, 190, 220)),
               OUTLINE, 1.5)
    c.fill(c.circle(x, y, 7), (255, 210, 60), OUTLINE, 1.5)


def _tiara(c, g, body, belly, dark, pose):
    t = g.top + 8
    c.fill(c.poly(_star(g.cx, t - 18, 20, 9)), ("v", (255, 250, 180), (255, 200, 40)), OUTLINE, 2.5)
    c.fill(c.rrect((g.cx - 30, t - 4, g.cx + 30, t + 4), 4), (255, 210, 60), OUTLINE, 2)


def _ninja(c, g, body, belly, dark, pose):
    y = g.cy - g.bh * 0.1
    x = g.cx + g.bw * 0.46
    c.fill(c.poly([(x - 6, y - 8), (x + 30, y - 18), (x + 24, y), (x + 34, y + 14), (x - 6, y + 8)]),
           (220, 40, 50), OUTLINE, 2)


def _glasses(c, g, body, belly, dark, pose):
    ey = g.cy - g.bh * 0.1
    for s in (-1, 1):
        x = g.cx + s * g.bw * 0.2
        ring = subtract(c.circle(x, ey, 17), c.circle(x, ey, 12.5))
        c.fill(ring, (40, 40, 60))
    c.fill(c.line([(g.cx - 6, ey - 2), (g.cx + 6, ey - 2)], 3.5), (40, 40, 60))


def _bow(c, g, body, belly, dark, pose):
    x, y = g.cx + g.bw * 0.22, g.top + 8
    for s in (-1, 1):
        c.fill(c.poly([(x, y), (x + s * 26, y - 16), (x + s * 26, y + 14)]), ("v", (255, 120, 160), (220, 50, 110)),
               OUTLINE, 2)
    c.fill(c.circle(x, y, 7), (220, 50, 110), OUTLINE, 2)


def _mohawk(c, g, body, belly, dark, pose):
    t = g.top + 10
    pts = [(g.cx - 26, t + 4)]
    for i in range(5):
        pts.append((g.cx - 22 + i * 11, t - 30 - (6 if i == 2 else 0)))
        pts.append((g.cx - 16 + i * 11, t - 6))
    pts.append((g.cx + 28, t + 4))
    c.fill(c.poly(pts), ("v", (120, 230, 255), (60, 90, 230)), OUTLINE, 2.5)


def _scarf(c, g, body, belly, dark, pose):
    y = g.cy + g.bh * 0.26
    m = _clip_body(c, g, c.rect((0, y - 9, 200, y + 9)))
    c.fill(m, ("v", (255, 90, 90), (200, 40, 60)), OUTLINE, 2)
    x = g.cx - g.bw * 0.25
    c.fill(c.poly([(x - 8, y), (x - 14, y + 34), (x + 4, y + 32), (x + 6, y)]), (200, 40, 60), OUTLINE, 2)
    for i in range(3):
        c.fill(c.rect((g.cx - g.bw * 0.4 + i * 30, y - 9, g.cx - g.bw * 0.4 + i * 30 + 8, y + 9)), (255, 230, 230),
               alpha=200)


def _robot(c, g, body, belly, dark, pose):
    t = g.top + 4
    c.fill(c.rect((g.cx - 3, t - 26, g.cx + 3, t)), (90, 90, 100))
    c.fill(c.circle(g.cx, t - 28, 7), ("v", (255, 120, 120), (220, 40, 40)), OUTLINE, 2)
    for s in (-1, 1):
        c.fill(c.rrect((g.cx + s * g.bw * 0.5 - 8, g.cy - 24, g.cx + s * g.bw * 0.5 + 8, g.cy + 4), 4),
               (120, 130, 140), OUTLINE, 2)


def _devil(c, g, body, belly, dark, pose):
    t = g.top + 12
    for s in (-1, 1):
        x = g.cx + s * g.bw * 0.24
        c.fill(c.poly([(x - 9, t + 2), (x + s * 12, t - 26), (x + 9, t + 2)]), ("v", (60, 20, 30), (20, 10, 15)),
               OUTLINE, 2)
    x0 = g.cx + g.bw * 0.45
    pts = [(x0 - 4, g.cy + 20), (x0 + 20, g.cy + 30), (x0 + 34, g.cy + 10)]
    c.fill(c.line(pts, 4), (60, 20, 30))
    c.fill(c.poly([(x0 + 28, g.cy + 4), (x0 + 44, g.cy + 2), (x0 + 38, g.cy + 18)]), (60, 20, 30), OUTLINE, 1.5)


def _goggles(c, g, body, belly, dark, pose):
    ey = g.cy - g.bh * 0.26
    m = _clip_body(c, g, c.rect((0, ey - 6, 200, ey + 6)))
    c.fill(m, (50, 50, 60))
    for s in (-1, 1):
        x = g.cx + s * g.bw * 0.18
        c.fill(c.circle(x, ey, 14), ("v", (170, 240, 255), (60, 160, 220)), (50, 50, 60), 4)
        c.fill(c.circle(x - 5, ey - 5, 4), (255, 255, 255))


def _star_badge(c, g, body, belly, dark, pose):
    c.fill(c.poly(_star(g.cx, g.cy + g.bh * 0.25, 18, 8)), ("v", (255, 250, 170), (255, 190, 30)), OUTLINE, 2)
    t = g.top + 6
    for i, col in enumerate(((255, 90, 90), (255, 200, 60), (90, 200, 120), (80, 160, 255))):
        c.fill(c.circle(g.cx - 24 + i * 16, t - 6 - (4 if i in (1, 2) else 0), 8), col, OUTLINE, 1.5)


def _none(*_):
    pass


BACK_ACCESSORIES = {"ninja": _ninja}
FRONT_ACCESSORIES = {
    "beak": _beak, "headband": _headband, "cap": _cap, "sprout": _sprout, "witch_hat": _witch_hat,
    "cat_ears": _cat_ears, "bunny_ears": _bunny_ears, "helmet": _helmet, "halo": _halo, "mask": _mask,
    "antenna": _antenna, "crown": _crown, "horns": _horns, "propeller": _propeller, "tophat": _tophat,
    "flame": _flame, "flower": _flower, "tiara": _tiara, "glasses": _glasses, "bow": _bow, "mohawk": _mohawk,
    "scarf": _scarf, "robot": _robot, "devil": _devil, "goggles": _goggles, "star": _star_badge, "wings": _none,
}


# Frames ------------------------------------------------------------------------------------------------

def hero_frames(n):
    f = {}
    f["hero_%d_touch_1.png" % n] = draw_hero(n, Pose())
    f["hero_%d_touch_2.png" % n] = draw_hero(n, Pose(1.1, 0.88, eyes="happy", arms="out"))
    f["hero_%d_touch_3.png" % n] = draw_hero(n, Pose(1.2, 0.78, eyes="closed", mouth="o", arms="out"))
    f["hero_%d_move_up.png" % n] = draw_hero(n, Pose(0.92, 1.1, eyes="up", mouth="grin", arms="up"))
    f["hero_%d_move_down.png" % n] = draw_hero(n, Pose(0.97, 1.04, eyes="down", mouth="o", arms="up"))
    ball = draw_hero(n, Pose(eyes="happy", mouth="grin", ball=True))
    f["hero_%d_circle.png" % n] = ball
    if n in SPINNING:
        k = SPIN_FRAMES.get(n, 4)
        for i in range(k):
            f["hero_%d_circle_%d.png" % (n, i + 1)] = _spin_frame(ball, 360.0 * i / k)
    f["hero_%d_lose_1.png" % n] = draw_hero(n, Pose(eyes="x", mouth="wave", tilt=-8, stars=0.0))
    f["hero_%d_lose_2.png" % n] = draw_hero(n, Pose(eyes="spiral", mouth="wave", tilt=8, stars=1.0))
    return f


def idle_frames(n):
    f = {}
    for i in range(8):
        s = math.sin(2 * math.pi * i / 8)
        eyes = "blink" if i == 5 else "open"
        f["hero_d_%d_%d.png" % (n, i)] = draw_hero(n, Pose(1 - 0.03 * s, 1 + 0.045 * s, eyes=eyes))
    return f


def _spin_frame(ball, deg):
    img = rot(ball, deg)
    c = Canvas(FRAME, FRAME)
    # speed arcs trailing the spin
    for i, r in enumerate((86, 76)):
        pts = [(100 + math.cos(math.radians(a)) * r, 100 + math.sin(math.radians(a)) * r)
               for a in range(int(deg) + 200, int(deg) + 290, 6)]
        c.fill(c.line(pts, 5 - i * 1.5), (255, 255, 255), alpha=170)
    arcs = c.final()
    arcs.alpha_composite(img)
    return arcs


def fail_frames():
    """Death burst: a white-gold ring that expands and fades."""
    f = {}
    for i in range(5):
        t = i / 4
        c = Canvas(240, 240)
        r = 30 + 80 * t
        ring = subtract(c.circle(120, 120, r), c.circle(120, 120, r * (0.55 + 0.4 * t)))
        c.fill(ring, ("r", (255, 255, 255), (255, 200, 60), 120, 120, r), alpha=int(255 * (1 - t * 0.8)))
        for k in range(8):
            a = k * math.pi / 4 + t * 0.4
            x, y = 120 + math.cos(a) * (r + 12), 120 + math.sin(a) * (r + 12)
            c.fill(c.poly(_star(x, y, 12 * (1 - t * 0.6), 5 * (1 - t * 0.6), 4)), (255, 240, 150),
                   alpha=int(255 * (1 - t * 0.7)))
        f["fail_%d.png" % (i + 1)] = c.final()
    return f


def trail_frames():
    """The crossing trail: speed streaks to the left of the hero."""
    f = {}
    for i in range(3):
        c = Canvas(260, 160)
        for k in range(5):
            y = 30 + k * 25 + (i * 7 + k * 11) % 9
            length = 120 + ((k * 37 + i * 53) % 90)
            x1 = 250
            for seg in range(4):  # fades out towards the tail
                xa = x1 - length + length * seg / 4
                c.fill(c.line([(xa, y), (xa + length / 4, y)], 9 - abs(k - 2) * 2), (255, 255, 255),
                       alpha=60 + 50 * seg)
        f["move_anim_%d.png" % (i + 1)] = c.final()
    return f


IDLE_SHEETS = ["hero/hero_d.plist", "hero/hero_d2.plist", "hero/hero_d3.plist", "hero/hero_d4.plist",
               "hero/hero_d5.plist"]


def generate():
    for n in range(1, 29):
        sheet.write("hero/hero_%d.plist" % n, hero_frames(n))
    per = [6, 6, 6, 5, 5]
    n = 1
    for name, count in zip(IDLE_SHEETS, per):
        frames = {}
        for _ in range(count):
            frames.update(idle_frames(n))
            n += 1
        sheet.write(name, frames)
    sheet.write("hero/fail.plist", fail_frames())
    sheet.write("hero/move_anim.plist", trail_frames())
