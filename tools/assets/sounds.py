#!/usr/bin/python3
"""Synthesises the game's sound effects and its two music loops, writes them
as 16-bit WAV into a work folder and encodes them to MP3 with Debian's lame.

    /usr/bin/python3 tools/assets/sounds.py RESOURCES_DIR [WORK_DIR]

Everything is computed from fixed seeds, so the same WAV comes out every
time. Effects are normalised to the same loudness (RMS of their loudest
0.3 s) with a peak ceiling of -1 dBFS; the music loops are rendered
circularly (notes and reverb tails that run past the end wrap to the start)
so that they repeat without a seam.
"""
import math
import os
import random
import struct
import subprocess
import sys
import wave

SR = 44100
TAU = 2 * math.pi
PEAK = 0.89          # -1 dBFS
EFFECT_RMS = 0.20    # about -14 dBFS over the loudest 0.3 s


# ---------------------------------------------------------------- building blocks

def silence(seconds):
    return [0.0] * int(seconds * SR)


def noise(n, seed):
    r = random.Random(seed)
    u = r.uniform
    return [u(-1.0, 1.0) for _ in range(n)]


def lowpass(x, fc):
    """One-pole low-pass; fc may be a number or a function of the time in s."""
    y = 0.0
    out = [0.0] * len(x)
    if callable(fc):
        for i, v in enumerate(x):
            a = 1.0 - math.exp(-TAU * fc(i / SR) / SR)
            y += a * (v - y)
            out[i] = y
    else:
        a = 1.0 - math.exp(-TAU * fc / SR)
        for i, v in enumerate(x):
            y += a * (v - y)
            out[i] = y
    return out


def highpass(x, fc):
    lp = lowpass(x, fc)
    return [a - b for a, b in zip(x, lp)]


def bandpass(x, fc, q=2.0):
    """RBJ band-pass biquad; fc may be a function of time (updated every 32 samples)."""
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    b0 = b2 = a1 = a2 = 0.0
    for i, v in enumerate(x):
        if i % 32 == 0:
            f = fc(i / SR) if callable(fc) else fc
            w0 = TAU * min(f, SR * 0.45) / SR
            alpha = math.sin(w0) / (2 * q)
            a0 = 1 + alpha
            b0 = alpha / a0
            b2 = -alpha / a0
            a1 = -2 * math.cos(w0) / a0
            a2 = (1 - alpha) / a0
        y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, y
        out[i] = y
    return out


def env_exp(n, attack, decay):
    """Linear attack then exponential decay with time constant `decay` (s)."""
    out = [0.0] * n
    na = max(1, int(attack * SR))
    k = math.exp(-1.0 / (decay * SR))
    g = 1.0
    for i in range(n):
        if i < na:
            out[i] = i / na
        else:
            out[i] = g
            g *= k
    return out


def fade_tail(x, seconds=0.02):
    n = min(len(x), int(seconds * SR))
    for i in range(n):
        x[len(x) - n + i] *= 1.0 - (i + 1) / n
    return x


def mul(a, b):
    return [p * q for p, q in zip(a, b)]


def mix_into(dst, src_, at, gain=1.0, wrap=False):
    n = len(dst)
    for i, v in enumerate(src_):
        j = at + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain


def sweep_sine(n, f0, f1, tau, phase=0.0):
    """Sine whose frequency glides exponentially from f0 towards f1 (time constant tau)."""
    out = [0.0] * n
    ph = phase
    for i in range(n):
        t = i / SR
        f = f1 + (f0 - f1) * math.exp(-t / tau)
        ph += TAU * f / SR
        out[i] = math.sin(ph)
    return out


def normalise_effect(x):
    win = min(len(x), int(0.3 * SR))
    best = 0.0
    acc = sum(v * v for v in x[:win])
    best = acc
    for i in range(win, len(x)):
        acc += x[i] * x[i] - x[i - win] * x[i - win]
        if acc > best:
            best = acc
    rms = math.sqrt(best / win) if best > 0 else 1.0
    g = EFFECT_RMS / rms
    peak = max(abs(v) for v in x) * g
    if peak > PEAK:
        g *= PEAK / peak
    return [v * g for v in x]


