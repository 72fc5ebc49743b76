#!/usr/bin/env python3
"""Draws the icon strips under Resource/ICONS/ and the two plain textures under
Resource/TEXTURE/. Standard library only; the generated files are committed, so
a build never runs this script.

    python3 tools/make_icons.py [repo root]

Every icon is a small pictogram drawn from a few shapes with 4x4 supersampling.
The cell layout of each strip (origin and size of every art id) is the one the
art provider cuts; variants share one look: "_N" normal (dark grey), "_P"
pressed or on (blue), "_D" disabled (light grey), "_H_" hovered (with a soft
round backdrop), "_E" error (red).
"""
import math
import re
import os
import struct
import sys
import zlib

SS = 4  # supersampling per axis

INK = (64, 64, 64)
BLUE = (30, 110, 215)
GREY = (170, 170, 170)
RED = (210, 50, 50)
ORANGE = (240, 150, 20)
YELLOW = (245, 200, 30)
GREEN = (50, 160, 60)
WHITE = (255, 255, 255)
PAPER = (250, 250, 245)
BROWN = (170, 120, 60)


# ---------------------------------------------------------------- PNG writing
def write_png(path, w, h, rgba):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw.extend(rgba[y * w * 4:(y + 1) * w * 4])

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def write_plain_png(path, w, h, rgb):
    write_png(path, w, h, bytearray(list(rgb) + [255]) * (w * h))


# ---------------------------------------------------------------- canvas
class Strip:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def blend(self, x, y, col, cov):
        if cov <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        i = (y * self.w + x) * 4
        sa = cov
        da = self.px[i + 3] / 255.0
        oa = sa + da * (1 - sa)
        for k in range(3):
            s = col[k]
            d = self.px[i + k]
            self.px[i + k] = int(round((s * sa + d * da * (1 - sa)) / oa)) if oa > 0 else 0
        self.px[i + 3] = int(round(oa * 255))


class Cell:
    """Draws in unit coordinates (0..1 on both axes) into one cell of a strip."""

    def __init__(self, strip, x, y, w, h):
        self.s, self.x, self.y, self.w, self.h = strip, x, y, w, h

    def fill(self, inside, col, box=(0.0, 0.0, 1.0, 1.0)):
        x0 = max(0, int(box[0] * self.w) - 1)
        x1 = min(self.w, int(math.ceil(box[2] * self.w)) + 1)
        y0 = max(0, int(box[1] * self.h) - 1)
        y1 = min(self.h, int(math.ceil(box[3] * self.h)) + 1)
        n = SS * SS
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    v = (py + (sy + 0.5) / SS) / self.h
                    for sx in range(SS):
                        u = (px + (sx + 0.5) / SS) / self.w
                        if inside(u, v):
                            hits += 1
                if hits:
                    self.s.blend(self.x + px, self.y + py, col, hits / n)

    # -- shapes ---------------------------------------------------------
    def rect(self, x0, y0, x1, y1, col):
        self.fill(lambda u, v: x0 <= u <= x1 and y0 <= v <= y1, col, (x0, y0, x1, y1))

    def frame(self, x0, y0, x1, y1, t, col):
        self.fill(lambda u, v: x0 <= u <= x1 and y0 <= v <= y1 and not (x0 + t < u < x1 - t and y0 + t < v < y1 - t),
                  col, (x0, y0, x1, y1))

    def disc(self, cx, cy, r, col):
        self.fill(lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r, col, (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, t, col, a0=None, a1=None):
        def inside(u, v):
            d = math.hypot(u - cx, v - cy)
            if not (r - t / 2 <= d <= r + t / 2):
                return False
            if a0 is None:
                return True
            a = math.degrees(math.atan2(v - cy, u - cx)) % 360
            return (a0 <= a <= a1) if a0 <= a1 else (a >= a0 or a <= a1)
        self.fill(inside, col, (cx - r - t, cy - r - t, cx + r + t, cy + r + t))

    def ellipse(self, cx, cy, rx, ry, col):
        self.fill(lambda u, v: ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1, col,
                  (cx - rx, cy - ry, cx + rx, cy + ry))

    def line(self, x0, y0, x1, y1, t, col):
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy or 1e-9

        def inside(u, v):
            k = max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / ll))
            return math.hypot(u - x0 - k * dx, v - y0 - k * dy) <= t / 2
        self.fill(inside, col, (min(x0, x1) - t, min(y0, y1) - t, max(x0, x1) + t, max(y0, y1) + t))

    def poly(self, pts, col):
        def inside(u, v):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.fill(inside, col, (min(xs), min(ys), max(xs), max(ys)))

    def polyline(self, pts, t, col):
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], t, col)


# ---------------------------------------------------------------- glyphs
def g_tri_right(c, col, x0=0.25, x1=0.8, y0=0.2, y1=0.8):
    c.poly([(x0, y0), (x1, (y0 + y1) / 2), (x0, y1)], col)


def g_tri_left(c, col, x0=0.2, x1=0.75, y0=0.2, y1=0.8):
    c.poly([(x1, y0), (x0, (y0 + y1) / 2), (x1, y1)], col)


def g_tri_down(c, col, x0=0.2, x1=0.8, y0=0.3, y1=0.75):
    c.poly([(x0, y0), (x1, y0), ((x0 + x1) / 2, y1)], col)


def g_tri_up(c, col, x0=0.2, x1=0.8, y0=0.25, y1=0.7):
    c.poly([(x0, y1), (x1, y1), ((x0 + x1) / 2, y0)], col)


def g_eye(c, col, open_=True):
    if open_:
        c.fill(lambda u, v: ((u - 0.5) / 0.42) ** 2 + ((v - 0.5) / 0.26) ** 2 <= 1 and
               not (((u - 0.5) / 0.34) ** 2 + ((v - 0.5) / 0.19) ** 2 <= 1), col)
        c.disc(0.5, 0.5, 0.15, col)
    else:
        c.ring(0.5, 0.2, 0.42, 0.1, col, 40, 140)
        for x in (0.3, 0.5, 0.7):
            c.line(x, 0.58, x - (0.5 - x) * 0.3, 0.78, 0.08, col)


