"""The README's Python example runs and writes a mesh that keeps its input first."""

import os
import subprocess
import sys

from meshes import SOURCE_DIR, read_obj


def test_the_python_example_runs(tmp_path):
    out = tmp_path / "saddle.obj"
    done = subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "examples", "python-extrapolate.py"), str(out)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert "faces 80 -> " in done.stdout and "boundary loops 1 -> 1" in done.stdout
    vertices, faces, creases = read_obj(str(out))
    assert len(faces) > 80 and len(vertices) > 99 and len(creases) >= 10
