"""Battle-world pictures: helicopter, cannon, projectiles, ground, skies, wrecks,
pilot parts and particle textures. Each function draws one picture of the
size given in SIZES.md into a context in picture pixels (y down)."""
import math
import random

import cairo

from kit import (PAL, col, mix, src, lin, rad, rr, poly, smooth, soft_shadow, glow, star,
                 draw_stone)

# ---------------------------------------------------------------- helicopter
# helibody.png is 150x50. In the game's y-up node coordinates the tail rotor
# hub is at (8.64, 38.4), the gun pivot at (115.2, 10.24), the rank stars on
# y 14.72 at x 23.5..40.4 and the blades hang from y 44.88; in picture pixels
# (y down, 50 high) those are y 11.6, 39.8, 35.3 and 5.1.

OUTLINE = 1.3


def _fin(ctx):
    smooth(ctx, [(2, 2.5), (10.5, 2.5), (27, 29), (24, 41.5), (9, 41), (3, 30)], tension=0.25)


def _boom(ctx):
    ctx.new_path()
    ctx.move_to(10, 28)
    ctx.curve_to(30, 25, 55, 20, 76, 18)
    ctx.line_to(78, 43)
    ctx.curve_to(55, 43, 30, 42.5, 10, 41.5)
    ctx.close_path()


def _cabin(ctx):
    ctx.new_path()
    ctx.move_to(60, 24)
    ctx.curve_to(64, 15, 74, 12.5, 84, 12.5)
    ctx.line_to(118, 12.5)
    ctx.curve_to(136, 13, 148, 22, 149, 31)
    ctx.curve_to(149.5, 37, 144, 42, 134, 43.5)
    ctx.line_to(90, 45.5)
    ctx.curve_to(72, 45.5, 61, 40, 60, 24)
    ctx.close_path()


def _olive_fill(ctx, y0, y1):
    ctx.set_source(lin(0, y0, 0, y1, [(0, 'olive_l'), (0.45, 'olive'), (1, 'olive_d')]))


