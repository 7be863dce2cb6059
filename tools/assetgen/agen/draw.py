"""Drawing helpers for the one house look: flat shapes, soft vertical gradients, dark outlines.

Everything is drawn at SS times the final size and scaled down once, which smooths the edges.
Coordinates are given in final pixels.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

SS = 2
CJK_FONT = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
OUTLINE = (40, 30, 50)


def rgb(hexstr):
    hexstr = hexstr.lstrip("#")
    return tuple(int(hexstr[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def shade(c, f):
    """f < 0 darkens towards black, f > 0 lightens towards white."""
    return mix(c, (0, 0, 0), -f) if f < 0 else mix(c, (255, 255, 255), f)


class Canvas:
    """An RGBA picture under construction, self.ss times oversized."""

    def __init__(self, w, h, ss=SS):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))

    # Masks -------------------------------------------------------------------------------------------
    def new_mask(self):
        return Image.new("L", self.img.size, 0)

    def _draw(self, m):
        return ImageDraw.Draw(m)

    def _s(self, box):
        return [v * self.ss for v in box]

    def ellipse(self, box, m=None):
        m = m or self.new_mask()
        self._draw(m).ellipse(self._s(box), fill=255)
        return m

    def circle(self, cx, cy, r, m=None):
        return self.ellipse((cx - r, cy - r, cx + r, cy + r), m)

    def rrect(self, box, r, m=None):
        m = m or self.new_mask()
        self._draw(m).rounded_rectangle(self._s(box), radius=max(0, r * self.ss), fill=255)
        return m

    def rect(self, box, m=None):
        m = m or self.new_mask()
        self._draw(m).rectangle(self._s(box), fill=255)
        return m

    def poly(self, pts, m=None):
        m = m or self.new_mask()
        self._draw(m).polygon([(x * self.ss, y * self.ss) for x, y in pts], fill=255)
        return m

    def line(self, pts, width, m=None):
        m = m or self.new_mask()
        d = self._draw(m)
        d.line([(x * self.ss, y * self.ss) for x, y in pts], fill=255, width=max(1, int(width * self.ss)), joint="curve")
        for x, y in (pts[0], pts[-1]):
            r = width * self.ss / 2
            d.ellipse((x * self.ss - r, y * self.ss - r, x * self.ss + r, y * self.ss + r), fill=255)
        return m

    def text_mask(self, text, font_path, size, cx, cy, m=None, stroke=0):
        m = m or self.new_mask()
        f = ImageFont.truetype(font_path, int(size * self.ss))
        self._draw(m).text((cx * self.ss, cy * self.ss), text, font=f, fill=255, anchor="mm",
                           stroke_width=int(stroke * self.ss), stroke_fill=255)
        return m

    # Painting ----------------------------------------------------------------------------------------
    def fill(self, mask, color, outline=OUTLINE, ow=0.0, alpha=255):
        """Paints mask with a colour or gradient; an outline of width ow goes around it first."""
        if ow > 0:
            self._paint(dilate(mask, ow * self.ss), outline, alpha)
        self._paint(mask, color, alpha)

    def _paint(self, mask, color, alpha):
        bbox = mask.getbbox()
        if bbox is None:
            return
        sub = mask.crop(bbox)
        size = sub.size
        solid = isinstance(color, tuple) and isinstance(color[0], int)
        if solid:
            layer = Image.new("RGBA", size, color[:3] + (255,))
        else:
            layer = gradient_layer(size, color, bbox[0], bbox[1], self.ss)
        a = np.asarray(sub, dtype=np.float32) * (alpha / 255.0)
        if solid and len(color) == 4:
            a *= color[3] / 255.0
        layer.putalpha(Image.fromarray(a.astype(np.uint8)))
        self.img.alpha_composite(layer, (bbox[0], bbox[1]))

    def outline_all(self, ow, color=OUTLINE):
        """A thick outline around everything drawn so far (the sticker edge)."""
        alpha = self.img.getchannel("A")
        back = Image.new("RGBA", self.img.size, color + (255,))
        back.putalpha(dilate(alpha, ow * self.ss))
        back.alpha_composite(self.img)
        self.img = back

    def paste(self, other, x, y):
        """Composites another canvas (same self.ss) at final-pixel offset (x, y)."""
        self.img.alpha_composite(other.img, (int(round(x * self.ss)), int(round(y * self.ss))))

    def final(self):
        if self.ss == 1:
            return self.img.copy()
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def gradient_layer(size, gradient, ox, oy, ss):
    """A layer of the mask's bounding box (at ox, oy): ("v", top, bottom) and ("h", left, right) span the
    box; ("r", centre, edge, cx, cy, radius) is radial in final pixels."""
    w, h = size
    kind = gradient[0]
    if kind == "v":
        t = np.broadcast_to((np.arange(h, dtype=np.float32) / max(h - 1, 1))[:, None], (h, w))
    elif kind == "h":
        t = np.broadcast_to((np.arange(w, dtype=np.float32) / max(w - 1, 1))[None, :], (h, w))
    else:
        _, _, _, cx, cy, r = gradient
        yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
        t = np.clip(np.hypot(xx + ox - cx * ss, yy + oy - cy * ss) / (r * ss), 0, 1)
    c0 = np.array(gradient[1][:3], dtype=np.float32)
    c1 = np.array(gradient[2][:3], dtype=np.float32)
    arr = c0[None, None, :] * (1 - t[..., None]) + c1[None, None, :] * t[..., None]
    out = np.empty((h, w, 4), dtype=np.uint8)
    out[..., :3] = np.clip(arr + 0.5, 0, 255).astype(np.uint8)
    out[..., 3] = 255
    return Image.fromarray(out, "RGBA")


def dilate(mask, r):
    """Grows a mask by about r pixels (octagonal steps, cheap and round enough for outlines)."""
    a = np.asarray(mask, dtype=np.uint8)
    n = int(math.ceil(r))
    if n <= 0:
        return mask
    # Work on the bounding box plus margin only.
    bbox = mask.getbbox()
    if bbox is None:
        return mask
    x0, y0 = max(bbox[0] - n, 0), max(bbox[1] - n, 0)
    x1, y1 = min(bbox[2] + n, a.shape[1]), min(bbox[3] + n, a.shape[0])
    sub = a[y0:y1, x0:x1].copy()
    for i in range(n):
        g = sub.copy()
        np.maximum(g[1:, :], sub[:-1, :], out=g[1:, :])
        np.maximum(g[:-1, :], sub[1:, :], out=g[:-1, :])
        np.maximum(g[:, 1:], sub[:, :-1], out=g[:, 1:])
        np.maximum(g[:, :-1], sub[:, 1:], out=g[:, :-1])
        if i % 2 == 1:
            np.maximum(g[1:, 1:], sub[:-1, :-1], out=g[1:, 1:])
            np.maximum(g[:-1, :-1], sub[1:, 1:], out=g[:-1, :-1])
            np.maximum(g[1:, :-1], sub[:-1, 1:], out=g[1:, :-1])
            np.maximum(g[:-1, 1:], sub[1:, :-1], out=g[:-1, 1:])
        sub = g
    out = np.zeros_like(a)
    out[y0:y1, x0:x1] = sub
    return Image.fromarray(out)


def subtract(a, b):
    from PIL import ImageChops
    return ImageChops.subtract(a, b)


def union(*masks):
    from PIL import ImageChops
    m = masks[0]
    for o in masks[1:]:
        m = ImageChops.lighter(m, o)
    return m


def intersect(a, b):
    from PIL import ImageChops
    return ImageChops.multiply(a, b)


def text_picture(text, size, fill, outline=OUTLINE, ow=6, bold=True, max_w=None):
    """A title word drawn with the right font for its script, filled with a gradient, outlined."""
    font = LATIN_BOLD if bold and text.isascii() else (LATIN_FONT if text.isascii() else CJK_FONT)
    f = ImageFont.truetype(font, int(size * SS))
    l, t, r, b = f.getbbox(text, stroke_width=int(ow * SS))
    w = int((r - l) / SS) + 2 * ow + 8
    h = int((b - t) / SS) + 2 * ow + 8
    c = Canvas(w, h)
    m = c.new_mask()
    ImageDraw.Draw(m).text((w * SS / 2, h * SS / 2), text, font=f, fill=255, anchor="mm")
    # CJK glyphs of the fallback font are thin: embolden them a little.
    if not text.isascii():
        m = dilate(m, SS * size / 60)
    c.fill(m, fill, outline, ow)
    img = c.final()
    if max_w and img.width > max_w:
        img = img.resize((max_w, int(img.height * max_w / img.width)), Image.LANCZOS)
    return img


def rot(img, deg):
    """Turns a picture clockwise by deg about its centre, keeping its size."""
    return img.rotate(-deg, resample=Image.BICUBIC, expand=False)
