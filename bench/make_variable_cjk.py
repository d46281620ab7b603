#!/usr/bin/python3
# Makes the variable CJK font of the instance benchmark from a static TrueType CJK font
# (IPAGothic, fonts-ipafont-gothic, 12,728 glyphs, by default): one weight axis from 100 to
# 900 with three named instances, every simple glyph's points moved away from (towards) the
# centre of its box at the heaviest (lightest) weight through gvar. The font is some 10 MB
# and takes some ten seconds to make, so it is made at benchmark time and kept out of git:
#   bench/make_variable_cjk.py build-release/VariableCJK.ttf [static.ttf]
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.TupleVariation import TupleVariation

out = sys.argv[1]
source = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
font = TTFont(source)
glyf = font["glyf"]
builder = FontBuilder(font=font)
builder.setupFvar([("wght", 100, 400, 900, "Weight")],
                  [{"location": {"wght": 300}, "stylename": "Light"},
                   {"location": {"wght": 400}, "stylename": "Regular"},
                   {"location": {"wght": 700}, "stylename": "Bold"}])
variations = {}
for name in font.getGlyphOrder():
    glyph = glyf[name]
    if glyph.isComposite():
        count = len(glyph.components)
        heavy = [(0, 0)] * count
    elif glyph.numberOfContours > 0:
        glyph.recalcBounds(glyf)
        cx, cy = (glyph.xMin + glyph.xMax) / 2, (glyph.yMin + glyph.yMax) / 2
        heavy = [(round((x - cx) * 0.04), round((y - cy) * 0.04)) for x, y in glyph.coordinates]
    else:
        heavy = []
    phantoms = [(0, 0)] * 4
    variations[name] = [TupleVariation({"wght": (0, 1, 1)}, heavy + phantoms),
                        TupleVariation({"wght": (-1, -1, 0)}, [(-x // 2, -y // 2) for x, y in heavy] + phantoms)]
builder.setupGvar(variations)
font.save(out)
