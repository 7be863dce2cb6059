"""Course tables, the task chain and the text tables (Data/*.plist)."""
import random

from . import plistio, texts

STILL, SLIDING, CLOSING = 1, 2, 3

# Hero reach as fractions of the screen height from the top: an opening must lie between these so that a
# bouncing hero can cross it, and a lower half must stand clear of the ground strip.
HOLE_TOP_MIN = 0.08
HOLE_BOTTOM_MAX = 0.66


def _num(v):
    return ("%.3f" % v).rstrip("0").rstrip(".")


def row_text(top, size, kind, start, end, weight, coin, springs):
    assert HOLE_TOP_MIN <= top and top + size <= HOLE_BOTTOM_MAX + 1e-9, (top, size)
    return "|".join([_num(top), _num(size), str(kind), str(start), str(end), str(weight), _num(coin), str(springs)])


def _keyed(values):
    return {str(i + 1): v for i, v in enumerate(values)}


# Normal course: bands of course positions, each with its kinds of rows. A row is valid from the band's
# start to a little past the next band's start, so the mix changes gradually; the last band never ends.
# (start, size range, [(kind, weight, springs weights)], coin rate)
BANDS = [
    (0, (0.32, 0.34), [(STILL, 100, {3: 1})], 0.6),
    (3, (0.27, 0.31), [(STILL, 100, {3: 3, 2: 1})], 0.5),
    (10, (0.24, 0.28), [(STILL, 100, {3: 2, 2: 2}), (SLIDING, 40, {3: 1, 2: 1})], 0.5),
    (20, (0.21, 0.25), [(STILL, 80, {3: 1, 2: 2, 1: 1}), (SLIDING, 50, {2: 1, 3: 1}), (CLOSING, 30, {3: 1})], 0.45),
    (35, (0.19, 0.23), [(STILL, 70, {2: 2, 1: 1}), (SLIDING, 60, {2: 1, 1: 1}), (CLOSING, 40, {2: 1, 3: 1})], 0.4),
    (60, (0.17, 0.21), [(STILL, 60, {2: 1, 1: 2}), (SLIDING, 70, {1: 1, 2: 1}), (CLOSING, 50, {2: 1, 1: 1})], 0.35),
    (100, (0.16, 0.19), [(STILL, 60, {1: 2, 2: 1}), (SLIDING, 80, {1: 1}), (CLOSING, 60, {1: 1, 2: 1})], 0.3),
]
# Closing halves meet in the middle, so they need a wider opening to be fair.
CLOSING_EXTRA = 0.1
BAND_OVERLAP = 4
ROWS_PER_KIND = 3


def normal_rows(rng):
    rows = []
    for b, (start, (smin, smax), kinds, coin) in enumerate(BANDS):
        end = -1 if b == len(BANDS) - 1 else BANDS[b + 1][0] + BAND_OVERLAP
        for kind, weight, springs in kinds:
            for k in range(ROWS_PER_KIND):
                size = smin + (smax - smin) * k / (ROWS_PER_KIND - 1)
                if kind == CLOSING:
                    size += CLOSING_EXTRA
                # Early openings sit near the middle of the bounce; later ones anywhere the hero reaches.
                spread = min(1.0, 0.35 + b * 0.12)
                centre = 0.36 + (rng.random() - 0.5) * spread * 0.36
                top = min(max(centre - size / 2, HOLE_TOP_MIN), HOLE_BOTTOM_MAX - size)
                for times, share in sorted(springs.items(), reverse=True):
                    total = sum(springs.values())
                    w = max(10, int(round(weight * share / total / ROWS_PER_KIND / 10)) * 10)
                    rows.append((start, row_text(top, size, kind, start, end, w, coin, times)))
    rows.sort(key=lambda r: r[0])  # stable: keeps the band's own order
    return [r for _, r in rows]


def help_rows():
    # The tutorial hero bounces lower (a grey bar covers the top) and its coin sits at 0.4 of H from the
    # top, so every opening includes that height.
    return [
        row_text(0.22, 0.30, STILL, 0, -1, 100, 1, 3),
        row_text(0.28, 0.30, STILL, 0, -1, 100, 1, 3),
        row_text(0.20, 0.34, CLOSING, 0, -1, 100, 1, 3),
        row_text(0.26, 0.30, SLIDING, 0, -1, 100, 1, 3),
    ]


