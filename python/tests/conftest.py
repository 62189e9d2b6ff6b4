import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))

import meshes  # noqa: E402


@pytest.fixture
def program():
    if not meshes.PROGRAM or not os.path.exists(meshes.PROGRAM):
        pytest.skip("the program mox-extrapolate is not built (MOX_EXTRAPOLATE_PROGRAM)")
    return meshes.PROGRAM