def g_magnifier(c, col, sign=None):
    c.ring(0.42, 0.42, 0.26, 0.1, col)
    c.line(0.6, 0.6, 0.85, 0.85, 0.13, col)
    if sign:
        c.line(0.3, 0.42, 0.54, 0.42, 0.07, col)
        if sign == "+":
            c.line(0.42, 0.3, 0.42, 0.54, 0.07, col)
        if sign == "A":
            c.frame(0.3, 0.3, 0.54, 0.54, 0.05, col)


def g_plus(c, col, s=0.3, t=0.14):
    c.line(0.5 - s, 0.5, 0.5 + s, 0.5, t, col)
    c.line(0.5, 0.5 - s, 0.5, 0.5 + s, t, col)


def g_minus(c, col, s=0.3, t=0.14):
    c.line(0.5 - s, 0.5, 0.5 + s, 0.5, t, col)


def g_cross(c, col, s=0.25, t=0.13):
    c.line(0.5 - s, 0.5 - s, 0.5 + s, 0.5 + s, t, col)
    c.line(0.5 - s, 0.5 + s, 0.5 + s, 0.5 - s, t, col)


def g_folder(c, col):
    c.poly([(0.1, 0.25), (0.4, 0.25), (0.45, 0.32), (0.9, 0.32), (0.9, 0.8), (0.1, 0.8)], BROWN)
    c.poly([(0.1, 0.8), (0.2, 0.45), (0.98, 0.45), (0.88, 0.8)], YELLOW)


def g_clock(c, col, cx=0.5, cy=0.5, r=0.35):
    c.disc(cx, cy, r, WHITE)
    c.ring(cx, cy, r, r * 0.22, col)
    c.line(cx, cy, cx, cy - r * 0.65, r * 0.18, col)
    c.line(cx, cy, cx + r * 0.5, cy, r * 0.18, col)


def g_curved_arrow(c, col, left=True):
    if left:
        c.ring(0.55, 0.6, 0.28, 0.1, col, 180, 360)
        c.ring(0.55, 0.6, 0.28, 0.1, col, 0, 20)
        c.poly([(0.12, 0.6), (0.42, 0.6), (0.27, 0.8)], col)
    else:
        c.ring(0.45, 0.6, 0.28, 0.1, col, 180, 360)
        c.ring(0.45, 0.6, 0.28, 0.1, col, 160, 180)
        c.poly([(0.58, 0.6), (0.88, 0.6), (0.73, 0.8)], col)


def g_floppy(c, col):
    c.poly([(0.15, 0.12), (0.75, 0.12), (0.88, 0.25), (0.88, 0.88), (0.15, 0.88)], col)
    c.rect(0.3, 0.12, 0.68, 0.38, GREY)
    c.rect(0.55, 0.16, 0.63, 0.34, col)
    c.rect(0.25, 0.55, 0.78, 0.88, PAPER)


def g_gear(c, col):
    def inside(u, v):
        x, y = u - 0.5, v - 0.5
        r = math.hypot(x, y)
        a = math.atan2(y, x)
        outer = 0.36 if math.cos(8 * a) > 0.1 else 0.28
        return 0.12 <= r <= outer
    c.fill(inside, col)


def g_document(c, col, x0=0.2, y0=0.1, x1=0.8, y1=0.9):
    fold = (x1 - x0) * 0.3
    c.poly([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], col)
    c.poly([(x0 + 0.05, y0 + 0.05), (x1 - fold - 0.02, y0 + 0.05), (x1 - 0.05, y0 + fold + 0.02),
            (x1 - 0.05, y1 - 0.05), (x0 + 0.05, y1 - 0.05)], PAPER)
    for i in range(3):
        y = y0 + (y1 - y0) * (0.45 + 0.15 * i)
        c.line(x0 + 0.12, y, x1 - 0.12, y, 0.04, GREY)


def g_check(c, col, t=0.12):
    c.polyline([(0.2, 0.5), (0.42, 0.72), (0.82, 0.25)], t, col)


def g_letter_t(c, col):
    c.rect(0.2, 0.15, 0.8, 0.3, col)
    c.rect(0.42, 0.15, 0.58, 0.85, col)


def g_letter_a(c, col):
    c.line(0.5, 0.15, 0.22, 0.85, 0.14, col)
    c.line(0.5, 0.15, 0.78, 0.85, 0.14, col)
    c.line(0.34, 0.6, 0.66, 0.6, 0.1, col)


def g_cube(c, col, ox=0.0, oy=0.0, s=1.0):
    def P(x, y):
        return (ox + x * s, oy + y * s)
    c.poly([P(0.15, 0.35), P(0.5, 0.18), P(0.85, 0.35), P(0.5, 0.52)], (150, 190, 240))
    c.poly([P(0.15, 0.35), P(0.5, 0.52), P(0.5, 0.9), P(0.15, 0.72)], (90, 140, 210))
    c.poly([P(0.5, 0.52), P(0.85, 0.35), P(0.85, 0.72), P(0.5, 0.9)], (60, 100, 170))


def g_lock(c, col):
    c.ring(0.5, 0.42, 0.2, 0.1, col, 180, 360)
    c.line(0.3, 0.42, 0.3, 0.5, 0.1, col)
    c.line(0.7, 0.42, 0.7, 0.5, 0.1, col)
    c.rect(0.2, 0.5, 0.8, 0.88, col)


def g_link(c, col):
    for cx in (0.33, 0.67):
        c.fill(lambda u, v, cx=cx: 0.17 <= math.hypot((u - cx) / 1.0, (v - 0.5) / 0.75) <= 0.25, col)
    c.line(0.36, 0.5, 0.64, 0.5, 0.1, col)


def g_pin(c, col, pinned):
    if pinned:
        c.rect(0.35, 0.15, 0.65, 0.5, col)
        c.rect(0.25, 0.5, 0.75, 0.58, col)
        c.line(0.5, 0.58, 0.5, 0.9, 0.08, col)
    else:
        c.poly([(0.45, 0.2), (0.8, 0.55), (0.6, 0.62), (0.38, 0.4)], col)
        c.line(0.3, 0.35, 0.65, 0.7, 0.08, col)
        c.line(0.45, 0.55, 0.15, 0.85, 0.08, col)


