#!/usr/bin/python3
"""Builds the barcode font Zolvbars12 (TrueType) from its glyph description.

Usage: make_zolvbars12.py GLYPHS OUTPUT.ttf

Set at 12 pt, one em is 1/6 inch; at 1000 font units to the em, one unit is
1/6000 inch. The figures below aim at the middle of the USPS ranges at 12 pt:

  Intelligent Mail barcode (USPS-B-3200)
    pitch      273 units  0.0455 in  22.0 bars per inch  (range 20-24)
    bar width  120 units  0.0200 in                      (0.015-0.025)
    tracker    288 units  0.0480 in                      (0.039-0.057)
    ascender   588 units  0.0980 in, descender the same  (0.085-0.115)
    full bar   888 units  0.1480 in                      (0.125-0.165)
  POSTNET (DMM 708.4)
    pitch and bar width as above                        (20-24, 0.015-0.025)
    full bar   750 units  0.1250 in                      (0.115-0.135)
    half bar   300 units  0.0500 in                      (0.040-0.060)

An Intelligent Mail bar's tracker lies on the same band in every glyph, its
extensions above and below; POSTNET bars stand on the baseline.
"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_EM = 1000
PITCH = 273
BAR_WIDTH = 120
TRACKER = 288
EXTENSION = 300  # ascender = descender = tracker + extension
POSTNET_FULL = 750
POSTNET_HALF = 300

IMB_BOTTOM = -150  # the foot of a descender, below the baseline
TRACKER_BOTTOM = IMB_BOTTOM + EXTENSION
TRACKER_TOP = TRACKER_BOTTOM + TRACKER

# Each bar kind: its bottom and top in font units.
BARS = {
    "F": (IMB_BOTTOM, TRACKER_TOP + EXTENSION),
    "A": (TRACKER_BOTTOM, TRACKER_TOP + EXTENSION),
    "D": (IMB_BOTTOM, TRACKER_TOP),
    "T": (TRACKER_BOTTOM, TRACKER_TOP),
    "P": (0, POSTNET_FULL),
    "H": (0, POSTNET_HALF),
    "-": None,
}

ASCENT = 800
DESCENT = 200
# A fixed date keeps the build reproducible: 2012-01-22, in seconds since 1904.
TIMESTAMP = 3410035200

GLYPH_NAMES = {"/": "slash", "space": "space"}
DIGIT_NAMES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def read_description(path):
    """Returns ({character: bars}, {character: the character whose glyph it shares})."""
    glyphs, aliases = {}, {}
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) == 3 and fields[1] == "=":
                if fields[2] not in glyphs:
                    sys.exit(f"{path}:{number}: {fields[2]} is not described before {fields[0]}")
                aliases[fields[0]] = fields[2]
            elif len(fields) == 2 and all(c in BARS for c in fields[1]):
                glyphs[fields[0]] = fields[1]
            else:
                sys.exit(f"{path}:{number}: expected CHARACTER BARS or CHARACTER = CHARACTER")
    return glyphs, aliases


def code_point(character):
    return 32 if character == "space" else ord(character)


def glyph_name(character):
    if character in GLYPH_NAMES:
        return GLYPH_NAMES[character]
    if character.isdigit():
        return DIGIT_NAMES[int(character)]
    return character


def draw(bars):
    pen = TTGlyphPen(None)
    left = (PITCH - BAR_WIDTH) // 2
    for i, kind in enumerate(bars):
        extent = BARS[kind]
        if extent is None:
            continue
        x0 = i * PITCH + left
        x1 = x0 + BAR_WIDTH
        y0, y1 = extent
        # Clockwise, as TrueType outlines are.
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def build(description, output):
    characters, aliases = read_description(description)
    names = [".notdef"]
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (PITCH, 0)}
    cmap = {}
    for character, bars in characters.items():
        name = glyph_name(character)
        names.append(name)
        glyphs[name] = draw(bars)
        metrics[name] = (PITCH * len(bars), (PITCH - BAR_WIDTH) // 2)
        cmap[code_point(character)] = name
    for character, target in aliases.items():
        cmap[code_point(character)] = glyph_name(target)

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({
        "familyName": "Zolvbars12",
        "styleName": "Regular",
        "uniqueFontIdentifier": "Zolvane: Zolvbars12 Regular",
        "fullName": "Zolvbars12",
        "psName": "Zolvbars12",
        "version": "Version 1.000",
        "copyright": "Part of Zolvane. Bars at the USPS dimensions when set at 12 pt.",
    })
    # fsType 0: documents may embed the font, so that a PDF prints its bars anywhere.
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT, fsType=0, usWeightClass=400,
                achVendID="ZOLV")
    fb.setupPost(isFixedPitch=0)
    fb.setupHead(created=TIMESTAMP, modified=TIMESTAMP, fontRevision=1.0)
    fb.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build(sys.argv[1], sys.argv[2])
