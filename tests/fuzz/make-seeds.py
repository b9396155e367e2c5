#!/usr/bin/env python3
"""Writes the fuzzers' seed files: small BMPs of every kind Windows opens and
small JPEGs of every colour model. Needs Pillow (python3-pil) for the JPEGs."""
import os
import random
import struct
import sys

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
bmp_dir = os.path.join(here, "seeds", "bmp")
jpeg_dir = os.path.join(here, "seeds", "jpeg")
rnd = random.Random(7)


def bmp(name, width, height, bits, compression=0, info_size=40, masks=(), palette=b"", pixels=b""):
    masks_after = info_size == 40 and masks
    off = 14 + info_size + (4 * len(masks) if masks_after else 0) + len(palette)
    if info_size == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression, len(pixels),
                           2835, 2835, 0, 0)
        extra = b"".join(struct.pack("<I", m) for m in masks)
        if masks_after:
            info += extra
        else:
            info += (extra + bytes(info_size - 40))[: info_size - 40]
    data = b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + info + palette + pixels
    with open(os.path.join(bmp_dir, name), "wb") as f:
        f.write(data)


def rows(width, height, bits):
    stride = (width * bits + 31) // 32 * 4
    return bytes(rnd.randrange(256) for _ in range(stride * height))


def palette(count, entry=4):
    return bytes(rnd.randrange(256) for _ in range(count * entry))


def with_orientation(jpeg, value):
    """The JPEG with an Exif block (big-endian) whose first directory holds the orientation tag."""
    tiff = b"MM" + struct.pack(">HIH", 42, 8, 1) + struct.pack(">HHIHH", 0x0112, 3, 1, value, 0) + bytes(4)
    block = b"Exif\0\0" + tiff
    return jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(block) + 2) + block + jpeg[2:]


def main():
    os.makedirs(bmp_dir, exist_ok=True)
    os.makedirs(jpeg_dir, exist_ok=True)
    bmp("1bit.bmp", 13, 5, 1, palette=palette(2), pixels=rows(13, 5, 1))
    bmp("4bit.bmp", 9, 4, 4, palette=palette(16), pixels=rows(9, 4, 4))
    bmp("8bit-topdown.bmp", 7, -3, 8, palette=palette(256), pixels=rows(7, 3, 8))
    bmp("16bit-555.bmp", 5, 3, 16, pixels=rows(5, 3, 16))
    bmp("16bit-565.bmp", 5, 3, 16, 3, masks=(0xF800, 0x07E0, 0x001F), pixels=rows(5, 3, 16))
    bmp("24bit.bmp", 6, 4, 24, pixels=rows(6, 4, 24))
    bmp("32bit.bmp", 4, 4, 32, pixels=rows(4, 4, 32))
    bmp("32bit-v5.bmp", 4, 3, 32, 3, 124, masks=(0xFF, 0xFF00, 0xFF0000, 0xFF000000), pixels=rows(4, 3, 32))
    bmp("os2-8bit.bmp", 6, 3, 8, info_size=12, palette=palette(256, 3), pixels=rows(6, 3, 8))
    bmp("rle8.bmp", 8, 4, 8, 1, palette=palette(256),
        pixels=bytes([3, 1, 0, 0, 0, 3, 2, 3, 4, 0, 2, 5, 0, 0, 0, 2, 1, 1, 1, 6, 0, 1]))
    bmp("rle4.bmp", 8, 3, 4, 2, palette=palette(16),
        pixels=bytes([5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 0, 2, 0x77, 0, 1]))

    picture = Image.new("RGB", (23, 17))
    picture.putdata([(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(23 * 17)])
    picture.save(os.path.join(jpeg_dir, "baseline.jpg"), quality=80)
    picture.save(os.path.join(jpeg_dir, "progressive.jpg"), quality=80, progressive=True)
    picture.save(os.path.join(jpeg_dir, "full-chroma.jpg"), quality=80, subsampling=0)
    picture.convert("L").save(os.path.join(jpeg_dir, "grey.jpg"), quality=80)
    picture.convert("CMYK").save(os.path.join(jpeg_dir, "cmyk.jpg"), quality=80)
    with open(os.path.join(jpeg_dir, "baseline.jpg"), "rb") as f:
        turned = with_orientation(f.read(), 6)
    with open(os.path.join(jpeg_dir, "exif-turned.jpg"), "wb") as f:
        f.write(turned)
    return 0


if __name__ == "__main__":
    sys.exit(main())
