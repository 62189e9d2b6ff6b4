// MoxIdMap: a map from element ids (non-negative ints) to non-zero ints in one flat
// open-addressing table (linear probing, power-of-two size, at most half full). It holds as many
// slots as it has entries, not as the mesh has elements, and no node per entry: inserting,
// finding and clearing allocate only when the table grows.
// Preconditions: ids are >= 0. A value of 0 reads as no value (Get answers 0 for an id not in
// the map). Failure: a table that cannot grow throws std::bad_alloc, as a standard container would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MoxIdMap
{
public:
  // The value of iId, 0 when iId has none.
  int Get(int iId) const
  {
    if (_Count == 0)
      return 0;
    for (size_t slot = SlotOf(iId);; slot = (slot + 1) & _Mask) {
      const Entry& entry = _Slots[slot];
      if (entry.id == iId)
        return entry.value;
      if (entry.id == kEmpty)
        return 0;
    }
  }
  bool Contains(int iId) const { return Get(iId) != 0; }

  // Gives iId the value iValue, replacing the one it had.
  void Set(int iId, int iValue)
  {
    if (2 * (_Count + 1) > _Slots.size())
      Grow();
    for (size_t slot = SlotOf(iId);; slot = (slot + 1) & _Mask) {
      Entry& entry = _Slots[slot];
      if (entry.id == iId) {
        entry.value = iValue;
        return;
      }
      if (entry.id == kEmpty) {
        entry = {iId, iValue};
        ++_Count;
        return;
      }
    }
  }

  size_t Size() const { return _Count; }
  // Empties the map and gives its table back.
  void Clear()
  {
    std::vector<Entry>().swap(_Slots);
    _Mask = 0;
    _Count = 0;
  }

private:
  struct Entry
  {
    int id;
    int value;
  };
  static constexpr int kEmpty = -1;

  size_t SlotOf(int iId) const
  {
    // Ids of neighbouring elements are close: a multiplicative hash spreads them over the table.
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(iId)) * 0x9E3779B97F4A7C15ull) >> 32) &
           _Mask;
  }
  void Grow()
  {
    std::vector<Entry> old;
    old.swap(_Slots);
    const size_t size = old.empty() ? 64 : 2 * old.size();
    _Slots.assign(size, Entry{kEmpty, 0});
    _Mask = size - 1;
    for (const Entry& entry : old)
      if (entry.id != kEmpty)
        for (size_t slot = SlotOf(entry.id);; slot = (slot + 1) & _Mask)
          if (_Slots[slot].id == kEmpty) {
            _Slots[slot] = entry;
            break;
          }
  }

  std::vector<Entry> _Slots;
  size_t _Mask = 0;
  size_t _Count = 0;
};
