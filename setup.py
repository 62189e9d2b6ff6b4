"""Builds the moxmesh wheel: the CMake build makes the module and the two libraries, and its install
component "moxmesh" lays them out side by side with an $ORIGIN run path.

    python3 -m pip wheel --no-build-isolation --no-index .

MOX_BUILD_DIR=build reuses an existing CMake build folder (configured for the same Python)
instead of configuring and building one under build-wheel/.
"""

import os
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = os.environ.get("MOX_BUILD_DIR")
        if build_dir:
            build_dir = os.path.abspath(build_dir)
        else:
            build_dir = os.path.join(ROOT, "build-wheel", "cmake")
            subprocess.check_call([
                "cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                "-DMOX_BUILD_TESTS=OFF", "-DMOX_BUILD_BENCH=OFF", "-DMOX_SANITIZE=OFF",
                "-DMOX_PYTHON_EXECUTABLE=" + sys.executable])
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(4, os.cpu_count() or 1)))
        subprocess.check_call(["cmake", "--build", build_dir, "--target", "_moxmesh", "-j", jobs])
        # The package folder moxmesh/ goes where the wheel is assembled.
        target = os.path.abspath(os.path.dirname(os.path.dirname(self.get_ext_fullpath(ext.name))))
        subprocess.check_call(["cmake", "--install", build_dir, "--component", "moxmesh", "--strip", "--prefix", target])
        module = self.get_ext_fullpath(ext.name)
        if not os.path.exists(module):
            raise RuntimeError("{} was not built for this Python ({}, extension suffix {}); configure the "
                               "build folder with -DMOX_PYTHON_EXECUTABLE={}".format(
                                   ext.name, sys.executable, sysconfig.get_config_var("EXT_SUFFIX"),
                                   sys.executable))


os.makedirs(os.path.join(ROOT, "build-wheel"), exist_ok=True)
setup(
    packages=["moxmesh"],
    package_dir={"moxmesh": "python/moxmesh"},
    package_data={"moxmesh": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("moxmesh._moxmesh", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
