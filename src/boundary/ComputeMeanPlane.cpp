// Placeholder until the plane fit lands.
#include "MoxSmaMeshExtrapoleCx2.h"

unsigned char MoxSmaMeshExtrapoleCx2::ComputeInertiaAxes(int, const double*, double[3], double[3],
                                                         double[9])
{
  return 0;
}

MoxSobDiag MoxSmaMeshExtrapoleCx2::ComputeMeanPlane(MoxListPtrMoxSobVertex&, MoxMathPlane&)
{
  return MoxSobDiagFailed;
}
