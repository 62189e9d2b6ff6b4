// Placeholder until odd-loop edge insertion lands.
#include "MoxSmaMeshExtrapoleCx2.h"

int MoxSmaMeshExtrapoleCx2::AddOneEdge(MoxListPtrMoxSobEdge&, MoxSobEdge*&)
{
  return 1;
}
