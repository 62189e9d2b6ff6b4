// The exported operator class, its factory and the module marker.
#include "MoxSmaMeshExtrapole.h"

#include <new>

#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSmoMeshTopoModifOperator.h"

MoxSmaMeshExtrapole::MoxSmaMeshExtrapole(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp)
  : MoxSmoSubdivisionMeshOperator(iMesh, iTopoOp)
{
}

MoxSmaMeshExtrapole::MoxSmaMeshExtrapole(const MoxSmaMeshExtrapole& iOther)
  : MoxSmoSubdivisionMeshOperator(iOther)
{
}

MoxSmaMeshExtrapole& MoxSmaMeshExtrapole::operator=(const MoxSmaMeshExtrapole& iOther)
{
  MoxSmoSubdivisionMeshOperator::operator=(iOther);
  return *this;
}

MoxSmaMeshExtrapole::~MoxSmaMeshExtrapole() = default;

MoxSmaMeshExtrapole* MoxSmaCreateExtrapole(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp)
{
  if (iMesh == nullptr)
    return nullptr;
  MoxSmoMeshTopoModifOperator* topoOp = iTopoOp;
  if (topoOp == nullptr) {
    topoOp = new (std::nothrow) MoxSmoMeshTopoModifOperator(iMesh);
    if (topoOp == nullptr)
      return nullptr;
  } else {
    topoOp->AddRef();
  }
  MoxSmaMeshExtrapoleCx2* op = new (std::nothrow) MoxSmaMeshExtrapoleCx2(iMesh, topoOp);
  if (op == nullptr) {
    // Give back the reference taken above (this deletes an operator made here).
    topoOp->Release();
    return nullptr;
  }
  return op;
}

extern "C" int ORBELAN_KPXQ_INTERNAL_MoxSmaMeshExtrapolation()
{
  return 1;
}
