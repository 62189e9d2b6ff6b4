// The file round trip of a result: the mesh written as OBJ must read back with the project's own
// reader and write out again to the same text. Shared by the whole-run fuzz target and the replay
// of its saved inputs; uses no test framework.
#pragma once

#include <string>

class MoxSobMesh;

// "" when the round trip holds, else what failed (with the reader's message, file and line).
std::string ObjRoundTripFault(MoxSobMesh& iMesh);
