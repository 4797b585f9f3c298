#!/usr/bin/env python3
"""Colour-vision deficiency checks for the board.

  cvd.py simulate IN.png OUT_PREFIX        writes OUT_PREFIX-{protan,deutan,tritan}.png
  cvd.py palette                           pairwise colour differences of the path colours
  cvd.py badges AID_ON.png AID_OFF.png     how far apart the roots of each pair of colour
                                           types are, as seen with each deficiency: the mean
                                           delta E over the symbol's square with the aid off
                                           and on, and the share of the symbols' white ink
                                           that differs (0 same shape, 1 nothing shared)

The simulation is the Machado, Oliveira and Fernandes (2009) model at full severity,
applied in linear RGB. Differences are CIE76 delta E in CIELAB (D65). Only the standard
library is used: PNGs are 8-bit RGB or RGBA, not interlaced (what the game's shots are).
"""
import math
import struct
import sys
import zlib

MACHADO = {
    "protan": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216),
               (-0.003882, -0.048116, 1.051998)),
    "deutan": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413),
               (-0.011820, 0.042940, 0.968881)),
    "tritan": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602),
               (0.004733, 0.691367, 0.303900)),
}
PATH_COLOURS = {1: (43, 177, 185), 2: (197, 175, 72), 3: (46, 178, 79), 4: (204, 63, 186),
                5: (61, 109, 200)}
FREE = (226, 226, 226)


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype in (2, 6) and interlace == 0, "unsupported PNG"
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return rows


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def to_lin(v):
    v /= 255.0
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def to_srgb(v):
    v = min(1.0, max(0.0, v))
    v = v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    return int(round(v * 255))


LIN = [to_lin(i) for i in range(256)]


def simulate(px, kind):
    m = MACHADO[kind]
    r, g, b = LIN[px[0]], LIN[px[1]], LIN[px[2]]
    return tuple(to_srgb(row[0] * r + row[1] * g + row[2] * b) for row in m)


def lab(px):
    r, g, b = LIN[px[0]], LIN[px[1]], LIN[px[2]]
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116

    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def delta_e(p, q):
    a, b = lab(p), lab(q)
    return math.sqrt(sum((a[i] - b[i]) ** 2 for i in range(3)))


def cmd_simulate(src, prefix):
    rows = read_png(src)
    for kind in MACHADO:
        cache = {}
        out = []
        for row in rows:
            line = []
            for px in row:
                if px not in cache:
                    cache[px] = simulate(px, kind)
                line.append(cache[px])
            out.append(line)
        write_png(prefix + "-" + kind + ".png", out)


def cmd_palette():
    views = ["normal"] + list(MACHADO)
    print("pair  " + "  ".join("%7s" % v for v in views))
    for a in range(1, 6):
        for b in range(a + 1, 6):
            cells = []
            for v in views:
                pa, pb = PATH_COLOURS[a], PATH_COLOURS[b]
                if v != "normal":
                    pa, pb = simulate(pa, v), simulate(pb, v)
                cells.append("%7.1f" % delta_e(pa, pb))
            print("%d-%d   " % (a, b) + "  ".join(cells))


