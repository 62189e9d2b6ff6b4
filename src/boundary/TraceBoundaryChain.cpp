// TraceBoundaryChain: walks the free boundary from one free-boundary edge and returns the closed
// chain of free-boundary edges it finds, in walking order, with the vertices the walk passed.
// Preconditions: none beyond a mesh whose vertices list their edges in cyclic order. Reads the
// mesh only. On failure both outputs are empty and the result says why
// (MoxSobDiagNullElement, MoxSobDiagNullVertex, MoxSobDiagNoEdgeList or MoxSobDiagBadBoundary).
#include "MoxSmaMeshExtrapoleCx2.h"

#include <utility>

#include "MoxSobEdge.h"
#include "MoxSobVertex.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::TraceBoundaryChain(MoxSobEdge* iStart, MoxListPtrMoxSobEdge& oEdges,
                                                      MoxListPtrMoxSobVertex& oVertices)
{
  oEdges.RemoveAll(1);
  oVertices.RemoveAll(1);
  if (iStart == nullptr)
    return MoxSobDiagNullElement;

  MoxSobVertex* start = iStart->GetStartVertex(nullptr);
  MoxSobVertex* end = iStart->GetEndVertex(nullptr);
  if (start == nullptr || end == nullptr)
    return MoxSobDiagNullVertex;

  // An edge whose two ends are one vertex is a loop by itself.
  if (end == start) {
    oEdges.Append(iStart);
    oVertices.Append(start);
    return MoxSobDiagOk;
  }

  // Walk invariant: visited vertex i is where chain edge i starts in walking direction.
  MoxListPtrMoxSobEdge chain;
  MoxListPtrMoxSobVertex visited;
  chain.Append(iStart);
  visited.Append(start);

  MoxSobVertex* current = end;
  MoxSobEdge* incoming = iStart;
  int closing = 0;
  while (closing == 0) {
    if (current == nullptr)
      return MoxSobDiagNullVertex;
    visited.Append(current);

    MoxListPtrMoxSobEdge* around = nullptr;
    const int n = current->GetEdges(around);
    if (around == nullptr)
      return MoxSobDiagNoEdgeList;
    const int p = around->Locate(incoming, 1);
    if (p == 0 || n < 1)
      return MoxSobDiagBadBoundary;

    // Prefer the edge just before the incoming one in the vertex's cyclic order, then the one
    // just after it.
    MoxSobEdge* next = (*around)[((p - 2 + n) % n) + 1];
    if (next == nullptr)
      return MoxSobDiagNullElement;
    if (next->GetSharpness() != MoxSobFreeBoundarySharpness) {
      next = (*around)[(p % n) + 1];
      if (next == nullptr)
        return MoxSobDiagNullElement;
      if (next->GetSharpness() != MoxSobFreeBoundarySharpness)
        return MoxSobDiagBadBoundary;
    }
    chain.Append(next);

    MoxSobVertex* far = next->GetStartVertex(nullptr);
    if (far == current)
      far = next->GetEndVertex(nullptr);
    closing = visited.Locate(far, 1);
    current = far;
    incoming = next;
  }

  // The walk closed at visited vertex `closing`: the loop is the chain from that position on
  // (all of it when the walk came back to its start, the usual case: then it is handed over).
  if (closing == 1) {
    oEdges = std::move(chain);
  } else {
    for (int i = closing; i <= chain.Size(); ++i)
      oEdges.Append(chain[i]);
  }
  oVertices = std::move(visited);
  return MoxSobDiagOk;
}
