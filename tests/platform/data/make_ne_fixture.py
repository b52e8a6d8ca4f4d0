#!/usr/bin/env python3
# Writes two.icl: a 16-bit icon library (NE) with two icons, laid out by
# hand. Icon 0 (group 1): a 16 x 16 1-bit image and a 32 x 32 4-bit image
# whose colour index is x // 8 + 4 * (y // 8), its top-left 4 x 4 masked
# out. Icon 1 (group 5): a 32 x 32 8-bit image with 3 stored colours,
# index (x + y) % 3.
import struct, sys

VGA = [(0,0,0),(128,0,0),(0,128,0),(128,128,0),(0,0,128),(128,0,128),(0,128,128),(192,192,192),
       (128,128,128),(255,0,0),(0,255,0),(255,255,0),(0,0,255),(255,0,255),(0,255,255),(255,255,255)]

def dib(w, h, bits, palette, index, masked):
    hdr = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, bits, 0, 0, 0, 0, len(palette) if bits == 8 else 0, 0)
    pal = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in palette)
    stride = (w * bits + 31) // 32 * 4
    rows = []
    for y in range(h - 1, -1, -1):
        row = 0
        bitsrow = bytearray(stride)
        for x in range(w):
            v = index(x, y)
            pos = x * bits
            bitsrow[pos // 8] |= v << (8 - bits - pos % 8)
        rows.append(bytes(bitsrow))
    mstride = (w + 31) // 32 * 4
    mrows = []
    for y in range(h - 1, -1, -1):
        m = bytearray(mstride)
        for x in range(w):
            if masked(x, y):
                m[x // 8] |= 0x80 >> (x % 8)
        mrows.append(bytes(m))
    return hdr + pal + b''.join(rows) + b''.join(mrows)

img1 = dib(16, 16, 1, [(0,0,0),(255,255,255)], lambda x, y: 1, lambda x, y: x == 0)
img2 = dib(32, 32, 4, VGA, lambda x, y: x // 8 + 4 * (y // 8), lambda x, y: x < 4 and y < 4)
img3 = dib(32, 32, 8, [(255,0,0),(0,255,0),(0,0,255)], lambda x, y: (x + y) % 3, lambda x, y: False)

def group(entries):
    out = struct.pack('<HHH', 0, 1, len(entries))
    for (w, h, colours, bits, size, ident) in entries:
        out += struct.pack('<BBBBHHIH', w, h, colours, 0, 1, bits, size, ident)
    return out

grp1 = group([(16, 16, 2, 1, len(img1), 1), (32, 32, 16, 4, len(img2), 2)])
grp5 = group([(32, 32, 0, 8, len(img3), 3)])

SHIFT = 4
def align(b):
    return b + b'\0' * (-len(b) % (1 << SHIFT))

ne_at = 0x40
table_at = 0x80
# type records: icon (3 entries), group icon (2 entries), end
table_len = 2 + (8 + 3 * 12) + (8 + 2 * 12) + 2
data_at = (table_at + table_len + 15) // 16 * 16
blobs = [img1, img2, img3, grp1, grp5]
offsets = []
pos = data_at
for b in blobs:
    offsets.append(pos)
    pos += len(align(b))

def nameinfo(i, ident):
    return struct.pack('<HHHHI', offsets[i] >> SHIFT, len(align(blobs[i])) >> SHIFT, 0x1030, 0x8000 | ident, 0)

table = struct.pack('<H', SHIFT)
table += struct.pack('<HHI', 0x8003, 3, 0) + nameinfo(0, 1) + nameinfo(1, 2) + nameinfo(2, 3)
table += struct.pack('<HHI', 0x800E, 2, 0) + nameinfo(3, 1) + nameinfo(4, 5)
table += struct.pack('<H', 0)
assert len(table) == table_len

mz = bytearray(0x40)
mz[0:2] = b'MZ'
struct.pack_into('<I', mz, 0x3C, ne_at)
ne = bytearray(0x40)
ne[0:2] = b'NE'
struct.pack_into('<H', ne, 0x24, table_at - ne_at)             # resource table
struct.pack_into('<H', ne, 0x26, table_at - ne_at + table_len)  # resident names
struct.pack_into('<H', ne, 0x0C, 0x8000)                       # a library
out = bytes(mz) + bytes(ne) + table
out += b'\0' * (data_at - len(out))
for b in blobs:
    out += align(b)
open(sys.argv[1] if len(sys.argv) > 1 else 'two.icl', 'wb').write(out)
