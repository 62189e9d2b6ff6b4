// Fill: covers the hole bounded by a closed loop of free-boundary edges given in chain order.
// Mode 1 makes quads only (one quad for 4 edges, a fan of n/2 quads around the centroid for an
// even n >= 6); mode 0 a triangle fan (one triangle for 3 edges, else around the centroid).
// On failure (a refused loop or hole, or a creation refused midway) nothing stays in the mesh and
// Run() is non-zero.
#include "MoxSmaFillSubdivisionMeshOperator.h"

#include <cmath>
#include <new>
#include <vector>

#include "MoxMathVector.h"
#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSmoXtrudeNEdgesLoop.h"
#include "MoxSobMesh.h"

MoxSmaFillSubdivisionMeshOperator::MoxSmaFillSubdivisionMeshOperator(MoxSobMesh* iMesh,
                                                       MoxSmoMeshTopoModifOperator* iTopoOp)
  : MoxSmoSubdivisionMeshOperator(iMesh, iTopoOp)
{
}

MoxSmaFillSubdivisionMeshOperator::~MoxSmaFillSubdivisionMeshOperator() = default;

void MoxSmaFillSubdivisionMeshOperator::SetEdges(const MoxListPtrMoxSobEdge& iLoop, int, int)
{
  _Loop = iLoop;
}
void MoxSmaFillSubdivisionMeshOperator::SetMode(unsigned char iMode) { _Mode = iMode; }
void MoxSmaFillSubdivisionMeshOperator::SetParameters(int iMaxEdges, int) { _MaxEdges = iMaxEdges; }
void MoxSmaFillSubdivisionMeshOperator::GetCreatedFaces(MoxListPtrMoxSobFace& oFaces) const
{
  oFaces.Append(_CreatedFaces);
}

MoxSobDiag MoxSmaFillSubdivisionMeshOperator::RunOperator()
{
  _CreatedFaces.RemoveAll(1);
  MoxSobMesh* mesh = GetOperatorMesh();
  if (mesh == nullptr)
    return MoxSobDiagBadMesh;
  const int n = _Loop.Size();
  if (n > _MaxEdges)
    return MoxSobDiagFailed;
  if (_Mode == 1) {
    if (n < 4 || n % 2 != 0)
      return MoxSobDiagFailed;
  } else if (_Mode == 0) {
    if (n < 3)
      return MoxSobDiagFailed;
  } else {
    return MoxSobDiagFailed;
  }
  MoxSmoFreeLoop loop;
  const MoxSobDiag order = MoxSmoOrderFreeLoop(mesh, _Loop, loop);
  if (order != MoxSobDiagOk)
    return order;

  MoxListPtrMoxSobFace made;
  auto newFace = [&](MoxListPtrMoxSobEdge& iEdges) {
    MoxSobFace* face = nullptr;
    CreateFace(iEdges, face);
    if (face != nullptr)
      made.Append(face);
    return face != nullptr;
  };

  // A hole that is one face already: the loop's own edges.
  if ((_Mode == 1 && n == 4) || (_Mode == 0 && n == 3)) {
    MoxListPtrMoxSobEdge edges(_Loop);
    if (!newFace(edges))
      return MoxSobDiagFaceNotCreated;
    mesh->Update();
    _CreatedFaces = made;
    return MoxSobDiagOk;
  }

  // A fan around the centroid of the loop's vertices; spokes to every vertex (triangles) or to
  // every second vertex (quads, each made of two consecutive loop edges and two spokes).
  MoxMathVector centre;
  for (const MoxSobVertex* vertex : loop.vertices)
    centre += MoxMathVector(vertex->GetCoords());
  centre *= 1.0 / n;
  const int stride = _Mode == 1 ? 2 : 1;
  bool createdSomething = false;
  auto fail = [&]() {
    if (createdSomething)
      MoxSmoUndoConstruction(mesh, made);
    return MoxSobDiagFaceNotCreated;
  };
  MoxSobVertex* hub = nullptr;
  const double coords[3] = {centre.x, centre.y, centre.z};
  CreateVertex(coords, hub);
  if (hub == nullptr)
    return fail();
  createdSomething = true;
  std::vector<MoxSobEdge*> spokes(static_cast<size_t>(n), nullptr);
  for (int k = 0; k < n; k += stride) {
    CreateEdge(hub, loop.vertices[static_cast<size_t>(k)], spokes[static_cast<size_t>(k)]);
    if (spokes[static_cast<size_t>(k)] == nullptr)
      return fail();
  }
  for (int k = 0; k < n; k += stride) {
    MoxListPtrMoxSobEdge edges(stride + 2);
    for (int s = 0; s < stride; ++s)
      edges.Append(loop.edges[static_cast<size_t>(k + s)]);
    edges.Append(spokes[static_cast<size_t>((k + stride) % n)]);
    edges.Append(spokes[static_cast<size_t>(k)]);
    if (!newFace(edges))
      return fail();
  }
  mesh->Update();
  _CreatedFaces = made;
  return MoxSobDiagOk;
}

MoxSmaFillSubdivisionMeshOperator* MoxSmaCreateFillSubdivisionMeshOperator(MoxSobMesh* iMesh,
                                                             MoxSmoMeshTopoModifOperator* iTopoOp)
{
  if (iMesh == nullptr)
    return nullptr;
  if (iTopoOp == nullptr) {
    iTopoOp = new (std::nothrow) MoxSmoMeshTopoModifOperator(iMesh);
    if (iTopoOp == nullptr)
      return nullptr;
  } else {
    iTopoOp->AddRef();
  }
  MoxSmaFillSubdivisionMeshOperator* op = new (std::nothrow) MoxSmaFillSubdivisionMeshOperator(iMesh, iTopoOp);
  if (op == nullptr)
    iTopoOp->Release();
  return op;
}
