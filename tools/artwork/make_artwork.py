#!/usr/bin/python3
"""Generates the editor's SVG artwork and the promotional card's PNG.

Run from the repository root with Debian's Python (it needs python3-fonttools for the
lettering and librsvg2-bin's rsvg-convert for the PNG):

    /usr/bin/python3 tools/artwork/make_artwork.py

Writes resources/svg/*.svg, tools/artwork/ad_background.svg and
resources/images/ad_background.png. The results are committed; the build never runs this.

Every SVG declares width and height equal to its viewBox and has a shape that spans the
whole viewBox, because the editor lays buttons and pictures out from the drawable bounds
that JUCE's SVG parser computes (the union of the shapes' bounds). Only what that parser
draws faithfully is used: paths, rects, circles, linear and radial gradients in user
space, per-element opacity, no filters, no <text>, no CSS. Lettering is converted to
paths from the embedded fonts so the artwork matches the editor's own text.
"""

import math
import os
import subprocess
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FONT_DIR = os.path.join(ROOT, "resources", "fonts")
SVG_DIR = os.path.join(ROOT, "resources", "svg")
IMAGE_DIR = os.path.join(ROOT, "resources", "images")
TOOL_DIR = os.path.dirname(os.path.abspath(__file__))

# The palette, shared by every picture.
NEAR_BLACK = "#121417"
CHARCOAL = "#1B1E23"
SLATE = "#2C333D"
SLATE_LIGHT = "#4A5563"
BLUE = "#1A375A"
BLUE_TOP = "#21466F"
BLUE_BOTTOM = "#152E4B"
RED = "#5A1A1A"
RED_TOP = "#6E2222"
RED_BOTTOM = "#4A1515"
GREEN = "#60CC81"
GREEN_BRIGHT = "#7FE29C"
LIGHT = "#EDEDED"
LABEL = "#F8F8F8"
AMBER = "#F2B708"
INFOBAR = "#1F1F1F"


def num(v):
    """Short decimal text for coordinates: two decimals are finer than any display."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


class Lettering:
    """Turns text into SVG path data from one of the embedded TrueType fonts."""

    def __init__(self, file_name):
        self.font = TTFont(os.path.join(FONT_DIR, file_name))
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.upm = self.font["head"].unitsPerEm
        self.cap = self.font["OS/2"].sCapHeight

    def _scale(self, cap_px):
        return cap_px / self.cap

    def width(self, text, cap_px, tracking=0.0):
        """Inked width of text whose capitals are cap_px tall, with tracking px between letters."""
        left, right = self.ink(text, cap_px, tracking)
        return right - left

    def _draw(self, pen, text, x, baseline, cap_px, tracking):
        s = self._scale(cap_px)
        for c in text:
            name = self.cmap[ord(c)]
            self.glyphs[name].draw(TransformPen(pen, (s, 0, 0, -s, x, baseline)))
            x += self.font["hmtx"][name][0] * s + tracking

    def ink(self, text, cap_px, tracking=0.0):
        """(left, right) of the inked outlines when the text starts at x = 0: letters
        overshoot their advance boxes, and pictures must stay inside their viewBox."""
        pen = BoundsPen(self.glyphs)
        self._draw(pen, text, 0, 0, cap_px, tracking)
        return pen.bounds[0], pen.bounds[2]

    def path(self, text, x, baseline, cap_px, tracking=0.0, anchor="start"):
        """Path data; anchor "start" puts the ink's left edge at x, "middle" centres the
        ink on x, "end" puts the ink's right edge at x."""
        left, right = self.ink(text, cap_px, tracking)
        if anchor == "middle":
            x -= (left + right) / 2
        elif anchor == "end":
            x -= right
        else:
            x -= left
        pen = SVGPathPen(self.glyphs, ntos=num)
        self._draw(pen, text, x, baseline, cap_px, tracking)
        return pen.getCommands()


REGULAR = Lettering("SofiaSansRegular.ttf")
LIGHT_FACE = Lettering("SofiaSansLight.ttf")
BOLD = Lettering("SofiaSansBold.ttf")


