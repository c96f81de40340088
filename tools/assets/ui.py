"""Screen pictures: buttons, panels, HUD, overlays, menus, shop and deals.

A function marked @words takes lang ('en' or 'cn') and is drawn twice: the
plain name in English and the -cn twin in Chinese (SIZES.md marks which)."""
import math
import random

import cairo

import world
from kit import (PAL, mix, src, lin, rad, rr, poly, soft_shadow, glow, star, text, panel, inset,
                 button, button_base, icon_heart, icon_coin, icon_clock, icon_money, icon_play,
                 icon_pause, icon_home, icon_restart, icon_cart, icon_share, icon_speaker,
                 icon_info, icon_thumb, icon_bird, icon_tick, icon_cross, icon_crosshair, icon_grid,
                 icon_plus, icon_shield, icon_wind, icon_stones, icon_repair, icon_rocket,
                 speed_lines, desaturate, sub_draw, draw_stone)

T = {
    'title': ('FLAK FRONTIER', '防空前线'),
    'privacy_policy': ('Privacy Policy', '隐私政策'),
    'user_rule': ('User Agreement', '用户协议'),
    'share_cn': ('分享游戏', '分享游戏'),
    'more_cn': ('更多游戏', '更多游戏'),
    'menu_cn': ('返回菜单', '返回菜单'),
    'ad1': ('Advertisement', '广告时间'),
    'ad2': ('The game continues in a moment', '游戏稍后继续'),
    'paused': ('PAUSED', '游戏暂停'),
    'resume': ('Resume', '继续'),
    'menu': ('Menu', '菜单'),
    'restart': ('Restart', '重来'),
    'shop': ('Shop', '商店'),
    'share': ('Share', '分享'),
    'good_job': ('GOOD JOB!', '干得漂亮！'),
    'good_job2': ('All eight waves cleared', '八波攻势全部击退'),
    'failed': ('MISSION FAILED', '任务失败'),
    'failed2': ('The cannon has fallen', '炮台被摧毁了'),
    'score': ('SCORE', '得分'),
    'revive': ('Revive', '复活'),
    'tips1': ('Touch the sky to aim', '点击天空瞄准'),
    'tips2': ('Hold to keep firing', '按住不放连续开火'),
    'continue': ('Continue', '继续游戏'),
    'newgame': ('New Game', '新游戏'),
    'challenge': ('Challenge', '挑战模式'),
    'moregames': ('More Games', '更多游戏'),
    'exit1': ('Leave the battlefield?', '确定要退出游戏吗？'),
    'exit2': ('Your progress is saved.', '游戏进度已自动保存'),
    'yes': ('Yes', '退出'),
    'no': ('No', '取消'),
    'buy': ('Buy', '购买'),
    'morecoins': ('Free Coins', '免费金币'),
    'next': ('Continue', '继续'),
    'double': ('Double Coins', '双倍金币'),
    'deal1': ('Raise Max Life', '提升生命上限'),
    'deal1b': ('Heavier armour for the cannon', '为炮台加装重型装甲'),
    'deal2': ('Refill Life', '恢复生命'),
    'deal2b': ('Repair the cannon to full', '将炮台修复至满血'),
    'deal3': ('Rapid Fire', '快速射击'),
    'deal3b': ('Shells fire twice as often', '炮弹射速提升一倍'),
    'deal4': ('Double Cannon', '双管炮'),
    'deal4b': ('Two shells with every shot', '每次发射两枚炮弹'),
    'deal5': ('Rocket Launcher', '火箭发射器'),
    'deal5b': ('Fires rockets instead of shells', '改为发射火箭弹'),
    'deal6': ('Fast Rockets', '快速火箭'),
    'deal6b': ('Rockets fire twice as often', '火箭射速提升一倍'),
}


def tr(key, lang):
    return T[key][1 if lang == 'cn' else 0]


def words(fn):
    fn.has_words = True
    return fn


def gold_grad(x0, y0, x1, y1):
    return lin(0, y0, 0, y1, [(0, (1, 0.97, 0.62)), (0.55, 'gold'), (1, 'orange')])


def cyan_grad(x0, y0, x1, y1):
    return lin(0, y0, 0, y1, [(0, (0.85, 1, 1)), (0.6, 'cyan'), (1, 'cyan_d')])


# ---------------------------------------------------------------- shell

def _scene(ctx, x, y, w, h, r=18, wave=4):
    """A framed little battle scene: sky, hills, cannon, a helicopter."""
    ctx.save()
    rr(ctx, x, y, w, h, r)
    ctx.clip()
    ctx.translate(x, y)
    ctx.save()
    ctx.scale(w / 1400.0 * 1.6, h / 640.0)
    ctx.translate(-250, 0)
    world.draw_background1(ctx, 1400, 640)
    ctx.restore()
    ctx.save()
    ctx.translate(0, h - 40)
    world.draw_ground(ctx, w, 40)
    ctx.restore()
    # cannon aimed up and left at the helicopter
    cx, base_y = w * 0.72, h - 20
    ctx.save()
    ctx.translate(cx - 1, base_y - 49)
    ctx.rotate(math.radians(-35))
    ctx.translate(-14, -61.6)
    world.draw_cannonup(ctx, 28, 88)
    ctx.restore()
    ctx.save()
    ctx.translate(cx - 56, base_y - 56)
    world.draw_cannondown(ctx, 112, 56)
    ctx.restore()
    # tracer shells
    for i, t in enumerate((0.42, 0.62)):
        sx = cx - 1 - math.sin(math.radians(35)) * (70 + t * 150)
        sy = base_y - 49 - math.cos(math.radians(35)) * (70 + t * 150)
        ctx.save()
        ctx.translate(sx, sy)
        ctx.rotate(math.radians(-35))
        ctx.translate(-4, -9)
        world.draw_bulletc2(ctx, 8, 18)
        ctx.restore()
    ctx.save()
    world.heli_assembled(ctx, w * 0.08, h * 0.66, 1.25, wave)
    ctx.restore()
    ctx.restore()


