// Helpers for the ring-growth tests: an operator on a test mesh whose element creations can be
// made to fail, whose plane fits are counted and can fail, and loop helpers.
#pragma once

#include <vector>

#include "FailingCreations.h"
#include "MeshFixtures.h"
#include "MoxSmaMeshExtrapoleCx2.h"

// The operator on a test mesh. Set failFaceAt / failEdgeAt / failVertexAt to k to make the k-th
// creation of that kind (counted from the object's construction) return no element, and
// failPlaneFitAt to k to make the k-th plane fit fail.
class TestOperator : public FailingCreations<MoxSmaMeshExtrapoleCx2>
{
public:
  explicit TestOperator(TestMesh& ioMesh) : FailingCreations(ioMesh) { _NbRegularRings = 5; }
  // On a mesh without a topology operator of its own (one is made for the operator).
  explicit TestOperator(MoxSobMesh& ioMesh)
    : FailingCreations(&ioMesh, new MoxSmoMeshTopoModifOperator(&ioMesh))
  {
    _NbRegularRings = 5;
  }

  MoxSobDiag ComputeMeanPlane(MoxListPtrMoxSobVertex& iVertices, MoxMathPlane& oPlane) override
  {
    if (++planeFits == failPlaneFitAt)
      return MoxSobDiagFailed;
    return MoxSmaMeshExtrapoleCx2::ComputeMeanPlane(iVertices, oPlane);
  }

  int planeFits = 0;
  int failPlaneFitAt = 0;
};

// The free-boundary loop through iStart, in walking order (edges running head to tail).
inline MoxListPtrMoxSobEdge LoopFrom(MoxSmaMeshExtrapoleCx2& iOperator, MoxSobEdge* iStart)
{
  MoxListPtrMoxSobEdge edges;
  MoxListPtrMoxSobVertex vertices;
  iOperator.TraceBoundaryChain(iStart, edges, vertices);
  return edges;
}

// The first free-boundary edge of the mesh's edge list.
inline MoxSobEdge* FirstFreeEdge(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  for (MoxSobEdge* edge : *edges)
    if (edge->GetSharpness() == MoxSobFreeBoundarySharpness)
      return edge;
  return nullptr;
}

inline MoxMathPoint PointOf(const MoxSobVertex* iVertex)
{
  return MoxMathPoint(iVertex->GetCoords());
}
