// MoxListPtr<T>: an ordered, 1-based list of element pointers that never owns what it points to.
// Up to four entries live inside the list object itself (a list is five pointers in all), so
// the short lists of faces and vertices (corner edges, incident faces and edges) allocate
// nothing; past four, the capacity is kept at the head of the heap block. The list's last four
// bytes are a tag that belongs to whoever holds the list (mesh elements keep their flags there,
// so a vertex takes one cache line). Locate is amortised O(1):
// past a small size the list keeps an open-addressing hash index from element to its first
// position, extended on Append and rebuilt lazily after any other change. FirstNull is amortised
// O(1) on lists that mostly grow: a list on the heap remembers how many of its leading entries
// are known not to be null, so only entries written since the last call are read.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

template <class T>
class MoxListPtr
{
public:
  // Compares two entries; 0 means equal. A null comparator compares the pointers themselves.
  typedef int (*Comparator)(const T*, const T*);

  explicit MoxListPtr(int iInitialCapacity = 0)
  {
    if (iInitialCapacity > kInline)
      Grow(iInitialCapacity);
  }
  MoxListPtr(const MoxListPtr& iOther) { CopyFrom(iOther); }
  MoxListPtr& operator=(const MoxListPtr& iOther)
  {
    if (this != &iOther) {
      SetCount(0);
      InvalidateIndex();
      CopyFrom(iOther);
    }
    return *this;
  }
  MoxListPtr(MoxListPtr&& iOther) noexcept { StealFrom(iOther); }
  MoxListPtr& operator=(MoxListPtr&& iOther) noexcept
  {
    if (this != &iOther) {
      Release();
      StealFrom(iOther);
    }
    return *this;
  }
  ~MoxListPtr() { Release(); }

  int Size() const { return static_cast<int>(_Size & kCountMask); }

  // The holder's four bytes: never read or changed by the list; copies and moves leave each
  // list's own tag as it was (a new list's is 0).
  uint32_t Tag() const { return _Tag; }
  void SetTag(uint32_t iTag) { _Tag = iTag; }

  // Entry i (1-based); null outside 1..Size().
  T* operator[](int i) const
  {
    assert(i >= 1 && i <= Size() && "MoxListPtr index out of range");
    if (i < 1 || i > Size())
      return nullptr;
    return Data()[i - 1];
  }

  // Replaces entry i (1-based); returns 0 when i is out of range.
  int Set(int i, T* iElement)
  {
    if (i < 1 || i > Size())
      return 0;
    Data()[i - 1] = iElement;
    InvalidateIndex();
    if (iElement == nullptr && !IsInline() && i - 1 < _Inline.heap.nonNull)
      _Inline.heap.nonNull = i - 1;
    return 1;
  }

  // Appends one entry (a null entry is legal); returns the new size.
  int Append(T* iElement)
  {
    // Room inline (fewer than kInline entries, so not on the heap): no capacity, run or index.
    if (_Size < static_cast<uint32_t>(kInline)) {
      _Inline.items[_Size] = iElement;
      return static_cast<int>(++_Size);
    }
    const int size = Size();
    if (size == Capacity())
      Grow(size * 2);
    Data()[size] = iElement;
    ++_Size;
    // A list that only grows keeps its run without null current, so FirstNull reads nothing.
    if (!IsInline() && _Inline.heap.nonNull == size && iElement != nullptr)
      ++_Inline.heap.nonNull;
    Index* index = GetIndex();
    if (index != nullptr && index->valid)
      index->Insert(iElement, size + 1);
    return size + 1;
  }

  // Replaces the entries with the iCount entries at iItems (which must not be this list's).
  void Assign(T* const* iItems, int iCount)
  {
    if (iCount > Capacity())
      Grow(iCount);
    T** data = Data();
    if (iCount <= kInline) {
      // A face's few corner edges: copied by hand, not through a call.
      for (int k = 0; k < iCount; ++k)
        data[k] = iItems[k];
    } else {
      std::memcpy(data, iItems, static_cast<size_t>(iCount) * sizeof(T*));
    }
    SetCount(iCount);
    InvalidateIndex();
    if (!IsInline())
      _Inline.heap.nonNull = 0;
  }

