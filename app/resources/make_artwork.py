#!/usr/bin/env python3
"""Draws the installer's artwork and writes it beside this script.

    python3 app/resources/make_artwork.py

Writes program.ico (32 x 32, 16 colours, with its transparency mask), the
side banners banner_standard_16.bmp, banner_standard_24.bmp and
banner_le_16.bmp, and watermark_24.bmp. Everything is drawn here from
shapes, gradients and a small pixel font, so the files can be rebuilt at
any time and come out byte for byte the same. Standard library only.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------
# Pixel font: capitals, digits and the few Czech capitals the artwork uses.
# Every glyph is 7 cells high; rows above the first (accents) are listed
# under ACCENTS and drawn into the line spacing above the letter.

FONT = {
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'B': ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    'C': [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    'D': ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'F': ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    'G': [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    'H': ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'I': ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    'J': ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    'K': ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'M': ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    'N': ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'Q': [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'U': ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'V': ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    'W': ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    'X': ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    'Y': ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    'Z': ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    '0': [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    '1': ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    '2': [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    '3': ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    '4': ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    '5': ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    '6': ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    '7': ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    '8': [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    '9': [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    ' ': ["...", "...", "...", "...", "...", "...", "..."],
    '.': ["..", "..", "..", "..", "..", "..", "#."],
    ',': ["..", "..", "..", "..", "..", "#.", "#."],
    '-': ["....", "....", "....", "####", "....", "....", "...."],
}
# Accented capitals: (base letter, accent rows drawn above the letter).
ACCENTS = {
    'Č': ('C', [".#.#.", "..#.."]),
    'Š': ('S', [".#.#.", "..#.."]),
    'Ě': ('E', [".#.#.", "..#.."]),
    'Á': ('A', ["...#.", "..#.."]),
    'Í': ('I', ["..#", ".#."]),
}


def glyph(ch):
    """Returns (rows, accent rows) of a character."""
    if ch in ACCENTS:
        base, accent = ACCENTS[ch]
        return FONT[base], accent
    return FONT[ch], []


def text_width(text, scale, tracking=1):
    """Width in pixels of a line of text: glyph cells plus tracking cells between glyphs."""
    cells = sum(len(glyph(ch)[0][0]) for ch in text) + tracking * (len(text) - 1)
    return cells * scale


# ---------------------------------------------------------------------------
# Raster: coverage masks with exact horizontal and sampled vertical coverage,
# painted onto a floating-point RGB canvas.

SUBROWS = 8


class Mask:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.d = [0.0] * (w * h)

    def _span(self, py, xa, xb, wgt):
        xa, xb = max(xa, 0.0), min(xb, float(self.w))
        if xb <= xa:
            return
        d, row = self.d, py * self.w
        ia, ib = int(math.floor(xa)), int(math.floor(xb))
        if ia == ib:
            d[row + ia] += (xb - xa) * wgt
            return
        d[row + ia] += (ia + 1 - xa) * wgt
        for x in range(ia + 1, ib):
            d[row + x] += wgt
        if ib < self.w:
            d[row + ib] += (xb - ib) * wgt

    def rect(self, x0, y0, x1, y1, wgt=1.0):
        """Adds an axis-aligned rectangle with exact area coverage."""
        for py in range(max(0, int(math.floor(y0))), min(self.h, int(math.ceil(y1)))):
            cover = min(y1, py + 1) - max(y0, py)
            if cover > 0:
                self._span(py, x0, x1, cover * wgt)
        return self

    def polygon(self, pts, wgt=1.0):
        """Adds a polygon (even-odd rule)."""
        ys = [p[1] for p in pts]
        edges = []
        for i, (x0, y0) in enumerate(pts):
            x1, y1 = pts[(i + 1) % len(pts)]
            if y0 != y1:
                edges.append((x0, y0, x1, y1))
        for py in range(max(0, int(math.floor(min(ys)))), min(self.h, int(math.ceil(max(ys))))):
            for s in range(SUBROWS):
                sy = py + (s + 0.5) / SUBROWS
                xs = sorted(x0 + (sy - y0) * (x1 - x0) / (y1 - y0)
                            for x0, y0, x1, y1 in edges
                            if (y0 <= sy < y1) or (y1 <= sy < y0))
                for i in range(0, len(xs) - 1, 2):
                    self._span(py, xs[i], xs[i + 1], wgt / SUBROWS)
        return self

    def ellipse(self, cx, cy, rx, ry, wgt=1.0, steps=72):
        pts = [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps))
               for i in range(steps)]
        return self.polygon(pts, wgt)

    def round_rect(self, x0, y0, x1, y1, r, wgt=1.0):
        pts = []
        for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
            for i in range(7):
                a = math.radians(a0 + 15 * i)
                pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        return self.polygon(pts, wgt)

    def text(self, text, x, y, scale, tracking=1, transform=None, bridges=False):
        """Adds a line of text whose top-left cell corner is (x, y).

        With a transform (u, v) -> (x, y) the cells become quadrilaterals, so text can
        be rotated; otherwise they are exact rectangles. With bridges, two cells that
        meet only at a corner are joined by a diamond over that corner, so diagonal
        strokes stay whole when the text is smoothed."""
        u = 0.0
        for ch in text:
            rows, accent = glyph(ch)
            cells = [(c, r) for r, line in enumerate(rows) for c, v in enumerate(line) if v == '#']
            cells += [(c, r - len(accent) - 1) for r, line in enumerate(accent) for c, v in enumerate(line) if v == '#']
            def place(pu, pv):
                px, py = x + u + pu * scale, y + pv * scale
                return transform(px, py) if transform is not None else (px, py)

            for c, r in cells:
                if transform is None:
                    self.rect(x + u + c * scale, y + r * scale, x + u + (c + 1) * scale, y + (r + 1) * scale)
                else:
                    self.polygon([place(c, r), place(c + 1, r), place(c + 1, r + 1), place(c, r + 1)])
            if bridges:
                on = set(cells)
                for c, r in cells:
                    for dc in (-1, 1):
                        # A diagonal neighbour below, with both cells between them empty.
                        if (c + dc, r + 1) in on and (c + dc, r) not in on and (c, r + 1) not in on:
                            kc = c + max(dc, 0)
                            self.polygon([place(kc, r), place(kc + 1, r + 1), place(kc, r + 2), place(kc - 1, r + 1)])
            u += (len(rows[0]) + tracking) * scale
        return self

    def smooth_text(self, text, x, y, scale, tracking=1, transform=None, roundness=0.7):
        """Adds a line of large text with its pixel steps rounded off.

        The cells are drawn four times finer, blurred and cut at half height, which
        rounds the outer corners and fills the inner ones, then averaged back down."""
        ss = 4
        width = text_width(text, scale, tracking)
        top = -3.0 * scale if any(ch in ACCENTS for ch in text) else 0.0
        corners = [(x - scale, y + top - scale), (x + width + scale, y + top - scale),
                   (x + width + scale, y + 8 * scale), (x - scale, y + 8 * scale)]
        if transform is not None:
            corners = [transform(u, v) for u, v in corners]
        bx = max(0, int(math.floor(min(p[0] for p in corners))))
        by = max(0, int(math.floor(min(p[1] for p in corners))))
        bw = min(self.w, int(math.ceil(max(p[0] for p in corners)))) - bx
        bh = min(self.h, int(math.ceil(max(p[1] for p in corners)))) - by
        if bw <= 0 or bh <= 0:
            return self

        def fine(u, v):
            px, py = transform(u, v) if transform is not None else (u, v)
            return ((px - bx) * ss, (py - by) * ss)

        big = Mask(bw * ss, bh * ss).text(text, x, y, scale, tracking, transform=fine, bridges=True)
        big = big.blurred(max(1, int(round(scale * ss * roundness / 2.0))), passes=2)
        for py in range(bh):
            for px in range(bw):
                acc = 0
                for sy in range(ss):
                    row = (py * ss + sy) * big.w + px * ss
                    for sx in range(ss):
                        if big.d[row + sx] >= 0.5:
                            acc += 1
                self.d[(by + py) * self.w + bx + px] += acc / float(ss * ss)
        return self

    def blurred(self, radius, passes=3):
        """A soft copy of the mask (repeated box blur), for glows and shadows."""
        out = Mask(self.w, self.h)
        d = [min(1.0, v) for v in self.d]
        w, h = self.w, self.h
        n = 2 * radius + 1
        for _ in range(passes):
            d = _box_rows(d, w, h, radius, n)
            d = _transpose(_box_rows(_transpose(d, w, h), h, w, radius, n), h, w)
        out.d = d
        return out


def _box_rows(d, w, h, radius, n):
    """Running-sum box filter along each row; the edge pixels repeat beyond the border."""
    out = [0.0] * (w * h)
    for y in range(h):
        row = d[y * w:(y + 1) * w]
        acc = row[0] * (radius + 1) + sum(row[min(w - 1, k)] for k in range(1, radius + 1))
        base = y * w
        for x in range(w):
            out[base + x] = acc / n
            acc += row[min(w - 1, x + radius + 1)] - row[max(0, x - radius)]
    return out


def _transpose(d, w, h):
    return [d[y * w + x] for x in range(w) for y in range(h)]


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def rgb(hexstr):
    v = int(hexstr.lstrip('#'), 16)
    return (float(v >> 16), float((v >> 8) & 255), float(v & 255))


def ramp(stops, t):
    """Colour at t along a list of (position, colour) stops."""
    t = min(max(t, stops[0][0]), stops[-1][0])
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0)
    return stops[-1][1]


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


class Canvas:
    def __init__(self, w, h, fill=(255.0, 255.0, 255.0)):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    def mask(self):
        return Mask(self.w, self.h)

    def shade(self, fn, x0=0, y0=0, x1=None, y1=None):
        """Sets every pixel of a rectangle to fn(x, y)."""
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.px[y * self.w + x] = fn(x, y)

    def paint(self, mask, colour, alpha=1.0):
        """Blends a colour (or a function of x, y) through a mask."""
        w = self.w
        for i, m in enumerate(mask.d):
            if m <= 0.0:
                continue
            a = min(1.0, m) * alpha
            c = colour(i % w, i // w) if callable(colour) else colour
            self.px[i] = mix(self.px[i], c, a)

    def paste(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                self.px[(y0 + y) * self.w + x0 + x] = other.px[y * other.w + x]

    def get(self, x, y):
        return self.px[y * self.w + x]


# ---------------------------------------------------------------------------
# Pieces of the pictures.

NAVY_TOP = rgb('#0b2447')
NAVY_BOTTOM = rgb('#1d4f8c')
GOLD = rgb('#f2b632')
GOLD_LIGHT = rgb('#ffe08a')
CZ_RED = rgb('#d7141a')
CZ_BLUE = rgb('#11457e')
WHITE = (255.0, 255.0, 255.0)
BLACK = (0.0, 0.0, 0.0)
INK = rgb('#2b3440')
MAKER_RED = rgb('#c4161c')
VENDOR_BLUE = rgb('#1d4f8c')


def centred_text(m, text, cx, y, scale, tracking=1, smooth=False):
    x = cx - text_width(text, scale, tracking) / 2.0
    if smooth:
        return m.smooth_text(text, x, y, scale, tracking)
    return m.text(text, x, y, scale, tracking)


def clipped(m, clip):
    """The mask m limited to the shape clip."""
    m.d = [min(min(1.0, a), min(1.0, b)) for a, b in zip(m.d, clip.d)]
    return m


def draw_header(c, height):
    """Product branding on a deep blue field: the name over a large golden 8."""
    w = c.w
    c.shade(lambda x, y: mix(NAVY_TOP, NAVY_BOTTOM, y / (height - 1.0)), 0, 0, w, height)
    # A soft light from the upper right keeps the field from looking flat.
    glow = c.mask().ellipse(w * 0.85, -6, w * 0.75, height * 0.8)
    c.paint(glow.blurred(6), rgb('#4f86c6'), 0.35)

    name = centred_text(c.mask(), "MERAKO", w / 2.0, 10, 2, 1)
    c.paint(name.blurred(1), BLACK, 0.35)
    c.paint(name, WHITE)

    eight = centred_text(c.mask(), "8", w / 2.0, 31, 4, 0, smooth=True)
    c.paint(eight.blurred(2), BLACK, 0.45)
    c.paint(eight, lambda x, y: ramp([(31, GOLD_LIGHT), (59, GOLD)], y))
    # A thin golden rule closes the header.
    c.paint(c.mask().rect(0, height - 2, w, height), GOLD)


def draw_czech_flag(c, x0, y0, fw, fh, wave):
    """A gently waving Czech flag: white over red, blue wedge from the hoist."""
    def warp(u, v):
        return (x0 + u, y0 + v + wave * math.sin(u / fw * 2 * math.pi))

    def quad(u0, v0, u1, v1, steps=12):
        top = [warp(u0 + (u1 - u0) * i / steps, v0) for i in range(steps + 1)]
        bottom = [warp(u1 - (u1 - u0) * i / steps, v1) for i in range(steps + 1)]
        return top + bottom

    shadow = c.mask().polygon(quad(1.5, 1.5, fw + 1.5, fh + 1.5))
    c.paint(shadow.blurred(1), BLACK, 0.25)
    c.paint(c.mask().polygon(quad(0, 0, fw, fh / 2.0)), WHITE)
    c.paint(c.mask().polygon(quad(0, fh / 2.0, fw, fh)), CZ_RED)
    c.paint(c.mask().polygon([warp(0, 0), warp(fw / 2.0, fh / 2.0), warp(0, fh)]), CZ_BLUE)
    # Light and shade along the folds.
    fold = c.mask().polygon(quad(0, 0, fw, fh))
    for i, v in enumerate(fold.d):
        if v > 0:
            k = 0.12 * math.cos((i % c.w - x0) / fw * 2 * math.pi + 0.6)
            c.px[i] = mix(c.px[i], WHITE if k > 0 else BLACK, abs(k) * min(1.0, v))
    # The pole.
    c.paint(c.mask().rect(x0 - 2, y0 - 2, x0, y0 + fh + 6), rgb('#6b6f76'))


def draw_language_band(c, y0, height):
    w = c.w
    c.shade(lambda x, y: ramp([(y0, rgb('#ffffff')), (y0 + height, rgb('#e9edf2'))], y), 0, y0, w, y0 + height)
    draw_czech_flag(c, 14, y0 + 7, 30, 20, 1.6)
    c.paint(c.mask().text("CZ", 54, y0 + 7, 2, 1), CZ_BLUE)
    c.paint(c.mask().text("ČEŠTINA", 54, y0 + 25, 1, 1), INK)


def landscape(w, h):
    """A mountain lake at golden hour: sky, sun, two ranges, forest, water, meadow."""
    p = Canvas(w, h)
    horizon = int(h * 0.58)
    sun = (w * 0.70, horizon - 31.0)
    sky = [(0, rgb('#2f5f9e')), (0.45, rgb('#7fb0dd')), (0.8, rgb('#f3d3a0')), (1.0, rgb('#ffd98f'))]

    def sky_at(x, y):
        base = ramp(sky, y / float(horizon))
        d = math.hypot(x - sun[0], (y - sun[1]) * 1.2)
        return mix(base, rgb('#fff1c9'), min(1.0, math.exp(-d / 14.0) * 0.95))

    p.shade(sky_at, 0, 0, w, horizon + 1)
    p.paint(p.mask().ellipse(sun[0], sun[1], 4.5, 4.5).blurred(1), rgb('#fffbea'))

    # Long, thin evening clouds.
    clouds = p.mask()
    for cx, cy, rx, ry in ((w * 0.22, 10, 24, 2.2), (w * 0.38, 15, 18, 1.6), (w * 0.9, 8, 20, 1.8)):
        clouds.ellipse(cx, cy, rx, ry)
    p.paint(clouds.blurred(1), rgb('#fff4e0'), 0.6)

    def ridge(base, parts, colour_top, colour_bottom, snow=None):
        pts = [(-1.0, float(h))]
        for i in range(w * 2 + 3):
            x = i / 2.0 - 1
            pts.append((x, base + sum(a * math.sin(f * x + ph) for a, f, ph in parts)))
        pts.append((w + 1.0, float(h)))
        top = min(y for _, y in pts)
        m = p.mask().polygon(pts)
        p.paint(m, lambda x, y: mix(colour_top, colour_bottom, smoothstep(top, horizon, y)))
        if snow:
            line = top + snow
            caps = clipped(p.mask().rect(0, top - 1, w, line), m)
            p.paint(caps, lambda x, y: mix(rgb('#ffffff'), colour_top, smoothstep(top, line, y)), 0.75)

    ridge(horizon - 17, [(6, 0.075, 0.9), (2.4, 0.19, 1.9), (0.8, 0.53, 0.7)], rgb('#95a5c8'), rgb('#cfcbd6'), snow=4.5)
    ridge(horizon - 7, [(4, 0.1, 2.5), (1.8, 0.27, 0.3), (0.5, 0.8, 1.1)], rgb('#607497'), rgb('#8ea2b9'))

    # A dark line of spruce along the far shore.
    forest = p.mask().rect(0, horizon - 2, w, horizon + 1)
    for i in range(w // 3 + 2):
        x = i * 3.0 + 1.5 * math.sin(i * 2.3)
        tall = 3.0 + 2.5 * (0.5 + 0.5 * math.sin(i * 0.9 + 0.4)) + 1.2 * math.sin(i * 3.7)
        forest.polygon([(x - 1.6, horizon), (x, horizon - 1 - tall), (x + 1.6, horizon)])
    p.paint(forest, rgb('#2d4b3a'))

    # Water: the scene above the shore, mirrored, darkened and rippled.
    shore = horizon + 1
    water_end = int(h * 0.86)
    for y in range(shore, water_end):
        depth = (y - shore) / float(water_end - shore)
        src_y = max(0, 2 * shore - y - 1)
        for x in range(w):
            ripple = 0.5 + 0.5 * math.sin(y * 1.9 + math.sin(x * 0.23 + y * 0.7) * 1.4)
            col = mix(p.get(x, src_y), rgb('#3b6a94'), 0.22 + 0.38 * depth)
            p.px[y * w + x] = mix(col, WHITE, 0.09 * ripple * (1 - depth))
    # The sun's path across the water.
    path = p.mask()
    for y in range(shore + 1, water_end, 2):
        half = 1.5 + (y - shore) * 0.3
        path.rect(sun[0] - half, y, sun[0] + half, y + 1)
    p.paint(path.blurred(1), rgb('#ffe7b0'), 0.5)

    # Meadow in the foreground, lit from the left.
    meadow = [(-1.0, float(h))]
    for i in range(w + 3):
        x = i - 1.0
        meadow.append((x, water_end - 2 + 4 * math.sin(x * 0.045 + 0.3) + 1.2 * math.sin(x * 0.17)))
    meadow.append((w + 1.0, float(h)))
    p.paint(p.mask().polygon(meadow),
            lambda x, y: mix(rgb('#8cbc55'), rgb('#3f6f31'), smoothstep(water_end - 8, h, y) * 0.65 + x / w * 0.35))
    return p


def draw_photo(c, y0, height, margin):
    """The photograph, set in a thin white mount with a soft shadow."""
    w = c.w - 2 * margin
    shadow = c.mask().rect(margin, y0 + 1, margin + w + 2, y0 + height + 4)
    c.paint(shadow.blurred(1), BLACK, 0.25)
    c.paint(c.mask().rect(margin - 2, y0 - 2, margin + w + 2, y0 + height + 2), WHITE)
    c.paste(landscape(w, height), margin, y0)


def maker_emblem(m_tile, m_dunes, x0, y0, size):
    """DUNVEL's emblem: a rounded square with two white dunes rising to the right."""
    m_tile.round_rect(x0, y0, x0 + size, y0 + size, size * 0.22)
    steps = 48
    for base, amp, thick in ((0.80, 0.30, 0.14), (0.52, 0.22, 0.10)):
        top, bottom = [], []
        for i in range(steps + 1):
            u = i / float(steps)
            bump = amp * math.sin(math.pi * u ** 1.4)
            top.append((x0 + u * size, y0 + (base - bump) * size))
            bottom.append((x0 + u * size, y0 + (base - bump + thick * (0.4 + 0.6 * math.sin(math.pi * u))) * size))
        m_dunes.polygon(top + bottom[::-1])
    return clipped(m_dunes, m_tile)


