// Closed loops of free-boundary edges for the extrude and fill operators: checks a loop given in
// chain order and gives its vertex cycle; undoes a partial construction.
// Preconditions: none (any list is accepted and checked).
// On failure: MoxSobDiagBadBoundary (or MoxSobDiagNullElement for a null entry), oLoop unusable.
#pragma once

#include <vector>

#include "MoxListPtr.h"
#include "MoxSobDiag.h"

class MoxSobMesh;
class MoxSobFace;
class MoxSobEdge;
class MoxSobVertex;

struct MoxSmoFreeLoop
{
  // Edge k joins vertices[k] to vertices[k + 1] (cyclically), in the order the loop was given.
  std::vector<MoxSobEdge*> edges;
  std::vector<MoxSobVertex*> vertices;
  // True when the edges run vertices[k] -> vertices[k + 1] in their own (face) direction, false
  // when the loop was given against that direction.
  bool forward = true;
};

// Accepts a non-empty loop of distinct, live free-boundary edges of iMesh in which consecutive
// edges share a vertex, the last meets the first and all edges run the same way round.
MoxSobDiag MoxSmoOrderFreeLoop(MoxSobMesh* iMesh, const MoxListPtrMoxSobEdge& iLoop,
                               MoxSmoFreeLoop& oLoop);

// Deletes ioFaces from iMesh and updates it, so that the faceless vertices and edges made by the
// same construction go too; ioFaces is emptied.
void MoxSmoUndoConstruction(MoxSobMesh* iMesh, MoxListPtrMoxSobFace& ioFaces);
