"""A contact sheet of every hero and theme, read back from the written sheets (so it checks them too)."""
import os
import plistlib
import re

from PIL import Image, ImageDraw, ImageFont

from .draw import LATIN_BOLD
from .themes import BODY, ARMATURES, NEAR_H

NUM = re.compile(r"-?\d+(?:\.\d+)?")


def load_sheet(root, rel):
    """{frame name: untrimmed RGBA picture} rebuilt from a format-2 sheet."""
    with open(os.path.join(root, rel), "rb") as f:
        data = plistlib.load(f)
    page = Image.open(os.path.join(root, os.path.dirname(rel), data["metadata"]["textureFileName"])).convert("RGBA")
    frames = {}
    for name, fr in data["frames"].items():
        x, y, w, h = (int(float(v)) for v in NUM.findall(fr["frame"]))
        sw, sh = (int(float(v)) for v in NUM.findall(fr["sourceSize"]))
        ox, oy = (float(v) for v in NUM.findall(fr["offset"]))
        img = Image.new("RGBA", (sw, sh), (0, 0, 0, 0))
        # offset: trimmed centre relative to the untrimmed centre, y up
        left = int(round(sw / 2 + ox - w / 2))
        top = int(round(sh / 2 - oy - h / 2))
        img.alpha_composite(page.crop((x, y, x + w, y + h)), (left, top))
        frames[name] = img
    return frames


def write(path, root):
    cell = 130
    cols = ["touch_1", "touch_3", "move_up", "move_down", "circle", "lose_1", "idle"]
    hero_w = len(cols) * cell
    sheet_img = Image.new("RGBA", (hero_w * 2 + 40, 14 * cell + 40 + 620), (210, 232, 245, 255))
    font = ImageFont.truetype(LATIN_BOLD, 22)
    d = ImageDraw.Draw(sheet_img)
    idle = {}
    for rel in ("hero/hero_d.plist", "hero/hero_d2.plist", "hero/hero_d3.plist", "hero/hero_d4.plist",
                "hero/hero_d5.plist"):
        idle.update(load_sheet(root, rel))
    for n in range(1, 29):
        frames = load_sheet(root, "hero/hero_%d.plist" % n)
        ox = 20 + ((n - 1) // 14) * (hero_w + 0)
        oy = 20 + ((n - 1) % 14) * cell
        for i, k in enumerate(cols):
            img = idle["hero_d_%d_0.png" % n] if k == "idle" else frames["hero_%d_%s.png" % (n, k)]
            img = img.resize((cell - 6, cell - 6), Image.LANCZOS)
            sheet_img.alpha_composite(img, (ox + i * cell, oy))
        d.text((ox + 2, oy + 2), str(n), font=font, fill=(40, 30, 50))
    # themes: a slice of each scene with a wall and a spring, at a quarter of the design size
    ty = 20 + 14 * cell + 20
    for slot in range(4):
        far = Image.open(os.path.join(root, "bg/bg_index_%d.png" % slot)).convert("RGBA")
        near = Image.open(os.path.join(root, "bg/bg_index_%d_0.png" % slot)).convert("RGBA")
        scene = Image.new("RGBA", (1620, 1920))
        scene.alpha_composite(far, (0, 0))
        scene.alpha_composite(far, (far.width, 0))  # the seam between two copies sits at x = 1080
        if slot == 2:
            scene.alpha_composite(Image.open(os.path.join(root, "bg/bg_index_2_1.png")).convert("RGBA"), (0, 0))
        body = load_sheet(root, "wall/%s0.plist" % ARMATURES[slot])["%s_0.png" % ARMATURES[slot]]
        hole_top, hole = 0.3, 0.25
        x = 1080 - body.width // 2
        scene.alpha_composite(body, (x, int(1920 * (hole_top + hole))))
        scene.alpha_composite(body.rotate(180), (x, int(1920 * hole_top) - body.height))
        scene.alpha_composite(near, (0, 1920 - NEAR_H))
        scene.alpha_composite(near, (near.width, 1920 - NEAR_H))
        spring = load_sheet(root, "spring/springs%d.plist" % (slot + 1))["spring%d_3_1.png" % (slot + 1)]
        spring = spring.resize((int(spring.width * 0.8), int(spring.height * 0.8)))
        base_y = 1920 - int(1920 * 0.1 + spring.height / 0.8 / 2)
        scene.alpha_composite(spring, (810 - spring.width // 2, base_y - spring.height))
        hero = load_sheet(root, "hero/hero_%d.plist" % (slot * 7 + 1))["hero_%d_touch_1.png" % (slot * 7 + 1)]
        hero = hero.resize((int(hero.width * 0.72), int(hero.height * 0.72)))
        sheet_img.alpha_composite(scene.resize((405, 480), Image.LANCZOS), (20 + slot * 450, ty))
        small = hero.resize((hero.width // 4, hero.height // 4))
        hy = int((1920 - (1920 * 0.1 + spring.height / 0.8 * 0.82 + 200 * 0.925)) / 4)
        sheet_img.alpha_composite(small, (20 + slot * 450 + 810 // 4 - small.width // 2, ty + hy - small.height // 2))
        # every spring state of the theme under the scene
        springs = load_sheet(root, "spring/springs%d.plist" % (slot + 1))
        names = ["spring%d_%d_1.png" % (slot + 1, c) for c in (3, 2, 1)] + \
                ["spring%d_1_3.png" % (slot + 1)] + ["spring%d_0_%d.png" % (slot + 1, f) for f in (2, 4)]
        for i, name in enumerate(names):
            img = springs[name].resize((68, 76), Image.LANCZOS)
            sheet_img.alpha_composite(img, (20 + slot * 450 + i * 70, ty + 490))
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    sheet_img.convert("RGB").save(path)
    print("assetgen: contact sheet", path)
