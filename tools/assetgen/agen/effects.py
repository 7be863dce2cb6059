"""Particle effects and the small armatures: the radar sweeps and the experience star."""
import math

import numpy as np
from PIL import Image

from . import heroes, out, plistio, sheet
from .draw import OUTLINE, Canvas, rgb, shade, subtract
from .themes import write_json


def particle_picture(col, d=64):
    """A soft round spark: white core, coloured rim, alpha falling off to nothing at the edge."""
    yy, xx = np.mgrid[0:d, 0:d].astype(np.float32)
    r = np.clip(np.hypot(xx - d / 2 + 0.5, yy - d / 2 + 0.5) / (d / 2), 0, 1)
    rgb_ = np.empty((d, d, 4), dtype=np.float32)
    for i in range(3):
        rgb_[..., i] = 255 * (1 - r) + col[i] * r
    rgb_[..., 3] = 255 * (1 - r) ** 1.5
    return Image.fromarray(np.clip(rgb_ + 0.5, 0, 255).astype(np.uint8), "RGBA")


def particle(texture, **over):
    p = {
        "maxParticles": 60, "duration": 0.1, "particleLifespan": 0.5, "particleLifespanVariance": 0.15,
        "angle": 90.0, "angleVariance": 180.0, "speed": 420.0, "speedVariance": 120.0,
        "gravityx": 0.0, "gravityy": -300.0, "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "sourcePositionx": 0.0, "sourcePositiony": 0.0, "sourcePositionVariancex": 8.0, "sourcePositionVariancey": 8.0,
        "startParticleSize": 48.0, "startParticleSizeVariance": 16.0, "finishParticleSize": 8.0,
        "finishParticleSizeVariance": 4.0,
        "startColorRed": 1.0, "startColorGreen": 0.9, "startColorBlue": 0.4, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.1, "startColorVarianceBlue": 0.2,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0, "finishColorGreen": 0.4, "finishColorBlue": 0.1, "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "rotationStart": 0.0, "rotationStartVariance": 180.0, "rotationEnd": 0.0, "rotationEndVariance": 180.0,
        "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "rotatePerSecond": 0.0,
        "rotatePerSecondVariance": 0.0,
        "emitterType": 0, "blendFuncSource": 770, "blendFuncDestination": 1,
        "configName": texture.split(".")[0], "textureFileName": texture,
    }
    p.update(over)
    return p


def radar_frames(prefix, col):
    f = {}
    d = 560
    c = Canvas(d, d)
    c.fill(c.circle(d / 2, d / 2, d / 2 - 6), ("r", shade(col, -0.55), shade(col, -0.75), d / 2, d / 2, d / 2),
           OUTLINE, 5)
    for k in (0.33, 0.66):
        ring = subtract(c.circle(d / 2, d / 2, (d / 2 - 6) * k + 2), c.circle(d / 2, d / 2, (d / 2 - 6) * k - 2))
        c.fill(ring, col, alpha=150)
    c.fill(c.rect((d / 2 - 1.5, 10, d / 2 + 1.5, d - 10)), col, alpha=120)
    c.fill(c.rect((10, d / 2 - 1.5, d - 10, d / 2 + 1.5)), col, alpha=120)
    f["%s_bg.png" % prefix] = c.final()
    # the sweep: a wedge whose tip is at the picture's centre (so it turns about the radar's centre)
    s = Canvas(d, d)
    for i in range(12):
        a0 = -90 - i * 5
        pts = [(d / 2, d / 2)] + [(d / 2 + math.cos(math.radians(a)) * (d / 2 - 12),
                                   d / 2 + math.sin(math.radians(a)) * (d / 2 - 12)) for a in (a0, a0 - 5)]
        s.fill(s.poly(pts), shade(col, 0.3), alpha=int(200 * (1 - i / 12)))
    f["%s_sweep.png" % prefix] = s.final()
    b = Canvas(40, 40)
    b.fill(b.circle(20, 20, 16), ("r", (255, 255, 255), col, 20, 20, 16))
    f["%s_dot.png" % prefix] = b.final()
    return f


def _frame(fi, **kw):
    base = {"fi": fi, "dI": 0, "x": 0, "y": 0, "z": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0, "tweenFrame": True,
            "color": {"a": 255, "r": 255, "g": 255, "b": 255}}
    alpha = kw.pop("a", None)
    base.update(kw)
    if alpha is not None:
        base["color"] = {"a": alpha, "r": 255, "g": 255, "b": 255}
    return base


