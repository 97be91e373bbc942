#!/usr/bin/env python3
"""Joins the per-script files of one Lora weight into a single font file.

The web-font package splits each weight by script (Latin, Cyrillic, ...). A desktop font
database keeps one file per family and style, so the parts are merged into one file and named
"Lora" with the weight's style, which every platform's font database then finds as one face.

usage: merge_lora.py OUTPUT STYLE INPUT...
"""
import sys

from fontTools.merge import Merger
from fontTools.ttLib import TTFont


def main():
    output, style, inputs = sys.argv[1], sys.argv[2], sys.argv[3:]
    merged = Merger().merge(inputs)
    family = "Lora"
    names = merged["name"]
    for name_id in (1, 2, 4, 6, 16, 17):
        names.removeNames(nameID=name_id)
    values = {
        1: family,
        2: style,
        4: f"{family} {style}",
        6: f"{family}-{style.replace(' ', '')}",
        16: family,
        17: style,
    }
    for name_id, value in values.items():
        names.setName(value, name_id, 3, 1, 0x409)
        names.setName(value, name_id, 1, 0, 0)
    merged.flavor = None
    merged.save(output)
    # Fail loudly when the result cannot be read back.
    TTFont(output)


if __name__ == "__main__":
    main()
