"""Music loops and sound effects, synthesised with numpy and encoded to mp3 with lame (mono)."""
import io
import os
import subprocess
import tempfile
import wave

import numpy as np

from . import out

RATE = 22050
MUSIC_KBPS = 64
EFFECT_KBPS = 48


def note_hz(n):
    """n: semitones from A4."""
    return 440.0 * 2 ** (n / 12)


def env(length, attack=0.005, release=0.08, sustain=1.0):
    t = np.arange(length) / RATE
    total = length / RATE
    e = np.minimum(1, t / max(attack, 1e-4))
    e *= np.clip((total - t) / max(release, 1e-4), 0, 1)
    return e * sustain


def tone(hz, dur, shape="sine", decay=None, attack=0.005, release=0.05, vibrato=0.0):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    phase = 2 * np.pi * hz * t
    if vibrato:
        phase += vibrato * np.sin(2 * np.pi * 5.5 * t)
    if shape == "sine":
        w = np.sin(phase)
    elif shape == "square":
        w = np.sign(np.sin(phase)) * 0.5 + 0.5 * np.sin(phase)
    elif shape == "tri":
        w = 2 / np.pi * np.arcsin(np.sin(phase))
    elif shape == "bell":
        w = np.sin(phase) + 0.4 * np.sin(2.01 * phase) * np.exp(-t * 6) + 0.2 * np.sin(3.99 * phase) * np.exp(-t * 9)
    elif shape == "pluck":
        w = sum(np.sin(k * phase) / k * np.exp(-t * (3 + 4 * k)) for k in range(1, 6))
    else:
        raise ValueError(shape)
    e = env(n, attack, release)
    if decay:
        e *= np.exp(-t * decay)
    return w * e


def sweep(f0, f1, dur, shape="sine", curve=1.0):
    n = int(dur * RATE)
    t = np.linspace(0, 1, n, endpoint=False)
    f = f0 + (f1 - f0) * t ** curve
    phase = 2 * np.pi * np.cumsum(f) / RATE
    w = np.sin(phase) if shape == "sine" else np.sign(np.sin(phase)) * 0.6
    return w * env(n, 0.003, 0.05)


def noise(dur, rng, lowpass=0.5, decay=20.0):
    n = int(dur * RATE)
    x = rng.standard_normal(n)
    y = np.empty(n)
    acc = 0.0
    for i in range(n):  # one-pole low-pass
        acc += lowpass * (x[i] - acc)
        y[i] = acc
    return y * np.exp(-np.arange(n) / RATE * decay) * env(n, 0.001, 0.02)


def kick(rng):
    return sweep(140, 45, 0.18, curve=0.4) * np.exp(-np.arange(int(0.18 * RATE)) / RATE * 18)


def mix_at(buf, sound, start, gain=1.0, wrap=True):
    s = int(start * RATE)
    n = len(sound)
    if wrap:  # a loop: tails run on into its beginning
        idx = (np.arange(n) + s) % len(buf)
        np.add.at(buf, idx, sound * gain)
    else:
        end = min(len(buf), s + n)
        buf[s:end] += sound[:end - s] * gain


# Music ---------------------------------------------------------------------------------------------------

# scale degrees to semitones from A4; chords as root degrees
THEMES = [
    # ice: bright bells in C major, 110 bpm
    dict(bpm=110, bars=12, root=3, scale=[0, 2, 4, 7, 9, 12, 14, 16], chords=[0, 5, 3, 4], lead="bell",
         bass="tri", hats=True, seed=1),
    # lava: driving A minor, 132 bpm
    dict(bpm=132, bars=16, root=-12, scale=[0, 3, 5, 7, 10, 12, 15, 17], chords=[0, 0, 5, 7], lead="square",
         bass="square", hats=True, seed=2),
    # bamboo: pentatonic plucks in D, 100 bpm
    dict(bpm=100, bars=10, root=5, scale=[0, 2, 5, 7, 9, 12, 14, 17], chords=[0, 7, 5, 0], lead="pluck",
         bass="sine", hats=False, seed=3),
    # blossom: soft F major, 96 bpm
    dict(bpm=96, bars=10, root=8, scale=[0, 2, 4, 5, 7, 9, 11, 12], chords=[0, 9, 5, 7], lead="tri",
         bass="sine", hats=False, seed=4),
]