def g_bulb(c, col, rays=False):
    c.disc(0.5, 0.42, 0.25, YELLOW)
    c.ring(0.5, 0.42, 0.25, 0.06, col)
    c.rect(0.4, 0.66, 0.6, 0.82, col)
    if rays:
        for k in range(8):
            a = k * math.pi / 4
            c.line(0.5 + 0.32 * math.cos(a), 0.42 + 0.32 * math.sin(a), 0.5 + 0.45 * math.cos(a),
                   0.42 + 0.45 * math.sin(a), 0.05, col)


def g_kilroy(c, col):
    c.rect(0.05, 0.62, 0.95, 0.72, col)
    c.ring(0.5, 0.62, 0.3, 0.09, col, 180, 360)
    c.disc(0.38, 0.5, 0.07, col)
    c.disc(0.62, 0.5, 0.07, col)
    c.line(0.5, 0.6, 0.5, 0.85, 0.1, col)


def g_grid(c, col, n=4, t=0.06):
    for i in range(n + 1):
        k = 0.12 + 0.76 * i / n
        c.line(k, 0.12, k, 0.88, t, col)
        c.line(0.12, k, 0.88, k, t, col)


def g_axes(c, col):
    c.line(0.25, 0.75, 0.85, 0.75, 0.09, RED)
    c.line(0.25, 0.75, 0.25, 0.15, 0.09, GREEN)
    c.line(0.25, 0.75, 0.6, 0.45, 0.09, BLUE)
    c.disc(0.25, 0.75, 0.09, col)


def g_pivot(c, col):
    c.ring(0.5, 0.5, 0.25, 0.08, col)
    c.line(0.5, 0.1, 0.5, 0.9, 0.07, col)
    c.line(0.1, 0.5, 0.9, 0.5, 0.07, col)


def g_panes(c, col, split):
    c.frame(0.12, 0.18, 0.88, 0.82, 0.08, col)
    if split == "H":
        c.line(0.5, 0.18, 0.5, 0.82, 0.08, col)
    elif split == "V":
        c.line(0.12, 0.5, 0.88, 0.5, 0.08, col)
    else:
        g_cross(c, col, 0.16, 0.09)


def g_camera(c, col):
    c.rect(0.12, 0.3, 0.72, 0.75, col)
    c.poly([(0.72, 0.45), (0.92, 0.32), (0.92, 0.72), (0.72, 0.6)], col)
    c.disc(0.3, 0.22, 0.1, col)
    c.disc(0.55, 0.22, 0.1, col)


def g_globe(c, col):
    c.disc(0.5, 0.5, 0.38, (120, 180, 240))
    c.ring(0.5, 0.5, 0.38, 0.05, col)
    c.ellipse(0.5, 0.5, 0.16, 0.38, (120, 180, 240))
    c.fill(lambda u, v: abs(((u - 0.5) / 0.17) ** 2 + ((v - 0.5) / 0.38) ** 2 - 1) < 0.25, col)
    c.line(0.12, 0.5, 0.88, 0.5, 0.05, col)


