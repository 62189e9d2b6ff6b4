"""A Blender mesh as the arrays moxmesh takes, and the result written back onto the mesh.

Creases: Blender keeps an edge crease c in 0..1 and its Subdivision modifier hands OpenSubdiv the
sharpness 10 c^2. The add-on uses the same rule both ways: sharpness = 10 c^2 to the module, and
c = min(1, sqrt(sharpness / 10)) back, so a crease subdivides alike before and after the run.
Blender 3.x keeps creases on the edges (MeshEdge.crease, which hasattr does not see), Blender 4.x
in the float edge attribute "crease_edge"; both are handled.
"""

import bpy
import numpy as np

ADDED_ATTRIBUTE = "mox_added"
CREASE_ATTRIBUTE = "crease_edge"


def crease_to_sharpness(crease):
    crease = np.clip(np.asarray(crease, dtype=np.float64), 0.0, 1.0)
    return 10.0 * crease * crease


def sharpness_to_crease(sharpness):
    return np.clip(np.sqrt(np.maximum(np.asarray(sharpness, dtype=np.float64), 0.0) / 10.0), 0.0, 1.0)


def _creases_on_edges():
    return "crease" in bpy.types.MeshEdge.bl_rna.properties


def read_edge_creases(mesh):
    values = np.zeros(len(mesh.edges), dtype=np.float32)
    if _creases_on_edges():
        mesh.edges.foreach_get("crease", values)
    else:
        attribute = mesh.attributes.get(CREASE_ATTRIBUTE)
        if attribute is not None and attribute.domain == 'EDGE' and attribute.data_type == 'FLOAT':
            attribute.data.foreach_get("value", values)
    return values


def write_edge_creases(mesh, values):
    values = np.asarray(values, dtype=np.float32)
    if _creases_on_edges():
        mesh.edges.foreach_set("crease", values)
        return
    attribute = mesh.attributes.get(CREASE_ATTRIBUTE)
    if attribute is None:
        if not values.any():
            return
        attribute = mesh.attributes.new(CREASE_ATTRIBUTE, 'FLOAT', 'EDGE')
    attribute.data.foreach_set("value", values)


def read_mesh(mesh):
    """(vertices (n, 3), (counts, indices), creases [(i, j, sharpness)], edge vertex pairs (e, 2),
    edge creases (e,)) of a Blender mesh; faces in polygon order, corners in loop order."""
    vertices = np.zeros(3 * len(mesh.vertices), dtype=np.float64)
    mesh.vertices.foreach_get("co", vertices)
    counts = np.zeros(len(mesh.polygons), dtype=np.int64)
    starts = np.zeros(len(mesh.polygons), dtype=np.int64)
    mesh.polygons.foreach_get("loop_total", counts)
    mesh.polygons.foreach_get("loop_start", starts)
    loops = np.zeros(len(mesh.loops), dtype=np.int64)
    mesh.loops.foreach_get("vertex_index", loops)
    expected = np.concatenate([[0], np.cumsum(counts)[:-1]]) if len(counts) else counts
    if np.array_equal(starts, expected) and int(counts.sum()) == len(loops):
        indices = loops
    else:  # polygons whose loops are not stored in polygon order
        indices = np.concatenate([loops[s:s + c] for s, c in zip(starts, counts)]) if len(counts) else loops
    pairs = np.zeros(2 * len(mesh.edges), dtype=np.int64)
    mesh.edges.foreach_get("vertices", pairs)
    pairs = pairs.reshape(-1, 2)
    edge_creases = read_edge_creases(mesh)
    creased = np.flatnonzero(edge_creases > 0.0)
    sharpness = crease_to_sharpness(edge_creases[creased])
    creases = [(int(pairs[e, 0]), int(pairs[e, 1]), float(s)) for e, s in zip(creased, sharpness)]
    return vertices.reshape(-1, 3), (counts, indices), creases, pairs, edge_creases


def _edge_keys(a, b, nb_vertices):
    return np.minimum(a, b) * np.int64(nb_vertices) + np.maximum(a, b)