  // Appends every entry of iOther, in order; returns the new size.
  int Append(const MoxListPtr& iOther)
  {
    const int count = iOther.Size();
    const int first = Size();
    if (count == 0)
      return first;
    if (first + count > Capacity()) {
      int capacity = Capacity();
      while (capacity < first + count)
        capacity *= 2;
      Grow(capacity);  // iOther may be this list: its entries move along
    }
    const T* const* source = iOther.Data();
    T** data = Data();
    for (int k = 0; k < count; ++k)
      data[first + k] = const_cast<T*>(source[k]);
    SetCount(first + count);
    if (!IsInline() && _Inline.heap.nonNull == first)
      while (_Inline.heap.nonNull < first + count && data[_Inline.heap.nonNull] != nullptr)
        ++_Inline.heap.nonNull;
    Index* index = GetIndex();
    if (index != nullptr && index->valid)
      for (int k = first; k < first + count; ++k)
        index->Insert(data[k], k + 1);
    return first + count;
  }

  // First position >= iFrom holding iElement, or 0.
  int Locate(const T* iElement, int iFrom = 1) const
  {
    if (iFrom < 1)
      iFrom = 1;
    const int n = Size();
    T* const* data = Data();
    if (n <= kIndexThreshold) {
      for (int i = iFrom; i <= n; ++i)
        if (data[i - 1] == iElement)
          return i;
      return 0;
    }
    const int first = EnsureIndex()->Find(iElement);
    if (first == 0)
      return 0;
    if (first >= iFrom)
      return first;
    for (int i = iFrom; i <= n; ++i)
      if (data[i - 1] == iElement)
        return i;
    return 0;
  }

  // Position (1-based) of the first null entry, 0 when there is none. Reads only the entries
  // past the leading run already known to hold no null.
  int FirstNull() const
  {
    T* const* data = Data();
    int from = 0;
    const int size = Size();
    if (!IsInline())
      from = std::min(_Inline.heap.nonNull, size);
    while (from < size && data[from] != nullptr)
      ++from;
    if (!IsInline())
      const_cast<MoxListPtr*>(this)->_Inline.heap.nonNull = from;
    return from < size ? from + 1 : 0;
  }

  // Empties the list. The value of iMemoryHandling is accepted for every caller: the elements
  // pointed to are never freed, whatever it is.
  void RemoveAll(int iMemoryHandling = 1)
  {
    (void)iMemoryHandling;
    Index* index = GetIndex();
    if (index != nullptr) {
      if (index->valid && static_cast<size_t>(Size()) * 4 < index->slots.size())
        index->ClearKeys(Data(), Size());
      else
        index->Clear();
    }
    if (!IsInline())
      _Inline.heap.nonNull = 0;
    SetCount(0);
  }

  // Removes entry i (1-based), keeping the order of the others; returns 0 when out of range.
  int RemovePosition(int i)
  {
    const int size = Size();
    if (i < 1 || i > size)
      return 0;
    T** data = Data();
    std::memmove(data + (i - 1), data + i, static_cast<size_t>(size - i) * sizeof(T*));
    SetCount(size - 1);
    InvalidateIndex();
    if (!IsInline() && i - 1 < _Inline.heap.nonNull)
      --_Inline.heap.nonNull;
    return 1;
  }

  // Keeps the first occurrence of every entry, in order (a null entry counts as a value too).
  void RemoveDuplicates(Comparator iCompare = nullptr)
  {
    const int size = Size();
    if (size == 0)
      return;
    T** data = Data();
    int kept = 0;
    if (iCompare == nullptr) {
      if (size <= kIndexThreshold) {
        for (int k = 0; k < size; ++k) {
          bool found = false;
          for (int j = 0; j < kept; ++j)
            if (data[j] == data[k]) {
              found = true;
              break;
            }
          if (!found)
            data[kept++] = data[k];
        }
      } else {
        Index seen;
        seen.Reserve(size);
        for (int k = 0; k < size; ++k)
          if (seen.Insert(data[k], k + 1))
            data[kept++] = data[k];
      }
    } else {
      for (int k = 0; k < size; ++k) {
        bool found = false;
        for (int j = 0; j < kept; ++j)
          if (iCompare(data[j], data[k]) == 0) {
            found = true;
            break;
          }
        if (!found)
          data[kept++] = data[k];
      }
    }
    SetCount(kept);
    InvalidateIndex();
    if (!IsInline())
      _Inline.heap.nonNull = 0;
  }