# ---------------------------------------------------------------- effects

def fx_click():
    n = int(0.08 * SR)
    tone = mul(sweep_sine(n, 2400, 1500, 0.01), env_exp(n, 0.001, 0.012))
    tick = mul(highpass(noise(n, 1), 2000), env_exp(n, 0.0005, 0.003))
    return fade_tail([a * 0.8 + b * 0.5 for a, b in zip(tone, tick)])


def fx_gun():
    n = int(0.4 * SR)
    boom = mul(sweep_sine(n, 170, 45, 0.05), env_exp(n, 0.002, 0.09))
    blast = mul(lowpass(noise(n, 2), lambda t: 300 + 5000 * math.exp(-t / 0.03)), env_exp(n, 0.001, 0.05))
    crack = mul(bandpass(noise(n, 3), 1400, 1.5), env_exp(n, 0.0005, 0.015))
    return fade_tail([a * 1.0 + b * 1.1 + c * 0.8 for a, b, c in zip(boom, blast, crack)])


def fx_rocket():
    n = int(0.9 * SR)
    whoosh = bandpass(noise(n, 4), lambda t: 500 + 2600 * min(1.0, t / 0.45), 1.2)
    e = [min(1.0, (i / SR) / 0.08) * math.exp(-max(0.0, i / SR - 0.25) / 0.22) for i in range(n)]
    roar = mul(lowpass(noise(n, 5), 450), e)
    pop = mul(sweep_sine(n, 220, 80, 0.04), env_exp(n, 0.001, 0.04))
    return fade_tail([a * e_ * 1.3 + b * 1.2 + c * 0.7 for a, e_, b, c in zip(whoosh, e, roar, pop)])


def _explosion(seconds, seed, cut0, cut1, body_tau, thump_f, crackles):
    n = int(seconds * SR)
    rumble = lowpass(noise(n, seed), lambda t: cut1 + (cut0 - cut1) * math.exp(-t / (body_tau * 0.8)))
    rumble = lowpass(rumble, lambda t: cut1 * 2 + (cut0 - cut1 * 2) * math.exp(-t / body_tau))
    e = env_exp(n, 0.003, body_tau)
    thump = mul(sweep_sine(n, thump_f * 2.2, thump_f * 0.6, 0.08), env_exp(n, 0.002, body_tau * 0.5))
    out = [a * b * 2.2 + c * 0.9 for a, b, c in zip(rumble, e, thump)]
    r = random.Random(seed + 100)
    for _ in range(crackles):
        at = int(r.uniform(0.02, seconds * 0.6) * SR)
        m = int(0.012 * SR)
        burst = mul(highpass(noise(m, r.randrange(1 << 30)), 1800), env_exp(m, 0.0005, 0.003))
        mix_into(out, burst, at, r.uniform(0.15, 0.4) * math.exp(-at / SR / body_tau))
    return fade_tail(out, 0.05)


def fx_expose():
    return _explosion(1.4, 6, 4000, 120, 0.35, 55, 18)


def fx_littleexpose():
    return _explosion(0.5, 7, 5000, 300, 0.1, 110, 5)


def _grunt(seed, f0, f1, formants):
    n = int(0.35 * SR)
    thud = mul(sweep_sine(n, 140, 60, 0.03), env_exp(n, 0.001, 0.04))
    slap = mul(lowpass(noise(n, seed), 2500), env_exp(n, 0.0005, 0.01))
    # a short voiced "oof": a buzz through two formant filters
    buzz = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / SR
        f = f1 + (f0 - f1) * math.exp(-t / 0.08)
        ph += f / SR
        buzz[i] = 2.0 * (ph - math.floor(ph)) - 1.0
    voice = [0.0] * n
    for fc, g in formants:
        bp = bandpass(buzz, fc, 4.0)
        for i in range(n):
            voice[i] += bp[i] * g
    ve = [min(1.0, (i / SR) / 0.015) * math.exp(-max(0.0, i / SR - 0.04) / 0.06) for i in range(n)]
    return fade_tail([a * 0.9 + b * 0.6 + v * e * 2.2 for a, b, v, e in zip(thud, slap, voice, ve)])


