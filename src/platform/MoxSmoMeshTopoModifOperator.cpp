// Reference counting and element creation of the topology operator.
#include "MoxSmoMeshTopoModifOperator.h"

#include "MoxSobMesh.h"

// Hands each create or remove request to the mesh and turns the answer into a diagnostic, judging
// a creation by whether an element came back. The reference count covers only this object: the
// mesh is a plain pointer that the destructor leaves alone, so it must outlive every call made
// here.
MoxSmoMeshTopoModifOperator::MoxSmoMeshTopoModifOperator(MoxSobMesh* iMesh) : _Mesh(iMesh) {}

MoxSmoMeshTopoModifOperator::~MoxSmoMeshTopoModifOperator() = default;

int MoxSmoMeshTopoModifOperator::AddRef()
{
  return ++_RefCount;
}

int MoxSmoMeshTopoModifOperator::Release()
{
  // The count is copied to a local because delete this ends the member's life before the return.
  // The count is a plain int, so threads sharing an operator must serialise their calls.
  const int left = --_RefCount;
  if (left <= 0)
    delete this;
  return left;
}

MoxSobDiag MoxSmoMeshTopoModifOperator::CreateVertex(const double* iCoords, MoxSobVertex*& oVertex)
{
  oVertex = _Mesh == nullptr ? nullptr : _Mesh->NewVertex(iCoords);
  return oVertex != nullptr ? MoxSobDiagOk : MoxSobDiagFailed;
}

MoxSobDiag MoxSmoMeshTopoModifOperator::CreateVertex(double iX, double iY, double iZ,
                                                     MoxSobVertex*& oVertex)
{
  const double coords[3] = {iX, iY, iZ};
  return CreateVertex(coords, oVertex);
}

MoxSobDiag MoxSmoMeshTopoModifOperator::CreateEdge(MoxSobVertex* iStart, MoxSobVertex* iEnd,
                                                   MoxSobEdge*& oEdge)
{
  oEdge = _Mesh == nullptr ? nullptr : _Mesh->NewEdge(iStart, iEnd);
  return oEdge != nullptr ? MoxSobDiagOk : MoxSobDiagFailed;
}

MoxSobDiag MoxSmoMeshTopoModifOperator::CreateFace(MoxListPtrMoxSobEdge& iEdges, MoxSobFace*& oFace)
{
  oFace = _Mesh == nullptr ? nullptr : _Mesh->NewFace(iEdges);
  // A refused face has a diagnostic of its own, unlike vertices and edges, and a null mesh gives
  // the same one.
  return oFace != nullptr ? MoxSobDiagOk : MoxSobDiagFaceNotCreated;
}

MoxSobDiag MoxSmoMeshTopoModifOperator::RemoveFace(MoxSobFace* iFace)
{
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  return _Mesh->DeleteFace(iFace);
}

MoxSobDiag MoxSmoMeshTopoModifOperator::RemoveEdge(MoxSobEdge* iEdge)
{
  // A null mesh stops the && before the call and reports the same failure as a refused edge.
  return _Mesh != nullptr && _Mesh->RemoveFacelessEdge(iEdge) ? MoxSobDiagOk : MoxSobDiagFailed;
}

MoxSobDiag MoxSmoMeshTopoModifOperator::RemoveVertex(MoxSobVertex* iVertex)
{
  return _Mesh != nullptr && _Mesh->RemoveFacelessVertex(iVertex) ? MoxSobDiagOk : MoxSobDiagFailed;
}