def append_result(mesh, result, nb_vertices, nb_faces, pairs, edge_creases):
    """Adds the vertices, edges and faces the run added after the mesh's own, which stay as they
    are with all their data; marks the added faces in the face attribute mox_added; gives the new
    edges the creases of the result. Returns the number of faces added."""
    new_coords = result.vertices[nb_vertices:]
    counts = result.face_counts[nb_faces:]
    first_corner = int(result.face_counts[:nb_faces].sum())
    corners = result.face_indices[first_corner:]
    nb_loops, nb_edges = len(mesh.loops), len(mesh.edges)
    total = len(result.vertices)

    # Edges of the new faces: those the mesh has keep their index, the others are appended.
    starts = np.concatenate([[0], np.cumsum(counts)[:-1]]) if len(counts) else counts
    following = np.arange(len(corners)) + 1
    ends = starts + counts
    face_of = np.repeat(np.arange(len(counts)), counts)
    following[following == ends[face_of]] = starts[face_of][following == ends[face_of]]
    keys = _edge_keys(corners, corners[following] if len(corners) else corners, total)
    old_keys = _edge_keys(pairs[:, 0], pairs[:, 1], total)
    order = np.argsort(old_keys)
    found = np.searchsorted(old_keys[order], keys)
    found = np.minimum(found, max(len(old_keys) - 1, 0))
    known = (old_keys[order][found] == keys) if len(old_keys) else np.zeros(len(keys), dtype=bool)
    edge_index = np.zeros(len(keys), dtype=np.int64)
    edge_index[known] = order[found[known]]
    new_keys, inverse = np.unique(keys[~known], return_inverse=True)
    edge_index[~known] = nb_edges + inverse

    mesh.vertices.add(len(new_coords))
    mesh.vertices.foreach_set("co", result.vertices.astype(np.float32).ravel())
    mesh.edges.add(len(new_keys))
    all_pairs = np.concatenate([pairs, np.stack([new_keys // total, new_keys % total], axis=1)])
    mesh.edges.foreach_set("vertices", all_pairs.astype(np.int32).ravel())
    mesh.loops.add(len(corners))
    vertex_index = np.zeros(len(mesh.loops), dtype=np.int32)
    loop_edge = np.zeros(len(mesh.loops), dtype=np.int32)
    mesh.loops.foreach_get("vertex_index", vertex_index)
    mesh.loops.foreach_get("edge_index", loop_edge)
    vertex_index[nb_loops:] = corners
    loop_edge[nb_loops:] = edge_index
    mesh.loops.foreach_set("vertex_index", vertex_index)
    mesh.loops.foreach_set("edge_index", loop_edge)
    mesh.polygons.add(len(counts))
    loop_start = np.zeros(len(mesh.polygons), dtype=np.int32)
    loop_total = np.zeros(len(mesh.polygons), dtype=np.int32)
    mesh.polygons.foreach_get("loop_start", loop_start)
    mesh.polygons.foreach_get("loop_total", loop_total)
    loop_start[nb_faces:] = nb_loops + starts
    loop_total[nb_faces:] = counts
    mesh.polygons.foreach_set("loop_start", loop_start)
    # Blender 4 derives a face's corner count from the starts and makes loop_total read-only.
    if not bpy.types.MeshPolygon.bl_rna.properties["loop_total"].is_readonly:
        mesh.polygons.foreach_set("loop_total", loop_total)

    # Creases of the result on the new edges; the mesh's own edges keep theirs.
    creases = np.concatenate([edge_creases, np.zeros(len(new_keys), dtype=np.float32)])
    if result.creases:
        crease_pairs = np.array([(i, j) for i, j, _ in result.creases], dtype=np.int64)
        crease_keys = _edge_keys(crease_pairs[:, 0], crease_pairs[:, 1], total)
        position = np.searchsorted(new_keys, crease_keys)
        position = np.minimum(position, max(len(new_keys) - 1, 0))
        on_new = (new_keys[position] == crease_keys) if len(new_keys) else np.zeros(len(crease_keys), dtype=bool)
        sharpness = np.array([s for _, _, s in result.creases])
        creases[nb_edges + position[on_new]] = sharpness_to_crease(sharpness[on_new])
    write_edge_creases(mesh, creases)

    attribute = mesh.attributes.get(ADDED_ATTRIBUTE)
    if attribute is not None and (attribute.domain != 'FACE' or attribute.data_type != 'BOOLEAN'):
        mesh.attributes.remove(attribute)
        attribute = None
    if attribute is None:
        attribute = mesh.attributes.new(ADDED_ATTRIBUTE, 'BOOLEAN', 'FACE')
    added = np.zeros(len(mesh.polygons), dtype=bool)
    added[nb_faces:] = True
    attribute.data.foreach_set("value", added)
    mesh.update()
    return len(counts)