def fit_cap(face, text, width, tracking):
    """The capital height at which text with the given tracking is (nearly) width wide."""
    return (width - tracking * (len(text) - 1)) / face.width(text, 1, 0)


def svg(width, height, body, defs=""):
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n')
    if defs:
        head += f"<defs>\n{defs}</defs>\n"
    return head + body + "</svg>\n"


def frame(width, height):
    """An unpainted shape over the whole viewBox: it fixes the drawable bounds to the
    nominal size where the artwork itself does not reach every edge."""
    return f'<rect x="0" y="0" width="{width}" height="{height}" fill="none"/>\n'


def rounded_rect(x, y, w, h, r, attrs):
    return (f'<rect x="{num(x)}" y="{num(y)}" width="{num(w)}" height="{num(h)}" '
            f'rx="{num(r)}" ry="{num(r)}" {attrs}/>\n')


def linear(gid, x1, y1, x2, y2, stops):
    s = "".join(f'<stop offset="{num(o)}" stop-color="{c}"'
                + (f' stop-opacity="{num(a)}"' if a < 1 else "") + "/>"
                for o, c, a in stops)
    return (f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="{num(x1)}" '
            f'y1="{num(y1)}" x2="{num(x2)}" y2="{num(y2)}">{s}</linearGradient>\n')


def radial(gid, cx, cy, r, stops):
    s = "".join(f'<stop offset="{num(o)}" stop-color="{c}"'
                + (f' stop-opacity="{num(a)}"' if a < 1 else "") + "/>"
                for o, c, a in stops)
    return (f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" cx="{num(cx)}" '
            f'cy="{num(cy)}" r="{num(r)}">{s}</radialGradient>\n')


# ---------------------------------------------------------------------------------------
# The product mark: a record on its platter, seen from above, with the tonearm resting
# on it. One drawing, three sizes (splash, info bar, promotional card); the detail
# drops as it shrinks so it stays crisp.

MARK_WIDTH = 2.2   # in disc radii: disc from -1 to 1, tonearm pivot out to 1.2
MARK_HEIGHT = 2.0

THEMES = {
    # on white: a black record, slate tonearm
    "light": dict(disc=NEAR_BLACK, groove="#FFFFFF", groove_alpha=0.10, sheen=0.10,
                  label=GREEN, hole="#FFFFFF", arm="#5C6878", pivot=SLATE),
    # on the dark info bar: the same black record, picked out by a light rim
    "dark": dict(disc="#2A3038", rim="#A7AFBA", groove="#FFFFFF", groove_alpha=0.12, sheen=0.0,
                 label=GREEN, hole=INFOBAR, arm="#A7AFBA", pivot="#A7AFBA"),
    "dark_hover": dict(disc="#333A44", rim="#FFFFFF", groove="#FFFFFF", groove_alpha=0.16, sheen=0.0,
                       label=GREEN_BRIGHT, hole=INFOBAR, arm="#FFFFFF", pivot="#FFFFFF"),
}


def sector(cx, cy, r0, r1, a0, a1):
    """Ring sector between radii r0 and r1 from angle a0 to a1 (degrees, clockwise from 3 o'clock)."""
    def p(r, a):
        t = math.radians(a)
        return cx + r * math.cos(t), cy + r * math.sin(t)
    large = 1 if (a1 - a0) % 360 > 180 else 0
    x0, y0 = p(r1, a0); x1, y1 = p(r1, a1); x2, y2 = p(r0, a1); x3, y3 = p(r0, a0)
    return (f"M{num(x0)} {num(y0)}A{num(r1)} {num(r1)} 0 {large} 1 {num(x1)} {num(y1)}"
            f"L{num(x2)} {num(y2)}A{num(r0)} {num(r0)} 0 {large} 0 {num(x3)} {num(y3)}Z")


