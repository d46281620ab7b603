#!/usr/bin/python3
# Builds the small variable fonts of the instance tests with fontTools: masters drawn here
# by a few numbers each, joined into variable fonts by fontTools' varLib.
#   VarTestSans.ttf      TrueType outlines (gvar) on a weight and a width axis, with avar,
#                        HVAR, VVAR, MVAR, STAT, vertical metrics and a composite glyph
#   VarTestPhantom.ttf   the same without HVAR and VVAR: advances vary through the
#                        phantom points of gvar
#   VarTestCFF2.otf      CFF2 outlines on a weight axis
# Run from anywhere: ./build.py writes the fonts beside itself. The tests only read them.
import os
import tempfile

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, InstanceDescriptor, SourceDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.reverseContourPen import ReverseContourPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools import varLib

HERE = os.path.dirname(os.path.abspath(__file__))
UPEM = 1000
ORDER = [".notdef", "space", "A", "O", "acute", "Aacute", "uni4E00"]
CMAP = {0x20: "space", 0x41: "A", 0x4F: "O", 0xB4: "acute", 0xC1: "Aacute", 0x4E00: "uni4E00"}


def advance(name, w, s):
    """The advance of a glyph at stroke w and width factor s."""
    base = {".notdef": 500, "space": 250, "A": 600, "O": 700, "acute": 300, "Aacute": 600, "uni4E00": 1000}[name]
    if name == "uni4E00":
        return base
    return round(base * s + w * 0.5)


def draw(pen, name, w, s, cubic):
    """Glyph `name` at stroke w (font units) and width factor s; the same structure for every master."""
    # Every contour is drawn the TrueType way, an outer one clockwise; the CFF masters
    # reverse them (see master()).
    def box(x0, y0, x1, y1, hole=False):
        corners = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        if hole:
            corners.reverse()
        pen.moveTo(corners[0])
        for corner in corners[1:]:
            pen.lineTo(corner)
        pen.closePath()

    def ring(cx, cy, rx, ry, clockwise):
        # Four arcs, each a cubic or two quadratics through the on-curve point between them.
        k = 0.5523 if cubic else 0.4142
        pts = [(cx + rx, cy), (cx, cy + ry), (cx - rx, cy), (cx, cy - ry)]
        if clockwise:
            pts = list(reversed(pts))
        pen.moveTo(pts[0])
        for i in range(4):
            a, b = pts[i], pts[(i + 1) % 4]
            # The control points of the quarter arc from a to b.
            if a[1] == cy:  # a on the x axis: leave it vertically
                c1 = (a[0], a[1] + (b[1] - a[1]) * k)
                c2 = (b[0] + (a[0] - b[0]) * k, b[1])
            else:  # a on the y axis: leave it horizontally
                c1 = (a[0] + (b[0] - a[0]) * k, a[1])
                c2 = (b[0], b[1] + (a[1] - b[1]) * k)
            if cubic:
                pen.curveTo(c1, c2, b)
            else:
                mid = ((c1[0] + c2[0]) / 2, (c1[1] + c2[1]) / 2)
                pen.qCurveTo(c1, mid, c2, b)
        pen.closePath()

    if name == ".notdef":
        box(50, 0, 450 * s, 700)
        box(50 + w, w, 450 * s - w, 700 - w, hole=True)
    elif name == "A":
        x1 = 600 * s
        pen.moveTo((20, 0)); pen.lineTo((x1 / 2 - w / 2, 700)); pen.lineTo((x1 / 2 + w / 2, 700))
        pen.lineTo((x1 - 20, 0)); pen.lineTo((x1 - 20 - w, 0)); pen.lineTo((x1 / 2, 700 - 2.2 * w))
        pen.lineTo((20 + w, 0)); pen.closePath()
        box(x1 * 0.3, 200, x1 * 0.7, 200 + w * 0.7)
    elif name == "O":
        cx, rx = 350 * s + w / 4, 320 * s
        ring(cx, 350, rx + w / 4, 360, True)
        ring(cx, 350, rx - w * 0.75, 360 - w, False)
    elif name == "acute":
        pen.moveTo((100, 750)); pen.lineTo((180 + w / 2, 900)); pen.lineTo((260 + w, 900)); pen.lineTo((140 + w / 2, 750))
        pen.closePath()
    elif name == "uni4E00":
        box(60, 400 - w / 2, 940, 400 + w / 2)