def _bone(name, parent, display, z=0, x=0, y=0):
    return {"name": name, "parent": parent, "x": x, "y": y, "z": z, "cX": 1, "cY": 1, "kX": 0, "kY": 0,
            "display_data": [{"name": display, "displayType": 0,
                              "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}]}


def _armature(name, bones, movement, textures, config):
    return {
        "content_scale": 1.0,
        "armature_data": [{"name": name, "strVersion": "1.0", "version": 1.0, "bone_data": bones}],
        "animation_data": [{"name": name, "mov_data": [movement]}],
        "texture_data": [{"name": n.rsplit(".", 1)[0], "width": w, "height": h, "pX": 0.5, "pY": 0.5}
                         for n, (w, h) in textures.items()],
        "config_file_path": [config],
    }


def radar(name, col):
    frames = radar_frames(name, col)
    sheet.write("leida/%s0.plist" % name, frames)
    two_pi = 2 * math.pi
    dots = [(120, 80, 0), (-150, -60, 40), (60, -170, 80)]
    bones = [_bone("bg", "", "%s_bg.png" % name, 0), _bone("sweep", "", "%s_sweep.png" % name, 1)]
    mov_bones = [
        {"name": "bg", "dl": 0, "frame_data": [_frame(0)]},
        # One turn per two seconds, as four quarter turns so the tween never takes the short way back.
        {"name": "sweep", "dl": 0, "frame_data": [_frame(i * 30, z=1, kX=two_pi * i / 4, kY=two_pi * i / 4)
                                                  for i in range(5)]},
    ]
    for i, (x, y, start) in enumerate(dots):
        bone = "dot%d" % i
        bones.append(_bone(bone, "", "%s_dot.png" % name, 2 + i, x, y))
        mov_bones.append({"name": bone, "dl": 0, "frame_data": [
            _frame(0, x=x, y=y, z=2 + i, a=0), _frame(start, x=x, y=y, z=2 + i, a=0, cX=0.6, cY=0.6),
            _frame(start + 10, x=x, y=y, z=2 + i, a=255, cX=1.2, cY=1.2),
            _frame(min(start + 40, 119), x=x, y=y, z=2 + i, a=0), _frame(120, x=x, y=y, z=2 + i, a=0)]})
    movement = {"name": "scan", "dr": 120, "lp": True, "to": 0, "drTW": 120, "sc": 1, "mov_bone_data": mov_bones}
    textures = {n: img.size for n, img in frames.items()}
    write_json("leida/%s.ExportJson" % name, _armature(name, bones, movement, textures, "%s0.plist" % name))


def star_armature():
    c = Canvas(80, 80)
    c.fill(c.poly(heroes._star(40, 42, 36, 16)), ("v", rgb("#fff7b0"), rgb("#ffb703")), OUTLINE, 3)
    star = c.final()
    g = Canvas(140, 140)
    g.fill(g.circle(70, 70, 66), ("r", (255, 250, 200), (255, 200, 60), 70, 70, 66), alpha=150)
    glow = g.final()
    frames = {"xingxing_star.png": star, "xingxing_glow.png": glow}
    sheet.write("ResultLayer/xingxing0.plist", frames)
    bones = [_bone("glow", "", "xingxing_glow.png", 0), _bone("star", "", "xingxing_star.png", 1)]
    mov = {"name": "light", "dr": 30, "lp": False, "to": 0, "drTW": 30, "sc": 1, "mov_bone_data": [
        {"name": "glow", "dl": 0, "frame_data": [_frame(0, cX=0.2, cY=0.2, a=0), _frame(10, cX=1.3, cY=1.3, a=255),
                                                 _frame(30, cX=1.6, cY=1.6, a=0)]},
        {"name": "star", "dl": 0, "frame_data": [_frame(0, z=1, cX=0.1, cY=0.1, a=0, kX=-1.0, kY=-1.0),
                                                 _frame(12, z=1, cX=1.3, cY=1.3, a=255, kX=0.2, kY=0.2),
                                                 _frame(20, z=1, cX=0.9, cY=0.9),
                                                 _frame(30, z=1)]},
    ]}
    textures = {n: img.size for n, img in frames.items()}
    write_json("ResultLayer/xingxing.ExportJson", _armature("xingxing", bones, mov, textures, "xingxing0.plist"))


def generate():
    out.write_png("hero/hero_die.png", particle_picture((255, 200, 80)))
    plistio.write("hero/hero_die.plist", particle("hero_die.png"), sort_keys=True)
    out.write_png("lizi/getcoin.png", particle_picture((255, 230, 120), 48))
    plistio.write("lizi/getcoin.plist", particle(
        "getcoin.png", maxParticles=30, duration=0.08, particleLifespan=0.35, speed=260.0, speedVariance=80.0,
        gravityy=0.0, startParticleSize=36.0, finishParticleSize=4.0, startColorBlue=0.6,
        finishColorRed=1.0, finishColorGreen=0.85, finishColorBlue=0.2), sort_keys=True)
    radar("leida", rgb("#46e07a"))
    radar("leida_lan", rgb("#4fb4ff"))
    star_armature()