def mark(left, top, height, theme, detail):
    """The mark in the box (left, top) of the given height; width is height * 1.1.
    detail: 2 full (splash), 1 medium (card), 0 small (info bar)."""
    t = THEMES[theme]
    r = height / 2
    cx, cy = left + r, top + r
    out = []
    if "rim" in t:
        # filled discs, not a stroke: a stroked outline's bounds overshoot the box a hair
        rim = max(0.1 * r, 0.9)
        out.append(f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}" fill="{t["rim"]}"/>\n')
        out.append(f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r - rim)}" fill="{t["disc"]}"/>\n')
    else:
        out.append(f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}" fill="{t["disc"]}"/>\n')
    if detail >= 1:
        # the sheen of the vinyl: two opposite wedges catching the light
        if t["sheen"] > 0:
            for a in (200, 20):
                out.append(f'<path d="{sector(cx, cy, 0.42 * r, 0.97 * r, a, a + 38)}" '
                           f'fill="#FFFFFF" opacity="{num(t["sheen"])}"/>\n')
        # grooves, closer together towards the label like a real cut
        rings = (0.88, 0.79, 0.71, 0.64, 0.58, 0.53) if detail == 2 else (0.84, 0.70, 0.58)
        sw = max(0.012 * r, 0.35) if detail == 2 else max(0.02 * r, 0.4)
        for k in rings:
            out.append(f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(k * r)}" fill="none" '
                       f'stroke="{t["groove"]}" stroke-width="{num(sw)}" '
                       f'opacity="{num(t["groove_alpha"])}"/>\n')
    label = 0.38 if detail >= 1 else 0.42   # a little larger when small, so the green reads
    out.append(f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(label * r)}" fill="{t["label"]}"/>\n')
    if detail >= 1:
        out.append(f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(0.27 * r)}" fill="none" '
                   f'stroke="{t["disc"]}" stroke-width="{num(0.015 * r + 0.2)}" opacity="0.25"/>\n')
    out.append(f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(max(0.07 * r, 0.6))}" fill="{t["hole"]}"/>\n')
    # tonearm: pivot at the top right, the arm bends in to rest on the outer grooves
    px, py = cx + 1.0 * r, cy - 0.78 * r
    ex, ey = cx + 0.80 * r, cy + 0.30 * r
    hx, hy = cx + 0.56 * r, cy + 0.52 * r
    aw = {2: 0.05, 1: 0.07, 0: 0.15}[detail] * r
    out.append(f'<path d="M{num(px)} {num(py)}Q{num(px + 0.12 * r)} {num(cy - 0.05 * r)} {num(ex)} {num(ey)}'
               f'L{num(hx)} {num(hy)}" fill="none" stroke="{t["arm"]}" stroke-width="{num(aw)}" '
               f'stroke-linecap="round" stroke-linejoin="round"/>\n')
    # headshell
    hw = {2: 0.11, 1: 0.13, 0: 0.2}[detail] * r
    out.append(f'<path d="M{num(hx)} {num(hy)}L{num(hx - 0.12 * r)} {num(hy + 0.11 * r)}" fill="none" '
               f'stroke="{t["arm"]}" stroke-width="{num(hw)}" stroke-linecap="round"/>\n')
    out.append(f'<circle cx="{num(px)}" cy="{num(py)}" r="{num(0.14 * r)}" fill="{t["pivot"]}"/>\n')
    if detail >= 1:
        out.append(f'<circle cx="{num(px)}" cy="{num(py)}" r="{num(0.055 * r)}" fill="{t["hole"]}"/>\n')
    return "".join(out)


def arc(cx, cy, r, a0, a1):
    t0, t1 = math.radians(a0), math.radians(a1)
    large = 1 if a1 - a0 > 180 else 0
    return (f"M{num(cx + r * math.cos(t0))} {num(cy + r * math.sin(t0))}"
            f"A{num(r)} {num(r)} 0 {large} 1 {num(cx + r * math.cos(t1))} {num(cy + r * math.sin(t1))}")


