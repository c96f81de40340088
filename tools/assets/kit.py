"""Drawing kit shared by every picture: palette, shapes, text, icons.

All drawing is plain cairo vector work in picture pixels of the full-size
(ipad) picture, y down. The caller scales the context for the half-size copy,
so every picture is drawn, not resampled, at both sizes.
"""
import math
import random

import cairo

# One palette for the whole game.
PAL = {
    'ink': (0.05, 0.10, 0.15),
    'navy': (0.075, 0.15, 0.23),
    'navy2': (0.115, 0.235, 0.355),
    'steel': (0.21, 0.35, 0.48),
    'steel_l': (0.42, 0.58, 0.72),
    'cyan': (0.0, 0.855, 0.996),      # the menu text colour (0, 218, 254)
    'cyan_d': (0.04, 0.56, 0.72),
    'orange': (0.988, 0.56, 0.02),    # (252, 143, 5), the price / pilot-hit colour
    'orange_l': (1.0, 0.76, 0.32),
    'orange_d': (0.75, 0.36, 0.02),
    'gold': (1.0, 0.886, 0.016),      # (255, 226, 4), the kill pop-up colour
    'gold_d': (0.78, 0.58, 0.02),
    'red': (0.89, 0.27, 0.18),
    'red_l': (1.0, 0.50, 0.40),
    'red_d': (0.58, 0.13, 0.07),
    'green': (0.40, 0.74, 0.22),
    'green_l': (0.62, 0.90, 0.36),
    'green_d': (0.20, 0.46, 0.11),
    'olive': (0.42, 0.48, 0.27),
    'olive_l': (0.58, 0.64, 0.38),
    'olive_d': (0.26, 0.30, 0.16),
    'grey': (0.55, 0.59, 0.64),
    'grey_l': (0.80, 0.83, 0.86),
    'grey_d': (0.30, 0.33, 0.37),
    'white': (1.0, 1.0, 1.0),
    'cream': (1.0, 0.965, 0.88),
    'sky_t': (0.30, 0.63, 0.88),
    'sky_b': (0.84, 0.94, 0.98),
    'earth': (0.48, 0.32, 0.20),
    'earth_d': (0.32, 0.21, 0.13),
    'grass': (0.48, 0.75, 0.28),
    'grass_d': (0.31, 0.56, 0.17),
    'glass_l': (0.76, 0.95, 1.0),
    'glass_d': (0.20, 0.55, 0.75),
}

LATIN_FONT = 'Play'
CJK_FONT = 'WenQuanYi Micro Hei'


def col(name, a=1.0):
    r, g, b = PAL[name] if isinstance(name, str) else name
    return (r, g, b, a)


def mix(c1, c2, t):
    a = PAL[c1] if isinstance(c1, str) else c1
    b = PAL[c2] if isinstance(c2, str) else c2
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(3))


def src(ctx, c, a=1.0):
    r, g, b = PAL[c] if isinstance(c, str) else c[:3]
    ctx.set_source_rgba(r, g, b, a)


def lin(x0, y0, x1, y1, stops):
    """Linear gradient; stops are (offset, colour[, alpha])."""
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for s in stops:
        off, c = s[0], s[1]
        a = s[2] if len(s) > 2 else 1.0
        r, gg, b = PAL[c] if isinstance(c, str) else c[:3]
        g.add_color_stop_rgba(off, r, gg, b, a)
    return g


def rad(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1)
    for s in stops:
        off, c = s[0], s[1]
        a = s[2] if len(s) > 2 else 1.0
        r, gg, b = PAL[c] if isinstance(c, str) else c[:3]
        g.add_color_stop_rgba(off, r, gg, b, a)
    return g