def draw_maker_mark(c, cx, y):
    """DUNVEL: the emblem, then the name."""
    total = 14 + 5 + text_width("DUNVEL", 2, 1)
    x0 = round(cx - total / 2.0)
    tile, dunes = c.mask(), c.mask()
    maker_emblem(tile, dunes, x0, y, 14)
    c.paint(tile, lambda px, py: mix(rgb('#e2363c'), rgb('#a30f14'), (py - y) / 14.0))
    c.paint(dunes, WHITE)
    c.paint(c.mask().text("DUNVEL", x0 + 19, y, 2, 1), INK)


def draw_vendor_mark(c, cx, y):
    """Tolvarin: the name in spaced capitals over a short blue rule."""
    name = "TOLVARIN"
    c.paint(centred_text(c.mask(), name, cx, y, 1, 2), VENDOR_BLUE)
    half = text_width(name, 1, 2) / 2.0
    c.paint(c.mask().rect(cx - half, y + 10, cx + half, y + 11), VENDOR_BLUE, 0.6)
    c.paint(c.mask().rect(cx - 6, y + 10, cx + 6, y + 11), GOLD)


def draw_footer(c, y0):
    w, h = c.w, c.h
    c.shade(lambda x, y: ramp([(y0, rgb('#f4f6f9')), (h, rgb('#dde3ea'))], y), 0, y0, w, h)
    c.paint(c.mask().rect(10, y0 + 31, w - 10, y0 + 32), rgb('#b9c3cf'))
    draw_maker_mark(c, w / 2.0, y0 + 10)
    draw_vendor_mark(c, w / 2.0, y0 + 41)


