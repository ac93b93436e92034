#!/usr/bin/python3
"""Draws the program icon and the logo button's bitmaps of KaltremRes.dll.

Run once when the art changes; the results are kept beside this script.
"""
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

HERE = Path(__file__).resolve().parent
BLUE = (31, 78, 140)
LIGHT = (222, 232, 245)


def font(size):
    for name in ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",):
        if Path(name).exists():
            return ImageFont.truetype(name, size)
    return ImageFont.load_default()


def icon_image(size):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    r = max(2, size // 8)
    draw.rounded_rectangle((0, 0, size - 1, size - 1), radius=r, fill=BLUE)
    # Three stacked profile cards.
    for i in range(3):
        inset = size // 5 + i * size // 10
        top = size // 6 + i * size // 5
        draw.rectangle((inset, top, size - 1 - size // 6, top + size // 7), fill=LIGHT)
    return image


def logo(pressed):
    width, height = 150, 40
    image = Image.new("RGB", (width, height), (240, 240, 240))
    draw = ImageDraw.Draw(image)
    shift = 1 if pressed else 0
    draw.rectangle((0, 0, width - 1, height - 1), outline=(160, 160, 160))
    draw.rectangle((1 + shift, 1 + shift, width - 2, height - 2), fill=LIGHT if not pressed else (200, 214, 234))
    card = icon_image(28).convert("RGB")
    image.paste(card, (6 + shift, 6 + shift))
    draw.text((42 + shift, 9 + shift), "Veltrana", font=font(18), fill=BLUE)
    return image


def main():
    icon_image(48).save(HERE / "ostavel.ico", sizes=[(16, 16), (32, 32), (48, 48)])
    logo(False).save(HERE / "logo_up.bmp")
    logo(True).save(HERE / "logo_down.bmp")


if __name__ == "__main__":
    main()
