"""The pictures of Korvan's icon font "iconfont", one function per glyph.

Each function returns a shapely geometry on the 24 x 24 design grid of
shapes.py (y down). make_iconfont.py centres every picture in the em, so the
drawings need not be centred to the last decimal. Outline icons use a 2-unit
pen; the glyphs that stand on their own in a dialog (info, warn, question) are
filled with the symbol cut out.
"""

from shapes import (arc, arc_points, arrow_head, box, circular_arrow, closed_stroke, disk, ellipse,
                    mirror_x, polar, polygon, rect, rect_outline, ring, rotate, rounded, stroke, union)

GLYPHS = []   # (code point, glyph name, drawing function), in code point order


def glyph(code, name):
    def register(draw):
        GLYPHS.append((code, name, draw))
        return draw
    return register


W = 2.0   # the outline pen


def question_mark(cx=12.0, top=4.8, r=3.4, width=2.4):
    """A "?" whose hook has centre (cx, top + r)."""
    cy = top + r
    hook = arc_points(cx, cy, r, 180, 405)
    end = hook[-1]
    stem = [end, (cx + 0.4, cy + r * 0.95), (cx, cy + r * 1.35), (cx, cy + r * 1.75)]
    return stroke(hook + stem[1:], width) | disk(cx, cy + r * 2.9, width * 0.62)


def exclamation_mark(cx=12.0, top=6.0, bottom=13.2, dot=17.2, width=2.6):
    return stroke([(cx, top), (cx, bottom)], width) | disk(cx, dot, width * 0.6)


def chevron(points, width=2.4):
    return stroke(points, width)


def check_mark(points, width=2.4):
    return stroke(points, width)


def trash_body(x0=5.5, x1=18.5, top=7.0, bottom=21.0, inset=1.2):
    return [(x0, top), (x0 + inset, bottom), (x1 - inset, bottom), (x1, top)]


# --- brands: simple generic marks, not anyone's logo artwork ---------------

@glyph(0xE600, "xiangmulan-weixinhao")
def wechat():
    # Two chat bubbles, the front one set off from the back one by a gap.
    back = ellipse(9.4, 9.6, 8.0, 6.6) | polygon([(4.6, 13.6), (3.6, 18.4), (8.8, 15.4)])
    front = ellipse(16.4, 15.6, 6.4, 5.2) | polygon([(19.4, 18.6), (21.2, 22.0), (15.6, 20.4)])
    back = back - front.buffer(1.4)
    eyes_back = disk(6.6, 8.2, 1.15) | disk(12.0, 8.2, 1.15)
    eyes_front = disk(14.2, 15.0, 0.95) | disk(18.6, 15.0, 0.95)
    return (back - eyes_back) | (front - eyes_front)


@glyph(0xE605, "GitHub")
def github():
    # A cat's head cut out of a disk.
    head = ellipse(12, 13.4, 5.6, 4.8) | polygon([(6.7, 12.2), (6.9, 5.6), (10.8, 9.2)]) \
        | polygon([(17.3, 12.2), (17.1, 5.6), (13.2, 9.2)])
    head = rounded(head, 0.5)
    neck = rect(9.8, 16.0, 14.2, 23.0)
    face = disk(9.9, 13.6, 1.0) | disk(14.1, 13.6, 1.0)
    return (disk(12, 12, 10.5) - head - neck) | face


@glyph(0xE621, "QQ")
def qq():
    # A penguin: dark body, light belly and eyes, flippers and feet.
    body = ellipse(12, 11.0, 6.2, 8.8)
    flippers = ellipse(5.6, 14.2, 1.5, 3.6, angle=30) | ellipse(18.4, 14.2, 1.5, 3.6, angle=-30)
    feet = ellipse(9.0, 20.6, 3.0, 1.4) | ellipse(15.0, 20.6, 3.0, 1.4)
    belly = ellipse(12, 15.0, 4.0, 4.6)
    eyes = ellipse(10.0, 7.2, 1.25, 1.7) | ellipse(14.0, 7.2, 1.25, 1.7)
    pupils = disk(10.4, 7.6, 0.6) | disk(13.6, 7.6, 0.6)
    scarf = stroke([(6.6, 11.0), (17.4, 11.0)], 1.2, cap=2)
    return (body | flippers | feet) - belly - eyes - scarf | pupils


@glyph(0xE6D6, "gitee")
def gitee():
    # A letter G cut out of a disk.
    g = stroke(arc_points(12, 12, 5.0, 315, 0) + [(12.6, 12.0)], 2.6)
    return disk(12, 12, 10.5) - g


# --- window buttons ---------------------------------------------------------

@glyph(0xE607, "min")
def minimise():
    return stroke([(5, 12), (19, 12)], W)