def fx_hitpilot():
    return _grunt(8, 170, 110, [(520, 1.0), (1100, 0.6), (2400, 0.2)])


def fx_hitpilot2():
    return _grunt(9, 210, 140, [(680, 1.0), (1250, 0.7), (2600, 0.25)])


def fx_stone():
    n = int(1.1 * SR)
    e = [min(1.0, (i / SR) / 0.05) * math.exp(-max(0.0, i / SR - 0.2) / 0.3) for i in range(n)]
    rumble = mul(lowpass(lowpass(noise(n, 10), 220), 300), e)
    out = [v * 3.0 for v in rumble]
    r = random.Random(11)
    at = 0.04
    for k in range(7):
        m = int(0.07 * SR)
        knock = bandpass(noise(m, 50 + k), r.uniform(260, 700), 3.0)
        knock = mul(knock, env_exp(m, 0.001, 0.018))
        thud = mul(sweep_sine(m, r.uniform(110, 160), 60, 0.02), env_exp(m, 0.001, 0.025))
        mix_into(out, [a * 2.5 + b * 0.8 for a, b in zip(knock, thud)], int(at * SR), r.uniform(0.5, 1.0))
        at += r.uniform(0.06, 0.16)
    return fade_tail(out, 0.05)


def fx_wind():
    n = int(1.6 * SR)
    centre = lambda t: 420 + 380 * math.sin(t * 3.1) * math.sin(t * 1.3 + 0.4) + 200 * t
    gust = bandpass(noise(n, 12), centre, 1.6)
    body = lowpass(noise(n, 13), 350)
    e = [math.sin(math.pi * min(1.0, (i / SR) / 1.6)) ** 1.4 for i in range(n)]
    whistle = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / SR
        ph += TAU * (780 + 160 * math.sin(t * 2.3)) / SR
        whistle[i] = math.sin(ph)
    return fade_tail([(a * 1.6 + b * 1.4 + w_ * 0.05) * e_ for a, b, w_, e_ in zip(gust, body, whistle, e)], 0.05)


EFFECTS = {
    'click': fx_click, 'gun': fx_gun, 'rocket': fx_rocket, 'expose': fx_expose,
    'littleexpose': fx_littleexpose, 'hitpilot': fx_hitpilot, 'hitpilot2': fx_hitpilot2,
    'stone': fx_stone, 'wind': fx_wind,
}


# ---------------------------------------------------------------- music

TABLE = 2048


def make_table(harmonics):
    """One band-limited cycle: harmonics is a list of (number, amplitude)."""
    t = [0.0] * TABLE
    for k, a in harmonics:
        for i in range(TABLE):
            t[i] += a * math.sin(TAU * k * i / TABLE)
    m = max(abs(v) for v in t)
    return [v / m for v in t]