def rr(ctx, x, y, w, h, r):
    """Rounded rectangle path."""
    r = max(0.0, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def poly(ctx, pts, close=True):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if close:
        ctx.close_path()


def smooth(ctx, pts, close=True, tension=0.5):
    """Closed Catmull-Rom curve through the points."""
    n = len(pts)
    ctx.move_to(*pts[0])
    rng = range(n) if close else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if close or i > 0 else pts[i]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if close or i + 2 < n else p2
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if close:
        ctx.close_path()


def soft_shadow(ctx, path_fn, dx=0, dy=3, blur=6, alpha=0.35, color='ink'):
    """A soft drop shadow: the path filled, then stroked ever wider and fainter."""
    ctx.save()
    ctx.translate(dx, dy)
    steps = max(2, int(blur))
    for i in range(steps, 0, -1):
        path_fn()
        src(ctx, color, alpha / steps * 1.6)
        ctx.set_line_width(i * blur / steps * 2)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
    path_fn()
    src(ctx, color, alpha)
    ctx.fill()
    ctx.restore()


def glow(ctx, cx, cy, r, c, a=0.6):
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(rad(cx, cy, 0, r, [(0, c, a), (1, c, 0)]))
    ctx.fill()


# ---------------------------------------------------------------- text

def _is_cjk(s):
    return any(ord(ch) > 0x2e80 for ch in s)


def set_font(ctx, s, size, bold=True):
    face = CJK_FONT if _is_cjk(s) else LATIN_FONT
    ctx.select_font_face(face, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold and face == LATIN_FONT else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def text(ctx, s, x, y, size, fill='white', outline='ink', ow=None, maxw=None, align='center',
         bold=True, shadow=0.45, fill_grad=None, track=0.0):
    """Text centred vertically on y (ink box); x is the centre, left or right edge.

    Shrinks the size until the text fits maxw. Draws a soft shadow, an outline
    and the fill (a colour or a gradient made by fill_grad(x0, y0, x1, y1)).
    """
    while True:
        set_font(ctx, s, size, bold)
        ext = ctx.text_extents(s)
        width = ext.x_advance + track * max(0, len(s) - 1)
        if maxw is None or width <= maxw or size < 6:
            break
        size *= 0.94
    if ow is None:
        ow = max(1.0, size * 0.11)
    fe = ctx.font_extents()
    asc = fe[0]
    # Centre on the cap height so mixed strings sit alike.
    ty = y + asc * 0.36 if not _is_cjk(s) else y + size * 0.36
    if align == 'center':
        tx = x - width / 2
    elif align == 'left':
        tx = x
    else:
        tx = x - width

    def path():
        ctx.new_path()
        if track:
            cx = tx
            for ch in s:
                ctx.move_to(cx, ty)
                ctx.text_path(ch)
                cx += ctx.text_extents(ch).x_advance + track
        else:
            ctx.move_to(tx, ty)
            ctx.text_path(s)

    if shadow:
        ctx.save()
        ctx.translate(0, max(1.0, size * 0.06))
        path()
        src(ctx, 'ink', shadow)
        if outline:
            ctx.set_line_width(ow * 2)
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.stroke_preserve()
        ctx.fill()
        ctx.restore()
    if outline:
        path()
        src(ctx, outline)
        ctx.set_line_width(ow * 2)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
    path()
    if fill_grad:
        ctx.set_source(fill_grad(tx, ty - asc, tx + width, ty))
    else:
        src(ctx, fill)
    ctx.fill()
    return width, size


# ---------------------------------------------------------------- panels and buttons

BUTTON_STYLES = {
    'orange': ('orange_l', 'orange', 'orange_d'),
    'blue': ((0.42, 0.78, 0.96), (0.16, 0.55, 0.84), (0.08, 0.32, 0.55)),
    'red': ('red_l', 'red', 'red_d'),
    'green': ('green_l', 'green', 'green_d'),
    'steel': ('steel_l', 'steel', 'navy'),
    'grey': ('grey_l', 'grey', 'grey_d'),
}


def panel(ctx, x, y, w, h, r=14, rim='cyan', shadow=True, top='navy2', bottom='navy', alpha=1.0):
    """The game's standard panel: dark blue with a bright rim and soft shading."""
    if shadow:
        soft_shadow(ctx, lambda: rr(ctx, x + 2, y + 2, w - 4, h - 4, r), 0, 3, 5, 0.35 * alpha)
    rr(ctx, x + 1, y + 1, w - 2, h - 2, r)
    ctx.set_source(lin(0, y, 0, y + h, [(0, top, alpha), (1, bottom, alpha)]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9 * alpha)
    ctx.set_line_width(2)
    ctx.stroke()
    rr(ctx, x + 4, y + 4, w - 8, h - 8, max(2, r - 3))
    src(ctx, rim, 0.85 * alpha)
    ctx.set_line_width(1.6)
    ctx.stroke()
    # gloss on the upper half
    ctx.save()
    rr(ctx, x + 5, y + 5, w - 10, h - 10, max(2, r - 4))
    ctx.clip()
    ctx.rectangle(x, y, w, h * 0.45)
    ctx.set_source(lin(0, y, 0, y + h * 0.45, [(0, 'white', 0.14 * alpha), (1, 'white', 0.0)]))
    ctx.fill()
    ctx.restore()


def inset(ctx, x, y, w, h, r=6, alpha=0.75):
    rr(ctx, x, y, w, h, r)
    ctx.set_source(lin(0, y, 0, y + h, [(0, 'ink', alpha), (1, 'navy', alpha * 0.8)]))
    ctx.fill_preserve()
    src(ctx, 'cyan', 0.35)
    ctx.set_line_width(1)
    ctx.stroke()


def button_base(ctx, w, h, style='orange', r=None, shape='rect'):
    light, mid, dark = BUTTON_STYLES[style]
    if r is None:
        r = h * 0.32
    m = 2.0

    def outer():
        if shape == 'circle':
            ctx.arc(w / 2, h / 2, min(w, h) / 2 - m, 0, 2 * math.pi)
        else:
            rr(ctx, m, m, w - 2 * m, h - 2 * m - 2, r)

    def inner(d):
        if shape == 'circle':
            ctx.arc(w / 2, h / 2 - 1, min(w, h) / 2 - m - d, 0, 2 * math.pi)
        else:
            rr(ctx, m + d, m + d, w - 2 * (m + d), h - 2 * (m + d) - 2, max(2, r - d))

    # drop edge (the button's thickness)
    ctx.save()
    ctx.translate(0, 2)
    outer()
    src(ctx, 'ink', 0.9)
    ctx.fill()
    ctx.restore()
    outer()
    src(ctx, 'ink')
    ctx.fill()
    inner(2)
    ctx.set_source(lin(0, m, 0, h - m, [(0, light), (0.5, mid), (1, dark)]))
    ctx.fill()
    # top gloss
    ctx.save()
    inner(3.5)
    ctx.clip()
    ctx.rectangle(0, 0, w, h * 0.48)
    ctx.set_source(lin(0, 0, 0, h * 0.48, [(0, 'white', 0.45), (1, 'white', 0.05)]))
    ctx.fill()
    ctx.restore()
    inner(2)
    src(ctx, 'white', 0.25)
    ctx.set_line_width(1)
    ctx.stroke()
    return dark


def button(ctx, w, h, label, style='orange', icon=None, size=None, shape='rect'):
    dark = button_base(ctx, w, h, style, shape=shape)
    size = size or h * 0.46
    pad = h * 0.22
    if icon:
        isz = h * 0.5
        if label:
            ix = pad + isz / 2 + 2
            icon(ctx, ix, h / 2 - 1, isz)
            left = ix + isz / 2 + 4
            text(ctx, label, (left + w - pad) / 2, h / 2 - 1, size, outline=dark, maxw=w - left - pad)
        else:
            icon(ctx, w / 2, h / 2 - 1, isz * 1.25)
    elif label:
        text(ctx, label, w / 2, h / 2 - 1, size, outline=dark, maxw=w - 2 * pad)


# ---------------------------------------------------------------- small icons
# Each draws centred at (cx, cy) within a box of side s.

def icon_heart(ctx, cx, cy, s, c='red', outline=True):
    k = s / 2

    def p():
        ctx.new_path()
        ctx.move_to(cx, cy + k * 0.85)
        ctx.curve_to(cx - k * 1.25, cy - k * 0.05, cx - k * 0.75, cy - k * 1.05, cx, cy - k * 0.45)
        ctx.curve_to(cx + k * 0.75, cy - k * 1.05, cx + k * 1.25, cy - k * 0.05, cx, cy + k * 0.85)
        ctx.close_path()
    p()
    ctx.set_source(lin(0, cy - k, 0, cy + k, [(0, mix(c, 'white', 0.35)), (1, mix(c, 'ink', 0.25))]))
    ctx.fill()
    if outline:
        p()
        src(ctx, 'ink', 0.9)
        ctx.set_line_width(max(1, s * 0.07))
        ctx.stroke()
    ctx.arc(cx - k * 0.42, cy - k * 0.42, k * 0.18, 0, 2 * math.pi)
    src(ctx, 'white', 0.7)
    ctx.fill()


def icon_coin(ctx, cx, cy, s):
    r = s / 2
    ctx.arc(cx, cy + r * 0.08, r, 0, 2 * math.pi)
    src(ctx, 'gold_d')
    ctx.fill()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(rad(cx, cy, 0, r, [(0, (1, 0.96, 0.5)), (0.7, 'gold'), (1, 'orange')], cx - r * 0.3, cy - r * 0.3))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.85)
    ctx.set_line_width(max(1, s * 0.06))
    ctx.stroke()
    ctx.arc(cx, cy, r * 0.68, 0, 2 * math.pi)
    src(ctx, 'orange_d', 0.8)
    ctx.set_line_width(max(0.8, s * 0.05))
    ctx.stroke()
    star(ctx, cx, cy, r * 0.42, r * 0.18, 'orange_d', None)


def star(ctx, cx, cy, ro, ri, fill='gold', outline='ink', lw=1.0, rot=-math.pi / 2, shade=True):
    pts = []
    for i in range(10):
        a = rot + i * math.pi / 5
        rr_ = ro if i % 2 == 0 else ri
        pts.append((cx + rr_ * math.cos(a), cy + rr_ * math.sin(a)))
    poly(ctx, pts)
    if shade:
        ctx.set_source(lin(0, cy - ro, 0, cy + ro, [(0, mix(fill, 'white', 0.45)), (1, mix(fill, 'ink', 0.2))]))
    else:
        src(ctx, fill)
    if outline:
        ctx.fill_preserve()
        src(ctx, outline, 0.9)
        ctx.set_line_width(lw)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
    else:
        ctx.fill()


def icon_clock(ctx, cx, cy, s):
    r = s / 2
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(rad(cx, cy, 0, r, [(0, 'white'), (1, 'grey_l')]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(max(1, s * 0.09))
    ctx.stroke()
    ctx.arc(cx, cy, r * 0.78, 0, 2 * math.pi)
    src(ctx, 'cyan_d', 0.6)
    ctx.set_line_width(max(0.8, s * 0.04))
    ctx.stroke()
    src(ctx, 'ink')
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(max(1, s * 0.08))
    ctx.move_to(cx, cy)
    ctx.line_to(cx, cy - r * 0.62)
    ctx.move_to(cx, cy)
    ctx.line_to(cx + r * 0.45, cy + r * 0.1)
    ctx.stroke()
    src(ctx, 'red')
    ctx.arc(cx, cy, max(1, s * 0.07), 0, 2 * math.pi)
    ctx.fill()


def icon_money(ctx, cx, cy, s):
    """A bundle of banknotes: the run's dollars."""
    w, h = s * 1.1, s * 0.62
    for i, (dx, dy) in enumerate([(-s * 0.08, s * 0.1), (0, 0)]):
        x, y = cx - w / 2 + dx, cy - h / 2 + dy
        rr(ctx, x, y, w, h, s * 0.08)
        ctx.set_source(lin(0, y, 0, y + h, [(0, (0.62, 0.88, 0.52)), (1, (0.28, 0.60, 0.25))]))
        ctx.fill_preserve()
        src(ctx, 'ink', 0.9)
        ctx.set_line_width(max(1, s * 0.05))
        ctx.stroke()
    x, y = cx - w / 2, cy - h / 2
    ctx.arc(cx, cy, h * 0.3, 0, 2 * math.pi)
    src(ctx, (0.20, 0.45, 0.18))
    ctx.set_line_width(max(0.8, s * 0.045))
    ctx.stroke()
    set_font(ctx, '$', h * 0.55)
    e = ctx.text_extents('$')
    ctx.move_to(cx - e.x_advance / 2, cy + h * 0.2)
    ctx.show_text('$')
    rr(ctx, x + w * 0.08, y + h * 0.16, w * 0.84, h * 0.68, s * 0.05)
    src(ctx, (0.20, 0.45, 0.18), 0.55)
    ctx.set_line_width(max(0.6, s * 0.025))
    ctx.stroke()


def icon_play(ctx, cx, cy, s, c='white'):
    k = s / 2
    poly(ctx, [(cx - k * 0.55, cy - k * 0.8), (cx + k * 0.85, cy), (cx - k * 0.55, cy + k * 0.8)])
    src(ctx, c)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.8)
    ctx.set_line_width(max(1, s * 0.07))
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def icon_pause(ctx, cx, cy, s, c='white'):
    k = s / 2
    for dx in (-0.42, 0.42):
        rr(ctx, cx + dx * k - k * 0.22, cy - k * 0.75, k * 0.44, k * 1.5, k * 0.1)
        src(ctx, c)
        ctx.fill_preserve()
        src(ctx, 'ink', 0.8)
        ctx.set_line_width(max(1, s * 0.06))
        ctx.stroke()


def _stroke_icon(ctx, s, c='white', w=0.14):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    path = ctx.copy_path()
    src(ctx, 'ink', 0.85)
    ctx.set_line_width(s * (w + 0.1))
    ctx.stroke()
    ctx.append_path(path)
    src(ctx, c)
    ctx.set_line_width(s * w)
    ctx.stroke()


def icon_home(ctx, cx, cy, s, c='white'):
    k = s / 2
    poly(ctx, [(cx - k * 0.85, cy - k * 0.05), (cx, cy - k * 0.85), (cx + k * 0.85, cy - k * 0.05)], close=False)
    ctx.move_to(cx - k * 0.6, cy - k * 0.25)
    ctx.line_to(cx - k * 0.6, cy + k * 0.75)
    ctx.line_to(cx + k * 0.6, cy + k * 0.75)
    ctx.line_to(cx + k * 0.6, cy - k * 0.25)
    _stroke_icon(ctx, s, c, 0.13)
    rr(ctx, cx - k * 0.18, cy + k * 0.2, k * 0.36, k * 0.55, 1)
    src(ctx, c)
    ctx.fill()


def icon_restart(ctx, cx, cy, s, c='white'):
    k = s / 2
    ctx.arc(cx, cy, k * 0.62, math.radians(-60), math.radians(230))
    _stroke_icon(ctx, s, c, 0.13)
    a = math.radians(-60)
    px, py = cx + k * 0.62 * math.cos(a), cy + k * 0.62 * math.sin(a)
    poly(ctx, [(px - k * 0.42, py - k * 0.12), (px + k * 0.22, py - k * 0.35), (px + k * 0.1, py + k * 0.35)])
    src(ctx, c)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.8)
    ctx.set_line_width(max(1, s * 0.05))
    ctx.stroke()


def icon_cart(ctx, cx, cy, s, c='white'):
    k = s / 2
    ctx.move_to(cx - k * 0.95, cy - k * 0.7)
    ctx.line_to(cx - k * 0.65, cy - k * 0.7)
    ctx.line_to(cx - k * 0.4, cy + k * 0.35)
    ctx.line_to(cx + k * 0.7, cy + k * 0.35)
    ctx.line_to(cx + k * 0.85, cy - k * 0.4)
    ctx.line_to(cx - k * 0.55, cy - k * 0.4)
    _stroke_icon(ctx, s, c, 0.12)
    for dx in (-0.3, 0.5):
        ctx.arc(cx + k * dx, cy + k * 0.72, k * 0.16, 0, 2 * math.pi)
        src(ctx, c)
        ctx.fill_preserve()
        src(ctx, 'ink', 0.8)
        ctx.set_line_width(max(1, s * 0.05))
        ctx.stroke()


def icon_share(ctx, cx, cy, s, c='white'):
    k = s / 2
    pts = [(cx + k * 0.55, cy - k * 0.6), (cx - k * 0.55, cy), (cx + k * 0.55, cy + k * 0.6)]
    poly(ctx, pts, close=False)
    _stroke_icon(ctx, s, c, 0.1)
    for (x, y) in pts:
        ctx.arc(x, y, k * 0.26, 0, 2 * math.pi)
        src(ctx, c)
        ctx.fill_preserve()
        src(ctx, 'ink', 0.85)
        ctx.set_line_width(max(1, s * 0.05))
        ctx.stroke()


def icon_speaker(ctx, cx, cy, s, on=True, c='white'):
    k = s / 2
    poly(ctx, [(cx - k * 0.8, cy - k * 0.28), (cx - k * 0.42, cy - k * 0.28), (cx + k * 0.05, cy - k * 0.72),
               (cx + k * 0.05, cy + k * 0.72), (cx - k * 0.42, cy + k * 0.28), (cx - k * 0.8, cy + k * 0.28)])
    src(ctx, c)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.85)
    ctx.set_line_width(max(1, s * 0.06))
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    if on:
        for r_ in (0.38, 0.68):
            ctx.new_path()
            ctx.arc(cx + k * 0.1, cy, k * r_, -0.9, 0.9)
            _stroke_icon(ctx, s, c, 0.08)
    else:
        ctx.move_to(cx + k * 0.3, cy - k * 0.35)
        ctx.line_to(cx + k * 0.9, cy + k * 0.35)
        ctx.move_to(cx + k * 0.9, cy - k * 0.35)
        ctx.line_to(cx + k * 0.3, cy + k * 0.35)
        _stroke_icon(ctx, s, 'red_l', 0.1)


def icon_info(ctx, cx, cy, s, c='white'):
    k = s / 2
    ctx.arc(cx, cy - k * 0.55, k * 0.16, 0, 2 * math.pi)
    src(ctx, c)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.85)
    ctx.set_line_width(max(1, s * 0.05))
    ctx.stroke()
    ctx.move_to(cx - k * 0.2, cy - k * 0.15)
    ctx.line_to(cx + k * 0.05, cy - k * 0.15)
    ctx.line_to(cx + k * 0.05, cy + k * 0.7)
    ctx.move_to(cx - k * 0.25, cy + k * 0.7)
    ctx.line_to(cx + k * 0.35, cy + k * 0.7)
    _stroke_icon(ctx, s, c, 0.14)


