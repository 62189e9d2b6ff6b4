// TraceBoundaryChain: walks the free boundary from one free-boundary edge and returns the closed
// chain of free-boundary edges it finds, in walking order, with the vertices the walk passed.
// Preconditions: none beyond a mesh whose vertices list their edges in cyclic order. Reads the
// mesh only. On failure both outputs are empty and the result says why
// (MoxSobDiagNullElement, MoxSobDiagNullVertex, MoxSobDiagNoEdgeList or MoxSobDiagBadBoundary).
#include "MoxSmaMeshExtrapoleCx2.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "MoxSobEdge.h"
#include "MoxSobVertex.h"

namespace
{
// The first walk position (1-based) of every vertex the walk passed, in an open-addressing table
// kept at most half full: the walk asks at every step whether it came back to a vertex.
class WalkPositions
{
public:
  // Records iVertex at iPosition unless it is recorded already.
  void Add(const MoxSobVertex* iVertex, int iPosition)
  {
    if (2 * (_Count + 1) > _Slots.size())
      Rehash(_Slots.empty() ? 256 : 2 * _Slots.size());
    Slot& slot = Probe(iVertex);
    if (slot.position == 0) {
      slot = Slot{iVertex, iPosition};
      ++_Count;
    }
  }
  // The recorded position of iVertex, 0 when it was not passed.
  int Find(const MoxSobVertex* iVertex) const { return _Slots.empty() ? 0 : Probe(iVertex).position; }

private:
  struct Slot
  {
    const MoxSobVertex* vertex;
    int position;  // 0 for an empty slot
  };
  Slot& Probe(const MoxSobVertex* iVertex) const
  {
    const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(iVertex));
    const size_t mask = _Slots.size() - 1;
    for (size_t h = static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & mask;; h = (h + 1) & mask) {
      Slot& slot = _Slots[h];
      if (slot.position == 0 || slot.vertex == iVertex)
        return slot;
    }
  }
  void Rehash(size_t iSize)
  {
    std::vector<Slot> old(iSize, Slot{nullptr, 0});
    old.swap(_Slots);
    for (const Slot& slot : old)
      if (slot.position != 0)
        Probe(slot.vertex) = slot;
  }
  mutable std::vector<Slot> _Slots;
  size_t _Count = 0;
};
}  // namespace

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
  WalkPositions positions;
  chain.Append(iStart);
  visited.Append(start);
  positions.Add(start, 1);

  MoxSobVertex* current = end;
  MoxSobEdge* incoming = iStart;
  int closing = 0;
  while (closing == 0) {
    if (current == nullptr)
      return MoxSobDiagNullVertex;
    positions.Add(current, visited.Append(current));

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
    closing = positions.Find(far);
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
