// Helpers for the companion operator tests: boundary loops in chain order, a failing-creation
// wrapper for any operator built on the base operator, and small mesh measurements.
#pragma once

#include <cmath>
#include <set>
#include <vector>

#include "FailingCreations.h"
#include "MeshFixtures.h"

inline MoxListPtrMoxSobEdge Reversed(const MoxListPtrMoxSobEdge& iLoop)
{
  MoxListPtrMoxSobEdge reversed;
  for (int i = iLoop.Size(); i >= 1; --i)
    reversed.Append(iLoop[i]);
  return reversed;
}

// Element counts, to show that a refused run left the mesh as it was.
struct MeshCounts
{
  int faces, edges, vertices, free;
  explicit MeshCounts(const MoxSobMesh& iMesh)
    : faces(iMesh.GetNbFaces()), edges(iMesh.GetNbEdges()), vertices(iMesh.GetNbVertices()),
      free(iMesh.GetNbFreeBoundaryEdges())
  {
  }
  bool operator==(const MeshCounts& iOther) const
  {
    return faces == iOther.faces && edges == iOther.edges && vertices == iOther.vertices &&
           free == iOther.free;
  }
};

inline MoxMathVector At(const MoxSobVertex* iVertex)
{
  return MoxMathVector(iVertex->GetCoords());
}

// The boundary loop of a mesh that passes through the given vertex.
inline MoxListPtrMoxSobEdge LoopThrough(MoxSobMesh& iMesh, const MoxSobVertex* iVertex)
{
  for (MoxListPtrMoxSobEdge& loop : BoundaryLoops(iMesh))
    for (MoxSobEdge* edge : loop)
      if (edge->GetStartVertex(nullptr) == iVertex)
        return loop;
  return MoxListPtrMoxSobEdge();
}