def master(path, w, s, cubic, weightClass, xHeight):
    fb = FontBuilder(UPEM, isTTF=not cubic)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap(CMAP)
    metrics = {}
    if cubic:
        charStrings = {}
        for name in ORDER:
            charStringPen = T2CharStringPen(advance(name, w, s), None)
            pen = ReverseContourPen(charStringPen)  # PostScript runs an outer contour counter-clockwise
            if name == "Aacute":
                draw(pen, "A", w, s, True)
                draw(pen, "acute", w, s, True)
            else:
                draw(pen, name, w, s, True)
            charStrings[name] = charStringPen.getCharString()
        fb.setupCFF("VarTestCFF2", {"FullName": "VarTest CFF2"}, charStrings, {})
        for name in ORDER:
            bounds = charStrings[name].calcBounds(None)
            metrics[name] = (advance(name, w, s), bounds[0] if bounds else 0)
        fb.setupHorizontalMetrics(metrics)
    else:
        glyphs = {}
        for name in ORDER:
            pen = TTGlyphPen(glyphs)
            if name == "Aacute":
                pen.addComponent("A", (1, 0, 0, 1, 0, 0))
                pen.addComponent("acute", (1, 0, 0, 1, round(150 * s), 0))
            else:
                draw(pen, name, w, s, False)
            glyphs[name] = pen.glyph()
        fb.setupGlyf(glyphs)
        glyf = fb.font["glyf"]
        for name in ORDER:
            glyphs[name].recalcBounds(glyf)
            metrics[name] = (advance(name, w, s), getattr(glyphs[name], "xMin", 0))
        fb.setupHorizontalMetrics(metrics)
        # Vertical metrics: an advance and a top side bearing that both follow the weight.
        vmetrics = {}
        for name in ORDER:
            yMax = getattr(glyphs[name], "yMax", 0)
            vmetrics[name] = (1000 + round(w / 2), 880 + round(w / 4) - yMax)
        fb.setupVerticalHeader(ascent=500, descent=-500)
        fb.setupVerticalMetrics(vmetrics)
    fb.setupHorizontalHeader(ascent=900 + round(w / 10), descent=-200)
    family = "VarTest CFF2" if cubic else "VarTest Sans"
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(usWeightClass=weightClass, sxHeight=xHeight, sCapHeight=700, sTypoAscender=800, sTypoDescender=-200,
                usWinAscent=950, usWinDescent=250)
    fb.setupPost()
    fb.save(path)


def axis(tag, name, minimum, default, maximum, mapping=None):
    a = AxisDescriptor()
    a.tag, a.name, a.minimum, a.default, a.maximum = tag, name, minimum, default, maximum
    if mapping:
        a.map = mapping
    return a


def build(out, cubic, exclude=()):
    with tempfile.TemporaryDirectory() as tmp:
        doc = DesignSpaceDocument()
        ext = ".otf" if cubic else ".ttf"
        # wght: user 700 lies at design 750, so avar is not the identity.
        doc.addAxis(axis("wght", "Weight", 100, 400, 900, [(100, 100), (400, 400), (700, 750), (900, 900)]))
        masters = [("Regular", {"Weight": 400}, 80, 1.0, 400, 500), ("Thin", {"Weight": 100}, 20, 1.0, 100, 480),
                   ("Black", {"Weight": 900}, 180, 1.0, 900, 530)]
        instances = [("Light", {"Weight": 300}), ("Regular", {"Weight": 400}), ("Bold", {"Weight": 700}),
                     ("Black", {"Weight": 900})]
        if not cubic:
            doc.addAxis(axis("wdth", "Width", 75, 100, 100))
            masters = [(n, dict(l, Width=100), w, s, c, x) for n, l, w, s, c, x in masters]
            masters.append(("Condensed", {"Weight": 400, "Width": 75}, 80, 0.75, 400, 500))
            instances = [(n, dict(l, Width=100)) for n, l in instances]
            instances += [("Condensed Light", {"Weight": 300, "Width": 75}),
                          ("Condensed Bold", {"Weight": 700, "Width": 75})]
        for name, location, w, s, weightClass, xHeight in masters:
            path = os.path.join(tmp, name + ext)
            master(path, w, s, cubic, weightClass, xHeight)
            source = SourceDescriptor()
            source.path, source.name, source.location = path, name, location
            doc.addSource(source)
        for name, location in instances:
            instance = InstanceDescriptor()
            instance.styleName, instance.userLocation = name, location
            instance.familyName = "VarTest"
            doc.addInstance(instance)
        font, _, _ = varLib.build(doc, exclude=list(exclude))
        font.save(os.path.join(HERE, out))


build("VarTestSans.ttf", cubic=False)
build("VarTestPhantom.ttf", cubic=False, exclude=("HVAR", "VVAR"))
build("VarTestCFF2.otf", cubic=True)