def standard_banner():
    c = Canvas(118, 259)
    draw_header(c, 70)
    draw_language_band(c, 70, 38)
    c.shade(lambda x, y: ramp([(108, rgb('#e9edf2')), (200, rgb('#f4f6f9'))], y), 0, 108, c.w, 200)
    draw_photo(c, 110, 84, 6)
    draw_footer(c, 200)
    return c


def le_banner():
    c = Canvas(120, 260)
    draw_header(c, 70)
    mid_top, mid_bottom = 70, 200
    c.shade(lambda x, y: ramp([(mid_top, rgb('#ffffff')), (mid_bottom, rgb('#e6ebf1'))], y), 0, mid_top, c.w, mid_bottom)
    cx, cy = c.w / 2.0, 134.0
    ring = c.mask().ellipse(cx, cy, 50, 50)
    inner = c.mask().ellipse(cx, cy, 46, 46)
    c.paint(ring.blurred(2), BLACK, 0.12)
    c.paint(ring, lambda x, y: mix(NAVY_BOTTOM, NAVY_TOP, (y - cy + 50) / 100.0))
    c.paint(inner, lambda x, y: mix(rgb('#2a64a8'), NAVY_TOP, (y - cy + 46) / 92.0))
    highlight = clipped(c.mask().ellipse(cx - 8, cy - 26, 34, 16), inner)
    c.paint(highlight.blurred(3), WHITE, 0.18)
    le = centred_text(c.mask(), "LE", cx, cy - 24, 6, 1, smooth=True)
    c.paint(le.blurred(2), BLACK, 0.45)
    c.paint(le, lambda x, y: ramp([(cy - 24, GOLD_LIGHT), (cy + 18, GOLD)], y))
    c.paint(centred_text(c.mask(), "EDICE", cx, cy + 26, 1, 2), rgb('#cfe0f5'))
    draw_footer(c, 200)
    return c


