// CountFreeBoundaryLoops: counts the cycles of free-boundary edges. The edge after an incoming
// free-boundary edge at vertex v is the outgoing free-boundary edge of the same fan, which the
// vertex lists just before it. Every free edge has one successor, so the loops are the cycles of
// that successor map. A mesh breaking that order still gets an answer: the walk then takes any
// unvisited outgoing free edge at v, and stops when it finds none.
#include "CountFreeBoundaryLoops.h"

#include <vector>

#include "MoxSobMesh.h"

namespace {

bool IsFree(const MoxSobEdge* iEdge)
{
  return iEdge != nullptr && iEdge->IsAlive() && iEdge->GetNbFaces() == 1;
}

// iVisited: one flag per edge creation number.
MoxSobEdge* NextFreeEdge(MoxSobEdge* iIncoming, const std::vector<char>& iVisited)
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
    if (IsFree(edge) && edge->GetStartVertex() == vertex && iVisited[static_cast<size_t>(edge->GetId())] == 0)
      return edge;
  }
  return nullptr;
}

}  // namespace

int CountFreeBoundaryLoops(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  int maxId = -1;
  for (int i = edges->Size(); i >= 1 && maxId < 0; --i)  // creation numbers grow along the list
    if ((*edges)[i] != nullptr)
      maxId = (*edges)[i]->GetId();
  std::vector<char> visited(static_cast<size_t>(maxId + 1), 0);
  int loops = 0;
  // The mesh's free-boundary index gives its free edges in edge-list order without reading the others.
  for (MoxSobEdge* start : iMesh.GetFreeBoundaryEdges()) {
    if (visited[static_cast<size_t>(start->GetId())] != 0)
      continue;
    ++loops;
    MoxSobEdge* edge = start;
    while (edge != nullptr && visited[static_cast<size_t>(edge->GetId())] == 0) {
      visited[static_cast<size_t>(edge->GetId())] = 1;
      edge = NextFreeEdge(edge, visited);
    }
  }
  return loops;
}
