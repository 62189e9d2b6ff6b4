// Placeholder until the fan cap lands.
#include "MoxSmaMeshExtrapoleCx2.h"

int MoxSmaMeshExtrapoleCx2::CapLoopWithFan(MoxListPtrMoxSobEdge&, MoxListPtrMoxSobFace& oFaces)
{
  oFaces.RemoveAll(1);
  return 1;
}