def watermark():
    w, h = 260, 240
    c = Canvas(w, h)
    c.shade(lambda x, y: mix(rgb('#f5f5f5'), rgb('#e6e6e6'), (x / w + y / h) / 2.0))
    # The band runs from the lower left to the upper right.
    length = math.hypot(w, h)
    ux, uy = w / length, -h / length          # along the band
    nx, ny = -uy, ux                          # across it
    cx, cy = w / 2.0, h / 2.0
    half = 30.0
    band_light, band_edge = rgb('#f7d9d9'), rgb('#f0c0c0')
    for i, col in enumerate(c.px):
        d = abs((i % w + 0.5 - cx) * nx + (i // w + 0.5 - cy) * ny)
        if d < half + 1:
            inside = 1.0 - smoothstep(half - 0.5, half + 0.5, d)
            c.px[i] = mix(col, mix(band_light, band_edge, smoothstep(half - 6, half, d)), inside)

    def along(u, v):
        # Text coordinates: u along the band, v across it, from the band's centre.
        return (cx + u * ux + v * nx, cy + u * uy + v * ny)

    scale = 4.0
    tw = text_width("DUNVEL", scale, 2)
    mark = c.mask().smooth_text("DUNVEL", -tw / 2.0, -3.5 * scale, scale, 2, transform=along)
    c.paint(mark, rgb('#e6a6a6'), 0.5)
    # The maker's emblem, faint, in the grey field below the band.
    tile, dunes = c.mask(), c.mask()
    maker_emblem(tile, dunes, w * 0.70, h * 0.70, 44)
    c.paint(tile, rgb('#d6d6d6'), 0.5)
    c.paint(dunes, rgb('#f0f0f0'), 0.8)
    return c


# ---------------------------------------------------------------------------
# Program icon: on the standard 16-colour palette, without blending.

PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255),
    (255, 255, 255),
]
TRANSPARENT = -1
I_BLACK, I_NAVY, I_SILVER, I_GREY, I_RED, I_BLUE, I_WHITE = 0, 4, 7, 8, 9, 12, 15


