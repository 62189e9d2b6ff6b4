"""Mox Extrapolate: grows the active mesh object outward beyond every free boundary.

Object > Extrapolate Boundary, or Mesh > Extrapolate Boundary in Edit Mode. The mesh's own
vertices and faces stay first and unchanged; the added faces are marked in the boolean face
attribute "mox_added" and get the material slot "Mox Added". Edge creases go to the run as
sharpness 10 c^2 and come back by the inverse rule (see mesh_arrays). The run is the moxmesh
module packed inside this add-on.
"""

bl_info = {
    "name": "Mox Extrapolate",
    "author": "Mox",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "View3D > Object > Extrapolate Boundary; Edit Mode > Mesh > Extrapolate Boundary",
    "description": "Grows a subdivision control mesh outward beyond every free boundary",
    "category": "Mesh",
}

import warnings

import bpy
import numpy as np

from . import mesh_arrays
from . import moxmesh

ADDED_MATERIAL = "Mox Added"


def _added_material_slot(obj):
    """Index of the object's material slot for added faces, made when missing (the mesh gets an
    empty first slot when it has none, so its own faces keep theirs)."""
    mesh = obj.data
    for index, material in enumerate(mesh.materials):
        if material is not None and material.name.startswith(ADDED_MATERIAL):
            return index
    material = bpy.data.materials.get(ADDED_MATERIAL)
    if material is None:
        material = bpy.data.materials.new(ADDED_MATERIAL)
        material.diffuse_color = (0.95, 0.55, 0.15, 1.0)
    if len(mesh.materials) == 0:
        mesh.materials.append(None)
    mesh.materials.append(material)
    return len(mesh.materials) - 1


def _copy_subdivision_modifiers(source, target):
    for modifier in source.modifiers:
        if modifier.type != 'SUBSURF':
            continue
        copy = target.modifiers.new(modifier.name, 'SUBSURF')
        for prop in modifier.bl_rna.properties:
            if not prop.is_readonly and prop.identifier not in {"name", "type"}:
                setattr(copy, prop.identifier, getattr(modifier, prop.identifier))


class MESH_OT_mox_extrapolate(bpy.types.Operator):
    """Grow the mesh outward beyond every free boundary: five rings of faces, holes left inside
    filled, twisted faces repaired"""

    bl_idname = "mesh.mox_extrapolate"
    bl_label = "Extrapolate Boundary"
    bl_options = {'REGISTER', 'UNDO'}

    length: bpy.props.FloatProperty(
        name="Length", default=0.0, min=0.0, soft_max=100.0, subtype='DISTANCE',
        description="Extrapolation length, five rings of length / 5; 0 computes a length from the mesh")
    twist_repair: bpy.props.BoolProperty(
        name="Twist Repair", default=True, description="End the run with the repair of twisted faces")
    corner_bridging: bpy.props.BoolProperty(
        name="Corner Bridging", default=False,
        description="Bridge concave corners of flat boundary loops before each ring grows")
    collision_guard: bpy.props.BoolProperty(
        name="Collision Guard", default=True,
        description="Shorten rails where fronts would meet the mesh or each other, and cut back ring faces "
                    "that meet another face")
    continuation: bpy.props.EnumProperty(
        name="Continuation", default='tangent',
        items=[('tangent', "Tangent", "Rails along the surface's tangents at the boundary"),
               ('limit', "Limit", "The first ring keeps the input's Catmull-Clark limit surface"),
               ('curvature', "Curvature", "As Limit, then the rings follow the surface's curvature")],
        description="How the rings continue the surface beyond its boundary")
    limit_creases: bpy.props.BoolProperty(
        name="Limit Creases", default=True,
        description="With Limit or Curvature: crease the old boundary where the first ring cannot keep the "
                    "input's limit surface (the extension then has a tangent break there)")
    new_object: bpy.props.BoolProperty(
        name="New Object", default=False,
        description="Put the result in a new object beside the active one (with a copy of its Subdivision "
                    "modifier) instead of changing the active one")

    @classmethod
    def poll(cls, context):
        obj = context.active_object
        return obj is not None and obj.type == 'MESH'

    def execute(self, context):
        obj = context.active_object
        was_editing = obj.mode == 'EDIT'
        if was_editing:
            bpy.ops.object.mode_set(mode='OBJECT')
        try:
            return self._run(context, obj, was_editing)
        finally:
            if was_editing and context.view_layer.objects.active is obj:
                bpy.ops.object.mode_set(mode='EDIT')

    def _settings(self):
        return {"length": self.length, "twist_repair": self.twist_repair, "corner_bridging": self.corner_bridging,
                "collision_guard": self.collision_guard, "continuation": self.continuation,
                "limit_creases": self.limit_creases}

    def _run(self, context, obj, was_editing):
        mesh = obj.data
        vertices, faces, creases, pairs, edge_creases = mesh_arrays.read_mesh(mesh)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always", moxmesh.ExtrapolationWarning)
            try:
                result = moxmesh.extrapolate(vertices, faces, creases=creases, **self._settings())
            except (ValueError, IndexError, TypeError, moxmesh.ExtrapolationError) as error:
                self.report({'ERROR'}, "{}: {}".format(obj.name, error))
                return {'CANCELLED'}
        for warning in caught:
            if issubclass(warning.category, moxmesh.ExtrapolationWarning):
                self.report({'WARNING'}, "{}: {}".format(obj.name, warning.message))

        target = obj
        if self.new_object:
            target = bpy.data.objects.new(obj.name + ".extrapolated", mesh.copy())
            target.matrix_world = obj.matrix_world.copy()
            for collection in obj.users_collection:
                collection.objects.link(target)
            _copy_subdivision_modifiers(obj, target)
            obj.select_set(False)
            target.select_set(True)
            context.view_layer.objects.active = target
        added = mesh_arrays.append_result(target.data, result, len(vertices), len(faces[0]), pairs, edge_creases)
        slot = _added_material_slot(target)
        material_index = np.zeros(len(target.data.polygons), dtype=np.int32)
        target.data.polygons.foreach_get("material_index", material_index)
        material_index[len(faces[0]):] = slot
        target.data.polygons.foreach_set("material_index", material_index)
        target.data.update()
        report = result.report
        self.report({'INFO'}, "{}: {} faces added, boundary loops {} -> {}, length {:.6g}".format(
            target.name, added, report["boundary_loops"]["before"], report["boundary_loops"]["after"],
            report["length"]))
        return {'FINISHED'}


def _menu(self, context):
    self.layout.separator()
    self.layout.operator(MESH_OT_mox_extrapolate.bl_idname)


def register():
    bpy.utils.register_class(MESH_OT_mox_extrapolate)
    bpy.types.VIEW3D_MT_object.append(_menu)
    bpy.types.VIEW3D_MT_edit_mesh.append(_menu)


def unregister():
    bpy.types.VIEW3D_MT_edit_mesh.remove(_menu)
    bpy.types.VIEW3D_MT_object.remove(_menu)
    bpy.utils.unregister_class(MESH_OT_mox_extrapolate)