@words
def draw_Default(ctx, w, h, lang='en'):
    soft_shadow(ctx, lambda: rr(ctx, 8, 8, w - 16, h - 18, 22), 0, 4, 8, 0.35)
    _scene(ctx, 8, 8, w - 16, h - 18, 22)
    rr(ctx, 8, 8, w - 16, h - 18, 22)
    src(ctx, 'ink')
    ctx.set_line_width(3)
    ctx.stroke()
    rr(ctx, 12, 12, w - 24, h - 26, 19)
    src(ctx, 'white', 0.6)
    ctx.set_line_width(1.5)
    ctx.stroke()
    # title banner
    text(ctx, 'FLAK', w / 2, 62, 64, fill_grad=gold_grad, outline='ink', ow=4.5, track=4)
    text(ctx, 'FRONTIER', w / 2, 122, 44, fill_grad=cyan_grad, outline='ink', ow=4, track=6)
    if lang == 'cn':
        text(ctx, '防空前线', w / 2, 172, 30, fill='white', outline='ink', ow=3)


@words
def draw_logo(ctx, w, h, lang='en'):
    # emblem: a crosshair ring behind the words
    cx, cy = w * 0.5, h * 0.45
    ctx.arc(cx, cy, 58, 0, 2 * math.pi)
    src(ctx, 'navy', 0.55)
    ctx.fill()
    ctx.arc(cx, cy, 58, 0, 2 * math.pi)
    src(ctx, 'cyan', 0.8)
    ctx.set_line_width(2)
    ctx.stroke()
    for a in range(4):
        ang = a * math.pi / 2
        ctx.move_to(cx + 50 * math.cos(ang), cy + 50 * math.sin(ang))
        ctx.line_to(cx + 66 * math.cos(ang), cy + 66 * math.sin(ang))
    src(ctx, 'cyan', 0.8)
    ctx.set_line_width(3)
    ctx.stroke()
    text(ctx, 'FLAK', w / 2, 42, 58, fill_grad=gold_grad, ow=4, track=3)
    text(ctx, 'FRONTIER', w / 2, 92, 36, fill_grad=cyan_grad, ow=3.5, track=4, maxw=w - 10)
    if lang == 'cn':
        text(ctx, '防空前线', w / 2, 124, 22, fill='white', ow=2.5)


def draw_icon(ctx, w, h, maskable=False):
    """The game's icon. maskable: for a launcher that cuts its own shape out
    of the picture (Android's), the sky fills the whole square, with no
    border, and the art keeps to the middle 80 % that every shape keeps."""
    s = w / 120.0
    ctx.save()
    ctx.scale(s, s)

    def outline():
        if maskable:
            ctx.rectangle(0, 0, 120, 120)
        else:
            rr(ctx, 2, 2, 116, 116, 26)
    outline()
    ctx.set_source(lin(0, 0, 0, 120, [(0, (0.30, 0.62, 0.90)), (1, (0.80, 0.92, 0.98))]))
    ctx.fill()
    ctx.save()
    outline()
    ctx.clip()
    if maskable:
        ctx.translate(60, 60)
        ctx.scale(0.8, 0.8)
        ctx.translate(-60, -60)
    ctx.arc(60, 150, 80, 0, 2 * math.pi)
    src(ctx, 'grass_d')
    ctx.fill()
    ctx.arc(60, 158, 82, 0, 2 * math.pi)
    src(ctx, 'earth')
    ctx.fill()
    # barrel and housing
    ctx.save()
    ctx.translate(60, 88)
    ctx.rotate(math.radians(-28))
    ctx.scale(0.8, 0.8)
    ctx.translate(-14, -61.6)
    world.draw_cannonup(ctx, 28, 88)
    ctx.restore()
    ctx.save()
    ctx.translate(60 - 56 * 0.8, 118 - 56 * 0.8)
    ctx.scale(0.8, 0.8)
    world.draw_cannondown(ctx, 112, 56)
    ctx.restore()
    ctx.save()
    world.heli_assembled(ctx, 10, 50, 0.5, 8)
    ctx.restore()
    icon_crosshair(ctx, 40, 38, 34, 'red_l')
    ctx.restore()
    if not maskable:
        rr(ctx, 2, 2, 116, 116, 26)
        src(ctx, 'ink')
        ctx.set_line_width(3)
        ctx.stroke()
    ctx.restore()


def draw_board1(ctx, w, h):
    button_base(ctx, w, h, 'blue')


def _cn_button(ctx, w, h, key, lang, style='blue', icon=None):
    button(ctx, w, h, tr(key, 'cn'), style, icon)


