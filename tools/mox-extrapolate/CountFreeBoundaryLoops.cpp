// CountFreeBoundaryLoops: counts the cycles of free-boundary edges. The edge after an incoming
// free-boundary edge at vertex v is the outgoing free-boundary edge of the same fan, which the
// vertex lists just before it. Every free edge has one successor, so the loops are the cycles of
// that successor map. A mesh breaking that order still gets an answer: the walk then takes any
// unvisited outgoing free edge at v, and stops when it finds none.
#include "CountFreeBoundaryLoops.h"

#include <unordered_set>

#include "MoxSobMesh.h"

namespace {

bool IsFree(const MoxSobEdge* iEdge)
{
  return iEdge != nullptr && iEdge->IsAlive() && iEdge->GetNbFaces() == 1;
}

MoxSobEdge* NextFreeEdge(MoxSobEdge* iIncoming, const std::unordered_set<const MoxSobEdge*>& iVisited)
{
  MoxSobVertex* vertex = iIncoming->GetEndVertex();
  MoxListPtrMoxSobEdge* edges = nullptr;
  const int n = vertex->GetEdges(edges);
  const int position = edges->Locate(iIncoming, 1);
  if (position > 1) {
    MoxSobEdge* before = (*edges)[position - 1];
    if (IsFree(before) && before->GetStartVertex() == vertex)
      return before;
  }
  for (int i = 1; i <= n; ++i) {
    MoxSobEdge* edge = (*edges)[i];
    if (IsFree(edge) && edge->GetStartVertex() == vertex && iVisited.count(edge) == 0)
      return edge;
  }
  return nullptr;
}

}  // namespace

int CountFreeBoundaryLoops(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  std::unordered_set<const MoxSobEdge*> visited;
  int loops = 0;
  for (MoxSobEdge* start : *edges) {
    if (!IsFree(start) || visited.count(start) != 0)
      continue;
    ++loops;
    MoxSobEdge* edge = start;
    while (edge != nullptr && visited.insert(edge).second)
      edge = NextFreeEdge(edge, visited);
  }
  return loops;
}
