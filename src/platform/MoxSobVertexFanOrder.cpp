// The vertex's ordered edge list, rebuilt lazily from its faces.
// Rotation: from a face f at the vertex to the face across f's outgoing edge (the face edge that
// starts at the vertex); in that face the same edge is the incoming one, since neighbours run a
// shared edge in opposite directions. A fan lists the outgoing edge of each face in rotation
// order; an open fan starts at the face whose incoming edge is free and ends with that incoming
// free-boundary edge, so each fan ends with its outgoing and then its incoming boundary edge.
#include <vector>

#include "MoxSobMesh.h"

MoxSobVertex::MoxSobVertex(Key, MoxSobMesh* iMesh, int iId, const double iCoords[3])
  : _Mesh(iMesh), _Id(iId)
{
  _Coords[0] = iCoords[0];
  _Coords[1] = iCoords[1];
  _Coords[2] = iCoords[2];
}

namespace
{
struct FaceAtVertex
{
  MoxSobFace* face;
  MoxSobEdge* in;   // face edge that ends at the vertex
  MoxSobEdge* out;  // face edge that starts at the vertex
};

MoxSobFace* OtherFace(const MoxSobEdge* iEdge, const MoxSobFace* iFace)
{
  if (iEdge->GetFirstFace() == iFace)
    return iEdge->GetSecondFace();
  if (iEdge->GetSecondFace() == iFace)
    return iEdge->GetFirstFace();
  return nullptr;
}
}  // namespace

void MoxSobVertex::RecomputeFanOrder() const
{
  _OrderDirty = false;
  _Edges.RemoveAll(1);
  const int nbFaces = _Faces.Size();
  if (nbFaces == 0)
    return;
  std::vector<FaceAtVertex> faces;
  faces.reserve(static_cast<size_t>(nbFaces));
  for (MoxSobFace* face : _Faces) {
    const int position = face->GetVertexPosition(this);
    const int n = face->GetNbEdges();
    faces.push_back({face, face->GetEdge(position == 1 ? n : position - 1), face->GetEdge(position)});
  }
  auto indexOf = [&](const MoxSobFace* iFace) -> int {
    for (int k = 0; k < nbFaces; ++k)
      if (faces[static_cast<size_t>(k)].face == iFace)
        return k;
    return -1;
  };
  std::vector<bool> listed(static_cast<size_t>(nbFaces), false);
  for (int k = 0; k < nbFaces; ++k) {
    if (listed[static_cast<size_t>(k)])
      continue;
    // Walk back to the start of the fan (the face whose incoming edge is free), or round to k.
    int start = k;
    for (int steps = 0; steps < nbFaces; ++steps) {
      const FaceAtVertex& current = faces[static_cast<size_t>(start)];
      const int previous = indexOf(OtherFace(current.in, current.face));
      if (previous < 0 || previous == k)
        break;
      start = previous;
    }
    int current = start;
    bool open = false;
    for (int steps = 0; steps < nbFaces; ++steps) {
      const FaceAtVertex& at = faces[static_cast<size_t>(current)];
      listed[static_cast<size_t>(current)] = true;
      _Edges.Append(at.out);
      const int next = indexOf(OtherFace(at.out, at.face));
      if (next < 0) {
        open = true;
        break;
      }
      if (next == start || listed[static_cast<size_t>(next)])
        break;
      current = next;
    }
    if (open)
      _Edges.Append(faces[static_cast<size_t>(start)].in);
  }
}

int MoxSobVertex::GetValence() const
{
  if (_OrderDirty)
    RecomputeFanOrder();
  return _Edges.Size();
}

int MoxSobVertex::GetEdges(MoxListPtrMoxSobEdge*& oEdges) const
{
  if (_OrderDirty)
    RecomputeFanOrder();
  oEdges = &_Edges;
  return _Edges.Size();
}

int MoxSobVertex::GetFaces(MoxListPtrMoxSobFace*& oFaces) const
{
  oFaces = const_cast<MoxListPtrMoxSobFace*>(&_Faces);
  return _Faces.Size();
}

int MoxSobVertex::GetFaces(MoxListPtrMoxSobFace& oFaces) const
{
  oFaces.RemoveAll(1);
  oFaces.Append(_Faces);
  return oFaces.Size();
}
