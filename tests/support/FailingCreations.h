// FailingCreations<Operator>: an operator built on the base operator whose k-th vertex, edge or
// face creation (counted from its construction) returns no element, for tests of what a routine
// does when the platform refuses an element.
#pragma once

#include "MeshFixtures.h"

// An operator whose k-th vertex, edge or face creation (counted from its construction) fails.
template <class Operator>
class FailingCreations : public Operator
{
public:
  // On a test mesh, sharing its topology operator.
  explicit FailingCreations(TestMesh& ioMesh) : Operator(&ioMesh.mesh, AddRefTo(ioMesh.topo)) {}
  // On any mesh, taking over one reference to iTopoOp.
  FailingCreations(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp) : Operator(iMesh, iTopoOp) {}

  MoxSobDiag CreateFace(MoxListPtrMoxSobEdge& iEdges, MoxSobFace*& oFace) override
  {
    if (++facesAsked == failFaceAt) {
      oFace = nullptr;
      return MoxSobDiagFaceNotCreated;
    }
    return Operator::CreateFace(iEdges, oFace);
  }
  MoxSobDiag CreateEdge(MoxSobVertex* iStart, MoxSobVertex* iEnd, MoxSobEdge*& oEdge) override
  {
    if (++edgesAsked == failEdgeAt) {
      oEdge = nullptr;
      return MoxSobDiagFailed;
    }
    return Operator::CreateEdge(iStart, iEnd, oEdge);
  }
  MoxSobDiag CreateVertex(const double* iCoords, MoxSobVertex*& oVertex) override
  {
    if (++verticesAsked == failVertexAt) {
      oVertex = nullptr;
      return MoxSobDiagFailed;
    }
    return Operator::CreateVertex(iCoords, oVertex);
  }
  using Operator::CreateVertex;

  int facesAsked = 0, edgesAsked = 0, verticesAsked = 0;
  int failFaceAt = 0, failEdgeAt = 0, failVertexAt = 0;

public:
  static MoxSmoMeshTopoModifOperator* AddRefTo(MoxSmoMeshTopoModifOperator* iTopo)
  {
    iTopo->AddRef();
    return iTopo;
  }
};

