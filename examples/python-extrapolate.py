#!/usr/bin/env python3
"""Extrapolates a curved numpy grid with moxmesh and writes the result as OBJ.

    PYTHONPATH=build/python /usr/bin/python3 examples/python-extrapolate.py [OUT.obj]
"""

import sys

import numpy as np

import moxmesh

# A 10 x 8 grid of quads on a gentle saddle, with a crease along its middle row.
n, m = 10, 8
xs, ys = np.meshgrid(np.linspace(-1.0, 1.0, n + 1), np.linspace(-0.8, 0.8, m + 1))
vertices = np.stack([xs.ravel(), ys.ravel(), 0.3 * (xs * xs - ys * ys).ravel()], axis=1)
ids = np.arange((n + 1) * (m + 1)).reshape(m + 1, n + 1)
faces = np.stack([ids[:-1, :-1].ravel(), ids[:-1, 1:].ravel(), ids[1:, 1:].ravel(), ids[1:, :-1].ravel()], axis=1)
middle = m // 2
creases = [(int(ids[middle, i]), int(ids[middle, i + 1]), 2.0) for i in range(n)]

result = moxmesh.extrapolate(vertices, faces, length=0.5, creases=creases, continuation="tangent")

report = result.report
print("faces {} -> {}, vertices {} -> {}, boundary loops {} -> {}, length {:.3g}, {:.1f} ms".format(
    report["faces"]["before"], report["faces"]["after"], report["vertices"]["before"],
    report["vertices"]["after"], report["boundary_loops"]["before"], report["boundary_loops"]["after"],
    report["length"], 1000.0 * report["seconds"]))
assert np.array_equal(result.vertices[:len(vertices)], vertices)  # the input comes first, unchanged
print("{} faces added; the first added face: {}".format(int(result.added.sum()), result.faces[len(faces)]))

if len(sys.argv) > 1:
    with open(sys.argv[1], "w") as out:
        for x, y, z in result.vertices:
            out.write("v {!r} {!r} {!r}\n".format(x, y, z))
        for face in result.faces:
            out.write("f " + " ".join(str(i + 1) for i in face) + "\n")
        for i, j, sharpness in result.creases:
            out.write("t crease 2/1/0 {} {} {!r}\n".format(i, j, sharpness))
    print("wrote", sys.argv[1])
