#!/usr/bin/python3
"""Writes the web font fixtures of the conversion tests, with fontTools (python3-fonttools,
python3-brotli), from fonts of Debian packages:

    tests/otfconvert/webfonts/make_webfonts.py

- dejavu-subset.ttf, .woff, .woff2: DejaVu Sans (fonts-dejavu-core) cut to the printable
  ASCII codes, A with grave, and the fi ligature (a composite glyph and one no code reaches);
  the web fonts wrap exactly the tables of the .ttf.
- cantarell-subset.woff: Cantarell Regular (fonts-cantarell), PostScript outlines, cut to
  the same codes and wrapped as WOFF.
- vartestsans.woff2: the variable test font tests/fonts/variable/VarTestSans.ttf wrapped as
  WOFF2, table for table.
"""
import os
from fontTools import subset
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
CODES = list(range(0x20, 0x7F)) + [0xC0, 0xFB01]


def cut(source):
    options = subset.Options()
    options.layout_features = []
    options.notdef_outline = True
    options.recalc_timestamp = False
    font = TTFont(source, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=CODES)
    subsetter.subset(font)
    return font


def save(font, name, flavor=None):
    font.flavor = flavor
    font.save(os.path.join(HERE, name), reorderTables=False)


dejavu = cut("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
save(dejavu, "dejavu-subset.ttf")
# The web fonts wrap the .ttf as written, table for table.
dejavu = TTFont(os.path.join(HERE, "dejavu-subset.ttf"), recalcTimestamp=False, recalcBBoxes=False)
save(dejavu, "dejavu-subset.woff", "woff")
save(dejavu, "dejavu-subset.woff2", "woff2")
save(cut("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"), "cantarell-subset.woff", "woff")
save(TTFont(os.path.join(HERE, "..", "..", "fonts", "variable", "VarTestSans.ttf"), recalcTimestamp=False,
            recalcBBoxes=False), "vartestsans.woff2", "woff2")