  // Drops, from position iFrom on, every entry for which iKeep(entry, position) is false, keeping
  // the order; position is where the entry stays when kept. Entries before iFrom stay untouched.
  template <class Keep>
  void KeepFrom(int iFrom, const Keep& iKeep)
  {
    if (iFrom < 1)
      iFrom = 1;
    const int size = Size();
    if (iFrom > size)
      return;
    T** data = Data();
    int kept = iFrom - 1;
    // The kept entries of the leading run without null stay a leading run without null.
    const int nonNull = IsInline() ? 0 : _Inline.heap.nonNull;
    int keptNonNull = std::min(nonNull, kept);
    for (int k = iFrom - 1; k < size; ++k)
      if (iKeep(data[k], kept + 1)) {
        data[kept++] = data[k];
        if (k < nonNull)
          ++keptNonNull;
      }
    SetCount(kept);
    InvalidateIndex();
    if (!IsInline())
      _Inline.heap.nonNull = keptNonNull;
  }

  void Reserve(int iCapacity)
  {
    if (iCapacity > Capacity())
      Grow(iCapacity);
  }
  // Entries the list holds room for (at least Size()).
  int GetCapacity() const { return Capacity(); }

  // Read-only iteration over the entries, for range-for loops.
  T* const* begin() const { return Data(); }
  T* const* end() const { return Data() + Size(); }

private:
  static const int kIndexThreshold = 16;
  static const int kInline = 4;
  // _Size holds the count in its low 31 bits and whether the entries are on the heap in the top.
  static const uint32_t kOnHeap = 0x80000000u;
  static const uint32_t kCountMask = 0x7fffffffu;
  // A heap block starts with its capacity; the entries follow (8-byte aligned).
  static const size_t kHeapHeader = sizeof(size_t);

  // Open-addressing hash table from element to its first position (0 marks an empty slot).
  struct Index
  {
    struct Slot
    {
      const T* key;
      int position;
    };
    std::vector<Slot> slots;
    size_t mask = 0;
    int count = 0;
    bool valid = false;

