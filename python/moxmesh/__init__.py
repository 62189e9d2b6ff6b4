"""moxmesh: grow a subdivision control mesh outward beyond every free boundary.

    import numpy as np, moxmesh
    result = moxmesh.extrapolate(vertices, faces, length=2.0)
    result.vertices, result.faces, result.added, result.report

The run is the library's mesh-extrapolation operator: five rings of faces of length / 5 each
beyond every free-boundary loop, holes left inside filled, twisted faces repaired. The input's
vertices and faces come first in the result, unchanged and in their order.
"""

import itertools
import json
import operator
import warnings

import numpy as np

from . import _moxmesh

__all__ = ["extrapolate", "ExtrapolationResult", "ExtrapolationError", "ExtrapolationWarning", "GrowthWarning",
           "set_debug_output"]
__version__ = "1.0.0"


class ExtrapolationError(RuntimeError):
    """The run ended with a non-zero diagnostic.

    ``diagnostic`` is its value, ``name`` the platform's name for it (``"MoxSobDiagFailed"``) or
    None, and ``result`` the mesh as the run left it (the same ``ExtrapolationResult`` that
    ``strict=False`` returns).
    """

    def __init__(self, message, diagnostic, name, result):
        super().__init__(message)
        self.diagnostic = diagnostic
        self.name = name
        self.result = result


class ExtrapolationWarning(UserWarning):
    """The run did less than asked; the program prints the same text as a warning line."""


class GrowthWarning(ExtrapolationWarning):
    """A loop did not grow its full length (shortened or stopped by the collision guard, its ring
    removed or not made), the growth ended before its sixth ring, or nothing was added; the
    report's loop_outcomes and growth fields say where and why."""


class ExtrapolationResult:
    """The extrapolated mesh.

    vertices      (N, 3) float64: the input's vertices first, unchanged, then the new ones.
    faces         list of index lists: the input's faces first, in their order (made on first
                  access from face_counts and face_indices, which hold the same faces as arrays).
    face_counts   (M,) int32: corners per face.
    face_indices  (sum of face_counts,) int32: the corners of every face, face after face.
    added         (M,) bool: True for the faces the run added.
    creases       list of (i, j, sharpness), i < j, for every edge with a crease.
    report        dict with the keys of the program's --report (without its file names).
    diagnostic    the run's diagnostic (0 = success).
    """

    __slots__ = ("vertices", "face_counts", "face_indices", "added", "creases", "report", "_faces", "_stages_ms")

    def __init__(self, vertices, face_counts, face_indices, added, creases, report):
        self.vertices = vertices
        self.face_counts = face_counts
        self.face_indices = face_indices
        self.added = added
        self.creases = creases
        self.report = report
        self._faces = None
        self._stages_ms = None  # milliseconds of the call's native steps, for the benchmarks

    @property
    def faces(self):
        if self._faces is None:
            flat = self.face_indices.tolist()
            ends = np.cumsum(self.face_counts).tolist()
            self._faces = [flat[start:end] for start, end in zip([0] + ends[:-1], ends)]
        return self._faces

    @property
    def diagnostic(self):
        return self.report["diagnostic"]

    def __repr__(self):
        return "<ExtrapolationResult: {} vertices, {} faces ({} added), diagnostic {}>".format(
            len(self.vertices), len(self.face_counts), int(np.count_nonzero(self.added)), self.diagnostic)


def set_debug_output(on):
    """Sends the operator's debug stream (banner, timing lines) to standard error, or silences it
    (the default). Process-wide: call it while no run is in progress."""
    _moxmesh.set_debug_output(bool(on))


def _index_array(values, what):
    array = np.asarray(values)
    if array.size == 0:
        return np.zeros(array.shape, dtype=np.int64)
    if array.dtype.kind not in "iu":
        raise TypeError("{} must hold integers, not {}".format(what, array.dtype))
    return array.astype(np.int64, copy=False)


def _is_flat_integers(value):
    try:
        array = np.asarray(value)
    except (ValueError, TypeError):
        return None
    if array.ndim != 1 or (array.size and array.dtype.kind not in "iu"):
        return None
    return array


def _faces_to_arrays(faces):
    """(counts, corners, hint) from a list of index lists, an (m, k) integer array or a pair
    (counts, corners); hint is added to an error about the faces of a tuple that may have been
    meant as a pair."""
    if isinstance(faces, np.ndarray) and not (faces.dtype == object and faces.ndim == 1):
        if faces.ndim != 2:
            raise ValueError("a face array must be (m, k), one row per face; got shape {}".format(faces.shape))
        corners = _index_array(faces, "faces")
        return np.full(faces.shape[0], faces.shape[1], dtype=np.int64), corners.reshape(-1), ""
    hint = ""
    if isinstance(faces, tuple) and len(faces) == 2:
        counts = _is_flat_integers(faces[0])
        corners = _is_flat_integers(faces[1])
        if counts is not None and corners is not None and 0 < counts.size < corners.size:
            total = int(counts.sum())
            if total == corners.size:
                return counts.astype(np.int64, copy=False), corners.astype(np.int64, copy=False), hint
            hint = " (read as two faces; as a pair (counts, indices) the counts would add up to {}, not to the " \
                   "{} indices)".format(total, corners.size)
    try:
        faces = list(faces)
    except TypeError:
        raise TypeError("faces must be a list of index lists, an (m, k) integer array or a pair "
                        "(counts, indices), not {}".format(type(faces).__name__)) from None
    counts = np.empty(len(faces), dtype=np.int64)
    for f, face in enumerate(faces):
        try:
            counts[f] = len(face)
        except TypeError:
            raise TypeError("face {} is not a list of vertex indices".format(f)) from None
    flat = list(itertools.chain.from_iterable(faces))
    corners = np.array(flat) if flat else np.zeros(0, dtype=np.int64)
    if corners.ndim != 1 or corners.dtype.kind not in "iu":
        # Name the first entry that is no index.
        ends = np.cumsum(counts)
        for position, value in enumerate(flat):
            f = int(np.searchsorted(ends, position, side="right"))
            try:
                index = operator.index(value)
            except TypeError:
                raise TypeError("face {}: vertex index {!r} is not an integer".format(f, value)) from None
            if not -2**63 <= index < 2**63:
                raise IndexError("face {}: vertex index {} out of range".format(f, index))
        raise TypeError("faces must hold integer vertex indices")
    corners = corners.astype(np.int64, copy=False)
    return counts, corners, hint


