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

// A flat annulus in z = 0 between a regular iSides-gon of radius 2 and one of radius 1, faces
// counter-clockwise seen from +z: its inner loop is a hole of iSides edges.
inline std::unique_ptr<TestMesh> MakeAnnulus(int iSides)
{
  std::unique_ptr<TestMesh> ring(new TestMesh());
  for (int radius = 2; radius >= 1; --radius)
    for (int k = 0; k < iSides; ++k) {
      const double angle = 2.0 * MoxPI * k / iSides;
      ring->AddVertex(radius * std::cos(angle), radius * std::sin(angle), 0.0);
    }
  for (int k = 0; k < iSides; ++k) {
    const int next = (k + 1) % iSides;
    ring->AddFace({k, next, iSides + next, iSides + k});
  }
  return ring;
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
