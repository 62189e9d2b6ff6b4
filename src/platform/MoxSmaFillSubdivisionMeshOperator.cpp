// Placeholder: the hole covering lands with the companion operators.
#include "MoxSmaFillSubdivisionMeshOperator.h"

#include <new>

#include "MoxSmoMeshTopoModifOperator.h"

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
  return MoxSobDiagFailed;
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
