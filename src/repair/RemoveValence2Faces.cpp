// Placeholder until valence-2 face removal lands.
#include "MoxSmaMeshExtrapoleCx2.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::RemoveValence2Faces()
{
  return MoxSobDiagFailed;
}
