// Element creation, face deletion and Update() of MoxSobMesh. CreateFace orients a new face
// against the faces already on its edges and refuses anything that would break the mesh's
// invariants; on refusal nothing changes.
#include "MoxSobMesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

MoxSobMesh::MoxSobMesh() = default;
MoxSobMesh::~MoxSobMesh() = default;

int MoxSobMesh::GetFaces(MoxListPtrMoxSobFace*& oFaces)
{
  oFaces = &_Faces;
  return _Faces.Size();
}

int MoxSobMesh::GetEdges(MoxListPtrMoxSobEdge*& oEdges)
{
  oEdges = &_Edges;
  return _Edges.Size();
}

int MoxSobMesh::GetVertices(MoxListPtrMoxSobVertex*& oVertices)
{
  oVertices = &_Vertices;
  return _Vertices.Size();
}

MoxSobVertex* MoxSobMesh::NewVertex(const double iCoords[3])
{
  if (iCoords == nullptr || !std::isfinite(iCoords[0]) || !std::isfinite(iCoords[1]) ||
      !std::isfinite(iCoords[2]))
    return nullptr;
  _VertexStore.emplace_back(MoxSobVertex::Key(), this, static_cast<int>(_VertexStore.size()),
                            iCoords);
  MoxSobVertex* vertex = &_VertexStore.back();
  _Vertices.Append(vertex);
  _UpdateCandidateVertices.push_back(vertex);
  return vertex;
}

MoxSobEdge* MoxSobMesh::NewEdge(MoxSobVertex* iStart, MoxSobVertex* iEnd)
{
  if (iStart == nullptr || iEnd == nullptr || iStart == iEnd || !iStart->IsAlive() ||
      !iEnd->IsAlive() || iStart->GetMesh() != this || iEnd->GetMesh() != this)
    return nullptr;
  _EdgeStore.emplace_back(MoxSobEdge::Key(), this, static_cast<int>(_EdgeStore.size()), iStart,
                          iEnd);
  MoxSobEdge* edge = &_EdgeStore.back();
  if (static_cast<size_t>(edge->_Id) / 64 >= _FreeBoundaryBits.size())
    _FreeBoundaryBits.push_back(0);
  _Edges.Append(edge);
  _UpdateCandidateEdges.push_back(edge);
  return edge;
}

namespace
{
// Cycles up to this length are checked and laid out on the stack, without allocating.
const int kSmallCycle = 16;

// True when two entries of iItems[0..iCount) are equal.
template <class T>
bool HasRepeat(T* const* iItems, int iCount)
{
  if (iCount <= kSmallCycle) {
    for (int i = 1; i < iCount; ++i)
      for (int j = 0; j < i; ++j)
        if (iItems[i] == iItems[j])
          return true;
    return false;
  }
  std::unordered_set<const T*> seen;
  seen.reserve(static_cast<size_t>(iCount));
  for (int i = 0; i < iCount; ++i)
    if (!seen.insert(iItems[i]).second)
      return true;
  return false;
}
}  // namespace

MoxSobFace* MoxSobMesh::NewFace(const MoxListPtrMoxSobEdge& iEdges)
{
  const int n = iEdges.Size();
  if (n < 3)
    return nullptr;
  MoxSobEdge* const* edges = iEdges.begin();
  for (int i = 0; i < n; ++i) {
    MoxSobEdge* edge = edges[i];
    if (edge == nullptr || !edge->IsAlive() || edge->GetMesh() != this || edge->GetNbFaces() >= 2)
      return nullptr;
    if (!edge->_Start->IsAlive() || !edge->_End->IsAlive())
      return nullptr;
  }
  if (HasRepeat(edges, n))
    return nullptr;

  // Vertex cycle in the order of the given edges: v1 is the end of edge 1 not shared with edge 2.
  MoxSobEdge* first = edges[0];
  MoxSobEdge* second = edges[1];
  const bool startShared = first->_Start == second->_Start || first->_Start == second->_End;
  const bool endShared = first->_End == second->_Start || first->_End == second->_End;
  if (startShared == endShared)
    return nullptr;  // not consecutive, or two edges joining the same two vertices
  MoxSobVertex* smallCycle[kSmallCycle];
  std::vector<MoxSobVertex*> largeCycle;
  MoxSobVertex** cycle = smallCycle;
  if (n > kSmallCycle) {
    largeCycle.resize(static_cast<size_t>(n));
    cycle = largeCycle.data();
  }
  cycle[0] = endShared ? first->_Start : first->_End;
  cycle[1] = endShared ? first->_End : first->_Start;
  for (int i = 2; i <= n; ++i) {
    MoxSobVertex* next = edges[i - 1]->GetOtherVertex(cycle[i - 1]);
    if (next == nullptr)
      return nullptr;
    if (i < n)
      cycle[i] = next;
    else if (next != cycle[0])
      return nullptr;  // the edges do not close a cycle
  }
  if (HasRepeat(cycle, n))
    return nullptr;

  // Direction: each edge that already has a face is run opposite to it; with no neighbour the
  // face follows the own orientation of its first edge. 0 = undecided, 1 = forward, -1 = reversed.
  int direction = 0;
  for (int i = 0; i < n; ++i) {
    MoxSobEdge* edge = edges[i];
    if (edge->GetNbFaces() == 0)
      continue;
    const int wanted = edge->_FaceStart[0] == cycle[i] ? -1 : 1;
    if (direction != 0 && wanted != direction)
      return nullptr;  // neighbours demand opposite orientations
    direction = wanted;
  }
  if (direction == 0)
    direction = first->_Start == cycle[0] ? 1 : -1;

  _FaceStore.emplace_back(MoxSobFace::Key(), this, static_cast<int>(_FaceStore.size()));
  MoxSobFace* face = &_FaceStore.back();
  face->_Vertices.Reserve(n);
  face->_EdgeList.Reserve(n);
  if (direction == 1) {
    for (int i = 0; i < n; ++i) {
      face->_EdgeList.Append(edges[i]);
      face->_Vertices.Append(cycle[i]);
    }
  } else {
    // Reversed: the first edge stays first; the others follow in reverse order.
    face->_EdgeList.Append(edges[0]);
    for (int i = n - 1; i >= 1; --i)
      face->_EdgeList.Append(edges[i]);
    face->_Vertices.Append(cycle[1]);
    face->_Vertices.Append(cycle[0]);
    for (int i = n - 1; i >= 2; --i)
      face->_Vertices.Append(cycle[i]);
  }
  MoxSobEdge* const* faceEdges = face->_EdgeList.begin();
  MoxSobVertex* const* faceVertices = face->_Vertices.begin();
  for (int i = 0; i < n; ++i)
    AttachFace(faceEdges[i], face, faceVertices[i]);
  for (int i = 0; i < n; ++i)
    AddVertexFace(faceVertices[i], face);
  face->_ListPosition = _Faces.Append(face);
  ++_NbAliveFaces;
  return face;
}

