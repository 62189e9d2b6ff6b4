// Placeholder until the extrusion step lands.
#include "MoxSmaMeshExtrapoleCx2.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::ExtrapolateStep(int, double)
{
  return MoxSobDiagFailed;
}
