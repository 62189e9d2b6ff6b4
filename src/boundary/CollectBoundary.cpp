// Placeholder until the boundary collections land.
#include "MoxSmaMeshExtrapoleCx2.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::CollectBoundaryFaces(MoxListPtrMoxSobFace&)
{
  return MoxSobDiagFailed;
}

MoxSobDiag MoxSmaMeshExtrapoleCx2::CollectBoundaryLoops(MoxListPtrMoxSobEdge&)
{
  return MoxSobDiagFailed;
}