def draw_glyph(c, name, col):
    n = name
    if n in ("STARTPOINT",):
        c.rect(0.18, 0.2, 0.28, 0.8, col); g_tri_left(c, col, 0.28, 0.55); g_tri_left(c, col, 0.5, 0.82)
    elif n == "PLAY_BACK":
        g_tri_left(c, col, 0.25, 0.78)
    elif n == "STEP_BACKWARD":
        c.rect(0.2, 0.2, 0.3, 0.8, col); g_tri_left(c, col, 0.32, 0.8)
    elif n == "STEP_FORWARD":
        c.rect(0.7, 0.2, 0.8, 0.8, col); g_tri_right(c, col, 0.2, 0.68)
    elif n == "PLAY":
        g_tri_right(c, col, 0.25, 0.78)
    elif n == "ENDPOINT":
        g_tri_right(c, col, 0.18, 0.5); g_tri_right(c, col, 0.45, 0.72); c.rect(0.72, 0.2, 0.82, 0.8, col)
    elif n == "REPEAT":
        c.ring(0.5, 0.5, 0.3, 0.1, col, 200, 340)
        c.ring(0.5, 0.5, 0.3, 0.1, col, 20, 160)
        c.poly([(0.72, 0.3), (0.88, 0.5), (0.66, 0.52)], col)
        c.poly([(0.28, 0.7), (0.12, 0.5), (0.34, 0.48)], col)
    elif n == "OPEN_FILE":
        g_folder(c, col)
    elif n == "OPEN_HISTORY":
        g_folder(c, col); g_clock(c, col, 0.7, 0.68, 0.22)
    elif n == "UNDO":
        g_curved_arrow(c, col, True)
    elif n == "REDO":
        g_curved_arrow(c, col, False)
    elif n == "SAVE_FILE":
        g_floppy(c, BLUE)
    elif n == "SAVE_FILE_AS":
        g_floppy(c, BLUE); c.line(0.55, 0.85, 0.9, 0.5, 0.1, ORANGE)
    elif n == "SAVE_IMAGE":
        g_floppy(c, BLUE); c.poly([(0.3, 0.85), (0.45, 0.62), (0.58, 0.78), (0.66, 0.68), (0.75, 0.85)], GREEN)
    elif n == "HELP":
        c.ring(0.5, 0.38, 0.18, 0.1, BLUE, 180, 90); c.line(0.5, 0.56, 0.5, 0.68, 0.1, BLUE)
        c.disc(0.5, 0.82, 0.06, BLUE)
    elif n == "INFO":
        c.disc(0.5, 0.5, 0.4, BLUE); c.disc(0.5, 0.3, 0.06, WHITE); c.rect(0.45, 0.42, 0.55, 0.75, WHITE)
    elif n == "TIPS":
        g_bulb(c, col, True)
    elif n == "PREFERENCE":
        g_gear(c, col)
    elif n == "SCENE":
        c.rect(0.12, 0.35, 0.88, 0.85, col); c.poly([(0.12, 0.15), (0.85, 0.05), (0.88, 0.25), (0.15, 0.33)], col)
        for k in range(3):
            c.line(0.3 + 0.2 * k, 0.12 - 0.03 * k, 0.38 + 0.2 * k, 0.28 - 0.03 * k, 0.05, WHITE)
    elif n == "MEMORY":
        c.rect(0.25, 0.25, 0.75, 0.75, col)
        for k in range(4):
            y = 0.3 + 0.13 * k
            c.line(0.1, y, 0.9, y, 0.05, col)
            c.line(y, 0.1, y, 0.9, 0.05, col)
        c.rect(0.32, 0.32, 0.68, 0.68, GREY)
    elif n == "CLEAR":
        c.poly([(0.2, 0.6), (0.55, 0.25), (0.85, 0.55), (0.5, 0.9)], (230, 120, 140))
        c.poly([(0.2, 0.6), (0.37, 0.43), (0.67, 0.73), (0.5, 0.9)], GREY)
    elif n == "TEXT_APPLY":
        g_document(c, col); g_check(c, GREEN, 0.1)
    elif n == "TEXT_COPY":
        g_document(c, col, 0.1, 0.08, 0.6, 0.7); g_document(c, col, 0.4, 0.3, 0.9, 0.92)
    elif n == "TEXT_CUT":
        c.line(0.3, 0.15, 0.62, 0.62, 0.07, col); c.line(0.7, 0.15, 0.38, 0.62, 0.07, col)
        c.ring(0.32, 0.75, 0.12, 0.07, col); c.ring(0.68, 0.75, 0.12, 0.07, col)
    elif n == "TEXT_PASTE":
        c.rect(0.18, 0.15, 0.82, 0.9, BROWN); c.rect(0.35, 0.1, 0.65, 0.22, col)
        c.rect(0.28, 0.3, 0.72, 0.82, PAPER)
    elif n == "NEW_OBJ":
        g_cube(c, col, 0.0, 0.1, 0.8)
        c.line(0.65, 0.2, 0.95, 0.2, 0.08, GREEN); c.line(0.8, 0.05, 0.8, 0.35, 0.08, GREEN)
    elif n == "BOX":
        g_cube(c, col)
    elif n == "SPHERE":
        c.disc(0.5, 0.5, 0.36, (90, 140, 210)); c.disc(0.42, 0.42, 0.14, (170, 200, 245))
    elif n == "PLANE":
        c.poly([(0.1, 0.6), (0.45, 0.35), (0.9, 0.45), (0.55, 0.75)], (90, 140, 210))
    elif n == "DUPLICATE":
        g_cube(c, col, 0.0, 0.0, 0.6); g_cube(c, col, 0.4, 0.4, 0.6)
    elif n == "MESH":
        pts = [(0.15, 0.8), (0.5, 0.15), (0.85, 0.8), (0.5, 0.55)]
        c.poly(pts[:3], (150, 190, 240))
        for a in pts:
            for b in pts:
                if a < b:
                    c.line(a[0], a[1], b[0], b[1], 0.04, col)
    elif n == "CONE":
        c.poly([(0.5, 0.12), (0.82, 0.75), (0.18, 0.75)], (90, 140, 210)); c.ellipse(0.5, 0.75, 0.32, 0.1, (60, 100, 170))
    elif n == "CYLINDER":
        c.rect(0.22, 0.25, 0.78, 0.75, (90, 140, 210)); c.ellipse(0.5, 0.75, 0.28, 0.1, (90, 140, 210))
        c.ellipse(0.5, 0.25, 0.28, 0.1, (150, 190, 240))
    elif n == "GRID_OBJ":
        g_grid(c, col)
    elif n == "VOLUMEBOX":
        g_cube(c, col)
        for k in range(6):
            c.disc(0.3 + 0.08 * k, 0.45 + 0.05 * (k % 3), 0.03, WHITE)
    elif n == "PARTICLE":
        import random
        r = random.Random(7)
        for _ in range(18):
            c.disc(0.15 + 0.7 * r.random(), 0.15 + 0.7 * r.random(), 0.05, (60 + r.randrange(150), 110, 215))
    elif n == "HEIGHTFIELD":
        c.poly([(0.05, 0.85), (0.3, 0.35), (0.45, 0.55), (0.65, 0.2), (0.95, 0.85)], BROWN)
        c.poly([(0.58, 0.32), (0.65, 0.2), (0.72, 0.32)], WHITE)
    elif n == "STREAMLINE":
        for k in range(3):
            pts = [(0.1 + 0.1 * i, 0.3 + 0.2 * k + 0.1 * math.sin(i * 0.9)) for i in range(9)]
            c.polyline(pts, 0.06, (30 + 80 * k, 110, 215))
    elif n == "ISOSURFACE":
        c.disc(0.4, 0.45, 0.25, (90, 180, 120)); c.disc(0.62, 0.6, 0.22, (90, 180, 120))
        c.disc(0.35, 0.38, 0.08, (170, 230, 190))
    elif n == "RENDER":
        c.disc(0.5, 0.5, 0.38, col)
        for k in range(6):
            a = k * math.pi / 3
            c.line(0.5, 0.5, 0.5 + 0.3 * math.cos(a), 0.5 + 0.3 * math.sin(a), 0.05, GREY)
        c.disc(0.5, 0.5, 0.12, (120, 180, 240))
    elif n == "OBJECT_SQUARE":
        c.rect(0.22, 0.22, 0.78, 0.78, (90, 140, 210)); c.frame(0.22, 0.22, 0.78, 0.78, 0.05, col)
    elif n == "TEXTURE":
        for i in range(4):
            for j in range(4):
                c.rect(0.14 + 0.18 * i, 0.14 + 0.18 * j, 0.32 + 0.18 * i, 0.32 + 0.18 * j,
                       col if (i + j) % 2 else PAPER)
    elif n == "MODIFIER":
        c.line(0.25, 0.75, 0.6, 0.4, 0.12, col); c.ring(0.68, 0.32, 0.16, 0.1, col, 90, 360)
    elif n == "EXECUTE":
        g_gear(c, col); g_tri_right(c, GREEN, 0.45, 0.75, 0.4, 0.8)
    elif n == "FILTER":
        c.poly([(0.12, 0.15), (0.88, 0.15), (0.58, 0.5), (0.58, 0.85), (0.42, 0.75), (0.42, 0.5)], col)
    elif n == "TEXT_ICON" or n == "NEW_TEXT":
        g_letter_t(c, col)
        if n == "NEW_TEXT":
            c.line(0.7, 0.8, 0.95, 0.8, 0.07, GREEN); c.line(0.825, 0.68, 0.825, 0.92, 0.07, GREEN)
    elif n == "HANDLE":
        for i in range(4):
            for j in range(2):
                c.disc(0.3 + 0.13 * i, 0.38 + 0.24 * j, 0.05, col)
    elif n == "EYE":
        g_eye(c, col)
    elif n == "EYE_S":
        g_eye(c, col)
    elif n in ("KILROY", "KILROY_S"):
        g_kilroy(c, col)
    elif n == "EXPRESSION":
        c.ring(0.48, 0.32, 0.14, 0.09, col, 180, 360); c.line(0.34, 0.32, 0.3, 0.85, 0.09, col)
        c.line(0.2, 0.5, 0.5, 0.5, 0.08, col)
        c.line(0.55, 0.55, 0.85, 0.85, 0.08, col); c.line(0.85, 0.55, 0.55, 0.85, 0.08, col)
    elif n == "TEXT_BTN":
        c.frame(0.1, 0.2, 0.9, 0.8, 0.07, col)
        for x in (0.32, 0.5, 0.68):
            c.disc(x, 0.5, 0.06, col)
    elif n == "ARROW":
        g_tri_right(c, col)
    elif n == "ARROW_UP":
        g_tri_up(c, col)
    elif n == "ARROW_DOWN":
        g_tri_down(c, col)
    elif n == "POINTER":
        c.poly([(0.25, 0.1), (0.25, 0.8), (0.42, 0.63), (0.55, 0.9), (0.65, 0.85), (0.52, 0.6), (0.75, 0.6)], col)
    elif n == "WARNING":
        c.poly([(0.5, 0.08), (0.95, 0.9), (0.05, 0.9)], YELLOW)
        c.line(0.5, 0.35, 0.5, 0.62, 0.11, INK); c.disc(0.5, 0.77, 0.06, INK)
    elif n == "LINK":
        g_link(c, col)
    elif n == "LOCK":
        g_lock(c, col)
    elif n == "SELECTOR":
        c.ring(0.5, 0.5, 0.32, 0.1, col); c.disc(0.5, 0.5, 0.15, col)
    elif n == "TIME":
        g_clock(c, col)
    elif n == "UNPIN":
        g_pin(c, col, False)
    elif n == "PIN":
        g_pin(c, col, True)
    elif n == "OPEN":
        g_tri_down(c, col)
    elif n == "CLOSE":
        g_tri_right(c, col, 0.3, 0.75)
    elif n == "DROPDOWN":
        g_tri_down(c, col, 0.25, 0.75, 0.38, 0.68)
    elif n == "LEFT":
        g_tri_left(c, col)
    elif n == "RIGHT":
        g_tri_right(c, col)
    elif n == "CHECK":
        c.frame(0.15, 0.15, 0.85, 0.85, 0.08, col); g_check(c, col)
    elif n == "UNCHECK":
        c.frame(0.15, 0.15, 0.85, 0.85, 0.08, col)
    elif n == "NAVI":
        g_axes(c, col)
    elif n == "GRID":
        g_grid(c, col, 3, 0.08)
    elif n == "GUIDE":
        c.frame(0.15, 0.25, 0.85, 0.75, 0.08, col); c.line(0.5, 0.35, 0.5, 0.65, 0.06, col)
        c.line(0.35, 0.5, 0.65, 0.5, 0.06, col)
    elif n == "LIGHT":
        g_bulb(c, col)
    elif n == "LOUPE":
        g_magnifier(c, col)
    elif n == "PIVOT":
        g_pivot(c, col)
    elif n.startswith("SPLITTER_"):
        g_panes(c, col, n[-1])
    elif n == "ZOOM_P" or n == "ZOOM_PLUS":
        (g_magnifier(c, col, "+") if n == "ZOOM_PLUS" else g_plus(c, col))
    elif n == "ZOOM_M" or n == "ZOOM_MINUS":
        (g_magnifier(c, col, "-") if n == "ZOOM_MINUS" else g_minus(c, col))
    elif n == "SEARCH":
        g_magnifier(c, col)
    elif n == "ZOOM_AUTO":
        g_magnifier(c, col, "A")
    elif n in ("SHOW", "SHOW_GL"):
        g_eye(c, col, True)
        if n == "SHOW_GL":
            c.frame(0.02, 0.02, 0.98, 0.98, 0.06, col)
    elif n in ("HIDE", "HIDE_GL"):
        g_eye(c, col, False)
        if n == "HIDE_GL":
            c.frame(0.02, 0.02, 0.98, 0.98, 0.06, col)
    elif n == "CLOSE_PANEL":
        g_cross(c, col)
    elif n == "CLEAR_PANEL":
        for k in range(3):
            c.line(0.2, 0.3 + 0.2 * k, 0.8 - 0.15 * k, 0.3 + 0.2 * k, 0.08, col)
    elif n == "FONT":
        g_letter_a(c, col)
    elif n == "ABORT":
        c.disc(0.5, 0.5, 0.42, RED); g_cross(c, WHITE, 0.18, 0.12)
    elif n == "NEW_LAMP":
        g_bulb(c, col); c.line(0.7, 0.2, 0.95, 0.2, 0.07, GREEN); c.line(0.825, 0.08, 0.825, 0.32, 0.07, GREEN)
    elif n == "LIGHT_0":
        c.disc(0.25, 0.25, 0.15, YELLOW)
        for k in range(3):
            c.line(0.35 + 0.12 * k, 0.45 - 0.12 * k, 0.65 + 0.12 * k, 0.75 - 0.12 * k, 0.05, col)
    elif n == "LIGHT_1":
        g_bulb(c, col, True)
    elif n == "LIGHT_2":
        c.poly([(0.5, 0.12), (0.85, 0.85), (0.15, 0.85)], (250, 230, 150))
        c.rect(0.38, 0.08, 0.62, 0.22, col)
    elif n == "NEW_CAMERA":
        g_camera(c, col)
    elif n == "NEW_WORLD":
        g_globe(c, col)
    elif n == "NEW_EMPTY":
        for k in range(8):
            t0 = k / 8
            t1 = t0 + 1 / 16
            c.line(0.15 + 0.7 * t0, 0.15, 0.15 + 0.7 * t1, 0.15, 0.04, col)
            c.line(0.15 + 0.7 * t0, 0.85, 0.15 + 0.7 * t1, 0.85, 0.04, col)
            c.line(0.15, 0.15 + 0.7 * t0, 0.15, 0.15 + 0.7 * t1, 0.04, col)
            c.line(0.85, 0.15 + 0.7 * t0, 0.85, 0.15 + 0.7 * t1, 0.04, col)
    elif n in ("TIMESLIDER_SMALL", "TIMESLIDER", "NAVISLIDER"):
        c.poly([(0.05, 0.05), (0.95, 0.05), (0.95, 0.6), (0.5, 0.95), (0.05, 0.6)],
               ORANGE if n != "NAVISLIDER" else BLUE)
    elif n in ("MIN_SMALL", "MIN"):
        c.rect(0.1, 0.0, 0.45, 1.0, col); c.rect(0.1, 0.0, 0.9, 0.12, col); c.rect(0.1, 0.88, 0.9, 1.0, col)
    elif n in ("MAX_SMALL", "MAX"):
        c.rect(0.55, 0.0, 0.9, 1.0, col); c.rect(0.1, 0.0, 0.9, 0.12, col); c.rect(0.1, 0.88, 0.9, 1.0, col)
    elif n == "REGION":
        c.rect(0.0, 0.2, 1.0, 0.8, (120, 170, 230))
    elif n == "TLICON_LINEAR":
        c.poly([(0.5, 0.05), (0.95, 0.5), (0.5, 0.95), (0.05, 0.5)], col)
    elif n == "TLICON_STEP":
        c.rect(0.12, 0.12, 0.88, 0.88, col)
    elif n == "TLICON_HERMITE_AUTO":
        c.disc(0.5, 0.5, 0.42, col)
    elif n == "TLICON_HERMITE_EASE":
        c.fill(lambda u, v: abs(u - 0.5) ** 0.7 + abs(v - 0.5) ** 0.7 <= 0.55, col)
    elif n == "TLICON_AUTO":
        c.ring(0.5, 0.5, 0.35, 0.15, col)
    elif n == "TIMELINE":
        c.line(0.1, 0.5, 0.9, 0.5, 0.1, col); c.rect(0.4, 0.15, 0.55, 0.85, ORANGE)
    elif n == "OUTLINER":
        for k in range(3):
            c.rect(0.1 + 0.15 * (k % 2), 0.15 + 0.28 * k, 0.9, 0.3 + 0.28 * k, col)
    elif n == "GRAPH":
        c.polyline([(0.1, 0.8), (0.35, 0.3), (0.6, 0.6), (0.9, 0.15)], 0.1, col)
    elif n == "VIEW3D":
        g_cube(c, col)
    elif n == "PROPERTY":
        for k in range(3):
            c.rect(0.1, 0.15 + 0.28 * k, 0.35, 0.3 + 0.28 * k, col); c.rect(0.45, 0.15 + 0.28 * k, 0.9, 0.3 + 0.28 * k, GREY)
    elif n == "COLOR_CURVE":
        for i in range(10):
            x = 0.1 + 0.08 * i
            c.rect(x, 0.2, x + 0.08, 0.8, (int(255 * i / 9), int(255 * (1 - abs(i - 4.5) / 4.5)), int(255 * (1 - i / 9))))
    elif n == "CONSOLE":
        c.rect(0.05, 0.1, 0.95, 0.9, INK); c.polyline([(0.2, 0.35), (0.4, 0.5), (0.2, 0.65)], 0.1, WHITE)
        c.line(0.5, 0.7, 0.8, 0.7, 0.1, WHITE)
    elif n == "TEXT":
        g_document(c, col)
    elif n in ("ALPHA_OFF", "ALPHA_ON"):
        for i in range(4):
            for j in range(4):
                c.rect(0.1 + 0.2 * i, 0.1 + 0.2 * j, 0.3 + 0.2 * i, 0.3 + 0.2 * j,
                       (200, 200, 200) if (i + j) % 2 else WHITE)
        if n == "ALPHA_ON":
            c.fill(lambda u, v: 0.1 <= u <= 0.9 and 0.1 <= v <= 0.9 and u + v < 1.0, (30, 110, 215))
        else:
            c.rect(0.1, 0.1, 0.9, 0.9, (30, 110, 215))
        c.frame(0.1, 0.1, 0.9, 0.9, 0.05, col)
    else:
        raise SystemExit("no picture for " + name)