def icon_pixels():
    """The icon: a navy tile with a white M over a Czech flag, as rows of palette indices.

    Shapes are cut at half coverage, so every pixel takes one palette colour."""
    size = 32
    grid = [TRANSPARENT] * (size * size)

    def put(mask, index):
        for i, v in enumerate(mask.d):
            if v >= 0.5:
                grid[i] = index

    def m():
        return Mask(size, size)

    outer = m().round_rect(1, 1, 31, 31, 5)
    inner = m().round_rect(2, 2, 30, 30, 4)
    put(outer, I_BLACK)
    put(inner, I_NAVY)
    put(clipped(m().rect(3, 3, 29, 4), inner), I_BLUE)          # light catches the top edge
    letter = [(7, 17), (7, 5), (11, 5), (16, 11), (21, 5), (25, 5), (25, 17), (21, 17), (21, 11.5), (16, 17),
              (11, 11.5), (11, 17)]
    put(m().polygon([(x + 1, y + 1) for x, y in letter]), I_BLACK)
    put(m().polygon(letter), I_WHITE)
    # The lower third of the tile is the flag: white over red, blue wedge from the left.
    put(clipped(m().rect(0, 20, size, 25), inner), I_WHITE)
    put(clipped(m().rect(0, 25, size, size), inner), I_RED)
    put(clipped(m().polygon([(0, 18.5), (14, 25), (0, 31.5)]), inner), I_BLUE)
    put(clipped(m().rect(0, 19, size, 20), inner), I_SILVER)
    return [[(max(0, v), v == TRANSPARENT) for v in grid[y * size:(y + 1) * size]] for y in range(size)]