def motion_arcs(cx, cy, r):
    """Speed lines trailing the record's turn, each shorter and fainter than the one
    inside it: the platter running down."""
    out = []
    for k, (a0, a1, w, alpha) in enumerate(((118, 212, 3.0, 0.95), (132, 196, 2.2, 0.55),
                                            (144, 182, 1.6, 0.28))):
        out.append(f'<path d="{arc(cx, cy, r * (1.13 + 0.09 * k), a0, a1)}" fill="none" '
                   f'stroke="{GREEN}" stroke-width="{num(w)}" stroke-linecap="round" '
                   f'opacity="{num(alpha)}"/>\n')
    return "".join(out)


# ---------------------------------------------------------------------------------------
# Pictures

def splash():
    W, H = 743, 446
    # The editor draws this moved by (-16, -5) in a 742 x 446 window: the window's centre
    # is at (387, 228) in these coordinates.
    cx, cy = 16 + 742 / 2, 5 + 446 / 2
    defs = radial("halo", cx, cy - 40, 300, [(0, "#F3F5F8", 1), (1, "#FFFFFF", 1)])
    body = f'<rect x="0" y="0" width="{W}" height="{H}" fill="#FFFFFF"/>\n'
    body += f'<rect x="0" y="0" width="{W}" height="{H}" fill="url(#halo)"/>\n'
    mh = 150
    # the speed lines reach further left than the tonearm does right: balance the two
    left, top = cx - mh / 2 + 0.085 * mh / 2, cy - 138
    body += motion_arcs(left + mh / 2, top + mh / 2, mh / 2)
    body += mark(left, top, mh, "light", 2)
    base = cy + 74
    cap = 30
    gap = 12
    w1 = BOLD.width("OSTREL", cap, 2.2)
    w2 = LIGHT_FACE.width("SPINDOWN", cap, 2.2)
    x0 = cx - (w1 + gap + w2) / 2
    body += f'<path d="{BOLD.path("OSTREL", x0, base, cap, 2.2)}" fill="{NEAR_BLACK}"/>\n'
    body += f'<path d="{LIGHT_FACE.path("SPINDOWN", x0 + w1 + gap, base, cap, 2.2)}" fill="{NEAR_BLACK}"/>\n'
    body += rounded_rect(cx - 24, base + 20, 48, 2.5, 1.25, f'fill="{GREEN}"')
    body += f'<path d="{REGULAR.path("QUORIN DSP", cx, base + 50, 10, 3.2, "middle")}" fill="#6B7480"/>\n'
    return svg(W, H, body, defs)


def plugin_background():
    W, H = 742, 387
    defs = linear("bg", 0, 0, 0, H, [(0, "#242A32", 1), (0.5, "#1A1E24", 1), (1, "#111316", 1)])
    defs += radial("spot", W / 2, -40, 430, [(0, SLATE_LIGHT, 0.22), (1, SLATE_LIGHT, 0)])
    defs += radial("vignette", W / 2, H * 0.42, 470,
                   [(0, "#000000", 0), (0.62, "#000000", 0), (1, "#000000", 0.45)])
    defs += linear("topshade", 0, 0, 0, 24, [(0, "#000000", 0.35), (1, "#000000", 0)])
    body = f'<rect x="0" y="0" width="{W}" height="{H}" fill="url(#bg)"/>\n'
    body += f'<rect x="0" y="0" width="{W}" height="{H}" fill="url(#spot)"/>\n'
    # Minor grid: half seconds and eighths of the speed range.
    minor = []
    for i in range(1, 20):
        if i % 2:
            x = W * i / 20
            minor.append(f"M{num(x)} 0V{H}")
    for j in range(1, 8):
        if j % 2:
            y = H * j / 8
            minor.append(f"M0 {num(y)}H{W}")
    body += f'<path d="{"".join(minor)}" fill="none" stroke="#FFFFFF" stroke-width="1" opacity="0.025"/>\n'
    major = []
    for i in range(1, 10):
        x = round(W * i / 10) + 0.5
        major.append(f"M{num(x)} 0V{H}")
    for j in range(1, 4):
        y = round(H * j / 4) + 0.5
        major.append(f"M0 {num(y)}H{W}")
    body += f'<path d="{"".join(major)}" fill="none" stroke="#FFFFFF" stroke-width="1" opacity="0.055"/>\n'
    body += f'<rect x="0" y="0" width="{W}" height="{H}" fill="url(#vignette)"/>\n'
    body += f'<rect x="0" y="0" width="{W}" height="24" fill="url(#topshade)"/>\n'
    # a hairline where the curve area meets the black top bar
    body += f'<rect x="0" y="0" width="{W}" height="1" fill="#FFFFFF" opacity="0.07"/>\n'
    return svg(W, H, body, defs)


