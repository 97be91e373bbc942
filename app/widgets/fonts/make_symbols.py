#!/usr/bin/env python3
"""Makes the small fallback face "Tolmaro Symbols" from one Inter weight.

Inter has no full-width plus sign (U+FF0B), which the add buttons show, so without a face that
has it the text would draw the missing-glyph box. This face holds Inter's own plus sign under
U+FF0B and nothing else; the theme lists it after the text face, so only that sign comes from it.

usage: make_symbols.py OUTPUT STYLE INTER_FILE
"""
import sys

from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTFont

FULLWIDTH_PLUS = 0xFF0B
PLUS = 0x2B


def main():
    output, style, source = sys.argv[1], sys.argv[2], sys.argv[3]
    font = TTFont(source)
    options = Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    subsetter = Subsetter(options)
    subsetter.populate(unicodes=[PLUS])
    subsetter.subset(font)

    plus = font.getBestCmap()[PLUS]
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap.pop(PLUS, None)
            table.cmap[FULLWIDTH_PLUS] = plus

    family = "Tolmaro Symbols"
    names = font["name"]
    for name_id in (1, 2, 3, 4, 6, 16, 17):
        names.removeNames(nameID=name_id)
    values = {
        1: family,
        2: style,
        3: f"{family} {style}",
        4: f"{family} {style}",
        6: f"TolmaroSymbols-{style.replace(' ', '')}",
        16: family,
        17: style,
    }
    for name_id, value in values.items():
        names.setName(value, name_id, 3, 1, 0x409)
        names.setName(value, name_id, 1, 0, 0)
    font.save(output)
    # Fail loudly when the result cannot be read back or lost the sign.
    if FULLWIDTH_PLUS not in TTFont(output).getBestCmap():
        sys.exit("the full-width plus sign is missing from " + output)


if __name__ == "__main__":
    main()
