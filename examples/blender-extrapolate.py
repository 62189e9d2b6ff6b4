"""Extrapolates the curved-patch example in a headless Blender with the add-on and renders the
result with Workbench: input faces blue, added faces orange (the add-on's material slot), the
surface subdivided by the object's Subdivision modifier, the control mesh drawn over it.

    blender -b --factory-startup --python examples/blender-extrapolate.py -- \\
        build/blender/mox_extrapolate.zip examples/blender-curved-patch.png [WIDTH HEIGHT]

The add-on is loaded from the zip for this run only (unpacked into a temporary folder); nothing is
installed into Blender's user folders.
"""

import math
import os
import sys
import tempfile
import zipfile

import bpy
from mathutils import Vector

arguments = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
zip_path = arguments[0] if arguments else "build/blender/mox_extrapolate.zip"
picture = os.path.abspath(arguments[1] if len(arguments) > 1 else "blender-curved-patch.png")
width, height = (int(arguments[2]), int(arguments[3])) if len(arguments) > 3 else (720, 480)
here = os.path.dirname(os.path.abspath(__file__))

folder = tempfile.mkdtemp(prefix="mox-addon-")
zipfile.ZipFile(zip_path).extractall(folder)
sys.path.insert(0, folder)
import mox_extrapolate  # noqa: E402

mox_extrapolate.register()

# The example mesh (v and f lines) as a Blender object with a Subdivision modifier.
vertices, faces = [], []
with open(os.path.join(here, "curved-patch.obj")) as text:
    for line in text:
        words = line.split()
        if words and words[0] == "v":
            vertices.append(tuple(float(w) for w in words[1:4]))
        elif words and words[0] == "f":
            faces.append(tuple(int(w.split("/")[0]) - 1 for w in words[1:]))
for obj in list(bpy.data.objects):
    bpy.data.objects.remove(obj)
mesh = bpy.data.meshes.new("CurvedPatch")
mesh.from_pydata(vertices, [], faces)
obj = bpy.data.objects.new("CurvedPatch", mesh)
bpy.context.scene.collection.objects.link(obj)
bpy.context.view_layer.objects.active = obj
obj.select_set(True)
blue = bpy.data.materials.new("Mox Input")
blue.diffuse_color = (0.25, 0.45, 0.85, 1.0)
mesh.materials.append(blue)
obj.modifiers.new("Subdivision", 'SUBSURF').levels = 2

bpy.ops.mesh.mox_extrapolate(length=0.0)
print("faces {} -> {}".format(len(faces), len(obj.data.polygons)))
for polygon in obj.data.polygons:
    polygon.use_smooth = True

# The control mesh drawn over the surface as thin dark wires.
wire = bpy.data.objects.new("ControlMesh", obj.data.copy())
scene_collection = bpy.context.scene.collection
scene_collection.objects.link(wire)
wire.data.materials.clear()
dark = bpy.data.materials.new("Wire")
dark.diffuse_color = (0.08, 0.08, 0.1, 1.0)
wire.data.materials.append(dark)
wireframe = wire.modifiers.new("Wireframe", 'WIREFRAME')
wireframe.thickness = 0.006
wireframe.use_even_offset = False

# Camera above the patch, looking down at an angle; Workbench with the materials' colours.
scene = bpy.context.scene
corners = [obj.matrix_world @ Vector(c) for c in obj.bound_box]
centre = sum(corners, Vector()) / 8.0
size = max((c - centre).length for c in corners)
camera = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
scene.collection.objects.link(camera)
camera.location = centre + Vector((1.6, -2.2, 1.5)).normalized() * size * 2.4
camera.rotation_euler = (centre - camera.location).to_track_quat('-Z', 'Y').to_euler()
camera.data.lens = 40
scene.camera = camera
scene.render.engine = 'BLENDER_WORKBENCH'
scene.display.shading.light = 'STUDIO'
scene.display.shading.color_type = 'MATERIAL'
scene.display.shading.show_cavity = True
scene.display.shading.show_object_outline = False
scene.render.resolution_x, scene.render.resolution_y = width, height
scene.render.film_transparent = False
scene.render.image_settings.file_format = 'PNG'
scene.render.image_settings.color_mode = 'RGB'
scene.render.image_settings.compression = 100
scene.render.filepath = picture
bpy.ops.render.render(write_still=True)
print("wrote", picture)
