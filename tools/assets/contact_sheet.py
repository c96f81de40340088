#!/usr/bin/python3
"""Draws every picture of resources/MANIFEST on one PNG with its name, for
reviewing the whole set at a glance: the ipad pictures, the helicopter, pilot
and cannon assembled as the game places their parts, and the Chinese twins.

    /usr/bin/python3 tools/assets/contact_sheet.py [RESOURCES_DIR] [OUT.png] [--cn]

Defaults: resources/ beside the tools folder, build/contact_sheet.png.
With --cn the sheet shows every -cn twin instead of a sample of them; with
--screens the screen mock-ups at the top are also written at full size to
a screens/ folder beside the sheet.
"""
import math
import os
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.dirname(os.path.dirname(HERE))

SHEET_W = 2200
MAX_W = 420          # wider pictures are shown scaled down
MAX_H = 260
PAD = 14
LABEL_H = 18
CN_SAMPLE = ('paused-cn.png', 'continue-cn.png', 'good_job-cn.png', 'deal_4-cn.png', 'tips-cn.png',
             'exitnotice-cn.png', 'shop_buy-cn.png', 'resumeNormal-cn.png')


def load(path):
    return cairo.ImageSurface.create_from_png(path)


def read_manifest(res):
    rows = []
    for line in open(os.path.join(res, 'MANIFEST'), encoding='utf-8'):
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        name, folders, size = line.split()
        rows.append((name, folders.split(','), size))
    return rows


def checker(ctx, x, y, w, h):
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    s = 8
    for j in range(int(h / s) + 1):
        for i in range(int(w / s) + 1):
            ctx.rectangle(x + i * s, y + j * s, s, s)
            g = 0.78 if (i + j) % 2 else 0.86
            ctx.set_source_rgb(g, g, g)
            ctx.fill()
    ctx.restore()


def assembled_helicopter(res):
    """The node as the game builds it: 150.72 x 49.92, parts by fractions of 960 x 640."""
    W, H = 260, 110
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    ctx = cairo.Context(surf)
    ox, oy = 50, 80          # node origin (bottom-left) in sheet pixels, y down
    body = load(os.path.join(res, 'ipad', 'helibody.png'))
    hb = body.get_height()

    def put(name, px, py, ax, ay, alpha=1.0, rot=0.0):
        img = load(os.path.join(res, 'ipad', name))
        w, h = img.get_width(), img.get_height()
        ctx.save()
        ctx.translate(ox + px, oy - py)
        ctx.rotate(math.radians(rot))
        ctx.set_source_surface(img, -ax * w, -(1 - ay) * h)
        ctx.paint_with_alpha(alpha)
        ctx.restore()
    put('heligun.png', 115.2, 10.24, 0, 1, rot=20)
    put('helipropeller.png', 8.64, 38.4, 0.5, 0.5)
    put('helibody.png', 0, 0, 0, 0)
    put('helibladel.png', 96, hb - 5.12, 1, 0, 100 / 255)
    put('heliblader.png', 97.92, hb - 5.12, 0, 0, 64 / 255)
    put('helibladel.png', 96, hb - 5.12, 1, 0)
    put('heliblader.png', 97.92, hb - 5.12, 0, 0)
    for x, n in ((23.52, 'redStar.png'), (31.968, 'star.png'), (40.416, 'star.png')):
        put(n, x, 14.72, 0.5, 0.5)
    ctx.rectangle(ox, oy - 49.92, 150.72, 49.92)
    ctx.set_source_rgba(1, 0, 0, 0.5)
    ctx.set_line_width(0.5)
    ctx.stroke()
    return surf


def assembled_pilot(res):
    """Parts at their body offsets (points, y up from the torso centre)."""
    W, H = 60, 60
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    ctx = cairo.Context(surf)
    cx, cy = 30, 30
    for name, dx, dy in (('parmleft1.png', -6, -4), ('parmright1.png', -2.5, -14), ('plegright1.png', 2.5, -14),
                         ('pbody1.png', 0, 0), ('phead1.png', 0, 13.5), ('parmright1.png', 6, -4)):
        img = load(os.path.join(res, 'ipad', name))
        ctx.set_source_surface(img, cx + dx - img.get_width() / 2, cy - dy - img.get_height() / 2)
        ctx.paint()
    return surf


