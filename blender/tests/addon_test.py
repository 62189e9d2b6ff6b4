"""Run inside Blender (blender -b --factory-startup --python addon_test.py -- ADDON.zip): installs
the add-on from the zip into the user folders the environment names, enables it and runs its
operator on a creased curved grid (in Object and Edit Mode, in place and as a new object) and on
a mesh with a flipped face. Ends with "MOX ADDON TEST PASSED" or raises."""

import math
import os
import sys

import bmesh
import bpy
import numpy as np

zip_path = sys.argv[sys.argv.index("--") + 1]
user_scripts = os.environ["BLENDER_USER_SCRIPTS"]

bpy.ops.preferences.addon_install(filepath=zip_path)
bpy.ops.preferences.addon_enable(module="mox_extrapolate")
import mox_extrapolate  # noqa: E402
from mox_extrapolate import mesh_arrays, moxmesh  # noqa: E402

assert os.path.realpath(mox_extrapolate.__file__).startswith(os.path.realpath(user_scripts)), mox_extrapolate.__file__
assert os.path.realpath(moxmesh.__file__).startswith(os.path.realpath(user_scripts)), moxmesh.__file__
assert hasattr(bpy.types, "MESH_OT_mox_extrapolate")
assert 'UNDO' in bpy.types.MESH_OT_mox_extrapolate.bl_options


def make_object(name, vertices, faces, creases=()):
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(vertices, [], faces)
    for i, j, c in creases:
        edge = next(e for e in mesh.edges if set(e.vertices) == {i, j})
        if "crease" in bpy.types.MeshEdge.bl_rna.properties:
            edge.crease = c
        else:
            mesh_arrays.write_edge_creases(mesh, np.where(
                np.arange(len(mesh.edges)) == edge.index, c, mesh_arrays.read_edge_creases(mesh)))
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    for other in bpy.context.scene.objects:
        other.select_set(False)
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    return obj


def snapshot(mesh):
    vertices, (counts, indices), _, pairs, creases = mesh_arrays.read_mesh(mesh)
    slots = np.zeros(len(mesh.polygons), dtype=np.int32)
    mesh.polygons.foreach_get("material_index", slots)
    return vertices.copy(), counts.copy(), indices.copy(), pairs.copy(), creases.copy(), slots


def check_result(obj, before, **settings):
    mesh = obj.data
    vertices, counts, indices, pairs, creases, slots_before = before
    n, m, e = len(vertices), len(counts), len(pairs)
    after = snapshot(mesh)
    assert np.array_equal(after[0][:n], vertices), "input vertices moved"
    assert np.array_equal(after[1][:m], counts) and np.array_equal(after[2][:len(indices)], indices), "input faces"
    assert np.array_equal(after[3][:e], pairs) and np.array_equal(after[4][:e], creases), "input edges or creases"
    assert not mesh.validate(verbose=True), "the mesh needed mending"
    # The same run through the module gives the same mesh.
    expected = moxmesh.extrapolate(vertices, (counts, indices), **settings, creases=[
        (int(pairs[k, 0]), int(pairs[k, 1]), float(s)) for k, s in
        zip(np.flatnonzero(creases > 0), mesh_arrays.crease_to_sharpness(creases[creases > 0]))])
    assert len(mesh.polygons) == len(expected.face_counts) and len(mesh.vertices) == len(expected.vertices)
    assert np.array_equal(after[1], expected.face_counts) and np.array_equal(after[2], expected.face_indices)
    assert np.allclose(after[0], expected.vertices, atol=1e-5)
    added = np.zeros(len(mesh.polygons), dtype=bool)
    mesh.attributes[mesh_arrays.ADDED_ATTRIBUTE].data.foreach_get("value", added)
    assert np.array_equal(added, expected.added)
    slots = after[5]
    added_slot = mesh.materials.find("Mox Added")
    assert added_slot >= 1 and (slots[added] == added_slot).all() and np.array_equal(slots[:m], slots_before)
    # Creases carried onto new edges come back by the inverse rule.
    crease_of = {(min(a, b), max(a, b)): c for (a, b), c in zip(after[3], after[4])}
    for i, j, sharpness in expected.creases:
        assert math.isclose(crease_of[(i, j)], mesh_arrays.sharpness_to_crease(sharpness), abs_tol=1e-6)
    return expected