# ---------------------------------------------------------------------------
# File writers.

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def to5(v, x, y):
    # Ordered dithering hides the steps of five-bit gradients without adding noise.
    q = int(v * 31.0 / 255.0 + (BAYER4[y & 3][x & 3] + 0.5) / 16.0)
    return min(31, max(0, q))


def to8(v):
    return min(255, max(0, int(math.floor(v + 0.5))))


def bmp_bytes(c, bpp):
    """An uncompressed bottom-up Windows bitmap, 16 (5-5-5) or 24 bits per pixel."""
    stride = (c.w * bpp // 8 + 3) & ~3
    data = bytearray()
    for y in range(c.h - 1, -1, -1):
        row = bytearray()
        for x in range(c.w):
            r, g, b = c.get(x, y)
            if bpp == 16:
                row += struct.pack('<H', (to5(r, x, y) << 10) | (to5(g, x, y) << 5) | to5(b, x, y))
            else:
                row += bytes((to8(b), to8(g), to8(r)))
        row += bytes(stride - len(row))
        data += row
    info = struct.pack('<IiiHHIIiiII', 40, c.w, c.h, 1, bpp, 0, len(data), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    return header + info + bytes(data)


def ico_bytes(rows):
    """A one-image icon: 32 x 32, 4 bits per pixel, with its AND mask."""
    size = 32
    xor = bytearray()
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        line = rows[y]
        for x in range(0, size, 2):
            xor.append((line[x][0] << 4) | line[x + 1][0])
        bits = 0
        for x in range(size):
            bits = (bits << 1) | (1 if line[x][1] else 0)
        mask += struct.pack('>I', bits)
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE16)
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = info + palette + bytes(xor) + bytes(mask)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    outputs = {
        'program.ico': ico_bytes(icon_pixels()),
    }
    standard = standard_banner()
    outputs['banner_standard_16.bmp'] = bmp_bytes(standard, 16)
    outputs['banner_standard_24.bmp'] = bmp_bytes(standard, 24)
    outputs['banner_le_16.bmp'] = bmp_bytes(le_banner(), 16)
    outputs['watermark_24.bmp'] = bmp_bytes(watermark(), 24)
    for name, data in outputs.items():
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(data)
        print('%s: %d bytes' % (name, len(data)))


if __name__ == '__main__':
    main()