def rounded_polygon(points, cut):
    """Closed polygon whose corners are rounded off, each starting cut px before its vertex."""
    n = len(points)
    d = ""
    for i in range(n):
        px, py = points[i - 1]
        vx, vy = points[i]
        nx, ny = points[(i + 1) % n]
        def towards(ax, ay, length):
            dx, dy = ax - vx, ay - vy
            k = length / math.hypot(dx, dy)
            return vx + dx * k, vy + dy * k
        a = towards(px, py, cut)
        b = towards(nx, ny, cut)
        d += ("M" if i == 0 else "L") + f"{num(a[0])} {num(a[1])}"
        d += f"Q{num(vx)} {num(vy)} {num(b[0])} {num(b[1])}"
    return d + "Z"


def large_spindown():
    W, H = 137, 183
    body = frame(W, H)
    for top, bottom in ((0, 84), (99, 183)):
        d = rounded_polygon([(0, top), (W, top), (W / 2, bottom)], 6)
        body += f'<path d="{d}" fill="#000000" opacity="0.1"/>\n'
    return svg(W, H, body)


def plugin_logo():
    W, H = 105, 10
    # The top bar draws this at y = 10.5: capitals from 1.5 to 8.5 land on whole pixels.
    # Regular rather than Light for the second word: a 7 px hairline face greys out.
    cap = 7
    base = 8.5
    gap = 5
    # tracking that spreads the two words over the width, less half a pixel each side
    bare = BOLD.width("OSTREL", cap) + gap + REGULAR.width("SPINDOWN", cap)
    tr = (W - 1 - bare) / (len("OSTREL") - 1 + len("SPINDOWN") - 1)
    w1 = BOLD.width("OSTREL", cap, tr)
    x0 = 0.5
    body = frame(W, H)
    body += f'<path d="{BOLD.path("OSTREL", x0, base, cap, tr)}" fill="{LIGHT}"/>\n'
    body += f'<path d="{REGULAR.path("SPINDOWN", x0 + w1 + gap, base, cap, tr)}" fill="{LIGHT}"/>\n'
    return svg(W, H, body)


def button_face(W, H, top, fill, bottom):
    """The top bar's button body: a rounded slab lit from above with a faint bevel line."""
    defs = linear("face", 0, 0, 0, H, [(0, top, 1), (0.5, fill, 1), (1, bottom, 1)])
    body = rounded_rect(0, 0, W, H, 3, 'fill="url(#face)"')
    body += rounded_rect(0.5, 0.5, W - 1, H - 1, 2.5,
                         'fill="none" stroke="#FFFFFF" stroke-width="1" opacity="0.09"')
    return defs, body


def button(W, H, label, top, fill, bottom):
    defs, body = button_face(W, H, top, fill, bottom)
    cap = 7
    body += (f'<path d="{BOLD.path(label, W / 2, (H + cap) / 2, cap, 1.1, "middle")}" '
             f'fill="{LABEL}"/>\n')
    return svg(W, H, body, defs)


def blue_button(W, label):
    return button(W, 21, label, BLUE_TOP, BLUE, BLUE_BOTTOM)


def red_button(W, label):
    return button(W, 21, label, RED_TOP, RED, RED_BOTTOM)


