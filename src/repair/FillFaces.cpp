// Placeholder until hole filling lands.
#include "MoxSmaMeshExtrapoleCx2.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::FillFaces()
{
  return MoxSobDiagFailed;
}
