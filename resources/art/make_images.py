#!/usr/bin/python3
"""Draws Korvan's pictures into resources/images/.

    /usr/bin/python3 resources/art/make_images.py

Needs Debian's python3-shapely and python3-numpy. The pictures are committed,
so building Korvan never runs this script; the output is reproducible.

- logo/2.png (128 x 128, window icon), app_logo_50.png (50 x 50, tray icon and
  sign-in logo), logo_title.png (22 x 22, title bars): the Korvan mark, a white
  K on a rounded tile in the accent green.
- arrow-up.png, arrow-down.png (10 x 10): the scroll bars' arrow heads.
"""

import os
import struct
import sys
import zlib

import numpy
from shapely import vectorized

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import FLAT, polygon, rect, rounded, stroke  # noqa: E402

ACCENT = (0x34, 0xc3, 0x88)
WHITE = (0xff, 0xff, 0xff)
SUPERSAMPLING = 8
IMAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "images")


def korvan_mark():
    """The logo on a 24-unit grid: the tile, then the letter on it."""
    tile = rect(1, 1, 23, 23, 5.2)
    letter = stroke([(8.2, 5.8), (8.2, 18.2)], 3.2, cap=FLAT) \
        | stroke([(16.6, 5.8), (9.4, 12.6)], 3.2, cap=FLAT) \
        | stroke([(11.4, 11.0), (16.8, 18.2)], 3.2, cap=FLAT)
    letter = letter & rect(0, 5.8, 24, 18.2)
    return [(tile, ACCENT), (letter, WHITE)], 24.0


def arrow(up):
    """An arrow head on a 10-unit grid."""
    tip, base = (2.6, 7.0) if up else (7.4, 3.0)
    head = rounded(polygon([(5.0, tip), (8.6, base), (1.4, base)]), 0.3)
    return [(head, ACCENT)], 10.0


def coverage(geometry, size, grid):
    """Fraction of each pixel inside the geometry, from a regular sample grid."""
    n = size * SUPERSAMPLING
    centres = (numpy.arange(n) + 0.5) * (grid / n)
    xs, ys = numpy.meshgrid(centres, centres)
    inside = vectorized.contains(geometry, xs.ravel(), ys.ravel()).reshape(n, n)
    return inside.reshape(size, SUPERSAMPLING, size, SUPERSAMPLING).mean(axis=(1, 3))


def render(layers, grid, size):
    """Paints the layers in order (source over) into straight RGBA bytes."""
    rgb = numpy.zeros((size, size, 3))
    alpha = numpy.zeros((size, size))
    for geometry, colour in layers:
        a = coverage(geometry, size, grid)
        out_alpha = a + alpha * (1 - a)
        blended = (numpy.array(colour, float) * a[..., None]
                   + rgb * (alpha * (1 - a))[..., None])
        with numpy.errstate(invalid="ignore", divide="ignore"):
            rgb = numpy.where(out_alpha[..., None] > 0, blended / out_alpha[..., None], 0)
        alpha = out_alpha
    pixels = numpy.dstack([rgb, alpha * 255.0])
    return numpy.clip(numpy.round(pixels), 0, 255).astype(numpy.uint8)


def write_png(path, pixels):
    height, width, _ = pixels.shape
    raw = b"".join(b"\x00" + pixels[y].tobytes() for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


PICTURES = [
    ("logo/2.png", korvan_mark, 128),
    ("app_logo_50.png", korvan_mark, 50),
    ("logo_title.png", korvan_mark, 22),
    ("arrow-up.png", lambda: arrow(True), 10),
    ("arrow-down.png", lambda: arrow(False), 10),
]


if __name__ == "__main__":
    root = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else IMAGES)
    for name, draw, size in PICTURES:
        layers, grid = draw()
        path = os.path.join(root, name)
        write_png(path, render(layers, grid, size))
        print("%s: %d x %d" % (path, size, size))
