"""The input forms moxmesh accepts give one result; what the result holds."""

import numpy as np
import pytest

import moxmesh
from meshes import curved_grid, grid


def same_result(a, b):
    return (np.array_equal(a.vertices, b.vertices) and np.array_equal(a.face_counts, b.face_counts)
            and np.array_equal(a.face_indices, b.face_indices) and np.array_equal(a.added, b.added)
            and a.creases == b.creases)


def face_forms(faces):
    """The same faces in every accepted form."""
    array = np.asarray(faces)
    counts = np.full(len(array), array.shape[1])
    return {
        "list of lists": array.tolist(),
        "list of tuples": [tuple(face) for face in array.tolist()],
        "int64 array": array.astype(np.int64),
        "int32 array": array.astype(np.int32),
        "uint32 array": array.astype(np.uint32),
        "list of arrays": list(array.astype(np.int16)),
        "counts and indices": (counts.astype(np.int32), array.ravel().astype(np.int32)),
        "counts and indices as lists": (counts.tolist(), array.ravel().tolist()),
        "generator of lists": (list(face) for face in array.tolist()),
        "object array of lists": np.array([list(face) for face in array.tolist()] + [None], dtype=object)[:-1],
    }


def vertex_forms(vertices):
    return {
        "float64 array": vertices,
        "float32 array": vertices.astype(np.float32),
        "list of tuples": [tuple(v) for v in vertices.tolist()],
        "Fortran-ordered array": np.asfortranarray(vertices),
        "strided view": np.concatenate([vertices, vertices], axis=1)[:, :3],
    }


def test_every_face_form_gives_the_same_result():
    vertices, faces = curved_grid(4)
    reference = moxmesh.extrapolate(vertices, faces.tolist(), length=1.0)
    for name, form in face_forms(faces).items():
        assert same_result(moxmesh.extrapolate(vertices, form, length=1.0), reference), name


def test_every_vertex_form_gives_the_same_result():
    vertices, faces = grid(3)
    vertices[:, 2] = 0.125 * vertices[:, 0]  # exact in float32 too
    reference = moxmesh.extrapolate(vertices, faces, length=1.0)
    for name, form in vertex_forms(vertices).items():
        assert same_result(moxmesh.extrapolate(form, faces, length=1.0), reference), name


def test_mixed_corner_counts_in_a_list_and_as_counts_and_indices():
    # A quad and a triangle beside it.
    vertices = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [2, 0.5, 0]]
    faces = [[0, 1, 2, 3], [1, 4, 2]]
    a = moxmesh.extrapolate(vertices, faces, length=1.0)
    b = moxmesh.extrapolate(vertices, (np.array([4, 3]), np.array([0, 1, 2, 3, 1, 4, 2])), length=1.0)
    assert same_result(a, b)
    assert a.faces[:2] == faces and a.face_counts[:2].tolist() == [4, 3]


def test_a_tuple_of_two_faces_is_read_as_two_faces():
    vertices = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]]
    result = moxmesh.extrapolate(vertices, ((0, 1, 2), (0, 2, 3)), length=1.0)
    assert result.faces[:2] == [[0, 1, 2], [0, 2, 3]]


def test_the_inputs_are_not_changed():
    vertices, faces = curved_grid(3)
    vertices_before, faces_before = vertices.copy(), faces.copy()
    moxmesh.extrapolate(vertices, faces, length=1.0)
    assert np.array_equal(vertices, vertices_before) and np.array_equal(faces, faces_before)


def test_a_vertex_on_no_face_keeps_its_place_and_coordinates():
    vertices, faces = grid(2)
    vertices = np.vstack([vertices[:4], [[7.0, 8.0, 9.0]], vertices[4:]])
    faces = np.where(faces >= 4, faces + 1, faces)
    result = moxmesh.extrapolate(vertices, faces, length=1.0)
    assert np.array_equal(result.vertices[:len(vertices)], vertices)
    assert 4 not in set(result.face_indices.tolist())
    assert result.report["vertices"]["before"] == len(vertices)


def test_result_of_a_grid():
    vertices, faces = grid(4)
    result = moxmesh.extrapolate(vertices, faces, length=2.0, creases=[(0, 1, 2.0)])
    report = result.report
    # A flat grid grows five rings (the guide ring is gone): 4 x 4 faces become 14 x 14.
    assert report["regular_grid_mode"] and report["growth_steps_completed"] == 6
    assert len(result.faces) == report["faces"]["after"] == 14 * 14
    assert len(result.vertices) == report["vertices"]["after"] == 15 * 15
    assert int(result.added.sum()) == 14 * 14 - 16
    assert report["faces"]["before"] == 16 and report["boundary_loops"] == {"before": 1, "after": 1}
    assert report["length"] == 2.0 and not report["default_length"] and report["diagnostic"] == 0
    assert report["diagnostic_name"] == "MoxSobDiagOk" and result.diagnostic == 0
    assert (0, 1, 2.0) in result.creases
    assert "input" not in report and "output" not in report
    assert result.vertices[len(vertices):, 0].min() == pytest.approx(-2.0)


def test_faces_as_lists_and_as_arrays_agree():
    vertices, faces = curved_grid(3)
    result = moxmesh.extrapolate(vertices, faces, length=1.0)
    assert [len(face) for face in result.faces] == result.face_counts.tolist()
    assert [i for face in result.faces for i in face] == result.face_indices.tolist()


def test_a_second_run_on_the_result_keeps_it_first():
    vertices, faces = curved_grid(3)
    first = moxmesh.extrapolate(vertices, faces, length=1.0)
    second = moxmesh.extrapolate(first.vertices, first.faces, length=0.5, creases=first.creases)
    assert np.array_equal(second.vertices[:len(first.vertices)], first.vertices)
    assert second.faces[:len(first.faces)] == first.faces


def test_default_length_is_reported():
    vertices, faces = grid(3)
    result = moxmesh.extrapolate(vertices, faces)
    assert result.report["default_length"] and result.report["length_asked"] == 0.0
    assert result.report["length"] > 0


def test_settings_reach_the_run_and_its_report():
    vertices, faces = grid(3)
    for mode in ("tangent", "limit", "curvature"):
        assert moxmesh.extrapolate(vertices, faces, length=1.0, continuation=mode).report["continuation"] == mode
    plain = moxmesh.extrapolate(vertices, faces, length=1.0)
    assert plain.report["continuation"] == "tangent" and "limit_surface_shift" not in plain.report
    assert plain.report["collision_guard"] is True
    assert moxmesh.extrapolate(vertices, faces, length=1.0, collision_guard=False).report["collision_guard"] is False
    assert plain.report["limit_creases"] is True
    assert moxmesh.extrapolate(vertices, faces, length=1.0, limit_creases=False).report["limit_creases"] is False
    measured = moxmesh.extrapolate(vertices, faces, length=1.0, limit_shift=True)
    # Present when the build has OpenSubdiv; the comparison with the program checks it is there then.
    assert measured.report.get("limit_surface_shift", 0.0) >= 0.0
