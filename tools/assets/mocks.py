"""Screen mock-ups for the contact sheet: the shipped ipad pictures composed
at the positions and z-orders the screens give them, on a 960x640 window,
with labels in the game's font. They show whether the pieces fit together
(sizes, overlaps, readability) before the screens exist in code.

Positions here are in the game's convention (points, origin bottom-left,
y up, rotation clockwise in degrees)."""
import math
import os

import cairo

W, H = 960, 640


class Screen:
    def __init__(self, res, lang='en'):
        self.res = res
        self.lang = lang
        self.surf = cairo.ImageSurface(cairo.FORMAT_RGB24, W, H)
        self.ctx = cairo.Context(self.surf)
        self.cache = {}

    def img(self, name):
        if self.lang == 'cn':
            cn = name[:-4] + '-cn.png'
            if os.path.exists(os.path.join(self.res, 'ipad', cn)):
                name = cn
        if name not in self.cache:
            self.cache[name] = cairo.ImageSurface.create_from_png(os.path.join(self.res, 'ipad', name))
        return self.cache[name]

    def size(self, name):
        s = self.img(name)
        return s.get_width(), s.get_height()

    def fill(self, r, g, b, a=1.0):
        self.ctx.set_source_rgba(r / 255, g / 255, b / 255, a)
        self.ctx.rectangle(0, 0, W, H)
        self.ctx.fill()

    def put(self, name, x, y, ax=0.5, ay=0.5, sx=1.0, sy=None, rot=0.0, alpha=1.0, tint=None):
        s = self.img(name)
        w, h = s.get_width(), s.get_height()
        sy = sx if sy is None else sy
        c = self.ctx
        c.save()
        c.translate(x, H - y)
        c.rotate(math.radians(rot))
        c.scale(sx, sy)
        c.translate(-ax * w, -(1 - ay) * h)
        if tint:
            c.push_group()
            c.set_source_surface(s, 0, 0)
            c.paint()
            c.set_operator(cairo.OPERATOR_MULTIPLY)
            c.set_source_rgb(*[t / 255 for t in tint])
            c.mask_surface(s, 0, 0)
            c.pop_group_to_source()
        else:
            c.set_source_surface(s, 0, 0)
        c.paint_with_alpha(alpha)
        c.restore()
        return w * sx, h * sy

    def label(self, s, x, y, size, rgb=(255, 255, 255), ax=0.5):
        c = self.ctx
        face = 'WenQuanYi Micro Hei' if any(ord(ch) > 0x2e80 for ch in s) else 'Play'
        c.select_font_face(face, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        c.set_font_size(size)
        e = c.text_extents(s)
        fe = c.font_extents()
        c.move_to(x - ax * e.x_advance, H - y + (fe[0] - fe[1]) / 2)
        c.set_source_rgb(*[v / 255 for v in rgb])
        c.show_text(s)

    def heli(self, x, y, rot=0.0, gun=25.0, wave=4):
        """Helicopter node centred at (x, y), as the game assembles it."""
        c = self.ctx
        c.save()
        c.translate(x, H - y)
        c.rotate(math.radians(rot))
        c.translate(-150.72 / 2, 49.92 / 2)      # to the node's bottom-left corner
        hb = self.size('helibody.png')[1]

        def part(name, px, py, ax, ay, alpha=1.0, r=0.0):
            s = self.img(name)
            w, h = s.get_width(), s.get_height()
            c.save()
            c.translate(px, -py)
            c.rotate(math.radians(r))
            c.set_source_surface(s, -ax * w, -(1 - ay) * h)
            c.paint_with_alpha(alpha)
            c.restore()
        part('heligun.png', 115.2, 10.24, 0, 1, r=gun)
        part('helipropeller.png', 8.64, 38.4, 0.5, 0.5, r=(x * 7) % 90)
        part('helibody.png', 0, 0, 0, 0)
        part('helibladel.png', 96, hb - 5.12, 1, 0, 100 / 255)
        part('heliblader.png', 97.92, hb - 5.12, 0, 0, 64 / 255)
        part('helibladel.png', 96, hb - 5.12, 1, 0, 179 / 255)
        part('heliblader.png', 97.92, hb - 5.12, 0, 0, 179 / 255)
        slots = {1: [None, 'star', None], 2: ['star', 'star', None], 4: ['star'] * 3,
                 6: ['redStar', 'star', None], 8: ['redStar', 'star', 'star']}.get(wave, [])
        for sx_, k in zip((23.52, 31.968, 40.416), slots):
            if k:
                part(k + '.png', sx_, 14.72, 0.5, 0.5)
        c.restore()

    def pilot(self, x, y, rot=0.0):
        for name, dx, dy, r in (('parmleft1.png', -6, -4, 30), ('parmright1.png', -2.5, -14, 10),
                                ('plegright1.png', 2.5, -14, -15), ('pbody1.png', 0, 0, 0),
                                ('phead1.png', 0, 13.5, 0), ('parmright1.png', 6, -4, -40)):
            a = math.radians(rot)
            px = x + dx * math.cos(a) + dy * math.sin(a)
            py = y - dx * math.sin(a) + dy * math.cos(a)
            self.put(name, px, py, rot=rot + r)

    def cannon(self, barrel_rot=-30.0, shield=False):
        bw, bh = self.size('cannondown.png')
        self.put('cannonup.png', W / 2 - 1, bh / 2 + 20 + 0.033 * H, 0.5, 0.3, rot=barrel_rot)
        self.put('cannondown.png', W / 2, bh / 2 + 20)
        if shield:
            sw, sh = self.size('cannonshield.png')
            self.put('cannonshield.png', W / 2, sh / 2 + 20, alpha=160 / 255)

    def prop_menu(self):
        pw, ph = self.size('prop_board.png')
        bx, by = W - 0.525 * pw, ph / 2
        self.put('prop_board.png', bx, by, alpha=172 / 255)
        bw = self.size('prop1.png')[0]
        step = bw + 0.2 * bw
        xs = [bx + (i - 1.5) * step for i in range(4)]
        for i, x in enumerate(xs):
            self.put('prop%d.png' % (i + 1), x, 0.1 * H)
        for x in xs:
            self.put('prop_txt_board.png', x, by)
        for x, n in zip(xs, (5, 5, 5, 2)):
            self.label('X%d' % n, x, by, 28, (0, 218, 254))

    def row(self, names, y, spacing):
        widths = [self.size(n)[0] for n in names]
        total = sum(widths) + spacing * (len(names) - 1)
        x = W / 2 - total / 2
        for n, w in zip(names, widths):
            self.put(n, x + w / 2, y)
            x += w + spacing


def battle(res, lang='en', paused=False):
    s = Screen(res, lang)
    s.put('background1.png', W / 2, H / 2)
    s.label('WAVE 4', W / 2, H / 2, 20 * 2.2, (0, 218, 254))
    s.put('ground.png', W / 2, 20)
    s.heli(170, 470, 0, 35, 4)
    s.heli(420, 560, 0, 40, 4)
    s.heli(436, 477, 4, 50, 4)
    s.heli(650, 330, -25, 60, 4)
    for (x, y) in ((520, 230), (555, 300)):
        s.put('bulletc2.png', x, y, rot=28)
    s.put('bulleth1.png', 600, 250)
    s.put('rocket.png', 380, 260, rot=-62)
    for k in range(4):
        s.put('fire.png', 380 - 26 - 9 * k, 260 - 14 - 17 * k, sx=0.5 + 0.1 * k, alpha=0.45 - 0.08 * k)
    s.put('expose.png', 760, 400, sx=1.4, alpha=0.85)
    for k, (x, y, r) in enumerate(((730, 380, 20), (790, 360, -40), (770, 330, 70))):
        s.put('wreck%d.png' % (k + 1), x, y, rot=r, tint=(90, 90, 90))
    s.put('stone1.png', 330, 40, rot=40)
    s.pilot(850, 60, 60)
    s.cannon(28, shield=True)
    # HUD
    tw, th = s.size('time_dollar.png')
    bx, by = tw / 2, H - th / 2
    s.put('time_dollar.png', bx, by)
    s.label('42', bx - 0.2 * tw, by + 0.1 * th, 24, (0, 218, 254))
    s.label('  15000', bx + 0.24 * tw, by + 0.1 * th, 24, (0, 218, 254))
    hw, hh = s.size('hp_board.png')
    s.put('hp_board.png', W / 2, hh / 2)
    s.put('life_bg.png', W / 2, hh / 2)
    lw = s.size('lifeline.png')[0]
    s.put('lifeline.png', W / 2 - lw / 2, hh / 2, 0, 0.5, sx=0.7, sy=1.0)
    s.label('70 / 100', W / 2, hh / 2, 24)
    pw, _ = s.size('pauseNormal.png')
    s.put('pauseNormal.png', 0.99 * W - pw / 2, H - pw / 2)
    cw, ch = s.size('shop_coins.png')
    cx, cy = W - 1.4 * pw - cw / 2, H - ch / 2
    s.put('shop_coins.png', cx, cy)
    s.label('1250', cx + 0.1 * cw, cy, 24, (0, 218, 254))
    s.prop_menu()
    s.label('Inc 3000', 650, 380, 20 * 1.5, (255, 226, 4))
    if paused:
        s.fill(0, 0, 0, 64 / 255)
        pw_, ph_ = s.size('paused.png')
        s.put('paused.png', W / 2, H / 2)
        s.label('WAVE 4', W / 2, H / 2 + ph_ / 2 + 0.75 * 60, 54, (0, 218, 254))
        bh = s.size('resumeNormal.png')[1]
        s.row(['resumeNormal.png', 'mainNormal.png', 'againNormal.png', 'shopNormal.png', 'shareNormal.png'],
              H / 2 - ph_ / 2 - 0.75 * bh, 0.03 * W)
        ow, oh = s.size('musicOnNormal.png')
        s.put('musicOnNormal.png', 0.01 * W + ow / 2, oh)
    return s.surf


def menu(res, lang='en'):
    s = Screen(res, lang)
    s.put('background_menu.png', W / 2, H / 2)
    s.put('tips.png', 0.29 * W, 0.48 * H, alpha=128 / 255)
    tw, th = s.size('title1.png')
    x = (W - 908.8) * 0.5 + tw / 2
    y = H - 0.15 * H - th / 2
    for i in range(6):
        if i:
            gap = 0.049 * W if i == 2 else 0.01 * H
            x += tw / 2 + gap + tw / 2
        s.put('title%d.png' % (i + 1), x, y, rot=[4, -3, 5, -2, 3, -4][i], ax=0.5, ay=0.5)
    vw, vh = s.size('version2.png')
    s.put('version2.png', x + tw / 2, y - th / 2 - vh / 2)
    s.put('menu_bar.png', 0.8 * W, 0.3 * H, rot=5)
    names = ['continue.png', 'newgame.png', 'challenge.png', 'moregames.png']
    bh = s.size('moregames.png')[1]
    for i, n in enumerate(names):
        s.put(n, 0.8 * W, 0.35 * H + (1.5 - i) * (bh + bh / 2))
    s.put('ground.png', W / 2, 20)
    cw, chh = s.size('cannondown.png')
    s.cannon(-20)
    fw = s.size('facebookNormal.png')[0]
    row = ['facebookNormal.png', 'twitterNormal.png', 'aboutus.png', 'shopMenuNormal.png']
    cx = 4.5 * fw + 0.01 * W
    for i, n in enumerate(row):
        s.put(n, cx + (i - 1.5) * (fw * 1.5), chh / 2 + 20 - 0.1 * fw)
    ow = s.size('musicOnNormal.png')[0]
    s.put('musicOnNormal.png', 0.99 * W - ow / 2, chh / 2 + 20 - 0.1 * ow)
    return s.surf


def exit_notice(res, lang='en'):
    s = Screen(res, lang)
    s.surf = menu(res, lang)
    s.ctx = cairo.Context(s.surf)
    s.put('exitnotice.png', 0.5 * W, 0.65 * H)
    s.row(['exit_yes.png', 'exit_no.png'], 0.5 * H, 64)
    return s.surf


def deals(res, lang='en'):
    s = Screen(res, lang)
    s.fill(128, 128, 128)
    s.put('background_menu.png', W / 2, H / 2)
    s.put('ground.png', W / 2, 20)
    s.put('dealCover.png', W / 2, 0.5 * H, sy=1.1, sx=1.0)
    ch = s.size('continueNormal.png')[1]
    s.row(['continueNormal.png', 'mainNormal.png', 'shopNormal.png', 'shareNormal.png'], 0.6 * ch, 0.03 * W)
    bh = s.size('dealNormal0.png')[1]
    total = 6 * bh + 5 * 0.01 * W
    prices = [10, 10, 25, 60, 120, 240]
    states = ['Normal', 'Selected', 'Checked', 'Normal', 'Disabled', 'Disabled']
    for n in range(6):
        yn = 0.5 * H + total / 2 - bh / 2 - n * (bh + 0.01 * W)
        s.put('deal%s%d.png' % (states[n], n), W / 2 - 330, yn)
        s.label('%d' % (prices[n] * 1000), W / 2 + 290, yn, 40, (213, 116, 9))
        s.put('deal_%d.png' % (n + 1), W / 2 - 288, yn, 0, 0.5, tint=(200, 200, 200))
    dw, dh = s.size('deal_coins.png')
    s.put('deal_coins.png', W - dw / 2, H - dh / 2)
    s.label('  45000', W - dw / 2 + 0.1 * dw, H - dh / 2, 28, (0, 218, 254))
    return s.surf


def shop(res, lang='en'):
    s = Screen(res, lang)
    s.put('background_menu.png', 0, 0, 0, 0)
    sw, sh = s.size('shop_board.png')
    s.put('shop_board.png', W / 2, H / 2, sx=min(W / sw, H / sh))
    bw, bh = s.size('shopboard1.png')
    bbh = s.size('shop_buy.png')[1]
    for i, (n, x, k) in enumerate(((8, 120, 0.8), (1, 480, 1.0), (2, 840, 0.8))):
        s.put('shopboard%d.png' % n, x, H / 2, sx=k)
        s.put('shop_buy.png', x, H / 2 - 0.62 * bh * k, sx=k)
        s.label('%d coins' % [8000, 1000, 1000][i], x, H / 2 + 0.62 * bh * k, 38.4 * k, (252, 143, 5))
    mw, mh = s.size('mainNormal.png')
    s.put('mainNormal.png', 0.01 * W + mw / 2, 0.6 * mh)
    cw, ch = s.size('shop_coins.png')
    s.put('shop_coins.png', W - cw / 2, H - ch / 2)
    s.label('8250', W - cw / 2 + 0.1 * cw, H - ch / 2, 24, (0, 218, 254))
    dw = s.size('big_dot.png')[0]
    x0 = 0.5 * W - 5.25 * dw
    for i in range(8):
        s.put('big_dot.png', x0 + 1.5 * dw * i, 0.12 * H)
    s.put('small_dot.png', x0 + 1.5 * dw, 0.12 * H)
    s.prop_menu()
    return s.surf


def game_over(res, lang='en', good=False):
    s = Screen(res, lang)
    s.fill(255, 255, 255)
    s.put('background_menu.png', W / 2, H / 2)
    s.put('ground.png', W / 2, 20)
    name = 'good_job.png' if good else 'pass_fail.png'
    rw, rh = s.size(name)
    s.put(name, W / 2, 0.6 * H)
    s.label(' %d' % 47000, W / 2 + 0.25 * rw, 0.6 * H - 0.19 * rh, 36, (96, 85, 93))
    s.row(['againNormal.png', 'mainNormal.png', 'shopNormal.png', 'shareNormal.png'], 0.15 * H, 0.03 * H)
    if not good:
        s.put('revive.png', W / 2, 0.3 * H)
    return s.surf


def about(res, lang='en'):
    s = Screen(res, lang)
    s.put('background_game.png', 0, 0, 0, 0)
    bw, bh = s.size('board1.png')
    for i, cap in enumerate(('Share', 'More games', 'Menu')):
        y = 0.6 * H + (1 - i) * (bh + 0.05 * H)
        s.put('board1.png', W / 2, y)
        s.label(cap, W / 2, y, 24)
    s.put('privacypolicy.png', W / 2, 0.3 * H)
    s.label('Version 3.63-G', W / 2, 0.1 * H, 20, (100, 100, 100))
    lw = s.size('logo.png')[0]
    s.put('logo.png', 0.75 * lw, 0.5 * H)
    s.put('icon.png', 0.8 * W, 0.5 * H, sx=1.2)
    return s.surf


def splash(res, lang='en'):
    s = Screen(res, lang)
    s.fill(235, 235, 235)
    s.put('Default.png', W / 2, H / 2)
    s.label('Privacy Policy', 0.99 * W - 50, 0.01 * H + 1.6 * 18, 16, (100, 100, 100))
    s.label('Ver 3.63', 0.99 * W - 30, 0.01 * H + 9, 16, (100, 100, 100))
    return s.surf


def ad_card(res, lang='en'):
    s = Screen(res, lang)
    s.fill(0, 0, 0)
    s.put('adtime.png', W / 2, H / 2)
    return s.surf


SCREENS = [
    ('battle', battle), ('pause overlay', lambda r, l: battle(r, l, True)), ('main menu', menu),
    ('exit notice', exit_notice), ('deal screen', deals), ('shop', shop),
    ('game over (lost)', game_over), ('game over (run complete)', lambda r, l: game_over(r, l, True)),
    ('About', about), ('splash', splash),
]