def music(theme):
    p = THEMES[theme]
    rng = np.random.default_rng(p["seed"])
    beat = 60.0 / p["bpm"]
    total = p["bars"] * 4 * beat
    buf = np.zeros(int(round(total * RATE)))
    scale = p["scale"]
    motif = [int(v) for v in rng.integers(0, len(scale), 8)]
    for bar in range(p["bars"]):
        chord = p["chords"][bar % 4]
        t0 = bar * 4 * beat
        # bass: root on every beat, fifth on the off-beat
        for b in range(4):
            hz = note_hz(p["root"] - 24 + chord + (7 if b % 2 else 0))
            mix_at(buf, tone(hz, beat * 0.9, p["bass"], decay=3, release=0.1), t0 + b * beat, 0.32)
        # pad: the chord held softly
        for k in (0, 4 if p["scale"][2] == 4 else 3, 7):
            mix_at(buf, tone(note_hz(p["root"] - 12 + chord + k), 4 * beat, "sine", attack=0.3, release=0.5),
                   t0, 0.07)
        # lead: the motif, varied every other bar
        for i in range(8):
            if (bar % 4 == 3 and i >= 6) or rng.random() < 0.15:
                continue
            deg = (motif[i] + (bar // 2) % 3) % len(scale)
            hz = note_hz(p["root"] + scale[deg] + (chord if bar % 2 else 0))
            mix_at(buf, tone(hz, beat * 0.5, p["lead"], decay=4, release=0.06, vibrato=0.3), t0 + i * beat / 2,
                   0.2)
        for b in range(4):  # drums
            if b % 2 == 0:
                mix_at(buf, kick(rng), t0 + b * beat, 0.5)
            elif theme in (0, 1):
                mix_at(buf, noise(0.12, rng, 0.7, 25), t0 + b * beat, 0.25)
            if p["hats"]:
                mix_at(buf, noise(0.04, rng, 0.9, 80), t0 + b * beat + beat / 2, 0.12)
    return buf


# Effects -------------------------------------------------------------------------------------------------

def _seq(parts, gap=0.0):
    total = sum(len(p) for p in parts) + int(gap * RATE * len(parts)) + 1
    buf = np.zeros(total)
    pos = 0
    for p in parts:
        buf[pos:pos + len(p)] += p
        pos += len(p) + int(gap * RATE)
    return buf


def effects():
    rng = np.random.default_rng(9)
    fx = {}
    fx["snd_btnclick"] = tone(note_hz(15), 0.07, "sine", decay=30) * 0.8
    fx["snd_die"] = sweep(600, 120, 0.6, "square", curve=0.7) * 0.5
    whoosh = noise(0.32, rng, 0.25, 6)
    whoosh *= np.sin(np.linspace(0, np.pi, len(whoosh)))
    fx["snd_cross"] = whoosh * 2.2
    fx["snd_bestscore"] = _seq([tone(note_hz(n), 0.16, "square", decay=4) for n in (3, 7, 10, 15)]
                               + [tone(note_hz(15), 0.5, "bell", decay=3)]) * 0.5
    fx["snd_getbiao"] = _seq([tone(note_hz(14), 0.07, "bell", decay=8), tone(note_hz(19), 0.3, "bell", decay=7)]) * 0.6
    fx["snd_tiao"] = sweep(220, 660, 0.22, "sine", curve=0.5) * 0.7
    ko = noise(0.3, rng, 0.4, 12) * 1.5 + sweep(160, 60, 0.3)
    fx["KO"] = _seq([ko, tone(note_hz(-5), 0.4, "square", decay=4) * 0.6])
    fx["match_ready"] = sweep(300, 900, 0.7, "sine", curve=1.5) * 0.6
    fx["match_1"] = tone(note_hz(12), 0.25, "square", decay=6) * 0.5
    fx["match_2"] = tone(note_hz(14), 0.25, "square", decay=6) * 0.5
    fx["match_3"] = tone(note_hz(16), 0.25, "square", decay=6) * 0.5
    go = sum(tone(note_hz(n), 0.7, "square", decay=3) for n in (19, 23, 26)) / 2
    fx["match_go"] = go * 0.6
    fx["task_complete"] = _seq([tone(note_hz(n), 0.13, "bell", decay=5) for n in (7, 11, 14, 19)]
                               + [tone(note_hz(19), 0.6, "bell", decay=2)]) * 0.6
    fx["addJingyan"] = _seq([tone(note_hz(n), 0.08, "sine", decay=10) for n in (12, 16, 19, 24, 28)]) * 0.6
    return fx


def encode(samples, kbps):
    peak = np.max(np.abs(samples)) or 1.0
    pcm = (samples / peak * 0.85 * 32767).astype("<i2")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        mp3 = os.path.join(tmp, "out.mp3")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", str(kbps), "--noreplaygain", wav, mp3], check=True)
        with open(mp3, "rb") as f:
            return f.read()


def generate():
    for theme in range(4):
        out.write_bytes("Music/snd_bg_%d.mp3" % theme, encode(music(theme), MUSIC_KBPS))
    for name, samples in effects().items():
        out.write_bytes("Music/%s.mp3" % name, encode(samples, EFFECT_KBPS))