# A curved 6 x 5 grid with a creased line across it and a Subdivision modifier.
n, m = 6, 5
grid_vertices = [(x * 0.5, y * 0.5, 0.3 * math.sin(x * 0.6) * math.cos(y * 0.5)) for y in range(m + 1)
                 for x in range(n + 1)]
grid_faces = [(y * (n + 1) + x, y * (n + 1) + x + 1, (y + 1) * (n + 1) + x + 1, (y + 1) * (n + 1) + x)
              for y in range(m) for x in range(n)]
grid_creases = [(2 * (n + 1) + x, 2 * (n + 1) + x + 1, 0.6) for x in range(n)]
obj = make_object("Grid", grid_vertices, grid_faces, grid_creases)
subsurf = obj.modifiers.new("Subdivision", 'SUBSURF')
subsurf.levels = 2
subsurf.render_levels = 3

before = snapshot(obj.data)
assert before[4].max() > 0.5, "the grid's creases were not set"
assert bpy.ops.mesh.mox_extrapolate(length=1.5) == {'FINISHED'}
expected = check_result(obj, before, length=1.5)
assert expected.report["faces"]["after"] > len(grid_faces)
assert [mod.type for mod in obj.modifiers] == ['SUBSURF']

# Edit Mode: the run sees the edit (a moved vertex) and leaves the object in Edit Mode.
before = snapshot(obj.data)
bpy.ops.object.mode_set(mode='EDIT')
edit = bmesh.from_edit_mesh(obj.data)
edit.verts.ensure_lookup_table()
edit.verts[0].co.z += 0.25
bmesh.update_edit_mesh(obj.data)
before[0][0, 2] = float(np.float32(before[0][0, 2] + 0.25))
assert bpy.ops.mesh.mox_extrapolate(length=0.5, twist_repair=False, collision_guard=False) == {'FINISHED'}
assert obj.mode == 'EDIT'
bpy.ops.object.mode_set(mode='OBJECT')
check_result(obj, before, length=0.5, twist_repair=False, collision_guard=False)

# As a new object: the active one is unchanged, the new one has its Subdivision modifier.
second = make_object("Patch", grid_vertices, grid_faces, grid_creases)
modifier = second.modifiers.new("Subdivision", 'SUBSURF')
modifier.levels = 3
before = snapshot(second.data)
assert bpy.ops.mesh.mox_extrapolate(length=1.0, continuation='limit', new_object=True) == {'FINISHED'}
result_object = bpy.context.view_layer.objects.active
assert result_object is not second and result_object.name.startswith("Patch.extrapolated")
assert len(second.data.polygons) == len(grid_faces), "the source object was changed"
assert [(mod.type, mod.levels) for mod in result_object.modifiers] == [('SUBSURF', 3)]
check_result(result_object, before, length=1.0, continuation='limit')

# Loose parts stay as they are: a vertex and an edge on no face, beside a triangle and a pentagon.
loose = make_object("Loose", [(0, 0, 0), (1, 0, 0), (1.5, 0.8, 0), (0.5, 1.4, 0), (-0.5, 0.8, 0), (2, -0.5, 0),
                              (5, 5, 5), (6, 5, 5), (7, 5, 5)], [(0, 1, 2, 3, 4), (0, 5, 1)])
loose.data.edges.add(1)
loose.data.edges[-1].vertices = (7, 8)
loose.data.update()
before = snapshot(loose.data)
assert bpy.ops.mesh.mox_extrapolate(length=0.5) == {'FINISHED'}
check_result(loose, before, length=0.5)
assert tuple(loose.data.edges[len(before[3]) - 1].vertices) == (7, 8)

# A flipped face: the operator refuses with the reader's message and changes nothing.
flipped = make_object("Flipped", [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0, 0), (2, 1, 0)], [
    (0, 1, 2, 3), (1, 2, 5, 4)])
try:
    bpy.ops.mesh.mox_extrapolate(length=1.0)
except RuntimeError as error:
    message = str(error)
else:
    raise AssertionError("a flipped face was not refused")
assert "face 1" in message and "edge 1-2" in message and "orientation" in message, message
assert len(flipped.data.polygons) == 2 and mesh_arrays.ADDED_ATTRIBUTE not in flipped.data.attributes

print("MOX ADDON TEST PASSED")
