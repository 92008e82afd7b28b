"""Small geometry vocabulary for Korvan's artwork (icon font glyphs and images).

Shapes are shapely geometries on a 24 x 24 design grid with y pointing down,
the way icon artwork is usually sketched. Strokes get round caps and joins
unless asked otherwise; combine shapes with | (union), - (difference) and
& (intersection).
"""

import math

from shapely import affinity
from shapely.geometry import LineString, Point, Polygon, box
from shapely.ops import unary_union

# Segments per quarter circle: smooth at 1024 units per em, still compact.
RESOLUTION = 16

ROUND, FLAT, SQUARE = 1, 2, 3   # shapely cap and join styles
MITRE = 2


def stroke(points, width=2.0, cap=ROUND, join=ROUND):
    """A polyline drawn with a pen of the given width."""
    return LineString(points).buffer(width / 2.0, resolution=RESOLUTION,
                                     cap_style=cap, join_style=join)


def closed_stroke(points, width=2.0, join=ROUND):
    """The outline of a closed polygon drawn with a pen centred on its edge."""
    return Polygon(points).exterior.buffer(width / 2.0, resolution=RESOLUTION,
                                           join_style=join)


def disk(cx, cy, r):
    return Point(cx, cy).buffer(r, resolution=RESOLUTION)


def ellipse(cx, cy, rx, ry, angle=0.0):
    shape = affinity.scale(Point(0, 0).buffer(1.0, resolution=RESOLUTION), rx, ry)
    shape = affinity.rotate(shape, angle, origin=(0, 0))
    return affinity.translate(shape, cx, cy)


def ring(cx, cy, r, width=2.0):
    """A circle drawn with a pen of the given width, centred on radius r."""
    return disk(cx, cy, r + width / 2.0) - disk(cx, cy, r - width / 2.0)


def rect(x0, y0, x1, y1, r=0.0):
    """A filled rectangle with corner radius r."""
    if r <= 0:
        return box(x0, y0, x1, y1)
    return box(x0 + r, y0 + r, x1 - r, y1 - r).buffer(r, resolution=RESOLUTION)


def rect_outline(x0, y0, x1, y1, r=0.0, width=2.0):
    """A rectangle drawn with a pen centred on its edge; r is the centre-line radius."""
    h = width / 2.0
    outer = rect(x0 - h, y0 - h, x1 + h, y1 + h, r + h if r > 0 else 0)
    inner = rect(x0 + h, y0 + h, x1 - h, y1 - h, max(r - h, 0))
    return outer - inner


def arc_points(cx, cy, r, a0, a1, rx=None):
    """Points along an arc from angle a0 to a1 in degrees (either direction).

    Angles run clockwise on screen (y down): 0 is right, 90 is down, 270 up.
    """
    rx = r if rx is None else rx
    steps = max(2, int(abs(a1 - a0) / 4) + 1)
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + rx * math.cos(a), cy + r * math.sin(a)))
    return pts


def arc(cx, cy, r, a0, a1, width=2.0, cap=ROUND):
    return stroke(arc_points(cx, cy, r, a0, a1), width, cap=cap)


def polar(cx, cy, r, a):
    a = math.radians(a)
    return (cx + r * math.cos(a), cy + r * math.sin(a))


def arrow_head(tip, direction_deg, length, half_width):
    """A filled triangle with its point at tip, pointing along direction_deg."""
    d = math.radians(direction_deg)
    ux, uy = math.cos(d), math.sin(d)
    bx, by = tip[0] - ux * length, tip[1] - uy * length
    px, py = -uy * half_width, ux * half_width
    return Polygon([tip, (bx + px, by + py), (bx - px, by - py)])


def circular_arrow(cx, cy, r, a0, a1, width=2.0, head=4.0):
    """An arc from a0 to a1 ending in a filled arrow head pointing along the arc."""
    sweep = 1.0 if a1 > a0 else -1.0
    # Stop the stroke inside the head so its round cap does not show past it.
    back = math.degrees(head * 0.6 / r)
    body = arc(cx, cy, r, a0, a1 - sweep * back, width)
    tip_angle = a1
    tip = polar(cx, cy, r, tip_angle)
    direction = tip_angle + sweep * 90.0
    # Aim the head along the chord it covers, so it sits on the circle.
    direction -= sweep * math.degrees(head / (2.0 * r))
    return body | arrow_head(tip, direction, head, head * 0.62)


def polygon(points):
    return Polygon(points)


def rounded(shape, r):
    """Rounds the convex corners of a filled shape by radius r."""
    return shape.buffer(-r, resolution=RESOLUTION).buffer(r, resolution=RESOLUTION)


def union(*shapes):
    return unary_union(shapes)


def rotate(shape, degrees, origin=(12, 12)):
    """Rotates clockwise on screen (y down)."""
    return affinity.rotate(shape, degrees, origin=origin)


def move(shape, dx, dy):
    return affinity.translate(shape, dx, dy)


def mirror_x(shape, axis=12.0):
    return affinity.scale(shape, -1.0, 1.0, origin=(axis, 0))
