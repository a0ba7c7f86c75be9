#!/usr/bin/env python3
"""Reads an X window dump (xwd, ZPixmap, 24 or 32 bits a pixel) and answers questions about its
pixels, so that end-to-end tests check what a window shows without an image library.

  xwd_pixels.py FILE size                      -> "WIDTH HEIGHT"
  xwd_pixels.py FILE pixel X Y                 -> "R G B"
  xwd_pixels.py FILE count X Y W H COLOUR      -> pixels of the rectangle in the colour
      COLOUR: red (255,0,0), white, notwhite, black, dark (all below 60), or R,G,B
"""
import struct
import sys


def read(path):
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, _, _, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    start = header_size + 12 * ncolors
    order = '<' if byte_order == 0 else '>'
    step = bits_per_pixel // 8

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    shifts = [shift(m) for m in masks]

    def pixel(x, y):
        at = start + y * bytes_per_line + x * step
        raw = data[at:at + step]
        pad = b'\0' * (4 - step)
        value = struct.unpack('<I', raw + pad)[0] if order == '<' else struct.unpack('>I', pad + raw)[0]
        return tuple((value & m) >> s for m, s in zip(masks, shifts))

    return width, height, pixel


def matches(rgb, colour):
    r, g, b = rgb
    if colour == 'red':
        return (r, g, b) == (255, 0, 0)
    if colour == 'white':
        return (r, g, b) == (255, 255, 255)
    if colour == 'notwhite':
        return (r, g, b) != (255, 255, 255)
    if colour == 'black':
        return (r, g, b) == (0, 0, 0)
    if colour == 'dark':
        return r < 60 and g < 60 and b < 60
    return (r, g, b) == tuple(int(v) for v in colour.split(','))


def main(argv):
    width, height, pixel = read(argv[1])
    what = argv[2]
    if what == 'size':
        print(width, height)
    elif what == 'pixel':
        print(*pixel(int(argv[3]), int(argv[4])))
    elif what == 'count':
        x, y, w, h = (int(v) for v in argv[3:7])
        n = 0
        for yy in range(max(y, 0), min(y + h, height)):
            for xx in range(max(x, 0), min(x + w, width)):
                n += matches(pixel(xx, yy), argv[7])
        print(n)
    else:
        sys.exit('unknown question ' + what)


if __name__ == '__main__':
    main(sys.argv)