def icon_thumb(ctx, cx, cy, s, c='white'):
    k = s / 2
    rr(ctx, cx - k * 0.8, cy - k * 0.1, k * 0.35, k * 0.85, k * 0.08)
    src(ctx, c)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.85)
    ctx.set_line_width(max(1, s * 0.06))
    ctx.stroke()
    ctx.new_path()
    ctx.move_to(cx - k * 0.35, cy - k * 0.05)
    ctx.line_to(cx - k * 0.05, cy - k * 0.8)
    ctx.curve_to(cx + k * 0.25, cy - k * 0.85, cx + k * 0.2, cy - k * 0.45, cx + k * 0.12, cy - k * 0.2)
    ctx.line_to(cx + k * 0.7, cy - k * 0.2)
    ctx.curve_to(cx + k * 0.95, cy - k * 0.15, cx + k * 0.85, cy + k * 0.2, cx + k * 0.7, cy + k * 0.25)
    ctx.curve_to(cx + k * 0.8, cy + k * 0.45, cx + k * 0.6, cy + k * 0.75, cx + k * 0.45, cy + k * 0.75)
    ctx.line_to(cx - k * 0.35, cy + k * 0.75)
    ctx.close_path()
    src(ctx, c)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.85)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def icon_bird(ctx, cx, cy, s, c='white'):
    """A small songbird in flight (our own simple shape)."""
    k = s / 2
    ctx.new_path()
    ctx.move_to(cx - k * 0.9, cy + k * 0.25)
    ctx.curve_to(cx - k * 0.5, cy + k * 0.75, cx + k * 0.35, cy + k * 0.7, cx + k * 0.6, cy - k * 0.05)
    ctx.line_to(cx + k * 0.95, cy - k * 0.35)
    ctx.line_to(cx + k * 0.55, cy - k * 0.35)
    ctx.curve_to(cx + k * 0.4, cy - k * 0.65, cx + k * 0.05, cy - k * 0.6, cx - k * 0.05, cy - k * 0.3)
    ctx.curve_to(cx - k * 0.35, cy - k * 0.95, cx - k * 0.75, cy - k * 0.8, cx - k * 0.8, cy - k * 0.7)
    ctx.curve_to(cx - k * 0.55, cy - k * 0.35, cx - k * 0.5, cy - k * 0.05, cx - k * 0.35, cy + k * 0.1)
    ctx.close_path()
    src(ctx, c)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.85)
    ctx.set_line_width(max(1, s * 0.06))
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    ctx.arc(cx + k * 0.32, cy - k * 0.3, k * 0.07, 0, 2 * math.pi)
    src(ctx, 'ink')
    ctx.fill()