def draw_helibody(ctx, w, h):
    # tail fin (slightly darker: it is farther from the light)
    _fin(ctx)
    ctx.set_source(lin(0, 0, 30, 0, [(0, 'olive_d'), (1, 'olive')]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(OUTLINE)
    ctx.stroke()
    # red tip on the fin
    ctx.save()
    _fin(ctx)
    ctx.clip()
    ctx.rectangle(0, 0, 30, 6)
    src(ctx, 'red')
    ctx.fill()
    ctx.restore()
    # tail boom
    _boom(ctx)
    _olive_fill(ctx, 18, 43)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(OUTLINE)
    ctx.stroke()
    # horizontal stabiliser
    poly(ctx, [(46, 33), (60, 31.5), (61, 35.5), (44, 37)])
    src(ctx, 'olive_d')
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(1)
    ctx.stroke()
    # skids behind the cabin
    src(ctx, 'grey_d')
    ctx.set_line_width(2.2)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(80, 43)
    ctx.line_to(76, 48)
    ctx.move_to(108, 44)
    ctx.line_to(110, 48)
    ctx.stroke()
    ctx.move_to(64, 48.3)
    ctx.line_to(112, 48.3)
    ctx.curve_to(116, 48.3, 118, 47, 119, 45.5)
    src(ctx, 'ink')
    ctx.set_line_width(2.6)
    ctx.stroke()
    # engine housing on the roof
    rr(ctx, 74, 5.5, 46, 10, 4.5)
    ctx.set_source(lin(0, 5.5, 0, 15.5, [(0, 'olive_l'), (1, 'olive_d')]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(OUTLINE)
    ctx.stroke()
    # rotor mast up to the top edge (the blades overlap it)
    rr(ctx, 94.5, 0, 5, 8, 1.2)
    ctx.set_source(lin(94.5, 0, 99.5, 0, [(0, 'grey_d'), (0.5, 'grey_l'), (1, 'grey_d')]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(0.8)
    ctx.stroke()
    # cabin
    _cabin(ctx)
    _olive_fill(ctx, 12, 46)
    ctx.fill()
    # soft underside shade and a roof highlight
    ctx.save()
    _cabin(ctx)
    ctx.clip()
    ctx.rectangle(55, 34, 100, 14)
    ctx.set_source(lin(0, 34, 0, 46, [(0, 'ink', 0.0), (1, 'ink', 0.35)]))
    ctx.fill()
    ctx.rectangle(55, 12, 100, 5)
    src(ctx, 'white', 0.18)
    ctx.fill()
    # panel lines
    src(ctx, 'ink', 0.35)
    ctx.set_line_width(0.8)
    for x in (88, 104):
        ctx.move_to(x, 14)
        ctx.line_to(x - 1, 44)
        ctx.stroke()
    ctx.move_to(62, 32)
    ctx.line_to(146, 33)
    ctx.stroke()
    ctx.restore()
    _cabin(ctx)
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(OUTLINE)
    ctx.stroke()
    # exhaust
    rr(ctx, 70, 8, 6, 6, 2)
    src(ctx, 'ink')
    ctx.fill()
    glow(ctx, 71, 11, 3, 'orange', 0.5)
    # canopy facing forward (right)
    ctx.new_path()
    ctx.move_to(111, 15)
    ctx.line_to(126, 15.5)
    ctx.curve_to(136, 17, 143, 23, 146, 29.5)
    ctx.line_to(118, 29.5)
    ctx.curve_to(114, 26, 111.5, 21, 111, 15)
    ctx.close_path()
    ctx.set_source(lin(0, 15, 0, 30, [(0, 'glass_l'), (1, 'glass_d')]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(1.1)
    ctx.stroke()
    ctx.move_to(127, 16)
    ctx.line_to(129, 29.5)
    src(ctx, 'ink', 0.7)
    ctx.set_line_width(1)
    ctx.stroke()
    ctx.move_to(114, 18)
    ctx.line_to(124, 17.5)
    ctx.move_to(131, 18.5)
    ctx.line_to(138, 22)
    src(ctx, 'white', 0.75)
    ctx.set_line_width(1.4)
    ctx.stroke()
    # side window behind the canopy
    rr(ctx, 94, 17, 12, 9, 2.5)
    ctx.set_source(lin(0, 17, 0, 26, [(0, 'glass_l'), (1, 'glass_d')]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.85)
    ctx.set_line_width(1)
    ctx.stroke()
    # roundel
    ctx.arc(80, 28, 5.2, 0, 2 * math.pi)
    src(ctx, 'ink')
    ctx.fill()
    ctx.arc(80, 28, 4.3, 0, 2 * math.pi)
    src(ctx, 'red')
    ctx.fill()
    ctx.arc(80, 28, 1.9, 0, 2 * math.pi)
    src(ctx, 'cream')
    ctx.fill()
    # stub wing with a rocket pod
    rr(ctx, 84, 33.5, 26, 3.6, 1.5)
    src(ctx, 'olive_d')
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(0.9)
    ctx.stroke()
    rr(ctx, 88, 37, 18, 5, 2.5)
    ctx.set_source(lin(0, 37, 0, 42, [(0, 'grey'), (1, 'grey_d')]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.stroke()
    ctx.arc(105.5, 39.5, 1.6, 0, 2 * math.pi)
    src(ctx, 'red')
    ctx.fill()
    # nose sensor
    ctx.arc(146, 36, 2.2, 0, 2 * math.pi)
    src(ctx, 'ink')
    ctx.fill()


def _blade(ctx, w, h, left):
    """One main-rotor blade lying on the rotor plane, hub end at the anchor side."""
    ctx.save()
    if not left:
        ctx.translate(w, 0)
        ctx.scale(-1, 1)
    # blade from the tip (x 0) to the hub (x w)
    ctx.new_path()
    ctx.move_to(1, 3.2)
    ctx.line_to(w - 4, 2.6)
    ctx.line_to(w - 4, 6.8)
    ctx.line_to(1, 5.6)
    ctx.curve_to(0.2, 5.3, 0.2, 3.5, 1, 3.2)
    ctx.close_path()
    ctx.set_source(lin(0, 2.5, 0, 7, [(0, (0.45, 0.48, 0.52)), (0.4, (0.22, 0.24, 0.27)), (1, (0.10, 0.11, 0.13))]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(0.8)
    ctx.stroke()
    # warning tip
    ctx.rectangle(1.5, 3.0, 4, 2.8)
    src(ctx, 'gold')
    ctx.fill()
    # hub cap on the mast
    rr(ctx, w - 7, 1.8, 7, 6.6, 2.2)
    ctx.set_source(lin(0, 2, 0, 8, [(0, 'grey_l'), (1, 'grey_d')]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(0.8)
    ctx.stroke()
    ctx.rectangle(w - 2.5, 7.5, 2.5, 2.5)
    src(ctx, 'grey_d')
    ctx.fill()
    ctx.restore()


def draw_helibladel(ctx, w, h):
    _blade(ctx, w, h, True)


def draw_heliblader(ctx, w, h):
    _blade(ctx, w, h, False)


def draw_helipropeller(ctx, w, h):
    cx, cy = w / 2, h / 2
    ctx.arc(cx, cy, 11.3, 0, 2 * math.pi)
    src(ctx, 'white', 0.16)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.25)
    ctx.set_line_width(0.8)
    ctx.stroke()
    for a in (0, math.pi / 2):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(a + 0.3)
        rr(ctx, -11, -1.6, 22, 3.2, 1.5)
        ctx.set_source(lin(0, -1.6, 0, 1.6, [(0, 'grey_l'), (1, 'grey_d')]))
        ctx.fill_preserve()
        src(ctx, 'ink', 0.9)
        ctx.set_line_width(0.7)
        ctx.stroke()
        for sx in (-11, 8.5):
            ctx.rectangle(sx, -1.5, 2.5, 3)
            src(ctx, 'red')
            ctx.fill()
        ctx.restore()
    ctx.arc(cx, cy, 2.6, 0, 2 * math.pi)
    src(ctx, 'grey_l')
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(0.8)
    ctx.stroke()


def draw_heligun(ctx, w, h):
    # barrel along the bottom, muzzle at the bottom-right corner
    rr(ctx, 6, 8.4, 15, 3.8, 1.2)
    ctx.set_source(lin(0, 8.4, 0, 12.2, [(0, 'grey_l'), (0.5, 'grey'), (1, 'ink')]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(0.7)
    ctx.stroke()
    rr(ctx, 19.5, 7.8, 4.3, 5.4, 1)
    src(ctx, 'grey_d')
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.stroke()
    # turret ball at the pivot (top-left)
    ctx.arc(5.5, 5.5, 5.2, 0, 2 * math.pi)
    ctx.set_source(rad(5.5, 5.5, 0, 5.2, [(0, 'grey_l'), (1, 'grey_d')], 4, 3.5))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(0.9)
    ctx.stroke()


def draw_star(ctx, w, h):
    star(ctx, w / 2, h / 2 + 0.4, 4.8, 2.0, 'gold', 'ink', 0.8)


def draw_redStar(ctx, w, h):
    star(ctx, w / 2, h / 2 + 0.4, 4.8, 2.0, 'red', 'ink', 0.8)


def heli_assembled(ctx, x, y, scale=1.0, wave=4, blades=True):
    """The helicopter as the game assembles it; (x, y) is the node's
    bottom-left corner in a y-down context. Used by menu pictures."""
    from kit import sub_draw  # noqa: F401  (kept local: world does not need it otherwise)
    H = 50

    def at(px, py, pw, ph, ax, ay, fn, alpha=1.0):
        # node coords are y up: convert the anchor point to y down
        ctx.save()
        ctx.translate(x + (px - ax * pw) * scale, y - (py + (1 - ay) * ph) * scale)
        ctx.scale(scale, scale)
        if alpha < 1:
            ctx.push_group()
            fn(ctx, pw, ph)
            ctx.pop_group_to_source()
            ctx.paint_with_alpha(alpha)
        else:
            fn(ctx, pw, ph)
        ctx.restore()
    at(115.2, 10.24, 24, 14, 0, 1, draw_heligun)
    at(8.64, 38.4, 24, 24, 0.5, 0.5, draw_helipropeller)
    at(0, 0, 150, 50, 0, 0, draw_helibody)
    if blades:
        at(96, H - 5.12, 84, 10, 1, 0, draw_helibladel)
        at(97.92, H - 5.12, 84, 10, 0, 0, draw_heliblader)
    slots = {1: [None, 's', None], 2: ['s', 's', None], 3: ['s', 's', None], 4: ['s', 's', 's'],
             5: ['s', 's', 's'], 6: ['r', 's', None], 7: ['r', 's', None], 8: ['r', 's', 's']}.get(wave, [])
    for sx, k in zip((23.52, 31.968, 40.416), slots):
        if k:
            at(sx, 14.72, 10, 10, 0.5, 0.5, draw_star if k == 's' else draw_redStar)


# ---------------------------------------------------------------- cannon

def draw_cannondown(ctx, w, h):
    # treads: y 40..56 (the sprite's bottom sits on the ground line)
    rr(ctx, 1, 40, 110, 15.5, 7.5)
    ctx.set_source(lin(0, 40, 0, 56, [(0, (0.25, 0.28, 0.31)), (1, (0.08, 0.09, 0.11))]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(1.5)
    ctx.stroke()
    for i in range(6):
        cx = 11 + i * 18
        ctx.arc(cx, 48, 5.3, 0, 2 * math.pi)
        ctx.set_source(rad(cx, 48, 0, 5.3, [(0, 'grey_l'), (1, 'grey_d')], cx - 1.5, 46.5))
        ctx.fill_preserve()
        src(ctx, 'ink')
        ctx.set_line_width(1)
        ctx.stroke()
        ctx.arc(cx, 48, 1.6, 0, 2 * math.pi)
        src(ctx, 'ink')
        ctx.fill()
    # armoured housing: the physics trapezoid (top x 26..84 at y 1, bottom x 2..109 at y 44)
    def housing():
        ctx.new_path()
        ctx.move_to(30, 1.5)
        ctx.line_to(81, 1.5)
        ctx.curve_to(84, 1.5, 85, 2.5, 86, 4.5)
        ctx.line_to(104, 41)
        ctx.curve_to(105, 43, 104, 44, 102, 44)
        ctx.line_to(9, 44)
        ctx.curve_to(7, 44, 6, 43, 7, 41)
        ctx.line_to(25, 4.5)
        ctx.curve_to(26, 2.5, 27, 1.5, 30, 1.5)
        ctx.close_path()
    soft_shadow(ctx, housing, 0, 2, 3, 0.3)
    housing()
    ctx.set_source(lin(0, 1, 0, 44, [(0, 'steel_l'), (0.5, 'steel'), (1, 'navy')]))
    ctx.fill()
    ctx.save()
    housing()
    ctx.clip()
    # cyan band and a lighter face on the left (light from the upper left)
    ctx.rectangle(0, 24, w, 5)
    src(ctx, 'cyan', 0.85)
    ctx.fill()
    ctx.rectangle(0, 29, w, 1.2)
    src(ctx, 'ink', 0.5)
    ctx.fill()
    poly(ctx, [(25, 0), (40, 0), (22, 44), (0, 44)])
    src(ctx, 'white', 0.10)
    ctx.fill()
    # rivets
    for x in range(18, 100, 12):
        ctx.arc(x, 36.5, 1.3, 0, 2 * math.pi)
        src(ctx, 'ink', 0.55)
        ctx.fill()
        ctx.arc(x - 0.4, 36.1, 0.6, 0, 2 * math.pi)
        src(ctx, 'white', 0.5)
        ctx.fill()
    ctx.restore()
    housing()
    src(ctx, 'ink')
    ctx.set_line_width(1.6)
    ctx.stroke()
    # turret ring where the barrel enters (barrel pivot at x 55, y 7)
    ctx.save()
    ctx.translate(55, 7)
    ctx.scale(1, 0.38)
    ctx.arc(0, 0, 15, 0, 2 * math.pi)
    ctx.restore()
    src(ctx, 'ink', 0.85)
    ctx.fill()
    # hatch
    rr(ctx, 68, 10, 12, 7, 2)
    src(ctx, 'navy', 0.8)
    ctx.fill_preserve()
    src(ctx, 'ink', 0.7)
    ctx.set_line_width(0.8)
    ctx.stroke()


def draw_cannonup(ctx, w, h):
    cx = w / 2
    # breech (its lower part hides under the housing)
    rr(ctx, 3, 56, 22, 32, 5)
    ctx.set_source(lin(3, 0, 25, 0, [(0, 'navy'), (0.35, 'steel_l'), (1, 'navy')]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(1.4)
    ctx.stroke()
    # tube
    rr(ctx, cx - 6, 9, 12, 50, 2)
    ctx.set_source(lin(cx - 6, 0, cx + 6, 0, [(0, (0.12, 0.17, 0.22)), (0.35, (0.62, 0.72, 0.80)), (1, (0.12, 0.17, 0.22))]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(1.3)
    ctx.stroke()
    for y in (30, 44):
        rr(ctx, cx - 7.5, y, 15, 4, 1.5)
        ctx.set_source(lin(cx - 7, 0, cx + 7, 0, [(0, 'cyan_d'), (0.4, 'cyan'), (1, 'cyan_d')]))
        ctx.fill_preserve()
        src(ctx, 'ink')
        ctx.set_line_width(1)
        ctx.stroke()
    # muzzle brake at the top
    rr(ctx, cx - 9, 0.8, 18, 11, 2.5)
    ctx.set_source(lin(cx - 9, 0, cx + 9, 0, [(0, 'ink'), (0.4, 'grey'), (1, 'ink')]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(1.2)
    ctx.stroke()
    for y in (3.5, 7):
        ctx.rectangle(cx - 8, y, 16, 1.6)
        src(ctx, 'ink', 0.8)
        ctx.fill()


def draw_cannonshield(ctx, w, h):
    cx, by = w / 2, h - 1
    rx, ry = w / 2 - 1.5, h - 2.5

    def dome():
        ctx.new_path()
        ctx.save()
        ctx.translate(cx, by)
        ctx.scale(rx, ry)
        ctx.arc(0, 0, 1, math.pi, 2 * math.pi)
        ctx.restore()
        ctx.close_path()
    dome()
    ctx.set_source(rad(cx, by, 0, rx, [(0, 'cyan', 0.06), (0.75, 'cyan', 0.22), (1, 'cyan', 0.55)]))
    ctx.fill()
    ctx.save()
    dome()
    ctx.clip()
    # hexagon pattern, faint
    src(ctx, 'white', 0.22)
    ctx.set_line_width(0.9)
    s = 11
    for j in range(0, 10):
        for i in range(-1, 16):
            x = i * s * 1.5
            y = j * s * math.sqrt(3) + (s * math.sqrt(3) / 2 if i % 2 else 0)
            pts = [(x + s * 0.9 * math.cos(a * math.pi / 3), y + s * 0.9 * math.sin(a * math.pi / 3)) for a in range(6)]
            poly(ctx, pts)
            ctx.stroke()
    # glint
    ctx.save()
    ctx.translate(cx - rx * 0.35, by - ry * 0.72)
    ctx.rotate(-0.5)
    ctx.scale(18, 5)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    src(ctx, 'white', 0.45)
    ctx.fill()
    ctx.restore()
    dome()
    src(ctx, 'white', 0.85)
    ctx.set_line_width(2.2)
    ctx.stroke()
    dome()
    src(ctx, 'cyan', 0.9)
    ctx.set_line_width(1.0)
    ctx.stroke()


# ---------------------------------------------------------------- projectiles

def _shell(ctx, w, h, body, tip, glow_c=None):
    if glow_c:
        glow(ctx, w / 2, h * 0.55, w * 0.9, glow_c, 0.5)
    ctx.new_path()
    ctx.move_to(1.2, 7)
    ctx.curve_to(1.2, 2.5, 3, 0.5, 4, 0.5)
    ctx.curve_to(5, 0.5, 6.8, 2.5, 6.8, 7)
    ctx.line_to(6.8, 16.5)
    ctx.line_to(1.2, 16.5)
    ctx.close_path()
    ctx.set_source(lin(1, 0, 7, 0, [(0, mix(body, 'ink', 0.4)), (0.4, mix(body, 'white', 0.4)), (1, mix(body, 'ink', 0.5))]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.9)
    ctx.set_line_width(0.8)
    ctx.stroke()
    ctx.save()
    ctx.rectangle(0, 0, w, 6.5)
    ctx.clip()
    ctx.move_to(1.2, 7)
    ctx.curve_to(1.2, 2.5, 3, 0.5, 4, 0.5)
    ctx.curve_to(5, 0.5, 6.8, 2.5, 6.8, 7)
    ctx.close_path()
    src(ctx, tip)
    ctx.fill()
    ctx.restore()
    ctx.rectangle(1.2, 14, 5.6, 2.5)
    src(ctx, mix(body, 'ink', 0.45))
    ctx.fill()


def draw_bulletc1(ctx, w, h):
    _shell(ctx, w, h, (0.85, 0.68, 0.30), (0.78, 0.45, 0.22))


def draw_bulletc2(ctx, w, h):
    _shell(ctx, w, h, (0.98, 0.58, 0.16), (1.0, 0.92, 0.5), 'orange')


def draw_bulletc3(ctx, w, h):
    _shell(ctx, w, h, (0.45, 0.85, 1.0), (1.0, 1.0, 1.0), 'cyan')


def _rocket(ctx, w, h, body, stripe, nose):
    cy = h / 2
    # fins at the tail
    for s in (-1, 1):
        poly(ctx, [(3, cy + s * 2.5), (0.5, cy + s * 5.7), (10, cy + s * 5.7), (13, cy + s * 2.5)])
        src(ctx, stripe)
        ctx.fill_preserve()
        src(ctx, 'ink', 0.9)
        ctx.set_line_width(0.8)
        ctx.stroke()
    ctx.new_path()
    ctx.move_to(2, cy - 3)
    ctx.line_to(30, cy - 3)
    ctx.curve_to(35, cy - 3, 38.5, cy - 1, 39.5, cy)
    ctx.curve_to(38.5, cy + 1, 35, cy + 3, 30, cy + 3)
    ctx.line_to(2, cy + 3)
    ctx.close_path()
    ctx.set_source(lin(0, cy - 3, 0, cy + 3, [(0, mix(body, 'white', 0.5)), (0.45, body), (1, mix(body, 'ink', 0.5))]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.95)
    ctx.set_line_width(0.9)
    ctx.stroke()
    ctx.save()
    ctx.rectangle(29, 0, 12, h)
    ctx.clip()
    ctx.move_to(2, cy - 3)
    ctx.line_to(30, cy - 3)
    ctx.curve_to(35, cy - 3, 38.5, cy - 1, 39.5, cy)
    ctx.curve_to(38.5, cy + 1, 35, cy + 3, 30, cy + 3)
    ctx.line_to(2, cy + 3)
    ctx.close_path()
    src(ctx, nose)
    ctx.fill()
    ctx.restore()
    ctx.rectangle(20, cy - 3, 2.5, 6)
    src(ctx, stripe)
    ctx.fill()
    ctx.rectangle(0.5, cy - 2, 2, 4)
    src(ctx, 'ink')
    ctx.fill()


def draw_rocket(ctx, w, h):
    _rocket(ctx, w, h, (0.92, 0.93, 0.94), 'red', 'red')


def draw_rocket2(ctx, w, h):
    _rocket(ctx, w, h, (0.30, 0.38, 0.46), 'cyan', 'orange')


def draw_bulleth1(ctx, w, h):
    cx, cy = w / 2, h / 2
    ctx.arc(cx, cy, 3.9, 0, 2 * math.pi)
    ctx.set_source(rad(cx, cy, 0, 3.9, [(0, (1, 1, 0.85)), (0.45, 'gold'), (0.8, 'red'), (1, 'red_d', 0.0)]))
    ctx.fill()
    ctx.arc(cx, cy, 2.1, 0, 2 * math.pi)
    src(ctx, (1, 0.98, 0.8))
    ctx.fill()


def draw_stone1(ctx, w, h):
    draw_stone(ctx, w / 2, h / 2 - 0.5, w / 2 - 2, h / 2 - 2.5, 11)


def draw_stone2(ctx, w, h):
    draw_stone(ctx, w / 2, h / 2 - 0.5, w / 2 - 2, h / 2 - 2.5, 23)


# ---------------------------------------------------------------- ground and skies

def draw_ground(ctx, w, h):
    # soil below the 20-point ground line (picture y 20..40), grass above it
    rnd = random.Random(7)
    ctx.rectangle(0, 21, w, h - 21)
    ctx.set_source(lin(0, 21, 0, h, [(0, 'earth'), (1, 'earth_d')]))
    ctx.fill()
    for _ in range(160):
        x = rnd.uniform(0, w)
        y = rnd.uniform(25, h - 2)
        r = rnd.uniform(0.8, 2.2)
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(1.6, 1)
        ctx.arc(0, 0, r, 0, 2 * math.pi)
        ctx.restore()
        src(ctx, 'earth_d' if rnd.random() < 0.6 else (0.60, 0.44, 0.30), 0.7)
        ctx.fill()
    # grass band with a wavy top
    ctx.new_path()
    ctx.move_to(0, 25)
    x = 0
    while x <= w:
        ctx.line_to(x, 17.5 + math.sin(x * 0.05) * 1.2 + math.sin(x * 0.013) * 1.5)
        x += 8
    ctx.line_to(w, 25)
    for i in range(int(w / 10), -1, -1):
        xx = i * 10
        ctx.line_to(xx, 24 + (1.5 if i % 2 else 0))
    ctx.close_path()
    ctx.set_source(lin(0, 15, 0, 26, [(0, 'grass'), (1, 'grass_d')]))
    ctx.fill()
    # tufts reaching up to y 12 (28 points above the bottom)
    for i in range(int(w / 7)):
        x = i * 7 + rnd.uniform(-3, 3)
        hgt = rnd.uniform(3, 8) if rnd.random() < 0.7 else rnd.uniform(0, 2)
        base = 18 + math.sin(x * 0.05) * 1.2
        ctx.move_to(x - 2.2, base + 1)
        ctx.line_to(x + rnd.uniform(-1.5, 1.5), base - hgt)
        ctx.line_to(x + 2.2, base + 1)
        ctx.close_path()
        src(ctx, 'grass' if rnd.random() < 0.5 else 'grass_d')
        ctx.fill()
    ctx.rectangle(0, 16, w, 1)
    src(ctx, 'white', 0.0)
    ctx.fill()
    # the line where grass meets soil
    ctx.rectangle(0, 24.5, w, 1.2)
    src(ctx, 'ink', 0.25)
    ctx.fill()


def _ridge(ctx, w, h, base, amp, seed, freq=1.0, x0=0.0):
    """A hill line from x0 to w (the same hills wherever it starts)."""
    rnd = random.Random(seed)
    phases = [rnd.uniform(0, 6.28) for _ in range(4)]
    ctx.new_path()
    ctx.move_to(x0, h)
    x = x0 - (x0 % 6)
    while x <= w + 10:
        y = base
        y -= amp * 0.55 * math.sin(x * 0.0042 * freq + phases[0])
        y -= amp * 0.30 * math.sin(x * 0.011 * freq + phases[1])
        y -= amp * 0.15 * math.sin(x * 0.027 * freq + phases[2])
        ctx.line_to(x, y)
        x += 6
    ctx.line_to(w, h)
    ctx.close_path()


def _cloud(ctx, cx, cy, s, seed, alpha=0.9, shade=(0.80, 0.88, 0.95)):
    rnd = random.Random(seed)
    blobs = [(0, 0, 1.0)]
    for i in range(5):
        blobs.append((rnd.uniform(-1.6, 1.6), rnd.uniform(-0.5, 0.15), rnd.uniform(0.55, 0.9)))

    def path(dy=0.0, grow=0.0):
        ctx.new_path()
        for bx, by, br in blobs:
            ctx.new_sub_path()
            ctx.arc(cx + bx * s, cy + by * s + dy, br * s + grow, 0, 2 * math.pi)
        ctx.rectangle(cx - 2.2 * s, cy + 0.0 * s + dy, 4.4 * s, 0.55 * s)
    # soft edge
    for g, a in ((6, 0.12), (3, 0.2)):
        path(0, g)
        src(ctx, 'white', alpha * a)
        ctx.fill()
    path(0.0)
    src(ctx, shade, alpha)
    ctx.fill()
    path(-s * 0.18, -s * 0.12)
    src(ctx, 'white', alpha)
    ctx.fill()


def _sky(ctx, w, h, top, bottom, horizon_glow=None, x0=0.0):
    ctx.rectangle(x0, 0, w - x0, h)
    ctx.set_source(lin(0, 0, 0, h, [(0, top), (0.75, bottom), (1, bottom)]))
    ctx.fill()
    if horizon_glow:
        _horizon_glow(ctx, w, h, horizon_glow)


def _horizon_glow(ctx, w, h, horizon_glow):
    ctx.save()
    ctx.translate(w * 0.5, h * 0.82)
    ctx.scale(w * 0.6, h * 0.45)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(rad(0, 0, 0, 1, [(0, horizon_glow, 0.55), (1, horizon_glow, 0.0)]))
    ctx.save()
    ctx.translate(w * 0.5, h * 0.82)
    ctx.scale(w * 0.6, h * 0.45)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.fill()


# The full-screen pictures that are centred were laid out 1400 wide; a wider
# one keeps that middle as it was and carries the land on at both sides.
MIDDLE = 1400


def _centred(ctx, w):
    """Shifts the drawing so the middle MIDDLE points are centred in w; gives
    the left and right ends of the picture in the shifted coordinates."""
    dx = (w - MIDDLE) / 2.0
    ctx.translate(dx, 0)
    return -dx, MIDDLE + dx


def _trees(ctx, rnd, a, b, n, h):
    """n round trees of the near tree line, at random between x = a and b."""
    for _ in range(n):
        x = rnd.uniform(a, b)
        y = h - 60 - rnd.uniform(0, 30)
        r = rnd.uniform(6, 11)
        ctx.arc(x, y, r, 0, 2 * math.pi)
        src(ctx, (0.33, 0.55, 0.27), 0.85)
        ctx.fill()
        ctx.arc(x - r * 0.3, y - r * 0.3, r * 0.55, 0, 2 * math.pi)
        src(ctx, (0.45, 0.68, 0.35), 0.8)
        ctx.fill()


def _more_trees(ctx, lo, hi, h, seed):
    """The near tree line in the bands beyond the middle (lo..0, MIDDLE..hi)."""
    rnd = random.Random(seed)
    for a, b in ((lo, 0.0), (float(MIDDLE), hi)):
        _trees(ctx, rnd, a, b, int((b - a) / 1400.0 * 60), h)


def draw_background1(ctx, w, h):
    """Battle: a clear day over rolling hills; light and low in contrast above
    the hills so dark helicopters and bright shells read at a glance."""
    lo, hi = _centred(ctx, w)
    w = MIDDLE
    _sky(ctx, hi, h, (0.36, 0.66, 0.90), (0.86, 0.95, 0.99), x0=lo)
    # sun, high right
    glow(ctx, w * 0.78, h * 0.16, 120, (1, 0.98, 0.85), 0.55)
    ctx.arc(w * 0.78, h * 0.16, 30, 0, 2 * math.pi)
    src(ctx, (1, 0.99, 0.92))
    ctx.fill()
    for (cx, cy, s, sd) in [(160, 120, 26, 1), (520, 70, 20, 2), (900, 150, 30, 3), (1250, 95, 22, 4),
                            (700, 250, 16, 5), (1100, 280, 14, 6), (300, 300, 15, 7)]:
        _cloud(ctx, cx, cy, s, sd, 0.85)
    # far mountains, hazy
    _ridge(ctx, hi, h, h - 175, 90, 11, 0.9, lo)
    ctx.set_source(lin(0, h - 300, 0, h - 60, [(0, (0.62, 0.76, 0.88)), (1, (0.74, 0.86, 0.93))]))
    ctx.fill()
    _ridge(ctx, hi, h, h - 125, 60, 12, 1.3, lo)
    ctx.set_source(lin(0, h - 200, 0, h - 40, [(0, (0.55, 0.74, 0.66)), (1, (0.62, 0.80, 0.66))]))
    ctx.fill()
    # a distant tree line on the near hills
    _ridge(ctx, hi, h, h - 80, 36, 13, 1.6, lo)
    ctx.set_source(lin(0, h - 130, 0, h, [(0, (0.50, 0.72, 0.40)), (1, (0.38, 0.62, 0.30))]))
    ctx.fill()
    _more_trees(ctx, lo, hi, h, 22)
    _trees(ctx, random.Random(21), 0, w, 60, h)
    _ridge(ctx, hi, h, h - 42, 14, 14, 2.0, lo)
    ctx.set_source(lin(0, h - 60, 0, h, [(0, (0.42, 0.66, 0.30)), (1, (0.34, 0.56, 0.24))]))
    ctx.fill()


def _base_silhouettes(ctx, w, h, y, c, a):
    """A far-off airbase on the horizon: hangars, a radar mast, a tower."""
    src(ctx, c, a)
    for x0 in (180, 260, 1060):
        ctx.new_path()
        ctx.move_to(x0, y)
        ctx.curve_to(x0, y - 34, x0 + 70, y - 34, x0 + 70, y)
        ctx.close_path()
        ctx.fill()
    ctx.rectangle(980, y - 70, 10, 70)
    ctx.fill()
    ctx.rectangle(968, y - 84, 34, 16)
    ctx.fill()
    ctx.rectangle(1220, y - 90, 4, 90)
    ctx.fill()
    ctx.save()
    ctx.translate(1222, y - 94)
    ctx.scale(1, 0.5)
    ctx.arc(0, 0, 16, math.pi, 2 * math.pi)
    ctx.restore()
    ctx.fill()


def draw_background_menu(ctx, w, h):
    """Menus: the same land at golden hour, a little deeper in colour."""
    lo, hi = _centred(ctx, w)
    w = MIDDLE
    _sky(ctx, hi, h, (0.16, 0.38, 0.64), (0.98, 0.80, 0.55), x0=lo)
    _horizon_glow(ctx, w, h, (1.0, 0.85, 0.55))
    glow(ctx, w * 0.5, h * 0.68, 170, (1, 0.9, 0.6), 0.65)
    ctx.arc(w * 0.5, h * 0.68, 42, 0, 2 * math.pi)
    src(ctx, (1, 0.93, 0.70))
    ctx.fill()
    for (cx, cy, s, sd) in [(170, 150, 24, 31), (560, 90, 18, 32), (980, 130, 26, 33), (1260, 210, 20, 34)]:
        _cloud(ctx, cx, cy, s, sd, 0.75, shade=(0.96, 0.78, 0.70))
    _ridge(ctx, hi, h, h - 190, 90, 41, 0.8, lo)
    ctx.set_source(lin(0, h - 320, 0, h - 80, [(0, (0.50, 0.45, 0.62)), (1, (0.68, 0.58, 0.64))]))
    ctx.fill()
    _base_silhouettes(ctx, w, h, h - 108, (0.38, 0.32, 0.45), 0.75)
    _ridge(ctx, hi, h, h - 110, 50, 42, 1.2, lo)
    ctx.set_source(lin(0, h - 190, 0, h, [(0, (0.36, 0.42, 0.42)), (1, (0.24, 0.33, 0.30))]))
    ctx.fill()
    _ridge(ctx, hi, h, h - 50, 18, 43, 1.9, lo)
    ctx.set_source(lin(0, h - 80, 0, h, [(0, (0.27, 0.40, 0.26)), (1, (0.19, 0.30, 0.18))]))
    ctx.fill()


def draw_background_game(ctx, w, h):
    """About screen: a pale morning over the base, drawn light so the grey
    version line and links read on it."""
    _sky(ctx, w, h, (0.74, 0.86, 0.95), (0.97, 0.98, 0.99))
    # faint plotting grid, like a map table
    src(ctx, 'steel', 0.08)
    for x in range(0, w + 1, 40):
        ctx.rectangle(x, 0, 1, h)
        ctx.fill()
    for y in range(0, h + 1, 40):
        ctx.rectangle(0, y, w, 1)
        ctx.fill()
    for (cx, cy, s, sd) in [(200, 120, 22, 61), (760, 80, 18, 62), (1150, 150, 24, 63)]:
        _cloud(ctx, cx, cy, s, sd, 0.9, shade=(0.88, 0.93, 0.97))
    _ridge(ctx, w, h, h - 170, 70, 51, 0.8)
    ctx.set_source(lin(0, h - 280, 0, h - 80, [(0, (0.80, 0.87, 0.93)), (1, (0.86, 0.91, 0.95))]))
    ctx.fill()
    _base_silhouettes(ctx, w, h, h - 105, (0.70, 0.78, 0.86), 0.8)
    _ridge(ctx, w, h, h - 70, 26, 52, 1.3)
    ctx.set_source(lin(0, h - 110, 0, h, [(0, (0.82, 0.90, 0.84)), (1, (0.90, 0.95, 0.91))]))
    ctx.fill()


# ---------------------------------------------------------------- wrecks
# The physics polygons in metres (body-local, y up), scaled by 64 and centred
# in the picture, so each picture is its piece's own silhouette.

WRECK_POLYS = {
    1: [(-0.375, 0.28125), (-0.46875, -0.225), (0.46875, -0.175)],
    2: [(-0.1125, 0.228125), (-0.421875, 0.03125), (-0.275, -0.21875), (0.44375, -0.084375)],
    3: [(-0.01875, 0.115625), (-0.340625, -0.06875), (0.346875, -0.084375)],
    4: [(-0.471875, 0.009375), (-0.465625, -0.203125), (0.284375, -0.203125), (0.4875, 0.20625)],
    5: [(-0.48125, 0.109375), (-0.39375, -0.10625), (-0.0125, -0.196875), (0.475, 0.09375), (0.271875, 0.23125)],
}


def _torn(pts, seed, step=4.0, amp=1.6):
    rnd = random.Random(seed)
    out = []
    n = len(pts)
    for i in range(n):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
        d = math.hypot(x1 - x0, y1 - y0)
        k = max(1, int(d / step))
        nx, ny = -(y1 - y0) / d, (x1 - x0) / d
        for j in range(k):
            t = j / k
            off = 0 if j == 0 else rnd.uniform(-amp, amp)
            out.append((x0 + (x1 - x0) * t + nx * off, y0 + (y1 - y0) * t + ny * off))
    return out


def _wreck(ctx, w, h, k, detail):
    pts = [(w / 2 + x * 64, h / 2 - y * 64) for x, y in WRECK_POLYS[k]]
    # shrink a hair so the torn edge stays inside the picture
    cx = sum(p[0] for p in pts) / len(pts)
    cy = sum(p[1] for p in pts) / len(pts)
    pts = [(cx + (x - cx) * 0.94, cy + (y - cy) * 0.94) for x, y in pts]
    outline = _torn(pts, k * 13)

    def shape():
        poly(ctx, outline)
    shape()
    ctx.set_source(lin(0, 0, 0, h, [(0, 'olive_l'), (0.5, 'olive'), (1, 'olive_d')]))
    ctx.fill()
    ctx.save()
    shape()
    ctx.clip()
    detail(ctx, w, h)
    # scorch marks
    rnd = random.Random(k * 31)
    for _ in range(3):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        r = rnd.uniform(6, 14)
        ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.set_source(rad(x, y, 0, r, [(0, 'ink', 0.55), (1, 'ink', 0.0)]))
        ctx.fill()
    ctx.restore()
    # charred torn edge
    shape()
    src(ctx, (0.15, 0.12, 0.10), 0.9)
    ctx.set_line_width(2.6)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    shape()
    src(ctx, 'orange', 0.55)
    ctx.set_line_width(0.8)
    ctx.stroke()


def _d_cabin(ctx, w, h):
    ctx.new_path()
    ctx.move_to(w * 0.25, h * 0.35)
    ctx.line_to(w * 0.55, h * 0.4)
    ctx.line_to(w * 0.5, h * 0.62)
    ctx.line_to(w * 0.22, h * 0.6)
    ctx.close_path()
    ctx.set_source(lin(0, h * 0.3, 0, h * 0.65, [(0, 'glass_l'), (1, 'glass_d')]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(1)
    ctx.stroke()
    ctx.move_to(w * 0.3, h * 0.4)
    ctx.line_to(w * 0.4, h * 0.55)
    ctx.line_to(w * 0.47, h * 0.45)
    src(ctx, 'white', 0.8)
    ctx.set_line_width(0.8)
    ctx.stroke()
    ctx.arc(w * 0.72, h * 0.62, 4.5, 0, 2 * math.pi)
    src(ctx, 'red')
    ctx.fill()
    ctx.arc(w * 0.72, h * 0.62, 1.8, 0, 2 * math.pi)
    src(ctx, 'cream')
    ctx.fill()


def _d_fin(ctx, w, h):
    ctx.rectangle(0, 0, w, h * 0.35)
    src(ctx, 'red')
    ctx.fill()
    src(ctx, 'ink', 0.4)
    ctx.set_line_width(0.8)
    for x in range(4, int(w), 9):
        ctx.arc(x, h * 0.62, 0.9, 0, 2 * math.pi)
        ctx.fill()


def _d_blade(ctx, w, h):
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(lin(0, 0, 0, h, [(0, (0.45, 0.48, 0.52)), (1, (0.12, 0.13, 0.15))]))
    ctx.fill()
    ctx.rectangle(w * 0.7, 0, 6, h)
    src(ctx, 'gold')
    ctx.fill()


def _d_nose(ctx, w, h):
    ctx.new_path()
    ctx.move_to(w * 0.5, h * 0.15)
    ctx.line_to(w * 0.95, h * 0.35)
    ctx.line_to(w * 0.9, h * 0.6)
    ctx.line_to(w * 0.55, h * 0.55)
    ctx.close_path()
    ctx.set_source(lin(0, 0, 0, h * 0.6, [(0, 'glass_l'), (1, 'glass_d')]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(1)
    ctx.stroke()
    rr(ctx, w * 0.2, h * 0.7, w * 0.45, 4, 1.5)
    src(ctx, 'grey_d')
    ctx.fill()
    ctx.arc(w * 0.2, h * 0.72, 4, 0, 2 * math.pi)
    src(ctx, 'grey')
    ctx.fill()


def _d_engine(ctx, w, h):
    rr(ctx, w * 0.1, h * 0.15, w * 0.8, h * 0.4, 4)
    ctx.set_source(lin(0, h * 0.15, 0, h * 0.55, [(0, 'olive_l'), (1, 'olive_d')]))
    ctx.fill_preserve()
    src(ctx, 'ink', 0.8)
    ctx.set_line_width(1)
    ctx.stroke()
    src(ctx, 'ink', 0.6)
    for x in range(int(w * 0.2), int(w * 0.6), 4):
        ctx.rectangle(x, h * 0.25, 1.6, h * 0.2)
        ctx.fill()
    rr(ctx, w * 0.66, h * 0.22, 8, 8, 2)
    src(ctx, 'ink')
    ctx.fill()


def draw_wreck1(ctx, w, h):
    _wreck(ctx, w, h, 1, _d_cabin)


def draw_wreck2(ctx, w, h):
    _wreck(ctx, w, h, 2, _d_fin)


def draw_wreck3(ctx, w, h):
    _wreck(ctx, w, h, 3, _d_blade)


def draw_wreck4(ctx, w, h):
    _wreck(ctx, w, h, 4, _d_nose)


def draw_wreck5(ctx, w, h):
    _wreck(ctx, w, h, 5, _d_engine)


# ---------------------------------------------------------------- pilot

SUIT = (0.95, 0.52, 0.12)
SUIT_D = (0.66, 0.30, 0.06)
BOOT = (0.20, 0.15, 0.12)


def draw_phead1(ctx, w, h):
    ctx.arc(6, 6.3, 5.4, 0, 2 * math.pi)
    ctx.set_source(rad(6, 6.3, 0, 5.4, [(0, 'white'), (1, 'grey')], 4.5, 4.5))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(0.9)
    ctx.stroke()
    # visor, facing right
    rr(ctx, 6.2, 4.2, 5.3, 3.6, 1.5)
    ctx.set_source(lin(0, 4.2, 0, 7.8, [(0, (0.30, 0.60, 0.85)), (1, (0.05, 0.15, 0.30))]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(0.6)
    ctx.stroke()
    ctx.rectangle(1.5, 2.2, 5, 1.2)
    src(ctx, 'red')
    ctx.fill()


def draw_pbody1(ctx, w, h):
    rr(ctx, 0.6, 0.6, 10.8, 16.8, 3.2)
    ctx.set_source(lin(0, 0, w, 0, [(0, mix(SUIT, 'white', 0.25)), (0.6, SUIT), (1, SUIT_D)]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(0.9)
    ctx.stroke()
    # harness straps and belt
    src(ctx, BOOT)
    ctx.set_line_width(1.2)
    ctx.move_to(2.5, 1.5)
    ctx.line_to(6, 9)
    ctx.move_to(9.5, 1.5)
    ctx.line_to(6, 9)
    ctx.stroke()
    ctx.rectangle(0.8, 11, 10.4, 1.8)
    ctx.fill()
    ctx.rectangle(5, 10.6, 2, 2.6)
    src(ctx, 'gold')
    ctx.fill()


def _limb(ctx, w, h, end_len):
    rr(ctx, 0.4, 0.4, w - 0.8, h - 0.8, min(w, h) * 0.45)
    ctx.set_source(lin(0, 0, w, 0, [(0, mix(SUIT, 'white', 0.2)), (1, SUIT_D)]))
    ctx.fill()
    ctx.save()
    rr(ctx, 0.4, 0.4, w - 0.8, h - 0.8, min(w, h) * 0.45)
    ctx.clip()
    ctx.rectangle(0, h - end_len, w, end_len)
    src(ctx, BOOT)
    ctx.fill()
    ctx.restore()
    rr(ctx, 0.4, 0.4, w - 0.8, h - 0.8, min(w, h) * 0.45)
    src(ctx, 'ink')
    ctx.set_line_width(0.7)
    ctx.stroke()


def draw_parmleft1(ctx, w, h):
    _limb(ctx, w, h, 3.5)


def draw_parmright1(ctx, w, h):
    _limb(ctx, w, h, 3.5)


def draw_plegright1(ctx, w, h):
    _limb(ctx, w, h, 4)


def draw_pilot(ctx, w, h):
    """The pilot's invisible sensor box; drawn as the whole figure for reference."""
    # y-up offsets from the torso centre, placed in a 16x40 box whose centre
    # is 0.5 points below the torso centre (figure spans -21..+19.5)
    ox, oy = 8, 20 - 0.75

    def put(fn, pw, ph, dx, dy):
        ctx.save()
        ctx.translate(ox + dx - pw / 2, oy - dy - ph / 2)
        fn(ctx, pw, ph)
        ctx.restore()
    put(draw_parmleft1, 4, 16, -6, -4)
    put(draw_parmright1, 4, 16, -2.5, -14)
    put(draw_plegright1, 6, 14, 2.5, -14)
    put(draw_pbody1, 12, 18, 0, 0)
    put(draw_phead1, 12, 12, 0, 13.5)
    put(draw_parmright1, 4, 16, 6, -4)


# ---------------------------------------------------------------- particle textures

def draw_expose(ctx, w, h):
    cx, cy = w / 2, h / 2
    ctx.arc(cx, cy, w / 2, 0, 2 * math.pi)
    ctx.set_source(rad(cx, cy, 0, w / 2, [(0, (1, 1, 0.92), 1.0), (0.25, (1, 0.88, 0.35), 0.95),
                                          (0.55, (0.98, 0.48, 0.08), 0.6), (0.8, (0.6, 0.15, 0.05), 0.2),
                                          (1, (0.3, 0.05, 0.0), 0.0)]))
    ctx.fill()


def draw_fire(ctx, w, h):
    cx, cy = w / 2, h / 2
    ctx.arc(cx, cy, w / 2, 0, 2 * math.pi)
    ctx.set_source(rad(cx, cy, 0, w / 2, [(0, 'white', 1.0), (0.35, 'white', 0.7), (0.7, 'white', 0.22), (1, 'white', 0.0)]))
    ctx.fill()


def draw_redball(ctx, w, h):
    cx, cy = w / 2, h / 2
    ctx.arc(cx, cy, w / 2, 0, 2 * math.pi)
    ctx.set_source(rad(cx, cy, 0, w / 2, [(0, (0.95, 0.25, 0.22), 1.0), (0.55, (0.70, 0.05, 0.05), 0.9),
                                          (1, (0.45, 0.0, 0.0), 0.0)], cx - 2, cy - 2))
    ctx.fill()