def fixed_rows(rng, count, size_range, closing_share, sliding_share):
    """A pool of rows for fixed courses, ordered from easiest to hardest."""
    rows = []
    for i in range(count):
        t = i / (count - 1)
        size = size_range[1] - (size_range[1] - size_range[0]) * t
        roll = rng.random()
        kind = STILL
        if t > 0.2 and roll < closing_share * t * 1.5:
            kind = CLOSING
        elif t > 0.1 and roll < (closing_share + sliding_share) * t * 1.5:
            kind = SLIDING
        if kind == CLOSING:
            size += CLOSING_EXTRA
        springs = 3 if t < 0.3 else (2 if rng.random() < 0.6 else (3 if t < 0.7 else 1))
        centre = 0.36 + (rng.random() - 0.5) * 0.3
        top = min(max(centre - size / 2, HOLE_TOP_MIN), HOLE_BOTTOM_MAX - size)
        rows.append(row_text(top, size, kind, 0, -1, 100, 0.4, springs))
    return rows


def courses(rng, pool, count, length=30):
    """Each course walks from the easy end of the pool to the hard end, harder courses starting later."""
    out = []
    for c in range(count):
        lo = int(c * (pool - 12) / (count - 1) * 0.5)
        entries = []
        for i in range(length):
            t = i / (length - 1)
            centre = lo + t * (pool - 1 - lo)
            j = int(round(centre + (rng.random() - 0.5) * 6))
            entries.append(min(max(j, 0), pool - 1))
        out.append("|".join(str(e) for e in entries))
    return out


# Task chain: (kind, targets for the start and the end of the chain). Duel and level kinds come in only
# after the first ten tasks, so the first task hero is reachable without going online.
TASK_RANGES = {
    1: (30, 3000), 2: (8, 60), 3: (10, 800), 4: (3, 25), 5: (5, 200),
    6: (2, 40), 7: (1, 60), 8: (3, 25), 9: (2, 10),
}
EARLY_KINDS = [2, 3, 5, 1, 4, 2, 3, 5, 4, 1]
LATER_KINDS = [7, 2, 3, 6, 1, 8, 4, 5, 9, 2, 7, 3, 1, 6, 4, 8, 5, 9]
TASK_COUNT = 100


def _nice(v):
    for step in (1000, 500, 100, 50, 10, 5):
        if v >= step * 4:
            return int(round(v / step) * step)
    return max(1, int(round(v)))


def task_chain():
    chain = {}
    seen = {k: 0 for k in TASK_RANGES}
    kinds = EARLY_KINDS + [LATER_KINDS[i % len(LATER_KINDS)] for i in range(TASK_COUNT - len(EARLY_KINDS))]
    occurrences = {k: kinds.count(k) for k in TASK_RANGES}
    for i, kind in enumerate(kinds):
        lo, hi = TASK_RANGES[kind]
        n = occurrences[kind]
        t = seen[kind] / (n - 1) if n > 1 else 0.0
        seen[kind] += 1
        # Geometric growth: small steps early, bigger ones late.
        target = _nice(lo * (hi / lo) ** t)
        chain["task%d" % i] = {"task_type": kind, "task_total": target}
    return chain


def generate():
    rng = random.Random(20150307)
    plistio.write("Data/wallinfo.plist", _keyed(normal_rows(rng)))
    plistio.write("Data/help.plist", _keyed(help_rows()))
    pvp = fixed_rows(rng, 40, (0.18, 0.32), 0.25, 0.3)
    plistio.write("Data/pvpinfos.plist", _keyed(pvp))
    plistio.write("Data/pvpindexs.plist", _keyed(courses(rng, len(pvp), 10)))
    vs = fixed_rows(rng, 40, (0.17, 0.30), 0.3, 0.35)
    plistio.write("Data/vsinfos.plist", _keyed(vs))
    plistio.write("Data/vsindexs.plist", _keyed(courses(rng, len(vs), 10)))
    plistio.write("Data/taskdata.plist", task_chain())
    for lang in texts.LANGS:
        table = {"type%d" % k: v[lang] for k, v in texts.TASKS.items()}
        if lang == "en":
            table.update({"type%d_one" % k: v for k, v in texts.TASKS_ONE_EN.items()})
        plistio.write(texts.TASK_FILES[lang], table)
        plistio.write("Data/Localizable_%s.plist" % lang, {k: v[lang] for k, v in texts.LOCALIZABLE.items()})
