// The mesh's table of faceless edges, by the pair of vertices they join: lets FindEdge (and so
// CreateEdge's refusal of a second edge between two joined vertices) see an edge that bounds no
// face yet. Open addressing with linear probing over edge creation numbers (4 bytes a slot,
// at most half full), the pair read off the edge itself; erasing shifts the entries after it
// back, so no tombstones build up. Update() drops every faceless edge and empties the table.
#include "MoxSobMesh.h"

namespace
{
const uint32_t kEmptySlot = 0xffffffffu;

// Home slot of a pair: four slots per vertex creation number of the smaller end, so edges made
// in vertex order (a mesh built edges first) fill and empty the table in order, cache-friendly;
// the larger end picks among the four.
size_t PairHash(const MoxSobVertex* iA, const MoxSobVertex* iB)
{
  size_t a = static_cast<uint32_t>(iA->GetId());
  size_t b = static_cast<uint32_t>(iB->GetId());
  if (a > b)
    std::swap(a, b);
  return 4 * a + (b & 3);
}
}  // namespace

size_t MoxSobMesh::FacelessSlotOf(const MoxSobEdge* iEdge) const
{
  return PairHash(iEdge->End(0), iEdge->End(1)) & (_FacelessSlots.size() - 1);
}

void MoxSobMesh::FacelessInsert(MoxSobEdge* iEdge)
{
  if (2 * (_NbFacelessEdges + 1) > _FacelessSlots.size()) {
    // Grow to twice the size (16 slots at first) and place every entry again.
    std::vector<uint32_t> old;
    old.swap(_FacelessSlots);
    _FacelessSlots.assign(old.empty() ? 16 : 2 * old.size(), kEmptySlot);
    _NbFacelessEdges = 0;
    for (uint32_t id : old)
      if (id != kEmptySlot)
        FacelessInsert(&_EdgeStore[id]);
  }
  const size_t mask = _FacelessSlots.size() - 1;
  size_t slot = FacelessSlotOf(iEdge);
  while (_FacelessSlots[slot] != kEmptySlot)
    slot = (slot + 1) & mask;
  _FacelessSlots[slot] = static_cast<uint32_t>(iEdge->GetId());
  ++_NbFacelessEdges;
}

void MoxSobMesh::FacelessErase(const MoxSobEdge* iEdge)
{
  if (_NbFacelessEdges == 0)
    return;
  const size_t mask = _FacelessSlots.size() - 1;
  const uint32_t id = static_cast<uint32_t>(iEdge->GetId());
  size_t slot = FacelessSlotOf(iEdge);
  while (_FacelessSlots[slot] != id) {
    if (_FacelessSlots[slot] == kEmptySlot)
      return;
    slot = (slot + 1) & mask;
  }
  // Backward shift: each later entry of the probe run moves into the hole when its home slot
  // does not lie cyclically between the hole and its own slot.
  size_t hole = slot;
  for (size_t next = (hole + 1) & mask; _FacelessSlots[next] != kEmptySlot; next = (next + 1) & mask) {
    const size_t home = FacelessSlotOf(&_EdgeStore[_FacelessSlots[next]]);
    const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (stays)
      continue;
    _FacelessSlots[hole] = _FacelessSlots[next];
    hole = next;
  }
  _FacelessSlots[hole] = kEmptySlot;
  --_NbFacelessEdges;
}

MoxSobEdge* MoxSobMesh::FacelessFind(const MoxSobVertex* iA, const MoxSobVertex* iB) const
{
  if (_NbFacelessEdges == 0)
    return nullptr;
  const size_t mask = _FacelessSlots.size() - 1;
  for (size_t slot = PairHash(iA, iB) & mask; _FacelessSlots[slot] != kEmptySlot; slot = (slot + 1) & mask) {
    MoxSobEdge* edge = &_EdgeStore[_FacelessSlots[slot]];
    if (edge->GetOtherVertex(iA) == iB)
      return edge;
  }
  return nullptr;
}

void MoxSobMesh::FacelessClear()
{
  if (_FacelessSlots.size() > 4096)
    std::vector<uint32_t>().swap(_FacelessSlots);
  else if (_NbFacelessEdges > 0)
    std::fill(_FacelessSlots.begin(), _FacelessSlots.end(), kEmptySlot);
  _NbFacelessEdges = 0;
}
