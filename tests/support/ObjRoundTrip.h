// The file round trip of a result: the mesh written as OBJ must read back with the project's own
// reader, with the same faces, and write out again to the same text. Crease tags are compared as
// a set: the writer gives them in the mesh's edge-list order, each from its edge's start vertex,
// and a mesh read back has its edges in the file's face-corner order, so the same creases may come
// in another order. Shared by the result checks of the tests, the whole-run fuzz target and the
// replay of its saved inputs; uses no test framework.
#pragma once

#include <string>

class MoxSobMesh;

// "" when the round trip holds (and for a mesh without faces, which is never written), else what
// failed (with the reader's message, file and line).
std::string ObjRoundTripFault(MoxSobMesh& iMesh);