def _creases_to_arrays(creases):
    if creases is None:
        return np.zeros((0, 2), dtype=np.int64), np.zeros(0, dtype=np.float64)
    pairs, values = [], []
    for c, crease in enumerate(creases):
        try:
            i, j, sharpness = crease
            pairs.append((operator.index(i), operator.index(j)))
            values.append(float(sharpness))
        except (TypeError, ValueError):
            raise TypeError("crease {} must be (i, j, sharpness) with integer vertex indices, not {!r}".format(
                c, crease)) from None
    return np.array(pairs, dtype=np.int64).reshape(-1, 2), np.array(values, dtype=np.float64)


def extrapolate(vertices, faces, *, length=0.0, twist_repair=True, corner_bridging=False, creases=None,
                strict=True, limit_shift=False, **settings):
    """Grows the mesh (vertices, faces) outward beyond every free-boundary loop.

    vertices         (n, 3) coordinates (any array-like; read as float64).
    faces            a list of vertex-index lists, an (m, k) integer array, or a pair
                     (counts, indices) as Blender's foreach_get gives them (a tuple of two flat
                     integer arrays whose counts add up to the number of indices). Indices are
                     0-based; a face runs its corners counter-clockwise seen from outside.
    length           the extrapolation length, five rings of length / 5; 0 computes a length
                     from the mesh; a negative length acts by its absolute value.
    twist_repair     end the run with the repair of twisted faces.
    corner_bridging  bridge concave corners of flat boundary loops before each ring grows.
    creases          (i, j, sharpness) for edges that carry a crease (sharpness > 0).
    strict           raise ExtrapolationError on a non-zero diagnostic (otherwise return the
                     result, whose report names the diagnostic).
    limit_shift      also measure how far the input's limit surface moved (the report's
                     limit_surface_shift, as the program's --report gives it when built with
                     OpenSubdiv); it evaluates both limit surfaces, which costs more than the run.

    Further settings, by keyword:
    collision_guard  True (the default): rails are shortened where fronts would meet the input
                     or each other, and ring faces that meet another face are cut back; False
                     grows every loop on its own, as before the guard.
    continuation     'tangent' (the default: rails along the surface's tangents), 'limit' (the
                     first ring keeps the input's Catmull-Clark limit surface) or 'curvature'
                     (as limit, then the rings follow the surface's curvature).
    limit_creases    True (the default): with 'limit' or 'curvature', the old boundary edges
                     around boundary vertices whose first ring cannot keep the limit surface
                     become infinitely sharp creases (10), so the input's surface is kept there
                     too, with a tangent break in the extension; False places points only.

    Bad input raises ValueError (IndexError for an index out of range) naming the face and the
    edge; an unknown keyword raises TypeError. The GIL is released while the operator runs. A
    run that did less than asked warns (GrowthWarning, or ExtrapolationWarning for the limit
    surface) with the program's warning text.
    Returns an ExtrapolationResult.
    """
    try:
        coords = np.asarray(vertices, dtype=np.float64)
    except (TypeError, ValueError) as error:
        raise ValueError("vertices must be an (n, 3) array of numbers: {}".format(error)) from None
    if coords.ndim != 2 or coords.shape[1] != 3:
        if coords.size == 0 and coords.ndim <= 2:
            coords = coords.reshape(0, 3)
        else:
            raise ValueError("vertices must be an (n, 3) array, not of shape {}".format(coords.shape))
    counts, corners, hint = _faces_to_arrays(faces)
    crease_pairs, crease_values = _creases_to_arrays(creases)
    try:
        length = float(length)
    except (TypeError, ValueError):
        raise TypeError("length must be a number, not {!r}".format(length)) from None
    if not np.isfinite(length):
        raise ValueError("length must be finite, not {}".format(length))

    try:
        raw = _moxmesh.extrapolate(coords, counts, corners, crease_pairs, crease_values, length,
                                   bool(twist_repair), bool(corner_bridging), bool(limit_shift), settings)
    except (ValueError, IndexError) as error:
        if hint and str(error).startswith("face "):
            raise type(error)(str(error) + hint) from None
        raise
    report = json.loads(raw["report_json"])
    report.pop("input", None)
    report.pop("output", None)
    result = ExtrapolationResult(
        raw["vertices"], raw["face_counts"], raw["face_indices"], raw["added"],
        [(int(i), int(j), float(s)) for (i, j), s in zip(raw["crease_pairs"].tolist(), raw["crease_values"].tolist())],
        report)
    result._stages_ms = raw["stages_ms"]
    for growth, text in raw["warnings"]:
        warnings.warn(text, GrowthWarning if growth else ExtrapolationWarning, stacklevel=2)
    if raw["diagnostic"] != 0 and strict:
        raise ExtrapolationError("the run ended with " + raw["diagnostic_text"], raw["diagnostic"],
                                 report["diagnostic_name"], result)
    return result