@words
def draw_about_share(ctx, w, h, lang='en'):
    _cn_button(ctx, w, h, 'share_cn', lang, icon=icon_share)


@words
def draw_about_more(ctx, w, h, lang='en'):
    _cn_button(ctx, w, h, 'more_cn', lang, icon=icon_grid)


@words
def draw_about_menu(ctx, w, h, lang='en'):
    _cn_button(ctx, w, h, 'menu_cn', lang, icon=icon_home)


def _link(ctx, w, h, s):
    rr(ctx, 2, 2, w - 4, h - 4, h / 2 - 2)
    src(ctx, 'white', 0.75)
    ctx.fill_preserve()
    src(ctx, 'steel', 0.9)
    ctx.set_line_width(1.5)
    ctx.stroke()
    tw, _ = text(ctx, s, w / 2, h / 2, h * 0.45, fill='steel', outline=None, shadow=0, maxw=w - 24)
    ctx.rectangle(w / 2 - tw / 2, h / 2 + h * 0.25, tw, 1.4)
    src(ctx, 'steel', 0.8)
    ctx.fill()


@words
def draw_privacypolicy(ctx, w, h, lang='en'):
    _link(ctx, w, h, tr('privacy_policy', lang))


@words
def draw_userrule(ctx, w, h, lang='en'):
    _link(ctx, w, h, tr('user_rule', 'cn'))


@words
def draw_privacy(ctx, w, h, lang='en'):
    _link(ctx, w, h, tr('privacy_policy', 'cn'))


@words
def draw_adtime(ctx, w, h, lang='en'):
    # a small screen icon and two lines, light on the black card
    rr(ctx, 14, 30, 72, 52, 8)
    src(ctx, 'steel')
    ctx.fill_preserve()
    src(ctx, 'cyan')
    ctx.set_line_width(2)
    ctx.stroke()
    icon_play(ctx, 50, 56, 28, 'gold')
    ctx.rectangle(40, 84, 20, 6)
    src(ctx, 'steel')
    ctx.fill()
    text(ctx, tr('ad1', lang), 100, 42, 34, fill_grad=gold_grad, align='left', maxw=w - 110)
    text(ctx, tr('ad2', lang), 100, 86, 22, fill='white', outline=None, align='left', maxw=w - 110, shadow=0)


# ---------------------------------------------------------------- HUD

def draw_time_dollar(ctx, w, h):
    panel(ctx, 0, -12, w, h + 10, 16)
    # clock well (label centre at x 90, y 25.6 in picture pixels)
    # Each well is centred on its label's spot (clock x 90, money x 222),
    # so a label shrunk to the well's width stays inside it.
    icon_clock(ctx, 30, 26, 30)
    inset(ctx, 57, 9, 66, 34, 8)
    icon_money(ctx, 148, 26, 28)
    inset(ctx, 166, 9, 112, 34, 8)


def draw_hp_board(ctx, w, h):
    panel(ctx, 0, 0, w, h + 14, 14)
    icon_heart(ctx, 24, h / 2 + 1, 22, 'red')


def draw_life_bg(ctx, w, h):
    rr(ctx, 1, 1, w - 2, h - 2, h / 2 - 1)
    ctx.set_source(lin(0, 0, 0, h, [(0, 'ink'), (1, 'navy')]))
    ctx.fill_preserve()
    src(ctx, 'cyan', 0.8)
    ctx.set_line_width(1.6)
    ctx.stroke()
    # tick marks every tenth
    src(ctx, 'white', 0.12)
    for i in range(1, 10):
        x = 4 + (w - 8) * i / 10
        ctx.rectangle(x - 0.5, 4, 1, h - 8)
        ctx.fill()


def draw_lifeline(ctx, w, h):
    # A deep green, so the white life text (with its dark shadow) reads on it.
    rr(ctx, 0.5, 0.5, w - 1, h - 1, h / 2 - 0.5)
    ctx.set_source(lin(0, 0, 0, h, [(0, (0.24, 0.56, 0.14)), (0.5, 'green_d'), (1, (0.10, 0.28, 0.06))]))
    ctx.fill()
    rr(ctx, 4, 2, w - 8, h * 0.3, h * 0.15)
    src(ctx, 'white', 0.18)
    ctx.fill()


def draw_pauseNormal(ctx, w, h):
    button_base(ctx, w, h, 'blue', shape='circle')
    icon_pause(ctx, w / 2, h / 2 - 1, 30)


def draw_shop_coins(ctx, w, h):
    panel(ctx, 0, 0, w, h, 14)
    icon_coin(ctx, 28, h / 2, 32)
    inset(ctx, 52, 10, w - 62, h - 20, 8)


def draw_prop_board(ctx, w, h):
    panel(ctx, 0, 0, w, h + 16, 18, rim='gold')


def _prop_button(ctx, w, h, icon):
    button_base(ctx, w, h, 'steel', shape='circle')
    ctx.arc(w / 2, h / 2 - 1, w / 2 - 6, 0, 2 * math.pi)
    src(ctx, 'gold', 0.9)
    ctx.set_line_width(1.8)
    ctx.stroke()
    icon(ctx, w / 2, h / 2 - 2, 34)


