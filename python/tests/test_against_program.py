"""moxmesh gives what the program gives: same vertices bit for bit, same faces in the same order,
same creases, same report (but the time and the file names), on the examples, the shared test
meshes and random meshes."""

import glob
import os
import warnings

import numpy as np
import pytest

import moxmesh
from meshes import EXAMPLES, EXAMPLES_DIR, TESTDATA_DIR, read_obj, run_program, without_unused_vertices, write_obj

OPTION_SETS = [
    {},
    {"length": 2.0, "twist_repair": False},
    {"length": -1.5, "corner_bridging": True},
    {"length": 1.0, "continuation": "limit"},
    {"length": 1.0, "continuation": "limit", "limit_creases": False},
    {"continuation": "curvature"},
    {"length": 3.0, "collision_guard": False},
]


def assert_input_first(result, vertices, faces):
    n, m = len(vertices), len(faces)
    assert result.vertices.dtype == np.float64 and result.vertices.shape[1] == 3
    assert np.array_equal(result.vertices[:n], np.asarray(vertices, dtype=np.float64))
    assert result.faces[:m] == [list(map(int, face)) for face in faces]
    assert not result.added[:m].any() and result.added[m:].all()
    assert len(result.added) == len(result.faces) == len(result.face_counts)
    assert result.face_indices.size == int(result.face_counts.sum())
    assert result.face_indices.min() >= 0 and result.face_indices.max() < len(result.vertices)


def assert_same_as_program(result, run, warned):
    vertices, faces, creases = without_unused_vertices(result.vertices, result.faces, result.creases)
    assert np.array_equal(vertices, run.vertices)
    assert faces == run.faces
    assert sorted(creases) == sorted((min(i, j), max(i, j), s) for i, j, s in run.creases)
    ours, theirs = dict(result.report), dict(run.report)
    for report in (ours, theirs):
        del report["seconds"]
    del theirs["input"], theirs["output"]
    assert ours == theirs
    assert warned == run.warnings


def extrapolate_warned(vertices, faces, creases, options):
    """The result and the texts of the warnings the call gave."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        # The program's --report measures the limit-surface shift; the module does when asked.
        result = moxmesh.extrapolate(vertices, faces, creases=creases, strict=False, limit_shift=True, **options)
    return result, [str(w.message) for w in caught if issubclass(w.category, moxmesh.ExtrapolationWarning)]


def extrapolate_file(path, options):
    vertices, faces, creases = read_obj(path)
    result, warned = extrapolate_warned(vertices, faces, creases, options)
    return vertices, faces, result, warned


@pytest.mark.parametrize("options", OPTION_SETS, ids=["defaults", "length-2-no-repair", "negative-bridging", "limit", "limit-no-creases", "curvature",
                                              "no-guard"])
@pytest.mark.parametrize("name", EXAMPLES)
def test_examples_match_the_program(program, tmp_path, name, options):
    path = os.path.join(EXAMPLES_DIR, name + ".obj")
    vertices, faces, result, warned = extrapolate_file(path, options)
    assert_input_first(result, vertices, faces)
    assert_same_as_program(result, run_program(path, tmp_path, **options), warned)


def shared_meshes():
    if not TESTDATA_DIR or not os.path.isdir(TESTDATA_DIR):
        return []
    return sorted(glob.glob(os.path.join(TESTDATA_DIR, "**", "*.obj"), recursive=True))


# Messages of the reader that the module gives for the same arrays (indices aside).
MESH_LEVEL_FAULTS = [("would get a third face", ValueError), ("inconsistent face orientation", ValueError),
                     ("repeats vertex", ValueError), ("fewer than three", ValueError), ("out of range", IndexError)]


@pytest.mark.parametrize("path", shared_meshes() or [None], ids=lambda p: os.path.basename(p) if p else "none")
def test_shared_test_meshes_match_the_program(program, tmp_path, path):
    if path is None:
        pytest.skip("the shared test meshes are not there (MOX_TESTDATA_DIR)")
    run = run_program(path, tmp_path)
    if run.exit_code == 2:
        fault = [(phrase, kind) for phrase, kind in MESH_LEVEL_FAULTS if phrase in run.err]
        if not fault:
            pytest.skip("the reader refuses the file as text: " + run.err.strip())
        with pytest.raises(fault[0][1], match=fault[0][0]):
            extrapolate_file(path, {})
        return
    vertices, faces, result, warned = extrapolate_file(path, {})
    assert_input_first(result, vertices, faces)
    assert_same_as_program(result, run, warned)


def random_mesh(rng):
    """A grid with holes cut (pinched corners and vertices on no face among them), bumps and
    random creases."""
    n, m = int(rng.integers(2, 9)), int(rng.integers(2, 9))
    xs, ys = np.meshgrid(np.arange(n + 1, dtype=np.float64), np.arange(m + 1, dtype=np.float64))
    vertices = np.stack([xs.ravel(), ys.ravel(), np.zeros(xs.size)], axis=1)
    vertices += rng.normal(scale=rng.choice([0.0, 0.05, 0.2]), size=vertices.shape)
    ids = np.arange((n + 1) * (m + 1)).reshape(m + 1, n + 1)
    faces = [[int(ids[y, x]), int(ids[y, x + 1]), int(ids[y + 1, x + 1]), int(ids[y + 1, x])]
             for y in range(m) for x in range(n)]
    keep = rng.random(len(faces)) > rng.choice([0.0, 0.15, 0.35])
    keep[int(rng.integers(len(faces)))] = True
    faces = [face for face, kept in zip(faces, keep) if kept]
    edges = sorted({(min(a, b), max(a, b)) for face in faces for a, b in zip(face, face[1:] + face[:1])})
    picks = rng.choice(len(edges), size=min(len(edges), int(rng.integers(0, 4))), replace=False)
    creases = [(edges[k][0], edges[k][1], float(rng.choice([0.5, 2.0, 10.0]))) for k in picks]
    options = {"length": float(rng.choice([0.0, 1.0, -0.7, 3.0])), "twist_repair": bool(rng.random() < 0.7),
               "corner_bridging": bool(rng.random() < 0.3),
               "continuation": str(rng.choice(["tangent", "limit", "curvature"])),
               "collision_guard": bool(rng.random() < 0.8), "limit_creases": bool(rng.random() < 0.8)}
    return vertices, faces, creases, options


@pytest.mark.parametrize("seed", range(24))
def test_random_meshes_match_the_program(program, tmp_path, seed):
    vertices, faces, creases, options = random_mesh(np.random.default_rng(seed))
    path = tmp_path / "in.obj"
    write_obj(path, vertices, faces, creases)
    result, warned = extrapolate_warned(vertices, faces, creases, options)
    assert_input_first(result, vertices, faces)
    assert_same_as_program(result, run_program(path, tmp_path, **options), warned)