def icon_tick(ctx, cx, cy, s, c='white'):
    k = s / 2
    ctx.move_to(cx - k * 0.7, cy)
    ctx.line_to(cx - k * 0.2, cy + k * 0.5)
    ctx.line_to(cx + k * 0.75, cy - k * 0.55)
    _stroke_icon(ctx, s, c, 0.18)


def icon_cross(ctx, cx, cy, s, c='white'):
    k = s / 2
    ctx.move_to(cx - k * 0.55, cy - k * 0.55)
    ctx.line_to(cx + k * 0.55, cy + k * 0.55)
    ctx.move_to(cx + k * 0.55, cy - k * 0.55)
    ctx.line_to(cx - k * 0.55, cy + k * 0.55)
    _stroke_icon(ctx, s, c, 0.17)


def icon_crosshair(ctx, cx, cy, s, c='white'):
    k = s / 2
    ctx.arc(cx, cy, k * 0.62, 0, 2 * math.pi)
    for (a, b, c2, d) in [(0, -0.95, 0, -0.3), (0, 0.3, 0, 0.95), (-0.95, 0, -0.3, 0), (0.3, 0, 0.95, 0)]:
        ctx.move_to(cx + a * k, cy + b * k)
        ctx.line_to(cx + c2 * k, cy + d * k)
    _stroke_icon(ctx, s, c, 0.1)
    ctx.arc(cx, cy, k * 0.12, 0, 2 * math.pi)
    src(ctx, c)
    ctx.fill()