SAW = make_table([(k, 1.0 / k) for k in range(1, 14)])
SAW_DARK = make_table([(k, 1.0 / (k * k)) for k in range(1, 9)])
SQUARE = make_table([(k, 1.0 / k) for k in range(1, 12, 2)])
SINE = make_table([(1, 1.0)])
TRI = make_table([(k, (1.0 / (k * k)) * (1 if (k // 2) % 2 == 0 else -1)) for k in range(1, 10, 2)])


def osc(table, freq, n, vib=0.0, vib_rate=5.5, phase=0.0):
    out = [0.0] * n
    ph = phase * TABLE
    inc = freq * TABLE / SR
    mask = TABLE - 1
    if vib:
        for i in range(n):
            ip = int(ph)
            fr = ph - ip
            a = table[ip & mask]
            out[i] = a + (table[(ip + 1) & mask] - a) * fr
            ph += inc * (1.0 + vib * math.sin(TAU * vib_rate * i / SR))
    else:
        for i in range(n):
            ip = int(ph)
            fr = ph - ip
            a = table[ip & mask]
            out[i] = a + (table[(ip + 1) & mask] - a) * fr
            ph += inc
    return out


def adsr(n, a, d, s, r, hold):
    """Envelope: attack a, decay d to sustain s, held for `hold` seconds in all, release r."""
    out = [0.0] * n
    na, nd, nh = int(a * SR), int(d * SR), int(hold * SR)
    rel_k = math.exp(-1.0 / max(1, r * SR))
    level = 0.0
    for i in range(n):
        if i < na:
            level = i / max(1, na)
        elif i < na + nd:
            level = 1.0 - (1.0 - s) * (i - na) / max(1, nd)
        elif i < nh:
            level = s
        else:
            level *= rel_k
        out[i] = level
    return out


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


_note_cache = {}


def voice(kind, note, dur):
    key = (kind, note, round(dur, 4))
    if key in _note_cache:
        return _note_cache[key]
    f = midi(note)
    if kind == 'pad':
        n = int((dur + 0.9) * SR)
        a = osc(SAW_DARK, f * 0.997, n, phase=0.1)
        b = osc(SAW_DARK, f * 1.004, n, phase=0.6)
        c = osc(SINE, f * 0.5, n)
        x = lowpass([p + q + 0.6 * s for p, q, s in zip(a, b, c)], 1400)
        e = adsr(n, 0.35, 0.3, 0.8, 0.3, dur)
        out = [v * g * 0.22 for v, g in zip(x, e)]
    elif kind == 'bass':
        n = int((dur + 0.12) * SR)
        x = lowpass([p + 0.7 * s for p, s in zip(osc(SQUARE, f, n), osc(SINE, f, n))], 700)
        e = adsr(n, 0.005, 0.12, 0.6, 0.04, dur * 0.92)
        out = [v * g * 0.5 for v, g in zip(x, e)]
    elif kind == 'pluck':
        n = int((dur + 0.4) * SR)
        x = osc(TRI, f, n)
        x2 = osc(SAW, f * 2.0, n)
        e = env_exp(n, 0.002, 0.16)
        out = [(p + 0.15 * q) * g * 0.3 for p, q, g in zip(x, x2, e)]
    elif kind == 'lead':
        n = int((dur + 0.25) * SR)
        x = lowpass(osc(SAW, f, n, vib=0.004, vib_rate=5.2), 2600)
        e = adsr(n, 0.03, 0.1, 0.75, 0.12, dur)
        out = [v * g * 0.26 for v, g in zip(x, e)]
    elif kind == 'brass':
        n = int((dur + 0.15) * SR)
        x = lowpass(osc(SAW, f, n), lambda t: 900 + 2500 * math.exp(-t / 0.08))
        e = adsr(n, 0.012, 0.1, 0.55, 0.06, dur)
        out = [v * g * 0.28 for v, g in zip(x, e)]
    else:
        raise ValueError(kind)
    _note_cache[key] = out
    return out


def drum(kind, seed=0):
    key = ('drum', kind, seed)
    if key in _note_cache:
        return _note_cache[key]
    if kind == 'kick':
        n = int(0.35 * SR)
        x = mul(sweep_sine(n, 150, 45, 0.035), env_exp(n, 0.001, 0.12))
        click = mul(lowpass(noise(n, 70), 3000), env_exp(n, 0.0003, 0.004))
        out = [a * 0.9 + b * 0.3 for a, b in zip(x, click)]
    elif kind == 'snare':
        n = int(0.25 * SR)
        x = mul(bandpass(noise(n, 71 + seed), 2200, 0.9), env_exp(n, 0.001, 0.06))
        t = mul(sweep_sine(n, 240, 180, 0.02), env_exp(n, 0.001, 0.05))
        out = [a * 1.1 + b * 0.4 for a, b in zip(x, t)]
    elif kind == 'hat':
        n = int(0.06 * SR)
        out = [v * 0.35 for v in mul(highpass(noise(n, 72 + seed), 7000), env_exp(n, 0.0005, 0.015))]
    elif kind == 'tom':
        n = int(0.4 * SR)
        out = [v * 0.7 for v in mul(sweep_sine(n, 140, 90, 0.06), env_exp(n, 0.002, 0.12))]
    else:
        raise ValueError(kind)
    _note_cache[key] = out
    return out


def reverb_circular(x, wet=0.18):
    """Small Schroeder reverb run over the loop twice, keeping the second pass,
    so the tail from the end of the loop lands on its start."""
    n = len(x)
    combs = [(1557, 0.80), (1617, 0.79), (1491, 0.78), (1422, 0.77)]
    acc = [0.0] * n
    for d, g in combs:
        buf = [0.0] * d
        j = 0
        last = None
        for p in range(2):
            out = [0.0] * n if p == 1 else None
            for i in range(n):
                y = buf[j]
                buf[j] = x[i] + y * g
                j = (j + 1) % d
                if p == 1:
                    out[i] = y
            last = out
        for i in range(n):
            acc[i] += last[i] * 0.25
    for d, g in ((225, 0.5), (556, 0.5)):
        buf = [0.0] * d
        j = 0
        res = None
        for p in range(2):
            out = [0.0] * n
            for i in range(n):
                bv = buf[j]
                y = -acc[i] * g + bv
                buf[j] = acc[i] + bv * g
                j = (j + 1) % d
                out[i] = y
            res = out
        acc = res
    return [a + b * wet for a, b in zip(x, acc)]


def master(x, peak=0.8):
    m = max(abs(v) for v in x)
    g = peak / m
    return [v * g for v in x]


def chord_notes(root, minor):
    return [root, root + (3 if minor else 4), root + 7]


def song_menu():
    """Menu: 100 bpm, 16 bars in A minor, warm pads, plucked arpeggios, a calm melody."""
    bpm = 100
    beat = 60.0 / bpm
    bars = 16
    n = int(round(bars * 4 * beat * SR))
    out = [0.0] * n
    prog = [(57, True), (53, False), (48, False), (55, False)]     # Am F C G
    melody = [
        [(0, 76, 1.5), (1.5, 74, 0.5), (2, 72, 1), (3, 71, 1)],
        [(0, 72, 1.5), (1.5, 69, 0.5), (2, 69, 2)],
        [(0, 67, 1), (1, 72, 1), (2, 76, 1.5), (3.5, 74, 0.5)],
        [(0, 74, 2), (2, 71, 1), (3, 67, 1)],
    ]
    for bar in range(bars):
        root, minor = prog[bar % 4]
        t0 = bar * 4 * beat
        for p in chord_notes(root + 12, minor):
            mix_into(out, voice('pad', p, 4 * beat), int(t0 * SR), 1.0, wrap=True)
        for b in range(4):
            for half in (0, 0.5):
                note = root - 12 if half == 0 else root
                mix_into(out, voice('bass', note, beat * 0.45), int((t0 + (b + half) * beat) * SR), 0.8, wrap=True)
        arp = chord_notes(root + 24, minor) + [root + 36]
        if bar >= 4:
            for k in range(8):
                mix_into(out, voice('pluck', arp[[0, 1, 2, 3, 2, 1, 2, 1][k]], beat * 0.5),
                         int((t0 + k * beat * 0.5) * SR), 0.7, wrap=True)
        if bar >= 8:
            for (st, p, d) in melody[bar % 4] if bar < 12 else melody[(bar + 2) % 4]:
                mix_into(out, voice('lead', p, d * beat * 0.95), int((t0 + st * beat) * SR), 0.9, wrap=True)
        for b in range(4):
            if b in (0, 2):
                mix_into(out, drum('kick'), int((t0 + b * beat) * SR), 0.55, wrap=True)
            if b in (1, 3) and bar >= 4:
                mix_into(out, drum('snare', b), int((t0 + b * beat) * SR), 0.25, wrap=True)
            for h in (0, 0.5):
                mix_into(out, drum('hat', b), int((t0 + (b + h) * beat) * SR), 0.3 if h else 0.18, wrap=True)
    return master(reverb_circular(out, 0.22))


def song_battle():
    """Battle: 128 bpm, 20 bars in D minor, driving bass, drums, brass stabs and a lead riff."""
    bpm = 128
    beat = 60.0 / bpm
    bars = 20
    n = int(round(bars * 4 * beat * SR))
    out = [0.0] * n
    prog = [(50, True), (50, True), (46, False), (48, False)]      # Dm Dm Bb C
    riff = [(0, 74, 0.5), (0.5, 77, 0.5), (1, 76, 0.5), (1.5, 74, 0.5), (2, 72, 1), (3, 69, 0.5), (3.5, 72, 0.5)]
    riff2 = [(0, 69, 1), (1, 70, 0.5), (1.5, 72, 0.5), (2, 74, 1.5), (3.5, 72, 0.5)]
    for bar in range(bars):
        root, minor = prog[bar % 4]
        t0 = bar * 4 * beat
        for k in range(8):
            note = root - 12 + (12 if k in (3, 7) else 0)
            mix_into(out, voice('bass', note, beat * 0.42), int((t0 + k * beat * 0.5) * SR), 0.9, wrap=True)
        for p in chord_notes(root + 12, minor):
            mix_into(out, voice('pad', p, 4 * beat), int(t0 * SR), 0.6, wrap=True)
        if bar % 2 == 1:
            for st in (0, 1.5, 3):
                for p in chord_notes(root + 12, minor):
                    mix_into(out, voice('brass', p, beat * 0.35), int((t0 + st * beat) * SR), 0.6, wrap=True)
        if 4 <= bar < 16:
            for (st, p, d) in (riff if bar % 4 < 2 else riff2):
                mix_into(out, voice('lead', p + (0 if bar % 4 != 2 else -2), d * beat * 0.9),
                         int((t0 + st * beat) * SR), 0.85, wrap=True)
        for b in range(4):
            mix_into(out, drum('kick'), int((t0 + b * beat) * SR), 0.75 if b in (0, 2) else 0.5, wrap=True)
            if b in (1, 3):
                mix_into(out, drum('snare', b), int((t0 + b * beat) * SR), 0.5, wrap=True)
            for h in (0, 0.5):
                mix_into(out, drum('hat', b + int(h * 2)), int((t0 + (b + h) * beat) * SR), 0.32 if h else 0.22,
                         wrap=True)
        if bar % 4 == 3:
            for k, st in enumerate((3, 3.25, 3.5, 3.75)):
                mix_into(out, drum('tom'), int((t0 + st * beat) * SR), 0.45 - 0.05 * k, wrap=True)
    return master(reverb_circular(out, 0.15))


MUSIC = {'bgaudio': song_menu, 'heli': song_battle}


# ---------------------------------------------------------------- output

def write_wav(path, x):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(b''.join(struct.pack('<h', max(-32767, min(32767, int(round(v * 32767))))) for v in x))


def encode(wav, mp3, kbps):
    subprocess.run(['lame', '--quiet', '--noreplaygain', '-m', 'm', '-b', str(kbps), wav, mp3], check=True)


def main():
    res = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else os.path.join(res, '..', 'build', 'audio-work')
    only = set(sys.argv[3:])
    os.makedirs(work, exist_ok=True)
    os.makedirs(os.path.join(res, 'audio'), exist_ok=True)
    for name, fn in sorted(EFFECTS.items()):
        if only and name not in only:
            continue
        wav = os.path.join(work, name + '.wav')
        write_wav(wav, normalise_effect(fn()))
        encode(wav, os.path.join(res, 'audio', name + '.mp3'), 96)
    for name, fn in sorted(MUSIC.items()):
        if only and name not in only:
            continue
        wav = os.path.join(work, name + '.wav')
        write_wav(wav, fn())
        encode(wav, os.path.join(res, 'audio', name + '.mp3'), 96)
    for name in sorted(list(EFFECTS) + list(MUSIC)):
        print('audio/%s.mp3 . -' % name)


if __name__ == '__main__':
    main()
