#!/usr/bin/python3
# Draws the media panel's transport and volume icons (white shapes on a
# transparent ground, 32 x 32) into Images/. Run again after changing a shape.
import math, os, struct, zlib

N = 32

def png(path, pixels):
    raw = b''.join(b'\x00' + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))

def draw(inside):
    return [[(255, 255, 255, 255) if inside(x + 0.5, y + 0.5) else (0, 0, 0, 0) for x in range(N)] for y in range(N)]

def tri_right(x0, x1):
    return lambda x, y: x0 <= x <= x1 and abs(y - 16) <= (x1 - x) * 10 / (x1 - x0)

def tri_left(x0, x1):
    return lambda x, y: x0 <= x <= x1 and abs(y - 16) <= (x - x0) * 10 / (x1 - x0)

def bar(x0, x1):
    return lambda x, y: x0 <= x <= x1 and 6 <= y <= 26

def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)

shapes = {
    'PLAY': tri_right(9, 25),
    'PAUSE': union(bar(9, 13), bar(19, 23)),
    'STOP': lambda x, y: 8 <= x <= 24 and 8 <= y <= 24,
    'FORWARD': union(tri_right(5, 16), tri_right(16, 27)),
    'REWIND': union(tri_left(5, 16), tri_left(16, 27)),
    'NEXT': union(tri_right(6, 21), bar(22, 25)),
    'PREVIOUS': union(bar(7, 10), tri_left(11, 26)),
    'VOLUME': union(lambda x, y: 5 <= x <= 11 and 12 <= y <= 20,
                    lambda x, y: 11 <= x <= 18 and abs(y - 16) <= 4 + (x - 11) * 6 / 7,
                    lambda x, y: x > 20 and 5.5 <= math.hypot(x - 18, y - 16) <= 7.5 and abs(y - 16) <= 6,
                    lambda x, y: x > 20 and 10 <= math.hypot(x - 18, y - 16) <= 12 and abs(y - 16) <= 9),
}

here = os.path.dirname(os.path.abspath(__file__))
for name, shape in shapes.items():
    png(os.path.join(here, 'Images', name + '.png'), draw(shape))
