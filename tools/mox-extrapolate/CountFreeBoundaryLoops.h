// Number of free-boundary loops of a mesh.
#pragma once

class MoxSobMesh;

// Loops of edges with exactly one face. At a vertex where several boundary fans meet, a loop
// stays in its fan, so two loops that touch at a vertex count as two.
int CountFreeBoundaryLoops(MoxSobMesh& iMesh);
