"""The wheel: built by pip from the source tree with the system's setuptools (reusing the CMake
build folder), it holds the module beside the two libraries and loads them from there."""

import os
import subprocess
import sys
import zipfile

import pytest

from meshes import SOURCE_DIR

BUILD_DIR = os.environ.get("MOX_BUILD_DIR", "")

CHECK = r"""
import moxmesh, numpy as np
result = moxmesh.extrapolate([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], [[0, 1, 2, 3]], length=1.0)
assert len(result.faces) > 1
with open("/proc/self/maps") as maps:
    print("\n".join(sorted({line.split()[-1] for line in maps if "libMox" in line})))
print(moxmesh.__file__)
"""


def test_the_wheel_carries_and_loads_its_libraries(tmp_path):
    if not BUILD_DIR:
        pytest.skip("no CMake build folder to build the wheel from (MOX_BUILD_DIR)")
    wheels = tmp_path / "wheels"
    subprocess.run([sys.executable, "-m", "pip", "wheel", "--no-build-isolation", "--no-index", "--no-deps",
                    "-q", "-w", str(wheels), SOURCE_DIR],
                   check=True, env=dict(os.environ, MOX_BUILD_DIR=BUILD_DIR), timeout=300)
    [wheel] = list(wheels.glob("moxmesh-*.whl"))
    names = zipfile.ZipFile(wheel).namelist()
    for library in ("moxmesh/libMoxPlatform.so", "moxmesh/libMoxSmaMeshExtrapolation.so", "moxmesh/__init__.pyi"):
        assert library in names
    assert any(name.startswith("moxmesh/_moxmesh.") and name.endswith(".so") for name in names)

    target = tmp_path / "site"
    zipfile.ZipFile(wheel).extractall(target)
    env = {key: value for key, value in os.environ.items() if not key.startswith(("PYTHON", "LD_"))}
    env["PYTHONPATH"] = str(target)
    done = subprocess.run([sys.executable, "-c", CHECK], capture_output=True, text=True, env=env, cwd=str(tmp_path),
                          timeout=60)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.split()
    package = str(target / "moxmesh")
    assert lines[-1].startswith(package)
    libraries = lines[:-1]
    assert len(libraries) == 2 and all(path.startswith(package) for path in libraries), libraries
