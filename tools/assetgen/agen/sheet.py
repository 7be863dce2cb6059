"""Sprite sheets: trims frames, packs them on shelves into one page and writes a format-2 plist."""
import os

from PIL import Image

from . import out, plistio

PAD = 2
MAX_W = 2048


def _trim(img):
    bbox = img.getchannel("A").getbbox()
    if bbox is None:  # an empty frame keeps one transparent pixel
        bbox = (0, 0, 1, 1)
    return img.crop(bbox), bbox


def pack(frames, narrow=False):
    """frames: {name: RGBA image}. Returns (page, {name: (x, y, trimmed, bbox, source size)}).

    narrow: the page is only as wide as the widest frame, the others on shelves below it (a sheet of one
    tall frame would otherwise leave most of a square page empty)."""
    items = []
    for name, img in frames.items():
        t, bbox = _trim(img)
        items.append((name, t, bbox, img.size))
    # Tallest first, then by name: a stable order gives the same page every run.
    items.sort(key=lambda it: (-it[1].height, it[0]))
    total = sum((t.width + PAD) * (t.height + PAD) for _, t, _, _ in items)
    width = min(MAX_W, max(256, _pow2(int(total ** 0.5 * 1.15))))
    widest = max(t.width for _, t, _, _ in items) + 2 * PAD
    width = widest if narrow else max(width, widest)
    x, y, shelf = PAD, PAD, 0
    placed = {}
    for name, t, bbox, src in items:
        if x + t.width + PAD > width:
            x, y, shelf = PAD, y + shelf + PAD, 0
        placed[name] = (x, y, t, bbox, src)
        x += t.width + PAD
        shelf = max(shelf, t.height)
    height = y + shelf + PAD
    page = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for name, (px, py, t, _, _) in placed.items():
        page.paste(t, (px, py))
    return page, placed


def _pow2(v):
    p = 1
    while p < v:
        p *= 2
    return p


def _g(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def write(plist_rel, frames, page_rel=None, narrow=False):
    """Writes plist_rel and its page (default: the same name with .png); returns the page name."""
    page_rel = page_rel or os.path.splitext(plist_rel)[0] + ".png"
    page, placed = pack(frames, narrow)
    meta_frames = {}
    for name in sorted(placed):
        px, py, t, (bx, by, bx1, by1), (sw, sh) = placed[name]
        bw, bh = bx1 - bx, by1 - by
        ox = (bx + bw / 2) - sw / 2
        oy = sh / 2 - (by + bh / 2)
        meta_frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (px, py, bw, bh),
            "offset": "{%s,%s}" % (_g(ox), _g(oy)),
            "rotated": False,
            "sourceColorRect": "{{%d,%d},{%d,%d}}" % (bx, by, bw, bh),
            "sourceSize": "{%d,%d}" % (sw, sh),
        }
    root = {
        "frames": meta_frames,
        "metadata": {
            "format": 2,
            "realTextureFileName": os.path.basename(page_rel),
            "size": "{%d,%d}" % page.size,
            "textureFileName": os.path.basename(page_rel),
        },
    }
    plistio.write(plist_rel, root)
    out.write_png(page_rel, page)
    return page_rel