void MoxSobMesh::SetFreeBoundaryBit(const MoxSobEdge* iEdge, bool iFree)
{
  const size_t id = static_cast<size_t>(iEdge->_Id);
  const uint64_t bit = uint64_t(1) << (id % 64);
  if (iFree)
    _FreeBoundaryBits[id / 64] |= bit;
  else
    _FreeBoundaryBits[id / 64] &= ~bit;
}

MoxSobEdge* MoxSobMesh::GetFirstFreeBoundaryEdge(int iFromId)
{
  if (iFromId < 0)
    iFromId = 0;
  size_t word = static_cast<size_t>(iFromId) / 64;
  if (word >= _FreeBoundaryBits.size())
    return nullptr;
  uint64_t bits = _FreeBoundaryBits[word] & (~uint64_t(0) << (static_cast<size_t>(iFromId) % 64));
  while (bits == 0) {
    if (++word == _FreeBoundaryBits.size())
      return nullptr;
    bits = _FreeBoundaryBits[word];
  }
  return &_EdgeStore[word * 64 + static_cast<size_t>(__builtin_ctzll(bits))];
}

int MoxSobMesh::GetLastEdgeIdBeforeNullEntry()
{
  MoxSobEdge* const* first = _Edges.begin();
  MoxSobEdge* const* null = std::find(first, _Edges.end(), nullptr);
  if (null == _Edges.end())
    return kMoxSobNoNullEntry;
  return null == first ? -1 : null[-1]->GetId();
}

void MoxSobMesh::AttachFace(MoxSobEdge* iEdge, MoxSobFace* iFace, MoxSobVertex* iStartInFace)
{
  const int before = iEdge->GetNbFaces();
  iEdge->_Faces[before] = iFace;
  iEdge->_FaceStart[before] = iStartInFace;
  SetFreeBoundaryBit(iEdge, before == 0);
  if (before == 0) {
    ++_NbFreeBoundaryEdges;
    // Left with one face: the edge takes that face's direction.
    MoxSobVertex* end = iEdge->GetOtherVertex(iStartInFace);
    iEdge->_Start = iStartInFace;
    iEdge->_End = end;
  } else {
    --_NbFreeBoundaryEdges;
  }
}

void MoxSobMesh::DetachFace(MoxSobEdge* iEdge, MoxSobFace* iFace)
{
  int slot = iEdge->_Faces[0] == iFace ? 0 : (iEdge->_Faces[1] == iFace ? 1 : -1);
  if (slot < 0)
    return;
  const int before = iEdge->GetNbFaces();
  if (slot == 0) {
    iEdge->_Faces[0] = iEdge->_Faces[1];
    iEdge->_FaceStart[0] = iEdge->_FaceStart[1];
  }
  iEdge->_Faces[1] = nullptr;
  iEdge->_FaceStart[1] = nullptr;
  SetFreeBoundaryBit(iEdge, before == 2);
  if (before == 2) {
    ++_NbFreeBoundaryEdges;
    // Left with one face: the edge takes that face's direction.
    MoxSobVertex* start = iEdge->_FaceStart[0];
    MoxSobVertex* end = iEdge->GetOtherVertex(start);
    iEdge->_Start = start;
    iEdge->_End = end;
  } else {
    --_NbFreeBoundaryEdges;
  }
}

