// Positions and neighbours of edges and vertices within a face's cycle.
#include "MoxSobFace.h"

#include "MoxSobMesh.h"

int MoxSobFace::GetEdgePosition(const MoxSobEdge* iEdge) const
{
  // The edge list's own index answers in constant time on a face of many corners.
  return _EdgeList.Locate(iEdge, 1);
}

int MoxSobFace::GetVertexPosition(const MoxSobVertex* iVertex) const
{
  const int n = _EdgeList.Size();
  if (n > kMoxSobManyCorners)
    return GetMesh()->CornerPosition(this, iVertex);
  if (!IsAlive()) {
    for (int i = 1; i <= n; ++i)
      if (GetCornerFromCycle(i) == iVertex)
        return i;
    return 0;
  }
  MoxSobEdge* const* edges = _EdgeList.begin();
  for (int i = 0; i < n; ++i)
    if (edges[i]->GetStartVertex(this) == iVertex)
      return i + 1;
  return 0;
}

MoxSobVertex* MoxSobFace::GetCornerFromCycle(int i) const
{
  // Consecutive edges of a cycle of at least three distinct corners share exactly one end.
  const MoxSobEdge* edge = _EdgeList[i];
  const MoxSobEdge* previous = _EdgeList[i == 1 ? _EdgeList.Size() : i - 1];
  MoxSobVertex* start = edge->GetStartVertex();
  return previous->GetOtherVertex(start) != nullptr ? start : edge->GetEndVertex();
}

MoxSobEdge* MoxSobFace::GetNextEdge(const MoxSobEdge* iEdge) const
{
  const int position = GetEdgePosition(iEdge);
  if (position == 0)
    return nullptr;
  return _EdgeList[position == _EdgeList.Size() ? 1 : position + 1];
}

MoxSobEdge* MoxSobFace::GetPreviousEdge(const MoxSobEdge* iEdge) const
{
  const int position = GetEdgePosition(iEdge);
  if (position == 0)
    return nullptr;
  return _EdgeList[position == 1 ? _EdgeList.Size() : position - 1];
}
