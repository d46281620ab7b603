#!/usr/bin/python3
"""Writes strikes.ttf beside this file: an sfnt font whose glyphs exist only as bitmap
strikes (EBLC/EBDT, no outlines), for the tests of the bitmap conversion. Two strikes: 8
pixels per em, monochrome, and 12 pixels per em, 8-bit grey (its pixels inked at half grey or
more are the glyph). Glyphs: .notdef (empty), A (a ring: a hole), x (pixels meeting only at
corners). Run again with python3-fonttools installed to make it anew."""
import os
from fontTools.fontBuilder import FontBuilder

GLYPHS = [".notdef", "A", "x"]
MONO = {  # rows from the top
    "A": [".##.", "#..#", "####", "#..#", "#..#"],
    "x": ["#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
}
GREY = {  # 0 to 9 of full ink: 5 and more is inked
    "A": ["..9999..", ".9....9.", "9......9", "99999999", "9......9", "9......9", "5......4"],
    "x": ["9.....9", ".9...9.", "..9.9..", "...9...", "..9.9..", ".9...9.", "9.....9"],
}


def strike(index, ppem, depth, images):
    glyph_format = "ebdt_bitmap_format_1"
    parts = [f'<strikedata index="{index}">']
    for name, rows in images.items():
        height, width = len(rows), len(rows[0])
        metrics = (f"<SmallGlyphMetrics><height value=\"{height}\"/><width value=\"{width}\"/>"
                   f"<BearingX value=\"1\"/><BearingY value=\"{height - 1 if name == 'A' else height - 2}\"/>"
                   f"<Advance value=\"{width + 2}\"/></SmallGlyphMetrics>")
        if depth == 1:
            data = "".join(f'<row value="{row.replace("#", "@")}"/>' for row in rows)
            image = f'<bitwiseimagedata bitDepth="1" width="{width}" height="{height}">{data}</bitwiseimagedata>'
        else:
            data = "".join('<row value="' + "".join("%02X" % (0 if c == "." else int(c) * 255 // 9) for c in row) + '"/>'
                           for row in rows)
            image = f'<rowimagedata bitDepth="8" width="{width}" height="{height}">{data}</rowimagedata>'
        parts.append(f'<{glyph_format} name="{name}">{metrics}{image}</{glyph_format}>')
    parts.append("</strikedata>")
    line = (lambda d: f'<sbitLineMetrics direction="{d}"><ascender value="{ppem - 2}"/><descender value="-2"/>'
            '<widthMax value="9"/><caretSlopeNumerator value="1"/><caretSlopeDenominator value="0"/>'
            '<caretOffset value="0"/><minOriginSB value="0"/><minAdvanceSB value="0"/><maxBeforeBL value="0"/>'
            '<minAfterBL value="0"/><pad1 value="0"/><pad2 value="0"/></sbitLineMetrics>')
    locations = "".join(f'<glyphLoc name="{name}"/>' for name in images)
    size = (f'<strike index="{index}"><bitmapSizeTable>{line("hori")}{line("vert")}'
            f'<colorRef value="0"/><startGlyphIndex value="1"/><endGlyphIndex value="2"/>'
            f'<ppemX value="{ppem}"/><ppemY value="{ppem}"/><bitDepth value="{depth}"/><flags value="1"/>'
            f'</bitmapSizeTable><eblc_index_sub_table_1 imageFormat="1" firstGlyphIndex="1" lastGlyphIndex="2">'
            f'{locations}</eblc_index_sub_table_1></strike>')
    return "".join(parts), size


def main():
    builder = FontBuilder(unitsPerEm=1024, isTTF=True)
    builder.setupGlyphOrder(GLYPHS)
    builder.setupCharacterMap({0x41: "A", 0x78: "x"})
    builder.setupHorizontalMetrics({name: (512, 0) for name in GLYPHS})
    builder.setupHorizontalHeader(ascent=800, descent=-224)
    builder.setupNameTable({"familyName": "Strikes", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    builder.setupMaxp()
    font = builder.font
    font["maxp"].tableVersion = 0x00005000
    data = [strike(0, 8, 1, MONO), strike(1, 12, 8, GREY)]
    xml = ('<?xml version="1.0" encoding="UTF-8"?><ttFont><EBDT><header version="2.0"/>' + "".join(d for d, _ in data) +
           '</EBDT><EBLC><header version="2.0"/>' + "".join(s for _, s in data) + "</EBLC></ttFont>")
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.join(here, "strikes.ttx.tmp")
    with open(source, "w") as out:
        out.write(xml)
    font.importXML(source)
    os.remove(source)
    font.save(os.path.join(here, "strikes.ttf"))


if __name__ == "__main__":
    main()
