"""Meshes for the moxmesh tests: OBJ reading and writing of the simple kind the program uses,
the program run on a file, and generated grids."""

import json
import os
import subprocess

import numpy as np

SOURCE_DIR = os.environ.get("MOX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES_DIR = os.path.join(SOURCE_DIR, "examples")
EXAMPLES = ["flat-grid", "curved-patch", "l-plate", "tube-end"]
PROGRAM = os.environ.get("MOX_EXTRAPOLATE_PROGRAM", "")
TESTDATA_DIR = os.environ.get("MOX_TESTDATA_DIR", "")


def read_obj(path):
    """(vertices, faces, creases) of an OBJ file: `v`, `f` (the vertex part of each corner,
    negative indices too) and `t crease` tags (0-based vertex chains)."""
    vertices, faces, creases = [], [], []
    with open(path, encoding="utf-8", errors="replace") as text:
        for line in text:
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "v":
                vertices.append([float(w) for w in words[1:4]])
            elif words[0] == "f":
                face = []
                for corner in words[1:]:
                    index = int(corner.split("/")[0])
                    face.append(index - 1 if index > 0 else len(vertices) + index)
                faces.append(face)
            elif words[0] == "t" and len(words) > 2 and words[1] == "crease":
                nb = [int(c) for c in words[2].split("/")]
                chain = [int(w) for w in words[3:3 + nb[0]]]
                values = [float(w) for w in words[3 + nb[0]:3 + nb[0] + nb[1]]]
                for k in range(len(chain) - 1):
                    creases.append((chain[k], chain[k + 1], values[0] if len(values) == 1 else values[k]))
    return np.array(vertices, dtype=np.float64).reshape(-1, 3), faces, creases


def write_obj(path, vertices, faces, creases=()):
    with open(path, "w") as out:
        for v in vertices:
            out.write("v {!r} {!r} {!r}\n".format(float(v[0]), float(v[1]), float(v[2])))
        for face in faces:
            out.write("f " + " ".join(str(int(i) + 1) for i in face) + "\n")
        for i, j, s in creases:
            out.write("t crease 2/1/0 {} {} {!r}\n".format(i, j, float(s)))


class ProgramRun:
    def __init__(self, exit_code, vertices, faces, creases, report, err):
        self.exit_code, self.vertices, self.faces, self.creases = exit_code, vertices, faces, creases
        self.report, self.err = report, err
        prefix = "mox-extrapolate: warning: "
        self.warnings = [line[len(prefix):] for line in err.splitlines() if line.startswith(prefix)]


def run_program(path, tmp_path, length=0.0, twist_repair=True, corner_bridging=False, continuation="tangent",
                collision_guard=True, limit_creases=True):
    out = os.path.join(str(tmp_path), "out.obj")
    report = os.path.join(str(tmp_path), "report.json")
    command = [PROGRAM, "--quiet", str(path), "-o", out, "--report", report, "--length", repr(float(length)),
               "--continuation", continuation]
    if not twist_repair:
        command.append("--no-twist-repair")
    if corner_bridging:
        command.append("--corner-bridging")
    if not collision_guard:
        command.append("--no-collision-guard")
    if not limit_creases:
        command.append("--no-limit-creases")
    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if done.returncode == 2:
        return ProgramRun(2, None, None, None, None, done.stderr)
    vertices, faces, creases = read_obj(out)
    with open(report) as text:
        data = json.load(text)
    return ProgramRun(done.returncode, vertices, faces, creases, data, done.stderr)


def without_unused_vertices(vertices, faces, creases):
    """The mesh with the vertices on no face left out and the rest renumbered in order, as the
    program writes a result."""
    used = np.zeros(len(vertices), dtype=bool)
    for face in faces:
        used[list(face)] = True
    new_index = np.cumsum(used) - 1
    return (vertices[used], [[int(new_index[i]) for i in face] for face in faces],
            [(int(new_index[i]), int(new_index[j]), s) for i, j, s in creases])


def grid(n, m=None, z=None):
    """An n x m grid of unit quads in the xy plane (vertex (x, y) at index y * (n + 1) + x),
    heights from z(x, y) when given."""
    m = n if m is None else m
    xs, ys = np.meshgrid(np.arange(n + 1, dtype=np.float64), np.arange(m + 1, dtype=np.float64))
    zs = np.zeros_like(xs) if z is None else z(xs, ys)
    vertices = np.stack([xs.ravel(), ys.ravel(), zs.ravel()], axis=1)
    ids = np.arange((n + 1) * (m + 1)).reshape(m + 1, n + 1)
    faces = np.stack([ids[:-1, :-1].ravel(), ids[:-1, 1:].ravel(), ids[1:, 1:].ravel(), ids[1:, :-1].ravel()],
                     axis=1)
    return vertices, faces


def curved_grid(n):
    """The benchmarks' curved grid: z = 0.5 sin x cos y over an n x n grid of cell 0.25."""
    vertices, faces = grid(n)
    vertices[:, :2] *= 0.25
    vertices[:, 2] = 0.5 * np.sin(vertices[:, 0]) * np.cos(vertices[:, 1])
    return vertices, faces
