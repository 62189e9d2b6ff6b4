"""Bad input is refused with the face and edge named; a failed run raises ExtrapolationError."""

import warnings

import numpy as np
import pytest

import moxmesh
from meshes import grid

SQUARE = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [2, 0, 0], [2, 1, 0]]

BAD_INPUTS = [
    # (name, vertices, faces, keywords, exception, message pattern)
    ("vertices of two coordinates", [[0, 0], [1, 0], [1, 1]], [[0, 1, 2]], {}, ValueError, r"\(n, 3\)"),
    ("vertices not numbers", [["a", "b", "c"]] * 3, [[0, 1, 2]], {}, ValueError, "vertices must be"),
    ("non-finite coordinate", SQUARE[:2] + [[1, np.nan, 0]], [[0, 1, 2]], {}, ValueError,
     "vertex 2 has a non-finite coordinate"),
    ("infinite coordinate", SQUARE[:2] + [[1, np.inf, 0]], [[0, 1, 2]], {}, ValueError, "vertex 2"),
    ("index out of range", SQUARE, [[0, 1, 2, 3], [1, 4, 9]], {}, IndexError,
     r"face 1: vertex index 9 out of range \(6 vertices\)"),
    ("negative index", SQUARE, [[0, 1, -2]], {}, IndexError, "face 0: vertex index -2 out of range"),
    ("index beyond int64", SQUARE, [[0, 1, 2**70]], {}, IndexError, "face 0: vertex index"),
    ("two corners", SQUARE, [[0, 1, 2, 3], [1, 4]], {}, ValueError, "face 1: face has fewer than three vertices"),
    ("repeated corner", SQUARE, [[0, 1, 2, 1]], {}, ValueError, "face 0: face repeats vertex 1"),
    ("third face on an edge", SQUARE + [[1, -1, 0], [1, 0.5, 1]],
     [[0, 1, 2, 3], [1, 4, 5, 2], [1, 2, 7], [0, 6, 1]], {}, ValueError,
     r"face 2: edge 1-2 would get a third face \(it bounds faces 0 and 1\)"),
    ("flipped face", SQUARE, [[0, 1, 2, 3], [1, 2, 5, 4]], {}, ValueError,
     r"face 1: inconsistent face orientation: edge 1-2 runs the same way in face 0 \(it must run opposite\)"),
    ("no faces", SQUARE, [], {}, ValueError, "no faces"),
    ("counts that do not add up", SQUARE, (np.array([4, 4]), np.array([0, 1, 2, 3, 1, 4, 5])), {},
     ValueError, r"face 0: face has fewer than three vertices \(read as two faces; as a pair \(counts, indices\) "
     r"the counts would add up to 8, not to the 7 indices\)"),
    ("negative corner count", SQUARE, (np.array([-1, 8]), np.array([0, 1, 2, 3, 1, 4, 5])), {}, ValueError,
     "face 0: negative corner count -1"),
    ("float indices", SQUARE, [[0, 1, 2.5]], {}, TypeError, r"face 0: vertex index 2.5 is not an integer"),
    ("float index array", SQUARE, np.array([[0.0, 1.0, 2.0]]), {}, TypeError, "must hold integers"),
    ("faces not a list", SQUARE, 7, {}, TypeError, "faces must be"),
    ("a face not a list", SQUARE, [[0, 1, 2], 3], {}, TypeError, "face 1 is not a list"),
    ("crease on no edge", SQUARE, [[0, 1, 2, 3]], {"creases": [(0, 2, 1.0)]}, ValueError,
     r"crease 0: crease on 0-2, which is no edge of a face \(0-based indices\)"),
    ("crease index out of range", SQUARE, [[0, 1, 2, 3]], {"creases": [(0, 1, 1.0), (3, 8, 1.0)]},
     IndexError, r"crease 1: crease vertex index 8 out of range \(0-based, 6 vertices\)"),
    ("crease not a triple", SQUARE, [[0, 1, 2, 3]], {"creases": [(0, 1)]}, TypeError, r"crease 0 must be"),
    ("non-finite crease", SQUARE, [[0, 1, 2, 3]], {"creases": [(0, 1, np.inf)]}, ValueError,
     "crease 0: non-finite crease value"),
    ("non-finite length", SQUARE, [[0, 1, 2, 3]], {"length": np.nan}, ValueError, "length must be finite"),
    ("length not a number", SQUARE, [[0, 1, 2, 3]], {"length": "long"}, TypeError, "length must be a number"),
    ("unknown setting", SQUARE, [[0, 1, 2, 3]], {"twist_repiar": False}, TypeError,
     r"unexpected keyword argument 'twist_repiar' \(settings: .*continuation"),
    ("unknown continuation", SQUARE, [[0, 1, 2, 3]], {"continuation": "smooth"}, ValueError,
     "continuation must be 'tangent', 'limit' or 'curvature', not 'smooth'"),
    ("continuation not a string", SQUARE, [[0, 1, 2, 3]], {"continuation": 1}, TypeError,
     "continuation must be a string"),
    ("collision guard not a bool", SQUARE, [[0, 1, 2, 3]], {"collision_guard": "off"}, TypeError,
     "collision_guard must be True or False"),
    ("limit creases not a bool", SQUARE, [[0, 1, 2, 3]], {"limit_creases": 1}, TypeError,
     "limit_creases must be True or False"),
]