def assembled_cannon(res):
    W, H = 200, 150
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    ctx = cairo.Context(surf)
    ground = 130
    base = load(os.path.join(res, 'ipad', 'cannondown.png'))
    up = load(os.path.join(res, 'ipad', 'cannonup.png'))
    bx, by = 100, ground - base.get_height() / 2          # base centre
    px, py = bx - 1, ground - (base.get_height() / 2 + 0.033 * 640) - base.get_height() / 2 + base.get_height() / 2
    px, py = bx - 1, ground - base.get_height() / 2 - 0.033 * 640
    ctx.save()
    ctx.translate(px, py)
    ctx.rotate(math.radians(-45))
    ctx.set_source_surface(up, -0.5 * up.get_width(), -(1 - 0.3) * up.get_height())
    ctx.paint()
    ctx.restore()
    ctx.set_source_surface(base, bx - base.get_width() / 2, by - base.get_height() / 2)
    ctx.paint()
    sh = load(os.path.join(res, 'ipad', 'cannonshield.png'))
    ctx.set_source_surface(sh, bx - sh.get_width() / 2, ground - sh.get_height())
    ctx.paint_with_alpha(160 / 255)
    ctx.rectangle(0, ground, W, 1)
    ctx.set_source_rgba(0.3, 0.2, 0.1, 0.8)
    ctx.fill()
    return surf


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    all_cn = '--cn' in sys.argv
    res = args[0] if args else os.path.join(ROOT, 'resources')
    out = args[1] if len(args) > 1 else os.path.join(ROOT, 'build', 'contact_sheet.png')
    rows = read_manifest(res)
    items = []
    import mocks
    screens_dir = None
    if '--screens' in sys.argv:
        screens_dir = os.path.join(os.path.dirname(os.path.abspath(out)), 'screens')
        os.makedirs(screens_dir, exist_ok=True)
    for title, fn in mocks.SCREENS:
        for lang in ('en', 'cn') if title in ('main menu', 'deal screen', 'pause overlay') else ('en',):
            surf = fn(res, lang)
            if screens_dir:
                surf.write_to_png(os.path.join(screens_dir, '%s-%s.png' % (title.replace(' ', '_'), lang)))
            items.append(('screen mock: %s%s' % (title, ' (Chinese)' if lang == 'cn' else ''), surf, 0.5))
    items.append(('helicopter, assembled', assembled_helicopter(res), 2.0))
    items.append(('pilot, assembled', assembled_pilot(res), 3.0))
    items.append(('cannon + shield, assembled', assembled_cannon(res), 1.5))
    for name, folders, size in rows:
        if not name.endswith('.png'):
            continue
        if name.endswith('-cn.png') and not all_cn and name not in CN_SAMPLE:
            continue
        folder = 'ipad' if 'ipad' in folders else '.'
        path = os.path.join(res, folder, name)
        img = load(path)
        w, h = img.get_width(), img.get_height()
        zoom = 1.0
        if w < 40 and h < 40:
            zoom = 3.0
        elif w < 90 and h < 90:
            zoom = 2.0
        zoom = min(zoom, MAX_W / w, MAX_H / h) if (w > MAX_W or h > MAX_H) else zoom
        items.append(('%s %s' % (name, size), img, zoom))
    # shelf layout
    placed = []
    x, y, shelf = PAD, PAD + 40, 0
    for label, img, zoom in items:
        w = max(img.get_width() * zoom, 110)
        h = img.get_height() * zoom + LABEL_H
        if x + w > SHEET_W - PAD:
            x, y, shelf = PAD, y + shelf + PAD, 0
        placed.append((x, y, label, img, zoom))
        x += w + PAD
        shelf = max(shelf, h)
    total_h = int(y + shelf + PAD)
    sheet = cairo.ImageSurface(cairo.FORMAT_RGB24, SHEET_W, total_h)
    ctx = cairo.Context(sheet)
    ctx.set_source_rgb(0.93, 0.93, 0.93)
    ctx.paint()
    ctx.select_font_face('Play', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(24)
    ctx.set_source_rgb(0.1, 0.1, 0.1)
    ctx.move_to(PAD, 34)
    ctx.show_text('Flak Frontier asset sheet: %d manifest entries (ipad pictures; sizes in points)' % len(rows))
    ctx.set_font_size(12)
    for x, y, label, img, zoom in placed:
        w, h = img.get_width() * zoom, img.get_height() * zoom
        checker(ctx, x, y, w, h)
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(zoom, zoom)
        ctx.set_source_surface(img, 0, 0)
        ctx.get_source().set_filter(cairo.FILTER_GOOD)
        ctx.paint()
        ctx.restore()
        ctx.set_source_rgb(0.1, 0.1, 0.1)
        ctx.move_to(x, y + h + 13)
        ctx.show_text(label + ('  (x%g)' % zoom if zoom != 1 else ''))
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    sheet.write_to_png(out)
    print(out)


if __name__ == '__main__':
    main()