def icon_grid(ctx, cx, cy, s, c='white'):
    k = s / 2
    for ix in (-1, 1):
        for iy in (-1, 1):
            rr(ctx, cx + ix * k * 0.42 - k * 0.34, cy + iy * k * 0.42 - k * 0.34, k * 0.68, k * 0.68, k * 0.14)
            src(ctx, c)
            ctx.fill_preserve()
            src(ctx, 'ink', 0.85)
            ctx.set_line_width(max(1, s * 0.05))
            ctx.stroke()


def icon_plus(ctx, cx, cy, s, c='white'):
    k = s / 2
    ctx.move_to(cx - k * 0.6, cy)
    ctx.line_to(cx + k * 0.6, cy)
    ctx.move_to(cx, cy - k * 0.6)
    ctx.line_to(cx, cy + k * 0.6)
    _stroke_icon(ctx, s, c, 0.2)


def icon_shield(ctx, cx, cy, s, c='cyan'):
    k = s / 2

    def p():
        ctx.new_path()
        ctx.move_to(cx, cy - k * 0.9)
        ctx.curve_to(cx + k * 0.45, cy - k * 0.65, cx + k * 0.8, cy - k * 0.7, cx + k * 0.8, cy - k * 0.7)
        ctx.curve_to(cx + k * 0.85, cy + k * 0.1, cx + k * 0.5, cy + k * 0.65, cx, cy + k * 0.95)
        ctx.curve_to(cx - k * 0.5, cy + k * 0.65, cx - k * 0.85, cy + k * 0.1, cx - k * 0.8, cy - k * 0.7)
        ctx.curve_to(cx - k * 0.8, cy - k * 0.7, cx - k * 0.45, cy - k * 0.65, cx, cy - k * 0.9)
        ctx.close_path()
    p()
    ctx.set_source(lin(cx - k, 0, cx + k, 0, [(0, mix(c, 'white', 0.5)), (0.5, c), (1, mix(c, 'ink', 0.35))]))
    ctx.fill()
    p()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(max(1, s * 0.07))
    ctx.stroke()
    ctx.save()
    p()
    ctx.clip()
    ctx.rectangle(cx - k, cy - k, k, 2 * k)
    src(ctx, 'white', 0.22)
    ctx.fill()
    ctx.restore()
    star(ctx, cx, cy - k * 0.05, k * 0.38, k * 0.16, 'white', None, shade=False)