@pytest.mark.parametrize("name,vertices,faces,keywords,exception,pattern", BAD_INPUTS,
                         ids=[case[0] for case in BAD_INPUTS])
def test_bad_input_is_refused_with_what_is_wrong(name, vertices, faces, keywords, exception, pattern):
    with pytest.raises(exception, match=pattern):
        moxmesh.extrapolate(vertices, faces, **keywords)


def test_positional_settings_are_refused():
    vertices, faces = grid(1)
    with pytest.raises(TypeError):
        moxmesh.extrapolate(vertices, faces, 1.0)


def fake_native(diagnostic, growth_steps):
    """The native half's answer for a run that ended with the given diagnostic."""
    real = moxmesh._moxmesh.extrapolate

    def native(*args):
        raw = real(*args)
        report = moxmesh.json.loads(raw["report_json"])
        report.update(diagnostic=diagnostic, diagnostic_name=moxmesh._moxmesh.diagnostic_name(diagnostic),
                      growth_steps_completed=growth_steps, growth_diagnostic=0 if growth_steps == 6 else 44)
        raw.update(report_json=moxmesh.json.dumps(report), diagnostic=diagnostic,
                   diagnostic_text="MoxSobDiagFailed (40)")
        if growth_steps < 6:
            raw["warnings"] = [(True, "1 boundary loop: 1 at full length; growth stopped after step {} of 6 (step {} "
                                      "failed with MoxSobDiagNullElement (44))".format(growth_steps, growth_steps + 1)),
                               (False, "2 first-ring point(s) could not be placed")]
        return raw
    return native


# No sound input is known to make a run end with a non-zero diagnostic, so the native half's answer
# is altered to show what the Python half does with one.
def test_a_failed_run_raises_with_its_diagnostic_and_result(monkeypatch):
    vertices, faces = grid(2)
    monkeypatch.setattr(moxmesh._moxmesh, "extrapolate", fake_native(40, 6))
    with pytest.raises(moxmesh.ExtrapolationError, match=r"the run ended with MoxSobDiagFailed \(40\)") as caught:
        moxmesh.extrapolate(vertices, faces, length=1.0)
    error = caught.value
    assert error.diagnostic == 40 and error.name == "MoxSobDiagFailed"
    assert error.result.diagnostic == 40 and len(error.result.faces) > len(faces)
    assert isinstance(error, RuntimeError)

    result = moxmesh.extrapolate(vertices, faces, length=1.0, strict=False)
    assert result.diagnostic == 40 and result.report["diagnostic_name"] == "MoxSobDiagFailed"


def test_a_growth_that_stopped_early_warns(monkeypatch):
    vertices, faces = grid(2)
    monkeypatch.setattr(moxmesh._moxmesh, "extrapolate", fake_native(0, 2))
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        moxmesh.extrapolate(vertices, faces, length=1.0)
    assert [(w.category, str(w.message)) for w in caught] == [
        (moxmesh.GrowthWarning, "1 boundary loop: 1 at full length; growth stopped after step 2 of 6 (step 3 failed "
                                "with MoxSobDiagNullElement (44))"),
        (moxmesh.ExtrapolationWarning, "2 first-ring point(s) could not be placed")]


def test_the_warning_follows_the_report():
    # A length so large that coordinates overflow: whatever the growth does, the warning says so
    # exactly when the report says it stopped early.
    vertices, faces = grid(1)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = moxmesh.extrapolate(vertices, faces, length=1e300, strict=False)
    stopped = [w for w in caught if issubclass(w.category, moxmesh.GrowthWarning) and "growth stopped" in str(w.message)]
    assert bool(stopped) == (result.report["growth_steps_completed"] < 6)
    assert np.array_equal(result.vertices[:4], vertices)
