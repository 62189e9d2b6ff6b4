// Element creation, face deletion and Update() of MoxSobMesh. CreateFace orients a new face
// against the faces already on its edges and refuses anything that would break the mesh's
// invariants; on refusal nothing changes.
#include "MoxSobMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
  const size_t id = _VertexStore.size();
  const bool first = id == 0;
  // Room for a new block's box first: a failed allocation throws before anything changed.
  if (id % kMoxSobVertexBlock == 0 && _VertexBlockBoxes.size() == _VertexBlockBoxes.capacity())
    _VertexBlockBoxes.reserve(std::max<size_t>(16, 2 * _VertexBlockBoxes.capacity()));
  MoxSobVertex* vertex = _VertexStore.Emplace(MoxSobVertex::Key(), iCoords);
  if (id % kMoxSobVertexBlock == 0) {
    const float inf = std::numeric_limits<float>::infinity();
    _VertexBlockBoxes.push_back(MoxSobVertexBlockBox{{inf, inf, inf}, {-inf, -inf, -inf}});
  }
  MoxSobVertexBlockBox& block = _VertexBlockBoxes.back();
  for (int k = 0; k < 3; ++k) {
    _MadeLow[k] = first ? iCoords[k] : std::min(_MadeLow[k], iCoords[k]);
    _MadeHigh[k] = first ? iCoords[k] : std::max(_MadeHigh[k], iCoords[k]);
    // A coordinate within the block's box leaves it as it is (the float below or above it is
    // within too), so only a coordinate outside is rounded.
    if (iCoords[k] < static_cast<double>(block.low[k]))
      block.low[k] = MoxSobFloatBelow(iCoords[k]);
    if (iCoords[k] > static_cast<double>(block.high[k]))
      block.high[k] = MoxSobFloatAbove(iCoords[k]);
  }
  _Vertices.Append(vertex);
  ++_NbVerticesOffTwoOrFourFaces;  // no face yet
  return vertex;
}

bool MoxSobMesh::GetBoxOfMadeVertices(double oLow[3], double oHigh[3]) const
{
  if (_VertexStore.size() == 0)
    return false;
  for (int k = 0; k < 3; ++k) {
    oLow[k] = _MadeLow[k];
    oHigh[k] = _MadeHigh[k];
  }
  return true;
}

namespace
{
bool Joins(const MoxSobEdge* iEdge, const MoxSobVertex* iA, const MoxSobVertex* iB)
{
  return iEdge->GetOtherVertex(iA) == iB;
}

// Faces up to this many corners are read whole when looking for an edge between two corners.
const int kSmallFace = 16;
}  // namespace

MoxSobEdge* MoxSobMesh::FindEdge(const MoxSobVertex* iA, const MoxSobVertex* iB) const
{
  if (iA == nullptr || iB == nullptr || iA == iB || !iA->IsAlive() || !iB->IsAlive() ||
      iA->GetMesh() != this || iB->GetMesh() != this)
    return nullptr;
  if (MoxSobEdge* faceless = FacelessFind(iA, iB))
    return faceless;
  // An edge with a face lies on a face of both ends: read the faces of the end with fewer.
  const MoxSobVertex* fewer = iA->_Faces.Size() <= iB->_Faces.Size() ? iA : iB;
  const MoxSobVertex* other = fewer == iA ? iB : iA;
  if (fewer->_Faces.Size() == 0)
    return nullptr;
  for (const MoxSobFace* face : fewer->_Faces) {
    if (face == nullptr || other->_Faces.Locate(face, 1) == 0)
      continue;
    const int n = face->GetNbEdges();
    if (n <= kSmallFace) {
      for (int i = 1; i <= n; ++i)
        if (Joins(face->GetEdge(i), iA, iB))
          return face->GetEdge(i);
      continue;
    }
    // A long face: only its two edges at one end can join the pair.
    const int p = face->GetVertexPosition(fewer);
    MoxSobEdge* after = face->GetEdge(p);
    MoxSobEdge* before = face->GetEdge(p == 1 ? n : p - 1);
    if (after != nullptr && Joins(after, iA, iB))
      return after;
    if (before != nullptr && Joins(before, iA, iB))
      return before;
  }
  return nullptr;
}

