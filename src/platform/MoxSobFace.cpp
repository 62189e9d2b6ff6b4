// Positions and neighbours of edges and vertices within a face's cycle.
#include "MoxSobFace.h"

int MoxSobFace::GetEdgePosition(const MoxSobEdge* iEdge) const
{
  for (int i = 1; i <= _EdgeList.Size(); ++i)
    if (_EdgeList[i] == iEdge)
      return i;
  return 0;
}

int MoxSobFace::GetVertexPosition(const MoxSobVertex* iVertex) const
{
  for (size_t i = 0; i < _Vertices.size(); ++i)
    if (_Vertices[i] == iVertex)
      return static_cast<int>(i + 1);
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