def draw_prop1(ctx, w, h):
    _prop_button(ctx, w, h, icon_stones)


def draw_prop2(ctx, w, h):
    _prop_button(ctx, w, h, lambda c, x, y, s: icon_wind(c, x, y, s, (0.80, 0.95, 1.0)))


def draw_prop3(ctx, w, h):
    _prop_button(ctx, w, h, icon_shield)


def draw_prop4(ctx, w, h):
    _prop_button(ctx, w, h, icon_repair)


def draw_prop_txt_board(ctx, w, h):
    rr(ctx, 1, 1, w - 2, h - 2, h / 2 - 1)
    ctx.set_source(lin(0, 0, 0, h, [(0, 'navy2'), (1, 'ink')]))
    ctx.fill_preserve()
    src(ctx, 'gold', 0.9)
    ctx.set_line_width(1.6)
    ctx.stroke()


# ---------------------------------------------------------------- overlays

def _stripes(ctx, x, y, w, h, c1='gold', c2='ink', step=14):
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    src(ctx, c2)
    ctx.paint()
    src(ctx, c1)
    i = -h
    while i < w + h:
        poly(ctx, [(x + i, y + h), (x + i + h, y), (x + i + h + step / 2, y), (x + i + step / 2, y + h)])
        ctx.fill()
        i += step
    ctx.restore()


@words
def draw_paused(ctx, w, h, lang='en'):
    panel(ctx, 0, 0, w, h, 20)
    _stripes(ctx, 20, 14, w - 40, 10)
    _stripes(ctx, 20, h - 24, w - 40, 10)
    icon_pause(ctx, 62, h / 2, 52, 'cyan')
    text(ctx, tr('paused', lang), w / 2 + 30, h / 2, 66, fill_grad=gold_grad, ow=4, track=3 if lang == 'en' else 0,
         maxw=w - 150)


def _row_button(style, icon, key):
    @words
    def fn(ctx, w, h, lang='en'):
        button(ctx, w, h, tr(key, lang), style, icon, size=26)
    return fn


draw_resumeNormal = _row_button('orange', icon_play, 'resume')
draw_mainNormal = _row_button('blue', icon_home, 'menu')
draw_againNormal = _row_button('orange', icon_restart, 'restart')
draw_shopNormal = _row_button('blue', icon_cart, 'shop')
draw_shareNormal = _row_button('blue', icon_share, 'share')
draw_continueNormal = _row_button('green', icon_play, 'next')


def draw_musicOnNormal(ctx, w, h):
    button_base(ctx, w, h, 'blue', shape='circle')
    icon_speaker(ctx, w / 2, h / 2 - 1, 30, True)


def draw_musicOffNormal(ctx, w, h):
    button_base(ctx, w, h, 'grey', shape='circle')
    icon_speaker(ctx, w / 2, h / 2 - 1, 30, False)