int MoxSobMesh::CornerPosition(const MoxSobFace* iFace, const MoxSobVertex* iVertex)
{
  std::unordered_map<const MoxSobVertex*, int>& table = _CornerPositions[iFace->GetId()];
  const int n = iFace->GetNbEdges();
  if (table.empty()) {
    table.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i)
      table.emplace(iFace->IsAlive() ? iFace->_EdgeList[i]->GetStartVertex(iFace) : iFace->GetCornerFromCycle(i), i);
  }
  auto found = table.find(iVertex);
  return found == table.end() ? 0 : found->second;
}

MoxSobEdge* MoxSobMesh::NewEdge(MoxSobVertex* iStart, MoxSobVertex* iEnd)
{
  if (iStart == nullptr || iEnd == nullptr || iStart == iEnd || !iStart->IsAlive() ||
      !iEnd->IsAlive() || iStart->GetMesh() != this || iEnd->GetMesh() != this)
    return nullptr;
  if (FindEdge(iStart, iEnd) != nullptr)
    return nullptr;  // the two vertices are already joined
  const int id = static_cast<int>(_EdgeStore.size());
  MoxSobEdge* edge = _EdgeStore.Emplace(MoxSobEdge::Key(), iStart, iEnd);
  if (static_cast<size_t>(id) / 64 >= _FreeBoundaryBits.size())
    _FreeBoundaryBits.push_back(0);
  _Edges.Append(edge);
  FacelessInsert(edge);
  return edge;
}

namespace
{
// Empties a candidate list; a long one (a mass deletion) gives its memory back.
template <class T>
void ReleaseCandidates(std::vector<T*>& ioCandidates)
{
  if (ioCandidates.capacity() > 1024)
    std::vector<T*>().swap(ioCandidates);
  else
    ioCandidates.clear();
}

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
    if (!edge->End(0)->IsAlive() || !edge->End(1)->IsAlive())
      return nullptr;
  }
  if (HasRepeat(edges, n))
    return nullptr;

  // Vertex cycle in the order of the given edges: v1 is the end of edge 1 not shared with edge 2.
  MoxSobEdge* first = edges[0];
  MoxSobEdge* second = edges[1];
  MoxSobVertex* firstStart = first->OwnStart();
  MoxSobVertex* firstEnd = first->OwnEnd();
  const bool startShared = second->GetOtherVertex(firstStart) != nullptr;
  const bool endShared = second->GetOtherVertex(firstEnd) != nullptr;
  if (startShared == endShared)
    return nullptr;  // not consecutive, or two edges joining the same two vertices
  MoxSobVertex* smallCycle[kSmallCycle];
  std::vector<MoxSobVertex*> largeCycle;
  MoxSobVertex** cycle = smallCycle;
  if (n > kSmallCycle) {
    largeCycle.resize(static_cast<size_t>(n));
    cycle = largeCycle.data();
  }
  cycle[0] = endShared ? firstStart : firstEnd;
  cycle[1] = endShared ? firstEnd : firstStart;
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
    const int wanted = edge->End(edge->FaceStartEnd(0)) == cycle[i] ? -1 : 1;
    if (direction != 0 && wanted != direction)
      return nullptr;  // neighbours demand opposite orientations
    direction = wanted;
  }
  if (direction == 0)
    direction = firstStart == cycle[0] ? 1 : -1;

  MoxSobFace* face = _FaceStore.Emplace(MoxSobFace::Key());
  face->_EdgeList.Reserve(n);
  if (direction == 1) {
    for (int i = 0; i < n; ++i)
      face->_EdgeList.Append(edges[i]);
  } else {
    // Reversed: the first edge stays first; the others follow in reverse order.
    face->_EdgeList.Append(edges[0]);
    for (int i = n - 1; i >= 1; --i)
      face->_EdgeList.Append(edges[i]);
    // Corners in the face's order: cycle[1], cycle[0], cycle[n - 1], ..., cycle[2].
    std::swap(cycle[0], cycle[1]);
    std::reverse(cycle + 2, cycle + n);
  }
  MoxSobEdge* const* faceEdges = face->_EdgeList.begin();
  for (int i = 0; i < n; ++i)
    AttachFace(faceEdges[i], face, cycle[i]);
  for (int i = 0; i < n; ++i)
    AddVertexFace(cycle[i], face);
  NoteTwoFaceFans(face, cycle);
  face->SetListPosition(_Faces.Append(face));
  ++_NbAliveFaces;
  return face;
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
  // The list reads only the entries written since it last looked.
  const int null = _Edges.FirstNull();
  if (null == 0)
    return kMoxSobNoNullEntry;
  return null == 1 ? -1 : _Edges[null - 1]->GetId();
}

