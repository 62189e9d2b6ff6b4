// The exported operator class, its factory and the module marker.
#include "MoxSmaMeshExtrapole.h"

#include <cmath>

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
  return MoxSmoNewOperator<MoxSmaMeshExtrapoleCx2>(iMesh, iTopoOp);
}

bool MoxSmaAsksForDefaultLength(double iLength, const MoxSobMesh& /*iMesh*/)
{
  return std::fabs(iLength) < kMoxSmaDefaultLengthThreshold;
}

extern "C" int ORBELAN_KPXQ_INTERNAL_MoxSmaMeshExtrapolation()
{
  return 1;
}
