// Placeholder: the ring construction lands with the companion operators.
#include "MoxSmoXtrudeNEdgesOperator.h"

#include <new>

#include "MoxSmoMeshTopoModifOperator.h"

MoxSmoXtrudeNEdgesOperator::MoxSmoXtrudeNEdgesOperator(MoxSobMesh* iMesh,
                                                       MoxSmoMeshTopoModifOperator* iTopoOp)
  : MoxSmoSubdivisionMeshOperator(iMesh, iTopoOp)
{
}

MoxSmoXtrudeNEdgesOperator::~MoxSmoXtrudeNEdgesOperator() = default;

void MoxSmoXtrudeNEdgesOperator::SetEdges(const MoxListPtrMoxSobEdge& iLoop) { _Loop = iLoop; }
void MoxSmoXtrudeNEdgesOperator::SetLength(double iLength) { _Length = iLength; }
void MoxSmoXtrudeNEdgesOperator::SetPlane(const MoxMathPlane& iPlane, int)
{
  _Plane = iPlane;
  _HasPlane = true;
}
void MoxSmoXtrudeNEdgesOperator::SetRegularFlag(short iRegular) { _Regular = iRegular; }
void MoxSmoXtrudeNEdgesOperator::GetCreatedFaces(MoxListPtrMoxSobFace& oFaces) const
{
  oFaces.Append(_CreatedFaces);
}

MoxSobDiag MoxSmoXtrudeNEdgesOperator::RunOperator()
{
  return MoxSobDiagFailed;
}

MoxSmoXtrudeNEdgesOperator* MoxSmoCreateXtrudeNEdgesOperator(MoxSobMesh* iMesh,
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
  MoxSmoXtrudeNEdgesOperator* op = new (std::nothrow) MoxSmoXtrudeNEdgesOperator(iMesh, iTopoOp);
  if (op == nullptr)
    iTopoOp->Release();
  return op;
}