void MoxSobMesh::DetachFace(MoxSobEdge* iEdge, MoxSobFace* iFace)
{
  int slot = iEdge->_Faces[0] == iFace ? 0 : (iEdge->_Faces[1] == iFace ? 1 : -1);
  if (slot < 0)
    return;
  const int before = iEdge->GetNbFaces();
  if (slot == 0) {
    iEdge->_Faces[0] = iEdge->_Faces[1];
    iEdge->SetFlag(1, MoxSobEdge::kFace0StartIsEnd1, iEdge->FaceStartEnd(1) == 1);
  }
  iEdge->_Faces[1] = nullptr;
  iEdge->SetFlag(1, MoxSobEdge::kFace1StartIsEnd1, false);
  SetFreeBoundaryBit(iEdge, before == 2);
  if (before == 2) {
    ++_NbFreeBoundaryEdges;
    // Left with one face: the edge takes that face's direction.
    iEdge->SetFlag(0, MoxSobEdge::kOwnStartIsEnd1, iEdge->FaceStartEnd(0) == 1);
  } else {
    --_NbFreeBoundaryEdges;
    FacelessInsert(iEdge);
  }
}

void MoxSobMesh::RemoveVertexFace(MoxSobVertex* iVertex, MoxSobFace* iFace)
{
  const int position = iVertex->_Faces.Locate(iFace, 1);
  if (position > 0) {
    const int before = iVertex->_Faces.Size();
    _NbVerticesOffTwoOrFourFaces += OffTwoOrFour(before - 1) - OffTwoOrFour(before);
    iVertex->_Faces.RemovePosition(position);
  }
  iVertex->MarkOrderDirty();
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
  for (int i = 1; i <= face->GetNbEdges(); ++i) {
    // The face is off its edges now: its corners are read off its cycle.
    MoxSobVertex* vertex = face->GetCornerFromCycle(i);
    RemoveVertexFace(vertex, face);
    if (vertex->_Faces.Size() == 0)
      _UpdateCandidateVertices.push_back(vertex);
  }
  const int position = face->ListPosition();
  _Faces.Set(position, nullptr);
  if (_NbNullFaceEntries == 0 || position < _FirstNullFaceEntry)
    _FirstNullFaceEntry = position;
  face->SetListPosition(0);  // dead from here on
  --_NbAliveFaces;
  ++_NbNullFaceEntries;
  return MoxSobDiagOk;
}

bool MoxSobMesh::RemoveFacelessEdge(MoxSobEdge* iEdge)
{
  if (iEdge == nullptr || !iEdge->IsAlive() || iEdge->GetMesh() != this || iEdge->GetNbFaces() != 0)
    return false;
  iEdge->SetFlag(0, MoxSobEdge::kAlive, false);
  FacelessErase(iEdge);
  _Edges.RemovePosition(_Edges.Locate(iEdge, 1));
  return true;
}

