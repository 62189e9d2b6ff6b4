"""OBJ text of the benchmark families, shared by bench/compare-outputs and bench/process-times.

Every family is a function of its size giving (OBJ text, number of faces, number of boundary
edges). The meshes are the same as those of mox-bench's builders (bench/BenchMeshes.cpp):
  curved N        N x N quads on z = 0.5 sin x cos y, the centre cell split so one vertex has
                  valence 5 (not a regular grid)
  flat N          N x N quads in z = 0
  wavy-strip N    2 x N quads on z = 0.5 sin(x / 3)
  flat-strip N    2 x N quads in z = 0
  tube N          an open tube of N quads round and 4 high, cells about one unit
  cap N           a sphere cap of N sectors and 4 rings (triangles round the pole), cells about one
                  unit at its rim
  holes N         N x N flat quads with one cell left out in every 4 x 4 block
  rough N         N x N quads with corners moved by up to 0.2 across and 0.7 up or down
                  (seeded, the same for every run): rings that fold and get removed
"""
import math
import random


def _grid(nx, ny, height, holes=(), split_centre=False):
    lines = []
    for j in range(ny + 1):
        for i in range(nx + 1):
            lines.append("v %r %r %r" % (float(i), float(j), height(float(i), float(j))))
    index = lambda i, j: j * (nx + 1) + i + 1
    cx, cy = nx // 2, ny // 2
    middle = (nx + 1) * (ny + 1) + 1
    if split_centre:
        lines.append("v %r %r %r" % (cx + 1.0, cy + 0.5, height(cx + 1.0, cy + 0.5)))
    faces = 0
    for j in range(ny):
        for i in range(nx):
            if (i, j) in holes:
                continue
            a, b, d, e = index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)
            if split_centre and (i, j) == (cx, cy):
                lines.append("f %d %d %d" % (a, b, middle))
                lines.append("f %d %d %d %d" % (a, middle, d, e))
                faces += 2
            elif split_centre and (i, j) == (cx + 1, cy):
                lines.append("f %d %d %d %d %d" % (a, b, d, e, middle))
                faces += 1
            else:
                lines.append("f %d %d %d %d" % (a, b, d, e))
                faces += 1
    boundary = 2 * (nx + ny) + (1 if split_centre and cx + 1 == nx else 0) + 4 * len(holes)
    return "\n".join(lines) + "\n", faces, boundary


def curved(n):
    return _grid(n, n, lambda x, y: 0.5 * math.sin(x) * math.cos(y), split_centre=True)


def flat(n):
    return _grid(n, n, lambda x, y: 0.0)


def wavy_strip(n):
    return _grid(n, 2, lambda x, y: 0.5 * math.sin(x / 3.0))


def flat_strip(n):
    return _grid(n, 2, lambda x, y: 0.0)


def holes(n):
    cells = {(i, j) for i in range(2, n - 1, 4) for j in range(2, n - 1, 4)}
    return _grid(n, n, lambda x, y: 0.0, holes=cells)


def tube(n, rows=4):
    radius = n / (2.0 * math.pi)
    lines = []
    for r in range(rows + 1):
        for k in range(n):
            a = 2.0 * math.pi * k / n
            lines.append("v %r %r %r" % (radius * math.cos(a), radius * math.sin(a), float(r)))
    for r in range(rows):
        for k in range(n):
            a, b = r * n + k + 1, r * n + (k + 1) % n + 1
            lines.append("f %d %d %d %d" % (a, b, b + n, a + n))
    return "\n".join(lines) + "\n", rows * n, 2 * n


def cap(n, rings=4, opening=math.pi / 3.0):
    rim = n / (2.0 * math.pi)
    sphere = rim / math.sin(opening)
    lines = ["v 0.0 0.0 %r" % sphere]
    for r in range(1, rings + 1):
        polar = opening * r / rings
        for k in range(n):
            a = 2.0 * math.pi * k / n
            lines.append("v %r %r %r" % (sphere * math.sin(polar) * math.cos(a),
                                         sphere * math.sin(polar) * math.sin(a),
                                         sphere * math.cos(polar)))
    ring = lambda r, k: 2 + (r - 1) * n + k % n
    for k in range(n):
        lines.append("f 1 %d %d" % (ring(1, k), ring(1, k + 1)))
    for r in range(1, rings):
        for k in range(n):
            lines.append("f %d %d %d %d" % (ring(r, k), ring(r + 1, k), ring(r + 1, k + 1), ring(r, k + 1)))
    return "\n".join(lines) + "\n", rings * n, n


def rough(n):
    moves = random.Random(n)
    jitter = {}
    for j in range(n + 1):
        for i in range(n + 1):
            jitter[(i, j)] = (moves.uniform(-0.2, 0.2), moves.uniform(-0.2, 0.2), moves.uniform(-0.7, 0.7))
    lines = []
    for j in range(n + 1):
        for i in range(n + 1):
            dx, dy, dz = jitter[(i, j)]
            lines.append("v %r %r %r" % (i + dx, j + dy, dz))
    index = lambda i, j: j * (n + 1) + i + 1
    for j in range(n):
        for i in range(n):
            lines.append("f %d %d %d %d" % (index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)))
    return "\n".join(lines) + "\n", n * n, 4 * n


FAMILIES = {
    "curved": curved,
    "flat": flat,
    "wavy-strip": wavy_strip,
    "flat-strip": flat_strip,
    "tube": tube,
    "cap": cap,
    "holes": holes,
    "rough": rough,
}
