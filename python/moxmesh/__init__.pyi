from typing import Any, Dict, List, Literal, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

Faces = Union[Sequence[Sequence[int]], npt.NDArray[np.integer], Tuple[npt.ArrayLike, npt.ArrayLike]]
Crease = Tuple[int, int, float]

class ExtrapolationError(RuntimeError):
    diagnostic: int
    name: Optional[str]
    result: "ExtrapolationResult"
    def __init__(self, message: str, diagnostic: int, name: Optional[str], result: "ExtrapolationResult") -> None: ...

class ExtrapolationWarning(UserWarning): ...

class GrowthWarning(ExtrapolationWarning): ...

class ExtrapolationResult:
    vertices: npt.NDArray[np.float64]
    face_counts: npt.NDArray[np.int32]
    face_indices: npt.NDArray[np.int32]
    added: npt.NDArray[np.bool_]
    creases: List[Crease]
    report: Dict[str, Any]
    @property
    def faces(self) -> List[List[int]]: ...
    @property
    def diagnostic(self) -> int: ...

def extrapolate(
    vertices: npt.ArrayLike,
    faces: Faces,
    *,
    length: float = ...,
    twist_repair: bool = ...,
    corner_bridging: bool = ...,
    creases: Optional[Sequence[Crease]] = ...,
    strict: bool = ...,
    limit_shift: bool = ...,
    collision_guard: bool = ...,
    continuation: Literal["tangent", "limit", "curvature"] = ...,
    limit_creases: bool = ...,
) -> ExtrapolationResult: ...

def set_debug_output(on: bool) -> None: ...