def icon_wind(ctx, cx, cy, s, c='white'):
    k = s / 2
    for (y, l, r_) in [(-0.45, 0.75, 0.28), (0.05, 0.95, 0.34), (0.5, 0.6, 0.22)]:
        yy = cy + y * k
        ctx.new_path()
        ctx.move_to(cx - k * 0.9, yy)
        ctx.line_to(cx + k * (l - 0.5), yy)
        ctx.arc(cx + k * (l - 0.5), yy - r_ * k, r_ * k, math.pi / 2, math.pi / 2 + math.pi * 1.6)
        _stroke_icon(ctx, s, c, 0.1)


def stone_path(ctx, cx, cy, rx, ry, seed, n=9):
    rnd = random.Random(seed)
    pts = []
    for i in range(n):
        a = i * 2 * math.pi / n + rnd.uniform(-0.2, 0.2)
        k = rnd.uniform(0.82, 1.0)
        pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    smooth(ctx, pts, tension=0.35)
    return pts


def draw_stone(ctx, cx, cy, rx, ry, seed, lw=1.4):
    ctx.new_path()
    stone_path(ctx, cx, cy + ry * 0.08, rx, ry, seed)
    src(ctx, 'ink', 0.5)
    ctx.fill()
    ctx.new_path()
    stone_path(ctx, cx, cy, rx, ry, seed)
    ctx.set_source(rad(cx, cy, 0, max(rx, ry) * 1.1,
                       [(0, (0.74, 0.72, 0.68)), (0.6, (0.55, 0.53, 0.50)), (1, (0.33, 0.32, 0.31))],
                       cx - rx * 0.35, cy - ry * 0.4))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(lw)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    # facets: a lit face upper left, a shadowed one lower right, one crack
    rnd = random.Random(seed * 7 + 1)
    ctx.save()
    ctx.new_path()
    stone_path(ctx, cx, cy, rx, ry, seed)
    ctx.clip()
    fx, fy = cx + rnd.uniform(-0.15, 0.1) * rx, cy + rnd.uniform(-0.15, 0.1) * ry
    poly(ctx, [(cx - rx * 1.1, cy - ry * 1.1), (cx + rx * 0.5, cy - ry * 1.1), (fx, fy), (cx - rx * 1.1, cy + ry * 0.3)])
    src(ctx, 'white', 0.16)
    ctx.fill()
    poly(ctx, [(cx + rx * 1.1, cy + ry * 1.1), (cx + rx * 1.1, cy - ry * 0.2), (fx, fy), (cx - rx * 0.4, cy + ry * 1.1)])
    src(ctx, 'ink', 0.18)
    ctx.fill()
    ctx.restore()
    ctx.move_to(fx, fy)
    ctx.line_to(fx + rx * 0.35, fy + ry * rnd.uniform(0.1, 0.3))
    ctx.line_to(fx + rx * 0.55, fy + ry * rnd.uniform(0.35, 0.6))
    src(ctx, 'ink', 0.4)
    ctx.set_line_width(lw * 0.6)
    ctx.stroke()
    ctx.new_path()
    ctx.arc(cx - rx * 0.4, cy - ry * 0.45, min(rx, ry) * 0.14, 0, 2 * math.pi)
    src(ctx, 'white', 0.35)
    ctx.fill()