void MoxSobMesh::AddVertexFace(MoxSobVertex* iVertex, MoxSobFace* iFace)
{
  iVertex->_Faces.Append(iFace);
  iVertex->_OrderDirty = true;
}

void MoxSobMesh::RemoveVertexFace(MoxSobVertex* iVertex, MoxSobFace* iFace)
{
  const int position = iVertex->_Faces.Locate(iFace, 1);
  if (position > 0)
    iVertex->_Faces.RemovePosition(position);
  iVertex->_OrderDirty = true;
}

MoxSobDiag MoxSobMesh::DeleteFace(MoxSobFace*& ioFace)
{
  MoxSobFace* face = ioFace;
  ioFace = nullptr;
  if (face == nullptr || !face->IsAlive() || face->GetMesh() != this)
    return MoxSobDiagOk;
  for (int i = 1; i <= face->GetNbEdges(); ++i) {
    MoxSobEdge* edge = face->_EdgeList[i];
    DetachFace(edge, face);
    if (edge->GetNbFaces() == 0)
      _UpdateCandidateEdges.push_back(edge);
  }
  for (MoxSobVertex* vertex : face->_Vertices) {
    RemoveVertexFace(vertex, face);
    if (vertex->_Faces.Size() == 0)
      _UpdateCandidateVertices.push_back(vertex);
  }
  _Faces.Set(face->_ListPosition, nullptr);
  if (_NbNullFaceEntries == 0 || face->_ListPosition < _FirstNullFaceEntry)
    _FirstNullFaceEntry = face->_ListPosition;
  face->_ListPosition = 0;
  face->_Alive = false;
  --_NbAliveFaces;
  ++_NbNullFaceEntries;
  return MoxSobDiagOk;
}

bool MoxSobMesh::RemoveFacelessEdge(MoxSobEdge* iEdge)
{
  if (iEdge == nullptr || !iEdge->IsAlive() || iEdge->GetMesh() != this || iEdge->GetNbFaces() != 0)
    return false;
  iEdge->_Alive = false;
  _Edges.RemovePosition(_Edges.Locate(iEdge, 1));
  return true;
}

bool MoxSobMesh::RemoveFacelessVertex(MoxSobVertex* iVertex)
{
  if (iVertex == nullptr || !iVertex->IsAlive() || iVertex->GetMesh() != this ||
      iVertex->_Faces.Size() != 0)
    return false;
  for (MoxSobEdge* edge : _Edges)
    if (edge->_Start == iVertex || edge->_End == iVertex)
      return false;  // a faceless edge still ends there
  iVertex->_Alive = false;
  _Vertices.RemovePosition(_Vertices.Locate(iVertex, 1));
  return true;
}

MoxSobDiag MoxSobMesh::Update()
{
  // Every list is compacted in place from its first entry to go: the entries ahead of it keep
  // their positions and are not read.
  if (_NbNullFaceEntries > 0) {
    _Faces.KeepFrom(_FirstNullFaceEntry, [](MoxSobFace* iFace, int iPosition) {
      if (iFace == nullptr)
        return false;
      iFace->_ListPosition = iPosition;
      return true;
    });
    _NbNullFaceEntries = 0;
    _FirstNullFaceEntry = 0;
  }

  // The edge and vertex lists are in creation order, so the first dropped entry is found by its
  // creation number.
  int firstDroppedEdge = -1;
  for (MoxSobEdge* edge : _UpdateCandidateEdges)
    if (edge->IsAlive() && edge->GetNbFaces() == 0) {
      edge->_Alive = false;
      if (firstDroppedEdge < 0 || edge->_Id < firstDroppedEdge)
        firstDroppedEdge = edge->_Id;
    }
  _UpdateCandidateEdges.clear();
  if (firstDroppedEdge >= 0) {
    MoxSobEdge* const* first = std::lower_bound(
        _Edges.begin(), _Edges.end(), firstDroppedEdge,
        [](const MoxSobEdge* iEdge, int iId) { return iEdge->_Id < iId; });
    _Edges.KeepFrom(static_cast<int>(first - _Edges.begin()) + 1,
                    [](MoxSobEdge* iEdge, int) { return iEdge->IsAlive(); });
  }

  int firstDroppedVertex = -1;
  for (MoxSobVertex* vertex : _UpdateCandidateVertices)
    if (vertex->IsAlive() && vertex->_Faces.Size() == 0) {
      vertex->_Alive = false;
      if (firstDroppedVertex < 0 || vertex->_Id < firstDroppedVertex)
        firstDroppedVertex = vertex->_Id;
    }
  _UpdateCandidateVertices.clear();
  if (firstDroppedVertex >= 0) {
    MoxSobVertex* const* first = std::lower_bound(
        _Vertices.begin(), _Vertices.end(), firstDroppedVertex,
        [](const MoxSobVertex* iVertex, int iId) { return iVertex->_Id < iId; });
    _Vertices.KeepFrom(static_cast<int>(first - _Vertices.begin()) + 1,
                       [](MoxSobVertex* iVertex, int) { return iVertex->IsAlive(); });
  }
  return MoxSobDiagOk;
}
