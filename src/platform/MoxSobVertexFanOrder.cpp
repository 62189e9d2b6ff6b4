// The vertex's ordered edge list, made on first request and rebuilt lazily from its faces.
// Rotation: from a face f at the vertex to the face across f's outgoing edge (the face edge that
// starts at the vertex); in that face the same edge is the incoming one, since neighbours run a
// shared edge in opposite directions. A fan lists the outgoing edge of each face in rotation
// order; an open fan starts at the face whose incoming edge is free and ends with that incoming
// free-boundary edge, so each fan ends with its outgoing and then its incoming boundary edge.
// The usual vertex (a few faces) is ordered on the stack, without allocating.
#include <deque>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "MoxSobMesh.h"

MoxListPtrMoxSobEdge* MoxSobVertex::OrderedEdges() const
{
  const uint32_t number = Flags() >> kListNumberShift;
  return number == 0 ? nullptr : &GetMesh()->_OrderedEdgeLists[number - 1];
}

MoxListPtrMoxSobEdge* MoxSobVertex::EnsureFanOrder() const
{
  MoxListPtrMoxSobEdge* edges = OrderedEdges();
  if (edges == nullptr) {
    // The mesh keeps every vertex's list (a deque: lists never move) until it is destroyed.
    std::deque<MoxListPtrMoxSobEdge>& lists = GetMesh()->_OrderedEdgeLists;
    if (lists.size() >= (size_t(1) << (32 - kListNumberShift)) - 1)
      throw std::length_error("too many vertices with an ordered edge list");
    lists.emplace_back();
    edges = &lists.back();
    SetFlags((static_cast<uint32_t>(lists.size()) << kListNumberShift) | (Flags() & kAlive) | kOrderDirty);
  }
  if (IsOrderDirty())
    RecomputeFanOrder();
  return edges;
}

namespace
{
struct FaceAtVertex
{
  MoxSobFace* face;
  MoxSobEdge* in;   // face edge that ends at the vertex
  MoxSobEdge* out;  // face edge that starts at the vertex
};

// Lists the fans of the faces[0..nbFaces) of a vertex into oEdges. iPrevious(k) and iNext(k)
// give the index of the face across face k's incoming and outgoing edge, or -1.
template <class Previous, class Next>
void OrderFans(FaceAtVertex* iFaces, bool* ioListed, int iNbFaces, const Previous& iPrevious,
               const Next& iNext, MoxListPtrMoxSobEdge& oEdges)
{
  for (int k = 0; k < iNbFaces; ++k) {
    if (ioListed[k])
      continue;
    // Walk back to the start of the fan (the face whose incoming edge is free), or round to k.
    int start = k;
    for (int steps = 0; steps < iNbFaces; ++steps) {
      const int previous = iPrevious(start);
      if (previous < 0 || previous == k)
        break;
      start = previous;
    }
    int current = start;
    bool open = false;
    for (int steps = 0; steps < iNbFaces; ++steps) {
      const FaceAtVertex& at = iFaces[current];
      ioListed[current] = true;
      oEdges.Append(at.out);
      const int next = iNext(current);
      if (next < 0) {
        open = true;
        break;
      }
      if (next == start || ioListed[next])
        break;
      current = next;
    }
    if (open)
      oEdges.Append(iFaces[start].in);
  }
}

// The face edges that end at and start from iVertex in iFace.
FaceAtVertex AtVertex(MoxSobFace* iFace, const MoxSobVertex* iVertex)
{
  const int n = iFace->GetNbEdges();
  int position = 0;  // as GetVertexPosition, scanned here without a call on a small face
  if (n > kMoxSobManyCorners)
    position = iFace->GetVertexPosition(iVertex);
  else
    for (int i = 1; i <= n; ++i)
      if (iFace->GetVertex(i) == iVertex) {
        position = i;
        break;
      }
  return {iFace, iFace->GetEdge(position == 1 ? n : position - 1), iFace->GetEdge(position)};
}

// Up to this many faces the work arrays live on the stack and faces are found by a scan; a
// vertex with more (the centre of a large fan) uses a hash map.
const int kSmallFan = 16;
}  // namespace

void MoxSobVertex::RecomputeFanOrder() const
{
  SetFlags(Flags() & ~kOrderDirty);
  MoxListPtrMoxSobEdge& ordered = *OrderedEdges();
  ordered.RemoveAll(1);
  const int nbFaces = _Faces.Size();
  if (nbFaces == 0)
    return;
  if (nbFaces <= kSmallFan) {
    FaceAtVertex faces[kSmallFan];
    bool listed[kSmallFan];
    int filled = 0;
    for (MoxSobFace* face : _Faces) {
      faces[filled] = AtVertex(face, this);
      listed[filled] = false;
      ++filled;
    }
    // The face across an edge of face k is the other face at the vertex that has the edge,
    // which it runs the other way: the face whose outgoing edge is k's incoming one, and the
    // reverse. Matching the edges kept here spares a visit to every edge.
    auto previous = [&](int k) -> int {
      MoxSobEdge* in = faces[k].in;
      for (int j = 0; j < nbFaces; ++j)
        if (faces[j].out == in && j != k)
          return j;
      return -1;
    };
    auto next = [&](int k) -> int {
      MoxSobEdge* out = faces[k].out;
      for (int j = 0; j < nbFaces; ++j)
        if (faces[j].in == out && j != k)
          return j;
      return -1;
    };
    OrderFans(faces, listed, nbFaces, previous, next, ordered);
    return;
  }
  std::vector<FaceAtVertex> faces;
  faces.reserve(static_cast<size_t>(nbFaces));
  std::unique_ptr<bool[]> listed(new bool[static_cast<size_t>(nbFaces)]());
  std::unordered_map<const MoxSobFace*, int> index;
  index.reserve(static_cast<size_t>(nbFaces));
  for (MoxSobFace* face : _Faces) {
    index.emplace(face, static_cast<int>(faces.size()));  // the first occurrence, as a scan
    faces.push_back(AtVertex(face, this));
  }
  auto indexOf = [&](const MoxSobFace* iFace) -> int {
    if (iFace == nullptr)
      return -1;
    auto it = index.find(iFace);
    return it == index.end() ? -1 : it->second;
  };
  auto previous = [&](int k) { return indexOf(faces[k].in->GetOtherFace(faces[k].face)); };
  auto next = [&](int k) { return indexOf(faces[k].out->GetOtherFace(faces[k].face)); };
  OrderFans(faces.data(), listed.get(), nbFaces, previous, next, ordered);
}

int MoxSobVertex::GetValence() const
{
  const MoxListPtrMoxSobEdge* ordered = OrderedEdges();
  if (ordered != nullptr && !IsOrderDirty())
    return ordered->Size();
  const int nbFaces = _Faces.Size();
  if (nbFaces > kSmallFan)
    return EnsureFanOrder()->Size();
  // The ordered list holds each corner edge of the vertex's faces once, so counting the distinct
  // corner edges gives its size without ordering the fans (the order stays to be made when asked).
  const MoxSobEdge* seen[2 * kSmallFan];
  int count = 0;
  for (MoxSobFace* face : _Faces) {
    const FaceAtVertex at = AtVertex(face, this);
    for (const MoxSobEdge* edge : {at.in, at.out}) {
      bool known = false;
      for (int k = 0; k < count && !known; ++k)
        known = seen[k] == edge;
      if (!known)
        seen[count++] = edge;
    }
  }
  return count;
}

int MoxSobVertex::GetEdges(MoxListPtrMoxSobEdge*& oEdges) const
{
  oEdges = EnsureFanOrder();
  return oEdges->Size();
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