def mode_button(up):
    """Two chevrons pointing the way the speed goes: up for Spinup, down for Spindown."""
    W, H = 26, 20
    defs, body = button_face(W, H, BLUE_TOP, BLUE, BLUE_BOTTOM)
    half = 1.8            # half the height of one chevron
    step = 4.5            # distance between the two chevrons
    tip = -half if up else half
    d = []
    for yc in (H / 2 - step / 2, H / 2 + step / 2):
        d.append(f"M{num(W / 2 - 5)} {num(yc - tip)}L{num(W / 2)} {num(yc + tip)}"
                 f"L{num(W / 2 + 5)} {num(yc - tip)}")
    body += (f'<path d="{"".join(d)}" fill="none" stroke="{LABEL}" stroke-width="1.6" '
             f'stroke-linecap="round" stroke-linejoin="round"/>\n')
    return svg(W, H, body, defs)


def small_arrow(left):
    W, H = 7, 12
    d = "M7 0V12L0 6Z" if left else "M0 0V12L7 6Z"
    return svg(W, H, f'<path d="{d}" fill="#FFFFFF"/>\n')


def small_logo_name(hover):
    W, H = 56, 13
    theme = "dark_hover" if hover else "dark"
    body = frame(W, H)
    body += mark(0, 0, H, theme, 0)
    colour = "#FFFFFF" if hover else "#A7AFBA"
    tx = H * 1.1 + 3
    tr = 0.6
    cap = min(8.0, fit_cap(BOLD, "OSTREL", W - tx, tr))
    body += f'<path d="{BOLD.path("OSTREL", tx, (H + cap) / 2, cap, tr)}" fill="{colour}"/>\n'
    return svg(W, H, body)


def ad_new_icon():
    W = H = 71
    c = W / 2
    defs = linear("badge", 0, 0, 0, H, [(0, "#24497A", 1), (1, "#152E4B", 1)])
    # a rosette: a circle with sixteen soft scallops
    pts = []
    n = 16
    for i in range(2 * n):
        a = math.pi * i / n - math.pi / 2
        rr = 35.5 if i % 2 == 0 else 32.0
        pts.append((c + rr * math.cos(a), c + rr * math.sin(a)))
    d = f"M{num(pts[0][0])} {num(pts[0][1])}"
    for i in range(1, len(pts) + 1, 2):
        ctrl = pts[i % len(pts)]
        end = pts[(i + 1) % len(pts)]
        d += f"Q{num(ctrl[0])} {num(ctrl[1])} {num(end[0])} {num(end[1])}"
    d += "Z"
    body = frame(W, H)
    body += f'<path d="{d}" fill="url(#badge)"/>\n'
    body += f'<circle cx="{num(c)}" cy="{num(c)}" r="27" fill="none" stroke="{AMBER}" stroke-width="1.5"/>\n'
    cap = 13
    body += f'<path d="{BOLD.path("NEW", c, c + cap / 2, cap, 1.2, "middle")}" fill="#FFFFFF"/>\n'
    return svg(W, H, body, defs)


def large_logo_name():
    W, H = 135, 30
    body = frame(W, H)
    body += mark(0, 0, H, "light", 1)
    tx = H * 1.1 + 6
    tr = 0.6
    # the two words side by side fill the rest of the width
    unit_w = BOLD.width("QUORIN", 1, 0) + LIGHT_FACE.width("DSP", 1, 0)
    word_gap = 6
    cap = min(15.0, (W - tx - 0.5 - tr * 7 - word_gap) / unit_w)
    base = (H + cap) / 2
    w1 = BOLD.width("QUORIN", cap, tr)
    body += f'<path d="{BOLD.path("QUORIN", tx, base, cap, tr)}" fill="{NEAR_BLACK}"/>\n'
    body += f'<path d="{LIGHT_FACE.path("DSP", tx + w1 + word_gap, base, cap, tr)}" fill="{NEAR_BLACK}"/>\n'
    return svg(W, H, body)


