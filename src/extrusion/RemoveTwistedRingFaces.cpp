// Placeholder until twisted ring face removal lands.
#include "MoxSmaMeshExtrapoleCx2.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::RemoveTwistedRingFaces(int, MoxListPtrMoxSobFace&)
{
  return MoxSobDiagFailed;
}
