#!/usr/bin/env python3
"""Finishes the built page folder once the linker has written index.html/.js/.wasm/.data:

    finish_page.py WEB_SOURCE_FOLDER PAGE_FOLDER

- draws the PNG icons from icon.svg (192 and 512 px, a maskable 512 px one with its picture
  inside the middle 80 %, and a 180 px one for iOS home screens),
- writes the service worker (sw.js) with a version key made from the page's files, so a new
  build is a new cache and the old one is dropped,
- writes files.txt (the page's own files, all the server hands out) and a gzip twin of each
  file worth compressing,
- removes everything else from the folder.

The icons are drawn by a small rasterizer of the few shapes icon.svg uses (rectangles and
straight-edged paths on a 64-unit square); anything else in it is an error.
"""
import gzip
import hashlib
import os
import re
import struct
import sys
import zlib

PAGE = ["index.html", "index.js", "index.wasm", "index.data"]
COPIED = ["manifest.webmanifest", "icon.svg"]
ICONS = {"icon-192.png": (192, 1.0), "icon-512.png": (512, 1.0), "icon-maskable-512.png": (512, 0.8),
         "apple-touch-icon.png": (180, 1.0)}
COMPRESS = {".html", ".js", ".wasm", ".data", ".svg", ".webmanifest"}


def parse_colour(text):
    m = re.fullmatch(r"#([0-9a-fA-F]{6}|[0-9a-fA-F]{3})", text)
    if not m:
        raise SystemExit("icon.svg: colour %r is not #rgb or #rrggbb" % text)
    h = m.group(1)
    if len(h) == 3:
        h = "".join(c * 2 for c in h)
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def shapes(svg):
    """Polygons (lists of points in icon units) with their colours, in drawing order."""
    out = []
    for tag, attrs in re.findall(r"<(rect|path)\b([^>]*)/>", svg):
        a = dict(re.findall(r'([\w-]+)="([^"]*)"', attrs))
        colour = parse_colour(a.get("fill", "#000"))
        if tag == "rect":
            x, y = float(a.get("x", 0)), float(a.get("y", 0))
            w, h = float(a["width"]), float(a["height"])
            out.append(([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], colour))
            continue
        tokens = re.findall(r"[MmLlZz]|-?\d+(?:\.\d+)?", a["d"])
        poly, x, y, i, cmd = [], 0.0, 0.0, 0, None
        while i < len(tokens):
            t = tokens[i]
            if t in "MmLlZz":
                cmd = t
                i += 1
                if t in "Zz":
                    if poly:
                        out.append((poly, colour))
                    poly = []
                continue
            dx, dy = float(tokens[i]), float(tokens[i + 1])
            i += 2
            if cmd in "ml":
                x, y = x + dx, y + dy
            elif cmd in "ML":
                x, y = dx, dy
            else:
                raise SystemExit("icon.svg: path command %r is not drawn here" % cmd)
            if cmd in "Mm":
                poly = [(x, y)]
                cmd = "l" if cmd == "m" else "L"
            else:
                poly.append((x, y))
        if poly:
            out.append((poly, colour))
    if not out:
        raise SystemExit("icon.svg: no shapes found")
    return out


def spans(poly, y):
    """The x ranges of a row at height y that lie inside the polygon (even-odd rule)."""
    xs = []
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[i - 1]
        if (y1 > y) != (y2 > y):
            xs.append((x2 - x1) * (y - y1) / (y2 - y1) + x1)
    xs.sort()
    return [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]


def draw(svg, size, fill_share):
    """RGB rows of the icon at size x size pixels; the picture covers fill_share of the side, the
    rest is its first shape's colour (the background); 4 x 4 samples a pixel."""
    polys = shapes(svg)
    palette = [polys[0][1]] + [c for _, c in polys]
    n = size * 4
    side = n * fill_share
    margin = (n - side) / 2
    k = side / 64.0
    grid = []
    for sy in range(n):
        row = bytearray(n)  # palette index 0: the background
        uy = (sy + 0.5 - margin) / k
        for index, (poly, _) in enumerate(polys, start=1):
            for a, b in spans(poly, uy):
                lo = max(0, int(round(a * k + margin - 0.5)) + 0)
                hi = min(n, int(round(b * k + margin - 0.5)) + 0)
                if hi > lo:
                    row[lo:hi] = bytes([index]) * (hi - lo)
        grid.append(row)
    rows = []
    for py in range(size):
        out = bytearray()
        block = grid[py * 4:py * 4 + 4]
        for px in range(size):
            r = g = b = 0
            for line in block:
                for i in line[px * 4:px * 4 + 4]:
                    c = palette[i]
                    r += c[0]
                    g += c[1]
                    b += c[2]
            out += bytes((round(r / 16), round(g / 16), round(b / 16)))
        rows.append(bytes(out))
    return rows


def png(rows, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    src, out = sys.argv[1], sys.argv[2]
    for name in PAGE:
        if not os.path.isfile(os.path.join(out, name)):
            raise SystemExit("finish_page: %s is missing from %s" % (name, out))
    for name in COPIED:
        with open(os.path.join(src, name), "rb") as f:
            write_if_changed(os.path.join(out, name), f.read())
    with open(os.path.join(src, "icon.svg"), encoding="utf-8") as f:
        svg = f.read()
    stamp = hashlib.sha256(svg.encode()).hexdigest()[:16]
    stamp_file = os.path.join(os.path.dirname(os.path.abspath(out)), "page-icons.stamp")  # beside the page, not in it
    have = open(stamp_file).read() if os.path.isfile(stamp_file) else ""
    for name, (size, share) in ICONS.items():
        if have != stamp or not os.path.isfile(os.path.join(out, name)):
            write_if_changed(os.path.join(out, name), png(draw(svg, size, share), size))
    with open(stamp_file, "w") as f:
        f.write(stamp)

    # The version key: every file the worker caches, so any change makes a new cache.
    cached = PAGE + COPIED + list(ICONS)
    digest = hashlib.sha256()
    for name in cached:
        with open(os.path.join(out, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    version = digest.hexdigest()[:16]
    with open(os.path.join(src, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", version).replace("@FILES@", ", ".join("'%s'" % n for n in cached))
    write_if_changed(os.path.join(out, "sw.js"), worker.encode())

    files = cached + ["sw.js"]
    for name in files:
        path = os.path.join(out, name)
        if os.path.splitext(name)[1] not in COMPRESS and name != "sw.js":
            continue
        with open(path, "rb") as f:
            data = f.read()
        gz = path + ".gz"
        if os.path.isfile(gz) and os.path.getmtime(gz) >= os.path.getmtime(path):
            continue
        write_if_changed(gz, gzip.compress(data, 9, mtime=0))
        os.utime(gz)  # newer than its file even when the bytes came out the same
    write_if_changed(os.path.join(out, "files.txt"), ("\n".join(files) + "\n").encode())

    keep = set(files) | {n + ".gz" for n in files} | {"files.txt"}
    for name in os.listdir(out):
        if name in keep:
            continue
        path = os.path.join(out, name)
        if os.path.isdir(path):
            import shutil
            shutil.rmtree(path)
        else:
            os.remove(path)
    print("page %s: version %s" % (out, version))


if __name__ == "__main__":
    main()