def ad_background():
    """Source of the promotional card's PNG: rsvg-convert draws the blurred shadow,
    which JUCE's parser could not; the editor only ever sees the PNG."""
    W, H = 522, 443
    m = 8
    defs = ('<filter id="shadow" x="-10%" y="-10%" width="120%" height="120%">'
            '<feGaussianBlur stdDeviation="4"/></filter>\n')
    defs += linear("card", 0, m, 0, H - m, [(0, "#FFFFFF", 1), (1, "#F6F7F9", 1)])
    body = rounded_rect(m, m + 2, W - 2 * m, H - 2 * m, 10, 'fill="#0B1624" opacity="0.28" filter="url(#shadow)"')
    body += rounded_rect(m, m, W - 2 * m, H - 2 * m, 10, 'fill="url(#card)"')
    body += rounded_rect(m + 0.5, m + 0.5, W - 2 * m - 1, H - 2 * m - 1, 9.5,
                         'fill="none" stroke="#D5D9DF" stroke-width="1"')
    # the record's grooves, faint, rising from the bottom right corner
    defs += (f'<clipPath id="inside"><rect x="{m}" y="{m}" width="{W - 2 * m}" '
             f'height="{H - 2 * m}" rx="10" ry="10"/></clipPath>\n')
    rings = "".join(f'<circle cx="{W - m - 20}" cy="{H - m + 30}" r="{r}"/>' for r in range(70, 260, 16))
    body += (f'<g clip-path="url(#inside)" fill="none" stroke="#E8EBEF" stroke-width="1">'
             f'{rings}</g>\n')
    # header rule under the logo, and a thin amber accent along the top
    body += f'<rect x="{m + 30}" y="108" width="{W - 2 * m - 60}" height="1" fill="#E4E7EB"/>\n'
    # the band follows the card's rounded top corners down to 4 px
    band = 4
    inset = 10 - math.sqrt(10 ** 2 - (10 - band) ** 2)
    body += (f'<path d="M{num(m + inset)} {m + band}A10 10 0 0 1 {m + 10} {m}H{W - m - 10}'
             f'A10 10 0 0 1 {num(W - m - inset)} {m + band}Z" fill="{AMBER}"/>\n')
    return svg(W, H, body, defs)


PICTURES = {
    "splash_ostrel_bg.svg": splash,
    "plugin_background.svg": plugin_background,
    "large_spindown.svg": large_spindown,
    "plugin_logo.svg": plugin_logo,
    "spindown_button.svg": lambda: blue_button(87, "SPINDOWN"),
    "spinup_button.svg": lambda: blue_button(87, "SPINUP"),
    "cancel_button.svg": lambda: red_button(87, "CANCEL"),
    "mode_spinup_button.svg": lambda: mode_button(True),
    "mode_spindown_button.svg": lambda: mode_button(False),
    "fade_button.svg": lambda: blue_button(78, "FADE OUT"),
    "no_fade_button.svg": lambda: red_button(78, "NO FADE"),
    "small_white_arrow_left.svg": lambda: small_arrow(True),
    "small_white_arrow_right.svg": lambda: small_arrow(False),
    "small_logo_name.svg": lambda: small_logo_name(False),
    "small_logo_name_hover.svg": lambda: small_logo_name(True),
    "ad_new_icon.svg": ad_new_icon,
    "large_logo_name.svg": large_logo_name,
}


def main():
    os.makedirs(SVG_DIR, exist_ok=True)
    os.makedirs(IMAGE_DIR, exist_ok=True)
    for name, make in PICTURES.items():
        with open(os.path.join(SVG_DIR, name), "w") as f:
            f.write(make())
    source = os.path.join(TOOL_DIR, "ad_background.svg")
    with open(source, "w") as f:
        f.write(ad_background())
    png = os.path.join(IMAGE_DIR, "ad_background.png")
    subprocess.run(["rsvg-convert", "--format=png", "-o", png, source], check=True)
    for name in sorted(os.listdir(SVG_DIR)):
        print(f"{os.path.getsize(os.path.join(SVG_DIR, name)):7d}  svg/{name}")
    print(f"{os.path.getsize(png):7d}  images/ad_background.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
