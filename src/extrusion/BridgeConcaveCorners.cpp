// Placeholder until corner bridging lands.
#include "MoxSmaMeshExtrapoleCx2.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::BridgeConcaveCorners(MoxListPtrMoxSobEdge&, unsigned char& oDone)
{
  oDone = 0;
  return MoxSobDiagFailed;
}