def _result_card(ctx, w, h, lang, good):
    # a light card: the game writes the score on it in a dark colour
    panel(ctx, 0, 24, w, h - 24, 22, rim='gold' if good else 'red', top=(0.99, 0.97, 0.91), bottom=(0.88, 0.84, 0.76))
    # ribbon across the top
    rib = 'orange' if good else 'red'
    ribd = 'orange_d' if good else 'red_d'
    for s_ in (-1, 1):
        x0 = w / 2 + s_ * 200
        poly(ctx, [(x0, 18), (x0 + s_ * 46, 18), (x0 + s_ * 30, 44), (x0 + s_ * 46, 70), (x0, 70)])
        src(ctx, ribd)
        ctx.fill_preserve()
        src(ctx, 'ink')
        ctx.set_line_width(2)
        ctx.stroke()
    rr(ctx, w / 2 - 210, 6, 420, 56, 10)
    ctx.set_source(lin(0, 6, 0, 62, [(0, mix(rib, 'white', 0.35)), (1, rib)]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(2.5)
    ctx.stroke()
    text(ctx, tr('good_job' if good else 'failed', lang), w / 2, 35, 40, fill='white', outline=ribd, ow=3.5,
         maxw=380)
    # stars: earned (gold) or lost (grey, the middle one cracked)
    for i, (dx, r_) in enumerate([(-70, 22), (0, 30), (70, 22)]):
        cy = 108 if i != 1 else 96
        if good:
            glow(ctx, w / 2 + dx, cy, r_ * 1.6, 'gold', 0.45)
            star(ctx, w / 2 + dx, cy, r_, r_ * 0.45, 'gold', 'ink', 2.2)
        else:
            star(ctx, w / 2 + dx, cy, r_, r_ * 0.45, 'grey', 'ink', 2.2)
    if not good:
        ctx.move_to(w / 2 - 4, 68)
        ctx.line_to(w / 2 + 5, 88)
        ctx.line_to(w / 2 - 3, 102)
        ctx.line_to(w / 2 + 4, 124)
        src(ctx, 'ink')
        ctx.set_line_width(3)
        ctx.stroke()
    text(ctx, tr('good_job2' if good else 'failed2', lang), w / 2, 148, 20, fill='navy', outline=None, shadow=0)
    # Score row: the game writes the number at (x + 0.25 w, y - 0.19 h) =
    # (390, 207) and starts its swelling headline at the window's centre,
    # (260, 214) here, on the same row. That row is left as plain card (no
    # words, no box) so the headline never runs over drawn text; the game
    # draws the number itself above the headline. The caption sits above the
    # number, out of the headline's way until it has all but faded.
    for x0, x1 in ((310, 350), (430, 470)):
        ctx.move_to(x0, 176)
        ctx.line_to(x1, 176)
        src(ctx, 'steel', 0.6)
        ctx.set_line_width(1.5)
        ctx.stroke()
    text(ctx, tr('score', lang), 390, 176, 16, fill='steel', outline=None, shadow=0)


@words
def draw_good_job(ctx, w, h, lang='en'):
    _result_card(ctx, w, h, lang, True)


@words
def draw_pass_fail(ctx, w, h, lang='en'):
    _result_card(ctx, w, h, lang, False)


@words
def draw_revive(ctx, w, h, lang='en'):
    button(ctx, w, h, tr('revive', lang), 'green', lambda c, x, y, s: icon_heart(c, x, y, s * 1.1), size=30)


# ---------------------------------------------------------------- main menu

TITLE = ['FL', 'AK', 'FR', 'ON', 'TI', 'ER']


def _hanging_plate(ctx, w, h, top=12):
    # pin ring at the top centre: the tile swings from there
    ctx.arc(w / 2, top - 4, 5.5, 0, 2 * math.pi)
    src(ctx, 'ink')
    ctx.set_line_width(4.5)
    ctx.stroke()
    ctx.arc(w / 2, top - 4, 5.5, 0, 2 * math.pi)
    src(ctx, 'grey_l')
    ctx.set_line_width(2.2)
    ctx.stroke()


def draw_titleN(ctx, w, h, n):
    _hanging_plate(ctx, w, h, 14)
    soft_shadow(ctx, lambda: rr(ctx, 5, 15, w - 10, h - 19, 14), 0, 3, 4, 0.4)
    rr(ctx, 4, 13, w - 8, h - 17, 14)
    ctx.set_source(lin(0, 13, 0, h, [(0, 'steel_l'), (0.5, 'steel'), (1, 'navy')]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(2.5)
    ctx.stroke()
    rr(ctx, 9, 18, w - 18, h - 27, 10)
    src(ctx, 'cyan', 0.7)
    ctx.set_line_width(1.5)
    ctx.stroke()
    # brushed-metal streaks
    rnd = random.Random(n)
    ctx.save()
    rr(ctx, 9, 18, w - 18, h - 27, 10)
    ctx.clip()
    for _ in range(10):
        y = rnd.uniform(20, h - 10)
        ctx.rectangle(0, y, w, rnd.uniform(0.6, 1.5))
        src(ctx, 'white', rnd.uniform(0.03, 0.08))
        ctx.fill()
    ctx.rectangle(0, 18, w, (h - 27) * 0.4)
    ctx.set_source(lin(0, 18, 0, 18 + (h - 27) * 0.4, [(0, 'white', 0.18), (1, 'white', 0.0)]))
    ctx.fill()
    ctx.restore()
    for (x, y) in [(16, 25), (w - 16, 25), (16, h - 14), (w - 16, h - 14)]:
        ctx.arc(x, y, 3, 0, 2 * math.pi)
        ctx.set_source(rad(x, y, 0, 3, [(0, 'grey_l'), (1, 'grey_d')], x - 1, y - 1))
        ctx.fill()
    text(ctx, TITLE[n - 1], w / 2, h / 2 + 8, 74, fill_grad=gold_grad, ow=4.5, maxw=w - 24, track=1)


def draw_version2(ctx, w, h):
    _hanging_plate(ctx, w, h, 11)
    rr(ctx, 3, 10, w - 6, h - 12, 6)
    ctx.set_source(lin(0, 10, 0, h, [(0, 'navy2'), (1, 'ink')]))
    ctx.fill_preserve()
    src(ctx, 'ink')
    ctx.set_line_width(2)
    ctx.stroke()
    rr(ctx, 5.5, 12.5, w - 11, h - 17, 4)
    src(ctx, 'cyan', 0.7)
    ctx.set_line_width(1)
    ctx.stroke()
    text(ctx, 'v3.63', w / 2, 19.5, 14, fill='cyan', ow=1.2, maxw=w - 12)


@words
def draw_tips(ctx, w, h, lang='en'):
    panel(ctx, 0, 0, w, h, 18)
    # a cannon aiming at a helicopter, a finger on the sky, a dotted line
    base_x, ground_y, ang = 300, 186, -22
    ctx.save()
    ctx.translate(base_x, ground_y)
    ctx.scale(0.55, 0.55)
    ctx.save()
    ctx.translate(-1, -49)
    ctx.rotate(math.radians(ang))
    ctx.translate(-14, -61.6)
    world.draw_cannonup(ctx, 28, 88)
    ctx.restore()
    ctx.translate(-56, -56)
    world.draw_cannondown(ctx, 112, 56)
    ctx.restore()
    ctx.save()
    world.heli_assembled(ctx, 212, 62, 0.6, 2)
    ctx.restore()
    mx = base_x - 0.55 * (1 + 61.6 * math.sin(math.radians(-ang)))
    my = ground_y - 0.55 * (49 + 61.6 * math.cos(math.radians(ang)))
    tx, ty = 262, 84
    src(ctx, 'cream', 0.85)
    ctx.set_dash([4, 5])
    ctx.set_line_width(2.2)
    ctx.move_to(mx, my)
    ctx.line_to(tx, ty)
    ctx.stroke()
    ctx.set_dash([])
    for r_, a in ((16, 0.35), (10, 0.6)):
        ctx.arc(tx, ty, r_, 0, 2 * math.pi)
        src(ctx, 'cyan', a)
        ctx.set_line_width(2)
        ctx.stroke()
    ctx.arc(tx, ty, 5, 0, 2 * math.pi)
    src(ctx, 'white')
    ctx.fill()
    text(ctx, tr('tips1', lang), 20, 44, 28, fill_grad=gold_grad, align='left', maxw=190, ow=3)
    text(ctx, tr('tips2', lang), 20, 92, 20, fill='white', align='left', maxw=175, ow=2)
    icon_crosshair(ctx, 60, 150, 46, 'cyan')


def draw_menu_bar(ctx, w, h):
    # Two posts standing on the ground, a sign board on top. The sprite is
    # centred at 0.3 H and turned 5 degrees; the button column (four 54-point
    # buttons, 297 points, centred at 0.35 H) lies in picture rows 40..357 once
    # the turn is undone, so the stripes sit just outside that with a margin,
    # and the board's top corner stays under the title tiles (y 424).
    top, bottom = 12, 386
    for x in (70, w - 70):
        rr(ctx, x - 9, bottom - 50, 18, h - bottom + 50, 3)
        ctx.set_source(lin(x - 9, 0, x + 9, 0, [(0, 'navy'), (0.4, 'steel_l'), (1, 'navy')]))
        ctx.fill_preserve()
        src(ctx, 'ink')
        ctx.set_line_width(2)
        ctx.stroke()
    panel(ctx, 6, top, w - 12, bottom - top, 18, alpha=0.92)
    _stripes(ctx, 22, top + 8, w - 44, 12)
    _stripes(ctx, 22, bottom - 22, w - 44, 10)
    for (x, y) in [(14, top + 40), (w - 14, top + 40), (14, bottom - 40), (w - 14, bottom - 40)]:
        ctx.arc(x, y, 3.5, 0, 2 * math.pi)
        ctx.set_source(rad(x, y, 0, 3.5, [(0, 'grey_l'), (1, 'grey_d')], x - 1, y - 1))
        ctx.fill()


def _big_button(style, icon, key):
    @words
    def fn(ctx, w, h, lang='en'):
        button(ctx, w, h, tr(key, lang), style, icon, size=30)
    return fn


draw_continue = _big_button('green', icon_play, 'continue')
draw_newgame = _big_button('orange', icon_plus, 'newgame')
draw_challenge = _big_button('red', icon_crosshair, 'challenge')
draw_moregames = _big_button('blue', icon_grid, 'moregames')


def _round_icon(style, icon):
    def fn(ctx, w, h):
        button_base(ctx, w, h, style, shape='circle')
        icon(ctx, w / 2, h / 2 - 1, 28)
    return fn


draw_facebookNormal = _round_icon('blue', icon_thumb)
draw_twitterNormal = _round_icon('blue', icon_bird)
draw_aboutus = _round_icon('steel', icon_info)
draw_shopMenuNormal = _round_icon('orange', icon_cart)


@words
def draw_exitnotice(ctx, w, h, lang='en'):
    panel(ctx, 0, 0, w, h, 20, rim='gold')
    _stripes(ctx, 20, 12, w - 40, 8)
    text(ctx, tr('exit1', lang), w / 2, 62, 34, fill_grad=gold_grad, ow=3, maxw=w - 40)
    text(ctx, tr('exit2', lang), w / 2, 104, 22, fill='cream', outline=None, shadow=0.5, maxw=w - 40)


@words
def draw_exit_yes(ctx, w, h, lang='en'):
    button(ctx, w, h, tr('yes', lang), 'red', icon_tick, size=28)


@words
def draw_exit_no(ctx, w, h, lang='en'):
    button(ctx, w, h, tr('no', lang), 'blue', icon_cross, size=28)


def draw_yellowstar(ctx, w, h):
    star(ctx, w / 2, h / 2 + 1, 10.5, 4.6, 'gold', 'ink', 1.4)


def draw_greystar(ctx, w, h):
    star(ctx, w / 2, h / 2 + 1, 10.5, 4.6, 'grey', 'ink', 1.4)


# ---------------------------------------------------------------- shop

def draw_shop_board(ctx, w, h):
    # The frame is scaled by W / its width, or H / its height on windows
    # wider than its own shape: at 1140x640 it fills a 16:9 window (W 1136
    # or 1138) and leaves 50-point bands above and below it at 960x640. The
    # well (rows 76..590) clears the price line (top ~500) and the buy button
    # (bottom 127) at both widths. The coin board sits in the top bar (rows
    # 14..76) left of the top-right bracket when the frame reaches the top.
    # translucent well where the boards slide, then a metal frame around it
    rr(ctx, 22, 76, w - 44, h - 126, 24)
    src(ctx, 'navy', 0.45)
    ctx.fill()
    rr(ctx, 22, 76, w - 44, h - 126, 24)
    src(ctx, 'cyan', 0.6)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    rr(ctx, 0, 0, w, h, 26)
    rr(ctx, 14, 14, w - 28, h - 28, 20)
    ctx.set_source(lin(0, 0, 0, h, [(0, 'steel_l'), (0.5, 'steel'), (1, 'navy')]))
    ctx.fill()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    rr(ctx, 1, 1, w - 2, h - 2, 26)
    src(ctx, 'ink')
    ctx.set_line_width(2.5)
    ctx.stroke()
    rr(ctx, 14, 14, w - 28, h - 28, 20)
    src(ctx, 'ink')
    ctx.set_line_width(2.5)
    ctx.stroke()
    rr(ctx, 17, 17, w - 34, h - 34, 18)
    src(ctx, 'cyan', 0.7)
    ctx.set_line_width(1.3)
    ctx.stroke()
    # header plate with the cart emblem, between the corner brackets
    panel(ctx, w / 2 - 90, 4, 180, 56, 16, rim='gold')
    icon_cart(ctx, w / 2 - 40, 32, 34)
    icon_coin(ctx, w / 2 + 10, 32, 24)
    icon_coin(ctx, w / 2 + 40, 32, 24)
    for (x, y, sx, sy) in [(14, 14, 1, 1), (w - 14, 14, -1, 1), (14, h - 14, 1, -1), (w - 14, h - 14, -1, -1)]:
        poly(ctx, [(x, y), (x + sx * 60, y), (x + sx * 60, y + sy * 10), (x + sx * 10, y + sy * 10),
                   (x + sx * 10, y + sy * 60), (x, y + sy * 60)])
        src(ctx, 'gold')
        ctx.fill_preserve()
        src(ctx, 'ink')
        ctx.set_line_width(1.5)
        ctx.stroke()


PRODUCTS = {
    1: [('stones', 10)], 2: [('wind', 10)], 3: [('shield', 10)], 4: [('repair', 10)],
    5: [('stones', 5), ('wind', 5)], 6: [('shield', 5), ('repair', 5)],
    7: [('stones', 5), ('wind', 5), ('shield', 5), ('repair', 5)],
    8: [('stones', 10), ('wind', 10), ('shield', 10), ('repair', 10)],
}
PROP_ICON = {
    'stones': icon_stones,
    'wind': lambda c, x, y, s: icon_wind(c, x, y, s, (0.80, 0.95, 1.0)),
    'shield': icon_shield,
    'repair': icon_repair,
}


def draw_shopboardN(ctx, w, h, n):
    rim = {7: 'orange', 8: 'gold'}.get(n, 'cyan')
    top = {5: (0.20, 0.30, 0.50), 6: (0.20, 0.30, 0.50), 7: (0.38, 0.24, 0.12), 8: (0.45, 0.34, 0.06)}.get(n, 'navy2')
    panel(ctx, 0, 0, w, h, 22, rim=rim, top=top)
    items = PRODUCTS[n]
    # a glowing pedestal behind the goods
    glow(ctx, w / 2, h * 0.48, 120, rim, 0.28)
    if len(items) == 1:
        kind, count = items[0]
        PROP_ICON[kind](ctx, w / 2, h * 0.44, 130)
        places = [(w / 2 + 70, h * 0.78)]
    elif len(items) == 2:
        for i, (kind, _) in enumerate(items):
            PROP_ICON[kind](ctx, w / 2 + (i - 0.5) * 118, h * 0.44, 92)
        places = [(w / 2 - 59 + 20, h * 0.78), (w / 2 + 59 + 20, h * 0.78)]
    else:
        places = []
        for i, (kind, _) in enumerate(items):
            x = w / 2 + (i % 2 - 0.5) * 116
            y = h * 0.29 + (i // 2) * 96
            PROP_ICON[kind](ctx, x - 14, y, 70)
            places.append((x + 36, y + 26))
    for (x, y), (_, count) in zip(places, items):
        text(ctx, 'x%d' % count, x, y, 30 if len(items) < 4 else 24, fill_grad=gold_grad, ow=3)
    if n == 8:
        for (x, y) in [(34, 34), (w - 34, 34)]:
            star(ctx, x, y, 14, 6, 'gold', 'ink', 1.5)


@words
def draw_shop_buy(ctx, w, h, lang='en'):
    button(ctx, w, h, tr('buy', lang), 'orange', icon_cart, size=32)


def draw_big_dot(ctx, w, h):
    ctx.arc(w / 2, h / 2, w / 2 - 2, 0, 2 * math.pi)
    ctx.set_source(lin(0, 0, 0, h, [(0, 'navy2'), (1, 'ink')]))
    ctx.fill_preserve()
    src(ctx, 'steel_l')
    ctx.set_line_width(2.5)
    ctx.stroke()


def draw_small_dot(ctx, w, h):
    glow(ctx, w / 2, h / 2, w / 2, 'cyan', 0.7)
    ctx.arc(w / 2, h / 2, w / 2 - 3, 0, 2 * math.pi)
    ctx.set_source(rad(w / 2, h / 2, 0, w / 2 - 3, [(0, 'white'), (1, 'cyan')], w / 2 - 1.5, h / 2 - 1.5))
    ctx.fill()


@words
def draw_morecoins(ctx, w, h, lang='en'):
    def coins(c, x, y, s):
        icon_coin(c, x - s * 0.18, y + s * 0.12, s * 0.8)
        icon_coin(c, x + s * 0.2, y - s * 0.12, s * 0.8)
    button(ctx, w, h, tr('morecoins', lang), 'orange', coins, size=28)


# ---------------------------------------------------------------- deal screen

# The cover and the column of six deal rows share their centre, 0.5 H; the
# column is 480 points high (rows 72 high, 81.6 apart) and the cover is
# stretched 1.1 in height.
DEAL_STRETCH = 1.1


def deal_rows(h):
    """Row centres in the cover's own (unstretched) pixels, from its top."""
    return [(DEAL_STRETCH * h / 2 - (240 - 36 - 81.6 * k)) / DEAL_STRETCH for k in range(6)]


def draw_dealCover(ctx, w, h):
    panel(ctx, 0, 0, w, h, 24)
    for k, y in enumerate(deal_rows(h)):
        rr(ctx, 22, y - 32, w - 44, 64, 12)
        src(ctx, 'white', 0.07 if k % 2 == 0 else 0.03)
        ctx.fill()
        # price well on the right (prices are centred at W/2 + 290 = cover x 700)
        inset(ctx, 626, y - 24, 164, 48, 10, 0.6)
        icon_money(ctx, 604, y, 22)


DEAL_ICONS = {}


def _deal_icon(ctx, cx, cy, n):
    if n == 0:
        icon_heart(ctx, cx - 4, cy + 3, 40, 'red')
        poly(ctx, [(cx + 17, cy - 20), (cx + 27, cy - 8), (cx + 21, cy - 8), (cx + 21, cy + 4), (cx + 13, cy + 4),
                   (cx + 13, cy - 8), (cx + 7, cy - 8)])
        src(ctx, 'green_l')
        ctx.fill_preserve()
        src(ctx, 'ink')
        ctx.set_line_width(1.5)
        ctx.stroke()
    elif n == 1:
        icon_heart(ctx, cx, cy + 2, 42, 'red')
        icon_plus(ctx, cx, cy + 1, 22, 'white')
    elif n in (2, 3):
        def barrel(dx, ang):
            ctx.save()
            ctx.translate(cx + dx, cy + 18)
            ctx.rotate(math.radians(ang))
            ctx.scale(0.55, 0.55)
            ctx.translate(-14, -61.6)
            world.draw_cannonup(ctx, 28, 88)
            ctx.restore()
        if n == 2:
            barrel(4, 25)
            speed_lines(ctx, cx - 8, cy - 6, 22, 3, 'gold')
        else:
            barrel(-6, 20)
            barrel(8, 20)
        ctx.save()
        ctx.translate(cx - 26, cy + 8)
        ctx.scale(0.48, 0.48)
        world.draw_cannondown(ctx, 112, 56)
        ctx.restore()
    elif n == 4:
        icon_rocket(ctx, cx + 2, cy, 52, flame=True)
    else:
        icon_rocket(ctx, cx + 8, cy - 2, 44, body=(0.3, 0.38, 0.46), stripe='cyan', flame=True)
        speed_lines(ctx, cx - 6, cy + 10, 20, 3, 'gold')


def draw_deal_button(ctx, w, h, arg):
    state, n = arg

    def paint(c):
        style = {'normal': 'steel', 'selected': 'blue', 'disabled': 'steel', 'checked': 'green'}[state]
        button_base(c, w, h, style, r=14)
        if state == 'selected':
            rr(c, 3, 3, w - 6, h - 8, 12)
            src(c, 'gold', 0.9)
            c.set_line_width(3)
            c.stroke()
        _deal_icon(c, w / 2, h / 2 - 2, n)
    if state == 'disabled':
        s = sub_draw(w * 2, h * 2, lambda c: (c.scale(2, 2), paint(c)))
        desaturate(s, 1.0, 0.62)
        ctx.save()
        ctx.scale(0.5, 0.5)
        ctx.set_source_surface(s, 0, 0)
        ctx.paint()
        ctx.restore()
        return
    paint(ctx)
    if state == 'checked':
        ctx.arc(w - 16, 16, 12, 0, 2 * math.pi)
        src(ctx, 'white')
        ctx.fill_preserve()
        src(ctx, 'ink')
        ctx.set_line_width(2)
        ctx.stroke()
        icon_tick(ctx, w - 16, 16, 18, 'green')


@words
def draw_dealN(ctx, w, h, n, lang='en'):
    text(ctx, tr('deal%d' % n, lang), 6, 19, 28, fill='white', align='left', ow=2.5, maxw=w - 12)
    text(ctx, tr('deal%db' % n, lang), 8, 44, 17, fill='cyan', outline=None, shadow=0.6, align='left', maxw=w - 14)


def draw_deal_coins(ctx, w, h):
    panel(ctx, 0, 0, w, h, 14)
    icon_money(ctx, 30, h / 2, 34)
    inset(ctx, 58, 10, w - 68, h - 20, 8)


@words
def draw_doublecoins(ctx, w, h, lang='en'):
    def x2(c, x, y, s):
        icon_coin(c, x, y, s)
        text(c, 'x2', x + s * 0.35, y + s * 0.32, s * 0.5, fill='white', ow=2)
    button(ctx, w, h, tr('double', lang), 'orange', x2, size=26)
