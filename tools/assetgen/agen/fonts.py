"""Bitmap fonts (".fnt" text format + one page) rendered from DejaVu (Latin) and Droid Sans Fallback (CJK).

Text fonts hold ASCII plus every character of every text table, so any table text shows in any of them;
number fonts hold ASCII.
"""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

from . import out, sheet, texts
from .draw import CJK_FONT, LATIN_BOLD, LATIN_FONT, OUTLINE, rgb

# name: (size, bold, fill top, fill bottom, outline colour or None, outline width, text font)
FONTS = {
    "font_1": (64, True, "#ffffff", "#fff0b0", OUTLINE, 5, True),
    "font_2": (48, True, "#ffffff", "#f2f2ff", OUTLINE, 4, True),
    "font_3": (44, True, "#ffffff", "#e6f2ff", "#1d3f8a", 4, True),
    "font_6": (96, True, "#fffbe0", "#ffc93c", OUTLINE, 6, False),
    "font_8": (84, True, "#ffffff", "#ffb0a8", "#8a1020", 6, False),
    "font_9": (84, True, "#ffffff", "#a8d4ff", "#10308a", 6, False),
    "font_10": (44, False, "#5a3a22", "#4a2a12", None, 0, True),
    "font_new_19": (64, True, "#ffffff", "#e0f4ff", OUTLINE, 5, False),
    "font_new_21": (48, True, "#ffffff", "#fff6d8", OUTLINE, 4, True),
    "font_new_41": (120, True, "#fff7b0", "#ff8c1a", "#6a2a00", 8, False),
    "font_new_101": (44, False, "#5a3a22", "#4a2a12", None, 0, True),
}
PAD = 2


def text_characters():
    chars = set()
    for t in texts.all_table_texts():
        chars.update(t)
    return chars


def charset(text_font):
    chars = {chr(c) for c in range(32, 127)}
    if text_font:
        chars |= text_characters()
    chars.discard("\n")
    return sorted(chars)


def _font_for(ch, size, bold):
    if ord(ch) < 128 or ch in "…":
        return ImageFont.truetype(LATIN_BOLD if bold else LATIN_FONT, size)
    return ImageFont.truetype(CJK_FONT, size)


def render(name):
    size, bold, top, bottom, outline, ow, text_font = FONTS[name]
    latin = ImageFont.truetype(LATIN_BOLD if bold else LATIN_FONT, size)
    ascent, descent = latin.getmetrics()
    base = ascent + ow
    line_h = ascent + descent + 2 * ow
    top_c, bottom_c = np.array(rgb(top), np.float32), np.array(rgb(bottom), np.float32)
    cell_h = line_h + 2 * PAD
    t = np.clip((np.arange(cell_h, dtype=np.float32) - PAD - ow) / max(1, ascent), 0, 1)[:, None, None]
    frames, advance = {}, {}
    for ch in charset(text_font):
        f = _font_for(ch, size, bold)
        adv = f.getlength(ch)
        w = int(adv + 2 * ow + 2 * PAD + size * 0.3) + 2
        inner = Image.new("L", (w, cell_h), 0)
        outer = Image.new("L", (w, cell_h), 0)
        pos = (PAD + ow, PAD + base)
        ImageDraw.Draw(inner).text(pos, ch, font=f, fill=255, anchor="ls")
        if outline:
            ImageDraw.Draw(outer).text(pos, ch, font=f, fill=255, anchor="ls", stroke_width=ow, stroke_fill=255)
        fill = top_c * (1 - t) + bottom_c * t
        rgba = np.zeros((cell_h, w, 4), np.float32)
        a_in = np.asarray(inner, np.float32)[..., None] / 255
        if outline:
            a_out = np.asarray(outer, np.float32)[..., None] / 255
            col = np.array(rgb(outline) if isinstance(outline, str) else outline, np.float32)
            rgba[..., :3] = col * (1 - a_in) + fill * a_in
            rgba[..., 3:] = np.maximum(a_out, a_in) * 255
        else:
            rgba[..., :3] = fill
            rgba[..., 3:] = a_in * 255
        frames[ord(ch)] = Image.fromarray(np.clip(rgba + 0.5, 0, 255).astype(np.uint8), "RGBA")
        advance[ord(ch)] = int(round(adv + (1.5 * ow if outline else 0)))
    page, placed = sheet.pack(frames)
    lines = [
        'info face="%s" size=%d bold=%d italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=%d,%d' % (name, size, 1 if bold else 0, sheet.PAD, sheet.PAD),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (line_h, base, page.width,
                                                                                page.height),
        'page id=0 file="%s.png"' % name,
        "chars count=%d" % len(placed),
    ]
    for cid in sorted(placed):
        x, y, img, (bx, by, bx1, by1), _ = placed[cid]
        empty = frames[cid].getchannel("A").getbbox() is None
        w, h = (0, 0) if empty else (bx1 - bx, by1 - by)
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                     % (cid, x, y, w, h, 0 if empty else bx - PAD, 0 if empty else by - PAD, advance[cid]))
    lines.append("kernings count=0")
    out.write_text("fonts/%s.fnt" % name, "\n".join(lines) + "\n")
    out.write_png("fonts/%s.png" % name, page)


def generate():
    for name in FONTS:
        render(name)
