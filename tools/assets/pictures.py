#!/usr/bin/python3
"""Draws every picture of the game into resources/ipadhd (twice the size),
resources/ipad (full size) and resources/iphone (half size), plus the window
icon, and prints the manifest lines for them.

Sizes come from SIZES.md beside this file; the drawing functions live in
world.py (battle world) and ui.py (screens). Everything is deterministic:
fixed seeds, no clock, no environment.

    /usr/bin/python3 tools/assets/pictures.py RESOURCES_DIR [NAME ...]
"""
import os
import re
import subprocess
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import world  # noqa: E402
import ui  # noqa: E402

# Folder and scale of each picture set. The large set goes to the biggest
# screens, and to phones over a mobile link, so it is squeezed (write_small).
FOLDERS = (('ipadhd', 2.0), ('ipad', 1.0), ('iphone', 0.5))
SQUEEZED = {'ipadhd'}


def read_sizes(path=os.path.join(HERE, 'SIZES.md')):
    """Rows of every '| name | size | cn | ... |' table: {name: (w, h, cn)}."""
    out = {}
    in_table = False
    for line in open(path, encoding='utf-8'):
        line = line.strip()
        if not line.startswith('|'):
            in_table = False
            continue
        cells = [c.strip() for c in line.strip('|').split('|')]
        if cells[:2] == ['name', 'size']:
            in_table = True
            continue
        if not in_table or set(cells[0]) <= set('-'):
            continue
        m = re.fullmatch(r'(\d+)x(\d+)', cells[1])
        if not m:
            raise SystemExit('SIZES.md: bad size %r for %r' % (cells[1], cells[0]))
        w, h = int(m.group(1)), int(m.group(2))
        if w % 2 or h % 2:
            raise SystemExit('SIZES.md: %s has an odd size; the half-size copy would not be exact' % cells[0])
        cn = cells[2] == 'yes'
        for name in expand(cells[0]):
            if name in out:
                raise SystemExit('SIZES.md: %s listed twice' % name)
            out[name] = (w, h, cn)
    return out


def expand(cell):
    m = re.fullmatch(r'(\S*%d\S*) \((\d+)\.\.(\d+)\)', cell)
    if m:
        return [m.group(1) % i for i in range(int(m.group(2)), int(m.group(3)) + 1)]
    m = re.fullmatch(r'(\D*)(\d+)(\S*) \.\. (\D*)(\d+)(\S*)', cell)
    if m:
        return ['%s%d%s' % (m.group(1), i, m.group(3)) for i in range(int(m.group(2)), int(m.group(5)) + 1)]
    return [cell]


def drawer(name):
    stem = name[:-4]
    for mod in (world, ui):
        fn = getattr(mod, 'draw_' + stem, None)
        if fn:
            return fn, None
    m = re.fullmatch(r'(deal(?:Normal|Selected|Disabled|Checked))(\d)', stem)
    if m:
        return ui.draw_deal_button, (m.group(1)[4:].lower(), int(m.group(2)))
    m = re.fullmatch(r'(title|shopboard|deal_)(\d)', stem)
    if m:
        return getattr(ui, 'draw_' + m.group(1).rstrip('_') + 'N'), int(m.group(2))
    raise SystemExit('no drawing for %s' % name)


def render(name, w, h, scale, lang):
    fn, arg = drawer(name)
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(round(w * scale)), int(round(h * scale)))
    ctx = cairo.Context(surf)
    ctx.scale(scale, scale)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    kwargs = {}
    if getattr(fn, 'has_words', False):
        kwargs['lang'] = lang
    if arg is None:
        fn(ctx, w, h, **kwargs)
    else:
        fn(ctx, w, h, arg, **kwargs)
    surf.flush()
    return surf


def write_png(surf, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    surf.write_to_png(path)


def squeeze(paths):
    """Makes the pictures at `paths` small in place: pngquant's palette of at
    most 256 colours with alpha (skipped for a picture it cannot hold at
    quality 85), then zopflipng's lossless recompression. Both are
    deterministic, and their output is an ordinary 8-bit palette PNG that
    libpng and stb_image read. Runs six at a time."""
    def run_all(make_cmd):
        procs = []
        for p in paths:
            procs.append(subprocess.Popen(make_cmd(p), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            if len(procs) >= 6:
                procs.pop(0).wait()
        return [q.wait() for q in procs]
    # Exit status 99: the quality floor was not met, the picture stays as drawn.
    run_all(lambda p: ['pngquant', '--quality', '85-98', '--speed', '1', '--strip', '--force',
                       '--skip-if-larger', '--ext', '.png', p])
    run_all(lambda p: ['zopflipng', '-y', '--iterations=15', '--filters=0me', p, p])


# The page's icons: name, pixels, maskable (host/web/manifest.webmanifest
# names the same files).
WEB_ICONS = [('icon-192.png', 192, False), ('icon-512.png', 512, False), ('icon-maskable-512.png', 512, True)]


def main():
    squeeze_web = []
    res = sys.argv[1]
    only = set(sys.argv[2:])
    sizes = read_sizes()
    manifest = []
    squeezed = []
    for name in sorted(sizes, key=str.lower):
        w, h, cn = sizes[name]
        variants = [(name, 'en')]
        if cn:
            variants.append((name[:-4] + '-cn.png', 'cn'))
        for out_name, lang in variants:
            if not only or name in only:
                for folder, scale in FOLDERS:
                    path = os.path.join(res, folder, out_name)
                    write_png(render(name, w, h, scale, lang), path)
                    if folder in SQUEEZED:
                        squeezed.append(path)
            manifest.append('%s %s %dx%d' % (out_name, ','.join(f for f, _ in FOLDERS), w, h))
    squeeze(squeezed)
    # The window icon: 60 points at 3x, outside the picture folders.
    if not only or 'icon.png' in only:
        surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, 180, 180)
        ctx = cairo.Context(surf)
        ctx.scale(1.5, 1.5)
        ui.draw_icon(ctx, 120, 120)
        write_png(surf, os.path.join(res, 'icons', 'Icon-60@3x.png'))
        # The web page's icons (host/web/icons, beside the page, not in the
        # game's resources): what a browser's install and Android's
        # launcher ask for, from the same drawing.
        web = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'host', 'web', 'icons')
        for name, size, maskable in WEB_ICONS:
            surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
            ui.draw_icon(cairo.Context(surf), size, size, maskable)
            write_png(surf, os.path.join(web, name))
            squeeze_web.append(os.path.join(web, name))
        squeeze(squeeze_web)
    manifest.append('icons/Icon-60@3x.png . 180x180')
    print('\n'.join(manifest))


if __name__ == '__main__':
    main()