@glyph(0xE60D, "zuidahua1")
def maximise():
    return rect_outline(5, 5, 19, 19, 1.0, W)


@glyph(0xE65B, "zuidahua2")
def restore():
    front = rect_outline(4.5, 8.5, 15.5, 19.5, 1.0, W)
    back = stroke([(8.5, 8.0), (8.5, 4.5), (19.5, 4.5), (19.5, 15.5), (16.0, 15.5)], W)
    return front | back


@glyph(0xE68B, "searchclose")
def close():
    return stroke([(5, 5), (19, 19)], 2.2) | stroke([(19, 5), (5, 19)], 2.2)


@glyph(0xE612, "thumb-tack")
def thumb_tack():
    cap = rect(8.2, 2.4, 15.8, 4.8, 1.0)
    body = polygon([(9.4, 4.4), (14.6, 4.4), (15.2, 11.2), (8.8, 11.2)])
    base = rect(5.6, 11.0, 18.4, 13.6, 1.2)
    needle = stroke([(12, 13.0), (12, 21.8)], 1.6)
    return rotate(union(cap, body, base, needle), 40)


# --- navigation -------------------------------------------------------------

@glyph(0xE606, "next")
def next_():
    return chevron([(9, 4.5), (16.5, 12), (9, 19.5)])


@glyph(0xE6FC, "prev")
def prev():
    return chevron([(15, 4.5), (7.5, 12), (15, 19.5)])


@glyph(0xE60C, "back")
def back():
    return stroke([(4.5, 12), (19.5, 12)], W) | chevron([(11, 5.5), (4.5, 12), (11, 18.5)], W)


@glyph(0xE65C, "arrow-down")
def arrow_down():
    # Painted beside a collapsed tree row, so it points at the row: the
    # expanded row's arrow (Icon-KeyboardArrow-Down-Rounded) then points down.
    return chevron([(9.5, 6.5), (15, 12), (9.5, 17.5)], 2.6)


@glyph(0xE68D, "Icon-KeyboardArrow-Down-Rounded")
def keyboard_arrow_down():
    return chevron([(6.5, 9.5), (12, 15), (17.5, 9.5)], 2.6)


@glyph(0xE653, "search")
def search():
    return ring(10.4, 10.4, 6.6, 2.2) | stroke([(15.3, 15.3), (20.5, 20.5)], 2.8)


@glyph(0xE7B0, "list")
def list_():
    rows = [6.0, 12.0, 18.0]
    bullets = union(*[disk(4.5, y, 1.5) for y in rows])
    lines = union(*[stroke([(9, y), (20.5, y)], W) for y in rows])
    return bullets | lines


# --- messages ---------------------------------------------------------------

@glyph(0xE614, "info")
def info():
    letter = disk(12, 7.0, 1.55) | rect(10.75, 10.0, 13.25, 17.8, 0.6)
    return disk(12, 12, 10.5) - letter


@glyph(0xE6AE, "info1")
def info1():
    return disk(12, 12, 10.5) - exclamation_mark()


@glyph(0xE622, "warn")
def warn():
    triangle = rounded(polygon([(12, 1.6), (23.2, 21.4), (0.8, 21.4)]), 1.6)
    return triangle - exclamation_mark(top=8.8, bottom=14.2, dot=17.8, width=2.4)


@glyph(0xE609, "question")
def question():
    return disk(12, 12, 10.5) - question_mark(top=5.0, r=3.3, width=2.5)


@glyph(0xE662, "helpbangzhu")
def help_():
    return ring(12, 12, 9.5, W) | question_mark(top=6.0, r=2.9, width=2.2)


@glyph(0xE687, "wrongquestion")
def wrong_question():
    sheet = closed_stroke([(5, 2.5), (14.5, 2.5), (19, 7), (19, 21.5), (5, 21.5)], 1.8)
    fold = stroke([(14.5, 2.5), (14.5, 7), (19, 7)], 1.8)
    cross = stroke([(9, 11), (15, 17)], W) | stroke([(15, 11), (9, 17)], W)
    return sheet | fold | cross


@glyph(0xE604, "icon-test")
def icon_test():
    # A laboratory flask, half full.
    outline = [(10, 3.5), (10, 9), (4.2, 19.2), (5.6, 21), (18.4, 21), (19.8, 19.2), (14, 9), (14, 3.5)]
    flask = stroke(outline, 1.8)
    rim = stroke([(8.2, 3.5), (15.8, 3.5)], 1.8)
    liquid = polygon(outline).buffer(-1.9) & box(0, 14.5, 24, 24)
    return flask | rim | liquid


# --- check boxes and radio buttons -----------------------------------------