    static size_t Hash(const T* iKey)
    {
      const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(iKey));
      return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20);
    }
    void Reserve(int iCount)
    {
      size_t size = 16;
      while (size < static_cast<size_t>(iCount) * 2)
        size *= 2;
      if (size <= slots.size() && count == 0)
        return;
      slots.assign(size, Slot{nullptr, 0});
      mask = size - 1;
      count = 0;
    }
    void Clear()
    {
      if (count > 0)
        for (Slot& slot : slots)
          slot.position = 0;
      count = 0;
      valid = true;
    }
    // Empties a valid index by its keys (the list's entries) instead of every slot: a long
    // list's index stays cheap to clear once the list is reused for a few entries.
    void ClearKeys(T* const* iKeys, int iCount)
    {
      std::vector<size_t> occupied;
      occupied.reserve(static_cast<size_t>(iCount));
      for (int k = 0; k < iCount; ++k)
        for (size_t h = Hash(iKeys[k]) & mask;; h = (h + 1) & mask) {
          if (slots[h].position == 0)
            break;
          if (slots[h].key == iKeys[k]) {
            occupied.push_back(h);
            break;
          }
        }
      for (size_t h : occupied)
        slots[h].position = 0;
      count = 0;
      valid = true;
    }
    // Adds the key with its position unless present; true when added.
    bool Insert(const T* iKey, int iPosition)
    {
      if (slots.empty() || static_cast<size_t>(count + 1) * 2 > slots.size())
        Rehash(slots.empty() ? 16 : slots.size() * 2);
      for (size_t h = Hash(iKey) & mask;; h = (h + 1) & mask) {
        Slot& slot = slots[h];
        if (slot.position == 0) {
          slot.key = iKey;
          slot.position = iPosition;
          ++count;
          return true;
        }
        if (slot.key == iKey)
          return false;
      }
    }
    int Find(const T* iKey) const
    {
      if (count == 0)
        return 0;
      for (size_t h = Hash(iKey) & mask;; h = (h + 1) & mask) {
        const Slot& slot = slots[h];
        if (slot.position == 0)
          return 0;
        if (slot.key == iKey)
          return slot.position;
      }
    }
    void Rehash(size_t iSize)
    {
      std::vector<Slot> old;
      old.swap(slots);
      slots.assign(iSize, Slot{nullptr, 0});
      mask = iSize - 1;
      count = 0;
      for (const Slot& slot : old)
        if (slot.position != 0)
          Insert(slot.key, slot.position);
    }
  };

  bool IsInline() const { return (_Size & kOnHeap) == 0; }
  void SetCount(int iCount) { _Size = (_Size & kOnHeap) | static_cast<uint32_t>(iCount); }
  int Capacity() const
  {
    return IsInline() ? kInline : static_cast<int>(reinterpret_cast<const size_t*>(_Inline.heap.data)[-1]);
  }
  T** Data() { return IsInline() ? _Inline.items : _Inline.heap.data; }
  T* const* Data() const { return IsInline() ? _Inline.items : _Inline.heap.data; }
  // The index lives in the inline area's place once the entries are on the heap.
  Index* GetIndex() const { return IsInline() ? nullptr : _Inline.heap.index; }

  void InvalidateIndex()
  {
    Index* index = GetIndex();
    if (index != nullptr)
      index->valid = false;
  }

  const Index* EnsureIndex() const
  {
    // Only lists longer than the threshold get here, and those are on the heap.
    Index*& index = const_cast<MoxListPtr*>(this)->_Inline.heap.index;
    if (index == nullptr)
      index = new Index();
    else if (index->valid)
      return index;
    const int size = Size();
    index->Reserve(size);
    index->Clear();
    T* const* data = Data();
    for (int i = 0; i < size; ++i)
      index->Insert(data[i], i + 1);
    index->valid = true;
    return index;
  }

  // Heap entries are grown with realloc: a long list (the mesh's own) then grows in place or by
  // remapping its pages, without a second copy resident beside the first.
  void Grow(int iCapacity)
  {
    if (iCapacity <= Capacity())
      return;
    const size_t bytes = kHeapHeader + static_cast<size_t>(iCapacity) * sizeof(T*);
    if (IsInline()) {
      char* block = static_cast<char*>(std::malloc(bytes));
      if (block == nullptr)
        throw std::bad_alloc();
      T** data = reinterpret_cast<T**>(block + kHeapHeader);
      int nonNull = 0;
      while (nonNull < Size() && _Inline.items[nonNull] != nullptr)
        ++nonNull;
      if (Size() > 0)
        std::memcpy(data, _Inline.items, static_cast<size_t>(Size()) * sizeof(T*));
      _Inline.heap.index = nullptr;
      _Inline.heap.nonNull = nonNull;
      _Inline.heap.data = data;
      _Size |= kOnHeap;
    } else {
      char* block = static_cast<char*>(std::realloc(HeapBlock(), bytes));
      if (block == nullptr)
        throw std::bad_alloc();
      _Inline.heap.data = reinterpret_cast<T**>(block + kHeapHeader);
    }
    reinterpret_cast<size_t*>(_Inline.heap.data)[-1] = static_cast<size_t>(iCapacity);
  }

  void* HeapBlock() const { return reinterpret_cast<char*>(_Inline.heap.data) - kHeapHeader; }

  void CopyFrom(const MoxListPtr& iOther)
  {
    const int size = iOther.Size();
    if (size > Capacity())
      Grow(size);
    if (size > 0)
      std::memcpy(Data(), iOther.Data(), static_cast<size_t>(size) * sizeof(T*));
    SetCount(size);
    if (!IsInline())
      _Inline.heap.nonNull = 0;
  }

  // Frees the heap entries; the list is then empty and inline (its tag kept).
  void Release()
  {
    if (!IsInline()) {
      delete _Inline.heap.index;
      std::free(HeapBlock());
    }
    _Size = 0;
  }

  // Takes over iOther's entries (and index); iOther is left empty. The tags stay where they are.
  void StealFrom(MoxListPtr& iOther)
  {
    _Inline = iOther._Inline;
    _Size = iOther._Size;
    iOther._Size = 0;
  }

  // While the capacity is the inline one, the entries themselves; past it, the heap array, the
  // hash index (null until first needed) and the length of the leading run of entries known not
  // to be null (FirstNull reads on from there).
  union InlineArea
  {
    T* items[kInline];
    struct
    {
      T** data;
      Index* index;
      int nonNull;
    } heap;
  };

  InlineArea _Inline;
  uint32_t _Size = 0;  // the count, and kOnHeap
  uint32_t _Tag = 0;
};

class MoxSobFace;
class MoxSobEdge;
class MoxSobVertex;
typedef MoxListPtr<MoxSobFace> MoxListPtrMoxSobFace;
typedef MoxListPtr<MoxSobEdge> MoxListPtrMoxSobEdge;
typedef MoxListPtr<MoxSobVertex> MoxListPtrMoxSobVertex;
