#!/usr/bin/python3
"""Builds resources/fonts/iconfont.ttf from the drawings in glyphs.py.

Run with Debian's Python and its packages python3-fonttools and
python3-shapely:

    /usr/bin/python3 resources/art/make_iconfont.py

The generated font is committed, so building Korvan never runs this script.
The output is reproducible: the same drawings give the same bytes.

Metrics: 1024 units per em, ascent 896, descent 128, every advance 1024.
Each picture is centred on the advance horizontally and on the middle of the
line box (ascent + descent) vertically, which is what Qt centres when a glyph
is drawn with Qt::AlignCenter, so a centred draw puts the picture in the
middle of its rectangle.
"""

import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from shapely import affinity
from shapely.geometry import MultiPolygon, Polygon
from shapely.geometry.polygon import orient

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from glyphs import GLYPHS  # noqa: E402

FAMILY = "iconfont"
UNITS_PER_EM = 1024
ASCENT = 896
DESCENT = 128
GRID = 24.0
# 2008-01-01 in the head table's epoch (1904): a fixed date keeps the file reproducible.
FIXED_TIMESTAMP = 3282076800
OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "fonts", "iconfont.ttf")


def polygons(geometry):
    if isinstance(geometry, Polygon):
        return [geometry]
    if isinstance(geometry, MultiPolygon):
        return list(geometry.geoms)
    return [g for part in getattr(geometry, "geoms", []) for g in polygons(part)]


def to_font_units(geometry):
    """Scales the 24-unit design (y down) to font units (y up), centred in the em."""
    scale = UNITS_PER_EM / GRID
    shape = affinity.scale(geometry, scale, -scale, origin=(0, 0))
    x0, y0, x1, y1 = shape.bounds
    centre_x = UNITS_PER_EM / 2.0
    centre_y = (ASCENT - DESCENT) / 2.0
    shape = affinity.translate(shape, centre_x - (x0 + x1) / 2.0, centre_y - (y0 + y1) / 2.0)
    x0, y0, x1, y1 = shape.bounds
    if x0 < 0 or x1 > UNITS_PER_EM or y0 < -DESCENT or y1 > ASCENT:
        raise ValueError("picture larger than the em: %r" % (shape.bounds,))
    # Half a unit of simplification drops the collinear points of the buffers.
    return shape.simplify(0.5, preserve_topology=True)


def ring_points(ring):
    points = []
    for x, y in list(ring.coords)[:-1]:
        p = (int(round(x)), int(round(y)))
        if not points or points[-1] != p:
            points.append(p)
    if len(points) > 1 and points[0] == points[-1]:
        points.pop()
    return points


def draw_glyph(geometry):
    """TrueType outline: outer contours clockwise, holes counter-clockwise."""
    pen = TTGlyphPen(None)
    for poly in polygons(geometry):
        poly = orient(poly, sign=-1.0)
        for ring in [poly.exterior] + list(poly.interiors):
            points = ring_points(ring)
            if len(points) < 3:
                continue
            pen.moveTo(points[0])
            for p in points[1:]:
                pen.lineTo(p)
            pen.closePath()
    return pen.glyph()


def build(output):
    order = [".notdef"] + [name for _, name, _ in GLYPHS]
    if len(set(order)) != len(order) or len({code for code, _, _ in GLYPHS}) != len(GLYPHS):
        raise ValueError("glyph names and code points must be unique")

    outlines = {".notdef": TTGlyphPen(None).glyph()}
    for code, name, draw in GLYPHS:
        shape = draw()
        if shape.is_empty or not shape.is_valid:
            raise ValueError("glyph %s (U+%04X) is empty or invalid" % (name, code))
        outlines[name] = draw_glyph(to_font_units(shape))

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({code: name for code, name, _ in GLYPHS})
    fb.setupGlyf(outlines)
    glyf = fb.font["glyf"]
    metrics = {}
    for name in order:
        g = glyf[name]
        g.recalcBounds(glyf)
        metrics[name] = (UNITS_PER_EM, getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable({
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": "Korvan:iconfont",
        "fullName": FAMILY,
        "psName": FAMILY,
        "version": "Version 1.0",
        "copyright": "Drawn for Korvan by its developers",
    })
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT,
                fsSelection=0x40 | 0x80,  # regular, use the typographic metrics
                achVendID="KRVN", version=4)
    fb.setupPost(keepGlyphNames=True)
    fb.setupMaxp()
    head = fb.font["head"]
    head.created = head.modified = FIXED_TIMESTAMP
    os.makedirs(os.path.dirname(output), exist_ok=True)
    fb.save(output)
    return output


def check(path):
    font = TTFont(path)
    cmap = font.getBestCmap()
    for code, name, _ in GLYPHS:
        if cmap.get(code) != name:
            raise ValueError("U+%04X maps to %r, not %r" % (code, cmap.get(code), name))
    if font["head"].unitsPerEm != UNITS_PER_EM:
        raise ValueError("wrong units per em")
    return len(cmap)


if __name__ == "__main__":
    target = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else OUTPUT)
    build(target)
    print("%s: %d glyphs" % (target, check(target)))