@glyph(0xE661, "checkbox1")
def checkbox_unchecked():
    return rect_outline(3.5, 3.5, 20.5, 20.5, 2.5, W)


@glyph(0xEA73, "checkbox2")
def checkbox_checked():
    return rect(2.5, 2.5, 21.5, 21.5, 3.5) - check_mark([(7.2, 12.2), (10.6, 15.6), (16.8, 8.6)], 2.6)


@glyph(0xE63E, "checkbox")
def checkbox():
    # A ticked task: the tick runs out of the box.
    tick = check_mark([(7.5, 11.5), (11.2, 15.2), (21, 4.2)], 2.4)
    frame = rect_outline(3.5, 5.5, 18.5, 20.5, 2.0, W) - tick.buffer(1.6)
    return frame | tick


@glyph(0xE698, "danxuankuang")
def radio_unchecked():
    return ring(12, 12, 9, W)


@glyph(0xE645, "danxuankuang1")
def radio_checked():
    return ring(12, 12, 9, W) | disk(12, 12, 4.6)


# --- actions ----------------------------------------------------------------

@glyph(0xE90B, "download")
def download():
    arrow = stroke([(12, 3), (12, 14.5)], W) | chevron([(7, 10), (12, 15), (17, 10)], W)
    tray = stroke([(3.5, 15), (3.5, 20.5), (20.5, 20.5), (20.5, 15)], W)
    return arrow | tray


@glyph(0xE6CA, "update")
def update():
    arrow = stroke([(12, 17), (12, 7.5)], W) | chevron([(7.8, 11.2), (12, 7), (16.2, 11.2)], W)
    return ring(12, 12, 9.5, W) | arrow


@glyph(0xE684, "et-refresh")
def refresh():
    return circular_arrow(12, 12, 8.2, 50, 340, W, head=5.4)


@glyph(0xE6FE, "zhongshi")
def retry():
    return circular_arrow(12, 12, 8.2, 130, -160, W, head=5.4)


@glyph(0xE70D, "updatedat")
def updated_at():
    # A clock with a backwards arrow round it: brought up to date.
    hands = stroke([(12.6, 7.6), (12.6, 12.4), (16, 14.6)], W)
    return circular_arrow(12.6, 12.2, 8.6, 160 + 360 - 40, 160, W, head=5.0) | hands


@glyph(0xE692, "huojian")
def rocket():
    lens = disk(6.5, 11, 9.5) & disk(17.5, 11, 9.5) & box(0, 0, 24, 16.4)
    fins = polygon([(8.8, 11.0), (5.0, 15.0), (5.0, 18.6), (9.6, 16.4)]) \
        | polygon([(15.2, 11.0), (19.0, 15.0), (19.0, 18.6), (14.4, 16.4)])
    window = disk(12, 9.2, 1.9)
    flame = rounded(polygon([(10.2, 17.6), (13.8, 17.6), (12, 22.4)]), 0.4)
    return rotate(union(lens, rounded(fins, 0.5), flame) - window, 45)


@glyph(0xE610, "exit")
def exit_():
    # The power symbol: quit.
    return arc(12, 13, 8, 305, 235 + 360, W) | stroke([(12, 3.0), (12, 11.5)], W)


@glyph(0xE66B, "shanchu1")
def delete():
    lid = stroke([(3.5, 6), (20.5, 6)], W)
    handle = stroke([(9, 6), (9, 3), (15, 3), (15, 6)], W)
    body = stroke(trash_body(top=6), W)
    slots = stroke([(10, 10), (10, 17)], 1.8) | stroke([(14, 10), (14, 17)], 1.8)
    return lid | handle | body | slots


@glyph(0xE618, "el-icon-delete2")
def delete2():
    lid = rect(3, 4.8, 21, 7.2, 1.0)
    handle = stroke([(9.2, 5), (9.2, 2.8), (14.8, 2.8), (14.8, 5)], 1.8)
    body = rounded(polygon(trash_body(top=8.4, bottom=21.5)), 0.8)
    slots = stroke([(10, 11.5), (10, 18)], 1.6) | stroke([(14, 11.5), (14, 18)], 1.6)
    return lid | handle | (body - slots)


# --- sharing and links ------------------------------------------------------

@glyph(0xE660, "share1")
def share1():
    nodes = disk(18, 5, 2.8) | disk(6, 12, 2.8) | disk(18, 19, 2.8)
    edges = stroke([(18, 5), (6, 12), (18, 19)], 1.8)
    return nodes | edges


@glyph(0xE6B8, "Share")
def share():
    tray = stroke([(8, 9), (5, 9), (5, 20.5), (19, 20.5), (19, 9), (16, 9)], W)
    arrow = stroke([(12, 3.5), (12, 14.5)], W) | chevron([(8, 7.2), (12, 3.2), (16, 7.2)], W)
    return tray | arrow


