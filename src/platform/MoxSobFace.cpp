// Positions and neighbours of edges and vertices within a face's cycle.
#include "MoxSobFace.h"

int MoxSobFace::GetEdgePosition(const MoxSobEdge* iEdge) const
{
  MoxSobEdge* const* edges = _EdgeList.begin();
  const int n = _EdgeList.Size();
  for (int i = 0; i < n; ++i)
    if (edges[i] == iEdge)
      return i + 1;
  return 0;
}

int MoxSobFace::GetVertexPosition(const MoxSobVertex* iVertex) const
{
  MoxSobVertex* const* vertices = _Vertices.begin();
  const int n = _Vertices.Size();
  for (int i = 0; i < n; ++i)
    if (vertices[i] == iVertex)
      return i + 1;
  return 0;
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