def icon_stones(ctx, cx, cy, s):
    k = s / 2
    draw_stone(ctx, cx - k * 0.35, cy - k * 0.35, k * 0.42, k * 0.36, 3, lw=max(0.8, s * 0.04))
    draw_stone(ctx, cx + k * 0.4, cy - k * 0.1, k * 0.34, k * 0.3, 5, lw=max(0.8, s * 0.04))
    draw_stone(ctx, cx - k * 0.05, cy + k * 0.45, k * 0.48, k * 0.38, 8, lw=max(0.8, s * 0.04))
    src(ctx, 'white', 0.8)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(max(1, s * 0.05))
    for dx in (-0.7, -0.1, 0.75):
        ctx.move_to(cx + k * dx, cy - k * 0.95)
        ctx.line_to(cx + k * (dx - 0.05), cy - k * 0.78)
        ctx.stroke()


def icon_repair(ctx, cx, cy, s):
    icon_heart(ctx, cx, cy + s * 0.04, s * 0.95, 'red')
    icon_plus(ctx, cx + s * 0.28, cy - s * 0.26, s * 0.45, 'white')


def icon_rocket(ctx, cx, cy, s, body='white', stripe='red', angle=-math.pi / 4, flame=True):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    k = s / 2
    if flame:
        ctx.new_path()
        ctx.move_to(-k * 0.55, -k * 0.16)
        ctx.curve_to(-k * 0.85, -k * 0.18, -k * 1.05, 0, -k * 1.1, 0)
        ctx.curve_to(-k * 1.05, 0, -k * 0.85, k * 0.18, -k * 0.55, k * 0.16)
        ctx.close_path()
        ctx.set_source(lin(-k * 1.1, 0, -k * 0.5, 0, [(0, 'red', 0.0), (0.4, 'orange'), (1, 'gold')]))
        ctx.fill()
    # fins
    poly(ctx, [(-k * 0.55, -k * 0.15), (-k * 0.8, -k * 0.45), (-k * 0.3, -k * 0.2)])
    poly(ctx, [(-k * 0.55, k * 0.15), (-k * 0.8, k * 0.45), (-k * 0.3, k * 0.2)])
    src(ctx, stripe)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(max(0.8, s * 0.04))
    ctx.stroke()
    ctx.new_path()
    ctx.move_to(-k * 0.6, -k * 0.2)
    ctx.line_to(k * 0.45, -k * 0.2)
    ctx.curve_to(k * 0.7, -k * 0.2, k * 0.85, -k * 0.05, k * 0.95, 0)
    ctx.curve_to(k * 0.85, k * 0.05, k * 0.7, k * 0.2, k * 0.45, k * 0.2)
    ctx.line_to(-k * 0.6, k * 0.2)
    ctx.close_path()
    ctx.set_source(lin(0, -k * 0.2, 0, k * 0.2, [(0, mix(body, 'white', 0.5)), (0.45, body), (1, mix(body, 'ink', 0.45))]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(max(0.8, s * 0.05))
    ctx.stroke()
    ctx.save()
    ctx.move_to(k * 0.45, -k * 0.22)
    ctx.line_to(k * 0.45, k * 0.22)
    ctx.line_to(k, k * 0.22)
    ctx.line_to(k, -k * 0.22)
    ctx.close_path()
    ctx.clip()
    ctx.new_path()
    ctx.move_to(-k * 0.6, -k * 0.2)
    ctx.line_to(k * 0.45, -k * 0.2)
    ctx.curve_to(k * 0.7, -k * 0.2, k * 0.85, -k * 0.05, k * 0.95, 0)
    ctx.curve_to(k * 0.85, k * 0.05, k * 0.7, k * 0.2, k * 0.45, k * 0.2)
    ctx.line_to(-k * 0.6, k * 0.2)
    ctx.close_path()
    src(ctx, stripe)
    ctx.fill()
    ctx.restore()
    ctx.restore()


def speed_lines(ctx, x, y, s, n=3, c='white'):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(n):
        yy = y + (i - (n - 1) / 2) * s * 0.28
        ln = s * (0.55 if i % 2 == 0 else 0.38)
        ctx.move_to(x, yy)
        ctx.line_to(x - ln, yy)
        src(ctx, 'ink', 0.8)
        ctx.set_line_width(s * 0.16)
        ctx.stroke()
        ctx.move_to(x, yy)
        ctx.line_to(x - ln, yy)
        src(ctx, c)
        ctx.set_line_width(s * 0.08)
        ctx.stroke()


# ---------------------------------------------------------------- pixels

def desaturate(surface, amount=1.0, dim=0.8):
    """Greys an ARGB32 surface in place (premultiplied, so scaling is safe)."""
    surface.flush()
    data = surface.get_data()
    n = len(data)
    buf = bytearray(data)
    for i in range(0, n, 4):
        b, g, r = buf[i], buf[i + 1], buf[i + 2]
        y = 0.3 * r + 0.59 * g + 0.11 * b
        buf[i] = int((b + (y - b) * amount) * dim)
        buf[i + 1] = int((g + (y - g) * amount) * dim)
        buf[i + 2] = int((r + (y - r) * amount) * dim)
    data[:] = bytes(buf)
    surface.mark_dirty()


def sub_draw(w, h, fn):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w), int(h))
    c = cairo.Context(s)
    fn(c)
    return s