@glyph(0xE71D, "sharearrow")
def share_arrow():
    # A filled forward arrow whose shaft sweeps up from the lower left.
    cx, cy = 13.5, 21.5
    outer = arc_points(cx, cy, 13.0, 180, 270)
    inner = arc_points(cx, cy, 8.0, 270, 180)
    shaft = polygon(outer + [(cx + 0.5, cy - 13.0), (cx + 0.5, cy - 8.0)] + inner)
    head = polygon([(13.0, 3.0), (22.0, 11.0), (13.0, 19.0)])
    return rounded(shaft | head, 0.5)


@glyph(0xE603, "url")
def url():
    # Two chain links across the diagonal.
    link = rect_outline(2.5, 8.6, 14.5, 15.4, 3.4, W)
    other = rect_outline(9.5, 8.6, 21.5, 15.4, 3.4, W)
    # The second link passes over the first where they cross.
    crossing = other.buffer(1.0) & box(9.5, 8.6, 11.8, 15.4)
    return rotate((link - crossing) | other, -45)


@glyph(0xE821, "st-link")
def st_link():
    left = stroke([(10, 7), (7, 7)] + arc_points(7, 12, 5, 270, 90) + [(10, 17)], W)
    right = mirror_x(left)
    bar = stroke([(8.5, 12), (15.5, 12)], W)
    return left | right | bar


@glyph(0xE665, "url1")
def url1():
    # Open the address outside: a box with an arrow leaving it.
    frame = stroke([(11, 4.5), (4.5, 4.5), (4.5, 19.5), (19.5, 19.5), (19.5, 13)], W)
    arrow = stroke([(11, 13), (19.5, 4.5)], W) | stroke([(13.5, 4.5), (19.5, 4.5), (19.5, 10.5)], W)
    return frame | arrow


@glyph(0xE648, "browser")
def browser():
    # A globe.
    r = 9.5
    meridian = ellipse(12, 12, 4.2, r).exterior.buffer(0.8)
    latitudes = (stroke([(2, 12), (22, 12)], 1.6) | stroke([(2, 7.6), (22, 7.6)], 1.6)
                 | stroke([(2, 16.4), (22, 16.4)], 1.6)) & disk(12, 12, r)
    return ring(12, 12, r, W) | meridian | latitudes


# --- people, places, settings ----------------------------------------------

@glyph(0xE62A, "user")
def user():
    head = ring(12, 7.8, 4.0, W)
    shoulders = stroke(arc_points(12, 21, 7.5, 180, 360, rx=8.0), W)
    return head | shoulders


@glyph(0xE62C, "user1")
def user1():
    frame = ring(12, 12, 9.8, 1.8)
    head = disk(12, 9.4, 3.8)
    shoulders = ellipse(12, 21.4, 7.2, 6.2) & disk(12, 12, 10)
    return frame | head | shoulders


@glyph(0xE630, "Folder")
def folder():
    outline = closed_stroke([(2.5, 4.5), (9.5, 4.5), (11.5, 7), (21.5, 7), (21.5, 19.5), (2.5, 19.5)], W)
    flap = stroke([(2.5, 10.5), (21.5, 10.5)], W)
    return outline | flap


@glyph(0xE63B, "set")
def settings():
    tooth = rect(10.1, 1.6, 13.9, 6.0, 0.7)
    teeth = union(*[rotate(tooth, 45 * k) for k in range(8)])
    return (disk(12, 12, 7.4) | teeth) - disk(12, 12, 3.2)


@glyph(0xE60A, "setting-copy-copy")
def setting_copy():
    # Three sliders.
    knobs = [(15.5, 5.5), (8.5, 12.0), (17.0, 18.5)]
    lines = union(*[stroke([(3, y), (21, y)], W) for _, y in knobs])
    holes = union(*[disk(x, y, 3.6) for x, y in knobs])
    return (lines - holes) | union(*[ring(x, y, 2.3, W) for x, y in knobs])


@glyph(0xE677, "skin")
def skin():
    # A T-shirt: the interface's clothes.
    collar = arc_points(12, 3.0, 3.6, 0, 180)
    shirt = [(8.4, 3.0), (2.8, 6.2), (5.0, 11.0), (7.2, 10.0), (7.2, 21.0), (16.8, 21.0),
             (16.8, 10.0), (19.0, 11.0), (21.2, 6.2), (15.6, 3.0)] + collar[1:-1]
    return closed_stroke(shirt, 1.9)


GLYPHS.sort(key=lambda entry: entry[0])
