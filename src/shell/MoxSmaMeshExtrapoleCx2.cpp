// Construction, destruction and settings of the implementation class.
#include "MoxSmaMeshExtrapoleCx2.h"

#include "CollisionGuard.h"

// A null iMesh is accepted here; RunOperator is what turns it into MoxSobDiagBadMesh.
MoxSmaMeshExtrapoleCx2::MoxSmaMeshExtrapoleCx2(MoxSobMesh* iMesh,
                                               MoxSmoMeshTopoModifOperator* iTopoOp)
  : MoxSmaMeshExtrapole(iMesh, iTopoOp), _Mesh(iMesh)
{
}

// The lists only point into the mesh; destroying them frees no element.
MoxSmaMeshExtrapoleCx2::~MoxSmaMeshExtrapoleCx2() = default;


void MoxSmaMeshExtrapoleCx2::SetExtrapolationLength(double iLength, unsigned char iTwistRepair)
{
  // The sign is kept here and dropped by RunOperator, so -10 grows with a step length of 2.
  _Length = iLength;
  _TwistRepair = iTwistRepair;
}

void MoxSmaMeshExtrapoleCx2::SetCornerBridging(unsigned char iOn)
{
  _CornerBridging = iOn;
}

void MoxSmaMeshExtrapoleCx2::SetCollisionGuard(unsigned char iOn)
{
  _CollisionGuard = iOn;
}

MoxSmaMeshExtrapoleCx2::GuardHolder::GuardHolder() = default;
// The source's guard is left behind because a unique_ptr cannot be copied; without this the
// operator would not be copyable.
MoxSmaMeshExtrapoleCx2::GuardHolder::GuardHolder(const GuardHolder&) {}
MoxSmaMeshExtrapoleCx2::GuardHolder& MoxSmaMeshExtrapoleCx2::GuardHolder::operator=(const GuardHolder&)
{
  // The target keeps the guard it already has.
  return *this;
}
// Defined here because deleting the guard needs its complete type, which the class header only
// forward-declares.
MoxSmaMeshExtrapoleCx2::GuardHolder::~GuardHolder() = default;
void MoxSmaMeshExtrapoleCx2::SetContinuation(int iMode)
{
  _Continuation = iMode == MoxSmaContinuationLimit || iMode == MoxSmaContinuationCurvature
                    ? iMode
                    : MoxSmaContinuationTangent;
}

void MoxSmaMeshExtrapoleCx2::SetLimitCreases(unsigned char iOn)
{
  _LimitCreases = iOn;
}