bool MoxSobMesh::RemoveFacelessVertex(MoxSobVertex* iVertex)
{
  if (iVertex == nullptr || !iVertex->IsAlive() || iVertex->GetMesh() != this ||
      iVertex->_Faces.Size() != 0)
    return false;
  for (MoxSobEdge* edge : _Edges)
    if (edge->End(0) == iVertex || edge->End(1) == iVertex)
      return false;  // a faceless edge still ends there
  iVertex->ClearFlag(MoxSobVertex::kAlive);
  --_NbVerticesOffTwoOrFourFaces;  // it had no face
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
      iFace->SetListPosition(iPosition);
      return true;
    });
    _NbNullFaceEntries = 0;
    _FirstNullFaceEntry = 0;
  }

  // The edge and vertex lists are in creation order, so the first dropped entry is found by its
  // creation number.
  int firstDroppedEdge = -1;
  auto dropEdge = [&](MoxSobEdge* iEdge) {
    if (iEdge->IsAlive() && iEdge->GetNbFaces() == 0) {
      iEdge->SetFlag(0, MoxSobEdge::kAlive, false);
      const int id = iEdge->GetId();
      if (firstDroppedEdge < 0 || id < firstDroppedEdge)
        firstDroppedEdge = id;
    }
  };
  for (size_t id = _FirstNewEdgeId; id < _EdgeStore.size(); ++id)
    dropEdge(&_EdgeStore[id]);
  for (MoxSobEdge* edge : _UpdateCandidateEdges)
    dropEdge(edge);
  _FirstNewEdgeId = _EdgeStore.size();
  ReleaseCandidates(_UpdateCandidateEdges);
  FacelessClear();  // every faceless edge is dropped now
  if (firstDroppedEdge >= 0) {
    MoxSobEdge* const* first = std::lower_bound(
        _Edges.begin(), _Edges.end(), firstDroppedEdge,
        [](const MoxSobEdge* iEdge, int iId) { return iEdge->GetId() < iId; });
    _Edges.KeepFrom(static_cast<int>(first - _Edges.begin()) + 1,
                    [](MoxSobEdge* iEdge, int) { return iEdge->IsAlive(); });
  }

  int firstDroppedVertex = -1;
  auto dropVertex = [&](MoxSobVertex* iVertex) {
    if (iVertex->IsAlive() && iVertex->_Faces.Size() == 0) {
      iVertex->ClearFlag(MoxSobVertex::kAlive);
      --_NbVerticesOffTwoOrFourFaces;
      const int id = iVertex->GetId();
      if (firstDroppedVertex < 0 || id < firstDroppedVertex)
        firstDroppedVertex = id;
    }
  };
  for (size_t id = _FirstNewVertexId; id < _VertexStore.size(); ++id)
    dropVertex(&_VertexStore[id]);
  for (MoxSobVertex* vertex : _UpdateCandidateVertices)
    dropVertex(vertex);
  _FirstNewVertexId = _VertexStore.size();
  ReleaseCandidates(_UpdateCandidateVertices);
  if (firstDroppedVertex >= 0) {
    MoxSobVertex* const* first = std::lower_bound(
        _Vertices.begin(), _Vertices.end(), firstDroppedVertex,
        [](const MoxSobVertex* iVertex, int iId) { return iVertex->GetId() < iId; });
    _Vertices.KeepFrom(static_cast<int>(first - _Vertices.begin()) + 1,
                       [](MoxSobVertex* iVertex, int) { return iVertex->IsAlive(); });
  }
  // Vertices noted for two-face fans that no longer have one are let go once they outnumber the
  // rest, so the list stays in proportion to the fans there are.
  if (_TwoFaceFanVertices.size() > 2 * _NbTwoFaceFansKept + 64)
    DropStaleTwoFaceFans();
  return MoxSobDiagOk;
}
