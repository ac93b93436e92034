#!/usr/bin/python3
"""Draws Grimbal's four bitmaps (run once; the BMP files are committed).

130 dxf_thumbnail.bmp  110 x 80, 24-bit: stand-in for a DXF file
131 no_preview.bmp     110 x 80, 24-bit: stand-in for a drawing without a usable preview
132 list_icons.bmp     16 x 16 icons in a strip, 8-bit, magenta (255, 0, 255) transparent
133 tree_icons.bmp     16 x 16 icons in a strip, 24-bit, white transparent
"""
import os
from PIL import Image, ImageDraw

here = os.path.dirname(os.path.abspath(__file__))
GREY = (80, 80, 80)


def sheet(draw, box, fill, ink):
    """A drawing sheet with a folded corner."""
    x0, y0, x1, y1 = box
    fold = 12
    draw.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], fill=fill, outline=ink)
    draw.line([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], fill=ink)


def letters(draw, text, x, y, ink):
    """Block letters from strokes, 10 x 16 each: D, X, F, ? are all we need."""
    strokes = {
        "D": [((0, 0), (0, 16)), ((0, 0), (6, 0)), ((6, 0), (10, 4)), ((10, 4), (10, 12)), ((10, 12), (6, 16)), ((6, 16), (0, 16))],
        "X": [((0, 0), (10, 16)), ((10, 0), (0, 16))],
        "F": [((0, 0), (0, 16)), ((0, 0), (10, 0)), ((0, 8), (7, 8))],
    }
    for i, ch in enumerate(text):
        for (a, b) in strokes[ch]:
            ox = x + i * 15
            draw.line([(ox + a[0], y + a[1]), (ox + b[0], y + b[1])], fill=ink, width=2)


def dxf_thumbnail():
    img = Image.new("RGB", (110, 80), (0, 0, 0))
    d = ImageDraw.Draw(img)
    sheet(d, (30, 10, 80, 70), (236, 240, 248), (40, 60, 120))
    letters(d, "DXF", 34, 32, (30, 80, 170))
    d.rectangle((0, 0, 109, 79), outline=GREY)
    img.save(os.path.join(here, "dxf_thumbnail.bmp"))


def no_preview():
    img = Image.new("RGB", (110, 80), (0, 0, 0))
    d = ImageDraw.Draw(img)
    sheet(d, (30, 10, 80, 70), (232, 232, 232), (90, 90, 90))
    d.line([(40, 30), (70, 60)], fill=(190, 40, 40), width=3)
    d.line([(70, 30), (40, 60)], fill=(190, 40, 40), width=3)
    d.rectangle((0, 0, 109, 79), outline=GREY)
    img.save(os.path.join(here, "no_preview.bmp"))


def list_icons():
    img = Image.new("RGB", (32, 16), (255, 0, 255))
    d = ImageDraw.Draw(img)
    for i, colour in enumerate([(30, 80, 170), (40, 140, 60)]):
        x = i * 16
        d.polygon([(x + 2, 1), (x + 10, 1), (x + 13, 4), (x + 13, 14), (x + 2, 14)], fill=(250, 250, 250), outline=(60, 60, 60))
        d.rectangle((x + 4, 7, x + 11, 11), fill=colour)
    img.convert("P", palette=Image.ADAPTIVE, colors=256).save(os.path.join(here, "list_icons.bmp"))


def tree_icons():
    img = Image.new("RGB", (32, 16), (255, 255, 255))
    d = ImageDraw.Draw(img)
    for i, open_folder in enumerate([False, True]):
        x = i * 16
        d.polygon([(x + 1, 3), (x + 6, 3), (x + 7, 5), (x + 14, 5), (x + 14, 13), (x + 1, 13)], fill=(236, 190, 70), outline=(150, 110, 20))
        if open_folder:
            d.polygon([(x + 3, 7), (x + 15, 7), (x + 13, 13), (x + 1, 13)], fill=(250, 214, 110), outline=(150, 110, 20))
    img.save(os.path.join(here, "tree_icons.bmp"))


if __name__ == "__main__":
    dxf_thumbnail()
    no_preview()
    list_icons()
    tree_icons()