def variant(art_id):
    """Splits an art id into the glyph name, its colour and a hover flag."""
    n = art_id[len("wxART_"):]
    col, hover = INK, False
    if re.match(r"^(NAVI|GRID|GUIDE|LIGHT|LOUPE|PIVOT)_H_[NP]$", n):
        hover = True
        n = n.replace("_H_", "_")
    if n in ("ARROW_N", "ARROW_P"):  # the mouse-pointer pair of the time strip
        n = "POINTER" + n[-2:]
    if n in ("SPLITTER_H", "SPLITTER_V", "SPLITTER_D"):  # split letters, not variants
        return n, col, hover
    for suffix, c in (("_N", INK), ("_P", BLUE), ("_D", GREY), ("_E", RED)):
        if n.endswith(suffix) and n not in ("ZOOM_P", "ZOOM_M"):
            return n[:-len(suffix)], c, hover
    if n in ("ZOOM_P_P", "ZOOM_M_P"):
        return n[:-2], BLUE, hover
    return n, col, hover


# ---------------------------------------------------------------- strips
def cells(w, h, items):
    return [(i, x, y, w, h) for i, (x, y) in items]


STRIPS = [
    ("PlayCtrls.png", [("wxART_STARTPOINT", 0, 0, 16, 16), ("wxART_PLAY_BACK", 16, 0, 16, 16),
                       ("wxART_STEP_BACKWARD", 32, 0, 16, 16), ("wxART_STEP_FORWARD", 48, 0, 16, 16),
                       ("wxART_PLAY", 64, 0, 16, 16), ("wxART_ENDPOINT", 80, 0, 16, 16),
                       ("wxART_REPEAT", 96, 0, 24, 16)]),
    ("OpenFile.png", cells(48, 48, [("wxART_OPEN_FILE", (0, 0)), ("wxART_OPEN_HISTORY", (48, 0))])),
    ("Do.png", cells(48, 48, [("wxART_UNDO", (0, 0)), ("wxART_REDO", (48, 0))])),
    ("Save.png", cells(48, 48, [("wxART_SAVE_FILE", (0, 0)), ("wxART_SAVE_FILE_AS", (48, 0)),
                                ("wxART_SAVE_IMAGE", (96, 0))])),
    ("Helps.png", cells(48, 48, [("wxART_HELP", (0, 0)), ("wxART_INFO", (48, 0)), ("wxART_TIPS", (96, 0))])),
    ("Dialogs.png", cells(48, 48, [("wxART_PREFERENCE", (0, 0)), ("wxART_SCENE", (48, 0)),
                                   ("wxART_MEMORY", (96, 0))])),
    ("Clear.png", [("wxART_CLEAR", 0, 0, 48, 48)]),
    ("Text.png", cells(48, 48, [("wxART_TEXT_APPLY", (0, 0)), ("wxART_TEXT_COPY", (48, 0)),
                                ("wxART_TEXT_CUT", (96, 0)), ("wxART_TEXT_PASTE", (144, 0))])),
    ("Objects.png", cells(48, 48, [("wxART_NEW_OBJ", (0, 0)), ("wxART_BOX", (48, 0)), ("wxART_SPHERE", (96, 0)),
                                   ("wxART_PLANE", (144, 0)), ("wxART_DUPLICATE", (0, 48)),
                                   ("wxART_MESH", (48, 48)), ("wxART_CONE", (96, 48)),
                                   ("wxART_CYLINDER", (144, 48)), ("wxART_GRID_OBJ", (192, 0))])),
    ("Data.png", cells(48, 48, [("wxART_VOLUMEBOX", (96, 0)), ("wxART_PARTICLE", (0, 0)),
                                ("wxART_HEIGHTFIELD", (48, 0)), ("wxART_STREAMLINE", (0, 48)),
                                ("wxART_ISOSURFACE", (48, 48))])),
    ("Properties.png", cells(48, 48, [("wxART_RENDER", (0, 0)), ("wxART_OBJECT_SQUARE", (48, 0)),
                                      ("wxART_TEXTURE", (96, 0)), ("wxART_MODIFIER", (144, 0)),
                                      ("wxART_EXECUTE", (192, 0)), ("wxART_FILTER", (0, 48)),
                                      ("wxART_TEXT_ICON", (48, 48))])),
    ("Handle.png", cells(36, 18, [("wxART_HANDLE", (0, 0)), ("wxART_HANDLE_P", (0, 18))])),
    ("eye.png", cells(18, 18, [("wxART_EYE_N", (0, 0)), ("wxART_EYE_P", (18, 0))])),
    ("Kilroy.png", cells(18, 18, [("wxART_KILROY_N", (0, 0)), ("wxART_KILROY_P", (18, 0))])),
    ("Expressions.png", cells(18, 18, [("wxART_EXPRESSION_N", (0, 0)), ("wxART_EXPRESSION_P", (18, 0)),
                                       ("wxART_EXPRESSION_E", (36, 0)), ("wxART_TEXT_BTN_N", (0, 18)),
                                       ("wxART_TEXT_BTN_P", (18, 18))])),
    ("Arrow.png", cells(18, 18, [("wxART_ARROW", (0, 0)), ("wxART_ARROW_UP", (18, 0)),
                                 ("wxART_ARROW_UP_P", (18, 18)), ("wxART_ARROW_UP_D", (18, 36)),
                                 ("wxART_ARROW_DOWN", (36, 0)), ("wxART_ARROW_DOWN_P", (36, 18)),
                                 ("wxART_ARROW_DOWN_D", (36, 36))])),
    ("Status.png", cells(18, 18, [("wxART_WARNING", (0, 0))])),
    ("eyes.png", cells(14, 14, [("wxART_EYE_S_N", (0, 0)), ("wxART_EYE_S_P", (14, 0))])),
    ("Kilroys.png", cells(12, 12, [("wxART_KILROY_S_N", (0, 0)), ("wxART_KILROY_S_P", (12, 0))])),
    ("ParameterIcon.png", cells(18, 18, [("wxART_LINK_N", (0, 0)), ("wxART_LINK_P", (18, 0)),
                                         ("wxART_LINK_D", (36, 0)), ("wxART_LOCK_N", (0, 18)),
                                         ("wxART_LOCK_P", (18, 18)), ("wxART_LOCK_D", (36, 18))])),
    ("Selector.png", cells(14, 14, [("wxART_SELECTOR_N", (0, 0)), ("wxART_SELECTOR_P", (14, 0))])),
    ("Times.png", cells(18, 18, [("wxART_TIME_N", (0, 0)), ("wxART_TIME_P", (18, 0)),
                                 ("wxART_ARROW_N", (0, 18)), ("wxART_ARROW_P", (18, 18))])),
    ("Pin.png", cells(20, 20, [("wxART_UNPIN_N", (0, 0)), ("wxART_UNPIN_P", (20, 0)), ("wxART_PIN_N", (0, 20)),
                               ("wxART_PIN_P", (20, 20))])),
    ("OpenClose.png", cells(18, 18, [("wxART_OPEN", (0, 0)), ("wxART_CLOSE", (18, 0)),
                                     ("wxART_DROPDOWN", (36, 0))])),
    ("ParamButtons.png", cells(18, 18, [("wxART_LEFT_P", (0, 0)), ("wxART_LEFT_N", (0, 18)),
                                        ("wxART_RIGHT_P", (18, 0)), ("wxART_RIGHT_N", (18, 18)),
                                        ("wxART_CHECK", (36, 0)), ("wxART_UNCHECK", (36, 18))])),
    ("Navigator.png", cells(18, 18, [
        (f"wxART_{name}{h}_{v}", (18 * (2 * k + (1 if h else 0)), 0 if v == "N" else 18))
        for k, name in enumerate(["NAVI", "GRID", "GUIDE", "LIGHT", "LOUPE", "PIVOT"])
        for h in ("", "_H") for v in ("N", "P")])),
    ("Splitter.png", cells(18, 18, [("wxART_SPLITTER_H", (0, 0)), ("wxART_SPLITTER_V", (18, 0)),
                                    ("wxART_SPLITTER_D", (36, 0)), ("wxART_SPLITTER_H_P", (0, 18)),
                                    ("wxART_SPLITTER_V_P", (18, 18)), ("wxART_SPLITTER_D_P", (36, 18))])),
    ("Zoom.png", cells(18, 18, [("wxART_ZOOM_P", (0, 0)), ("wxART_ZOOM_M", (18, 0)), ("wxART_ZOOM_P_P", (0, 18)),
                                ("wxART_ZOOM_M_P", (18, 18))])),
    ("SearchZoom.png", cells(54, 54, [("wxART_SEARCH", (0, 0)), ("wxART_ZOOM_PLUS", (54, 0)),
                                      ("wxART_ZOOM_MINUS", (108, 0)), ("wxART_ZOOM_AUTO", (162, 0))])),
    ("HideShow.png", cells(18, 18, [("wxART_HIDE", (0, 0)), ("wxART_SHOW", (18, 0)), ("wxART_HIDE_P", (0, 18)),
                                    ("wxART_SHOW_P", (18, 18)), ("wxART_HIDE_GL", (0, 36)),
                                    ("wxART_SHOW_GL", (18, 36))])),
    ("SmallButtons.png", cells(18, 18, [
        (f"wxART_{name}{v}", (18 * k, 18 * j))
        for k, name in enumerate(["CLOSE_PANEL", "CLEAR_PANEL", "FONT"])
        for j, v in enumerate(["", "_P", "_D"])])),
    ("Cancel.png", cells(18, 18, [("wxART_ABORT", (0, 0))])),
    ("Lights.png", cells(48, 48, [("wxART_NEW_LAMP", (0, 0)), ("wxART_LIGHT_0", (48, 0)),
                                  ("wxART_LIGHT_1", (96, 0)), ("wxART_LIGHT_2", (144, 0))])),
    ("NewItems.png", cells(48, 48, [("wxART_NEW_CAMERA", (0, 0)), ("wxART_NEW_WORLD", (48, 0)),
                                    ("wxART_NEW_TEXT", (96, 0))])),
    ("EmptyNew.png", [("wxART_NEW_EMPTY", 0, 0, 48, 48)]),
    ("TimeSliderSmall.png", [("wxART_TIMESLIDER_SMALL", 0, 2, 9, 11), ("wxART_MIN_SMALL", 9, 0, 6, 15),
                             ("wxART_MAX_SMALL", 15, 0, 6, 15), ("wxART_REGION", 21, 8, 21, 7)]),
    ("TimeSlider.png", [("wxART_TIMESLIDER", 0, 2, 15, 18), ("wxART_MIN", 15, 0, 6, 22),
                        ("wxART_MAX", 21, 0, 6, 22), ("wxART_NAVISLIDER", 27, 2, 15, 18)]),
    ("TimelineIcon.png", cells(9, 9, [
        (f"wxART_TLICON_{name}_{v}", (9 * k, 9 * j))
        for k, name in enumerate(["LINEAR", "STEP", "HERMITE_AUTO", "HERMITE_EASE"])
        for j, v in enumerate(["N", "P", "D"])] + [("wxART_TLICON_AUTO", (36, 0))])),
    ("Panels.png", cells(14, 14, [(f"wxART_{n}", (14 * k, 0)) for k, n in enumerate(
        ["TIMELINE", "OUTLINER", "GRAPH", "VIEW3D", "PROPERTY", "COLOR_CURVE", "CONSOLE", "TEXT"])])),
    ("SelectorAlpha.png", cells(22, 22, [("wxART_ALPHA_OFF", (0, 0)), ("wxART_ALPHA_ON", (22, 0))])),
]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    icons = os.path.join(root, "Resource", "ICONS")
    total = 0
    for fname, entries in STRIPS:
        w = max(x + cw for _, x, y, cw, ch in entries)
        h = max(y + ch for _, x, y, cw, ch in entries)
        strip = Strip(w, h)
        for art_id, x, y, cw, ch in entries:
            name, col, hover = variant(art_id)
            cell = Cell(strip, x, y, cw, ch)
            if hover:
                cell.disc(0.5, 0.5, 0.5, (215, 225, 240))
            draw_glyph(cell, name, col)
            total += 1
        write_png(os.path.join(icons, fname), w, h, strip.px)
    write_plain_png(os.path.join(root, "Resource", "TEXTURE", "White.png"), 16, 16, (255, 255, 255))
    write_plain_png(os.path.join(root, "Resource", "TEXTURE", "Black.png"), 16, 16, (0, 0, 0))
    print(f"{len(STRIPS)} strips, {total} icons")


if __name__ == "__main__":
    main()
