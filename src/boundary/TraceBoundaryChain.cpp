// Placeholder until boundary tracing lands.
#include "MoxSmaMeshExtrapoleCx2.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::TraceBoundaryChain(MoxSobEdge*, MoxListPtrMoxSobEdge& oEdges,
                                                      MoxListPtrMoxSobVertex& oVertices)
{
  oEdges.RemoveAll(1);
  oVertices.RemoveAll(1);
  return MoxSobDiagFailed;
}