def components(rows, colour):
    """Centres and sizes of the connected areas of exactly `colour` (4-neighbour)."""
    h, w = len(rows), len(rows[0])
    seen = [[False] * w for _ in range(h)]
    found = []
    for y in range(h):
        for x in range(w):
            if seen[y][x] or rows[y][x] != colour:
                continue
            stack, pts = [(x, y)], []
            seen[y][x] = True
            while stack:
                cx, cy = stack.pop()
                pts.append((cx, cy))
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= nx < w and 0 <= ny < h and not seen[ny][nx] and rows[ny][nx] == colour:
                        seen[ny][nx] = True
                        stack.append((nx, ny))
            xs = [p[0] for p in pts]
            ys = [p[1] for p in pts]
            found.append(((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2,
                          max(xs) - min(xs) + 1, len(pts)))
    return found


def cmd_badges(on_path, off_path):
    on, off = read_png(on_path), read_png(off_path)
    # The free dots give the cell pitch; the roots are the biggest areas of a path colour.
    free = [c for c in components(off, FREE) if c[3] > 20]
    pitch = min(math.hypot(a[0] - b[0], a[1] - b[1]) for i, a in enumerate(free)
                for b in free[i + 1:] if math.hypot(a[0] - b[0], a[1] - b[1]) > 4)
    roots = {}
    for t, col in PATH_COLOURS.items():
        big = [c for c in components(off, col) if c[2] > pitch * 0.5]
        if big:
            roots[t] = big
    # A square around each root's symbol, in the cell's upper left corner.
    half = int(round(pitch * 0.17))

    def crop(rows, c):
        cx, cy = int(round(c[0] - 0.29 * pitch)), int(round(c[1] - 0.29 * pitch))
        return [rows[y][cx - half:cx + half + 1] for y in range(cy - half, cy + half + 1)]

    def ink(p):  # the symbol's white ink: white stays white through every simulation
        return {(x, y) for y, r in enumerate(p) for x, v in enumerate(r) if min(v) >= 250}

    def jaccard(p, q):  # at the best of small shifts, so that sub-pixel placement is no shape
        a, b = ink(p), ink(q)
        best = 1.0
        for dx in range(-3, 4):
            for dy in range(-3, 4):
                moved = {(x + dx, y + dy) for x, y in b}
                best = min(best, len(a ^ moved) / max(1, len(a | moved)))
        return best

    def distance(p, q):
        return sum(delta_e(a, b) for ra, rb in zip(p, q) for a, b in zip(ra, rb)) / (
            len(p) * len(p[0]))

    print("cell pitch %.1f px; roots per colour type: %s" % (
        pitch, {t: len(v) for t, v in roots.items()}))
    types = sorted(roots)
    for kind in ["normal"] + list(MACHADO):
        def view(rows):
            return rows if kind == "normal" else [[simulate(px, kind) for px in r] for r in rows]
        cut = {}
        for name, rows in (("on", on), ("off", off)):
            for t in types:
                cut[(name, t)] = [view(crop(rows, c)) for c in roots[t][:2]]
        same = [distance(v[0], v[1]) for k, v in cut.items() if k[0] == "on" and len(v) > 1]
        same_shape = [jaccard(v[0], v[1]) for k, v in cut.items() if k[0] == "on" and len(v) > 1]
        line = []
        worst_on, worst_off, worst_shape = 1e9, 1e9, 1e9
        for i, a in enumerate(types):
            for b in types[i + 1:]:
                d_on = distance(cut[("on", a)][0], cut[("on", b)][0])
                d_off = distance(cut[("off", a)][0], cut[("off", b)][0])
                shape = jaccard(cut[("on", a)][0], cut[("on", b)][0])
                worst_on, worst_off = min(worst_on, d_on), min(worst_off, d_off)
                worst_shape = min(worst_shape, shape)
                line.append("%d-%d %.1f/%.1f/%.2f" % (a, b, d_off, d_on, shape))
        print("%-7s within a type: dE <= %.1f, ink <= %.2f | pairs dE off/dE on/ink: %s | "
              "closest pair: dE off %.1f, dE on %.1f, ink %.2f; symbol %d px wide" % (
                  kind, max(same) if same else float("nan"),
                  max(same_shape) if same_shape else float("nan"), "  ".join(line), worst_off,
                  worst_on, worst_shape, 2 * half + 1))


def main(argv):
    if len(argv) == 3 and argv[0] == "simulate":
        cmd_simulate(argv[1], argv[2])
    elif argv == ["palette"]:
        cmd_palette()
    elif len(argv) == 3 and argv[0] == "badges":
        cmd_badges(argv[1], argv[2])
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
