// MoxListPtr<T>: an ordered, 1-based list of element pointers that never owns what it points to.
// Locate is amortised O(1): past a small size the list keeps a hash index from element to its
// first position, extended on Append and rebuilt lazily after any other change.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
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
    if (iInitialCapacity > 0)
      _Items.reserve(static_cast<size_t>(iInitialCapacity));
  }
  MoxListPtr(const MoxListPtr& iOther) : _Items(iOther._Items) {}
  MoxListPtr& operator=(const MoxListPtr& iOther)
  {
    if (this != &iOther) {
      _Items = iOther._Items;
      InvalidateIndex();
    }
    return *this;
  }
  MoxListPtr(MoxListPtr&&) noexcept = default;
  MoxListPtr& operator=(MoxListPtr&&) noexcept = default;

  int Size() const { return static_cast<int>(_Items.size()); }

  // Entry i (1-based); null outside 1..Size().
  T* operator[](int i) const
  {
    assert(i >= 1 && i <= Size() && "MoxListPtr index out of range");
    if (i < 1 || i > Size())
      return nullptr;
    return _Items[static_cast<size_t>(i - 1)];
  }

  // Replaces entry i (1-based); returns 0 when i is out of range.
  int Set(int i, T* iElement)
  {
    if (i < 1 || i > Size())
      return 0;
    _Items[static_cast<size_t>(i - 1)] = iElement;
    InvalidateIndex();
    return 1;
  }

  // Appends one entry (a null entry is legal); returns the new size.
  int Append(T* iElement)
  {
    _Items.push_back(iElement);
    if (_Index && _IndexValid)
      _Index->emplace(iElement, Size());
    return Size();
  }

  // Appends every entry of iOther, in order; returns the new size.
  int Append(const MoxListPtr& iOther)
  {
    if (&iOther == this) {
      std::vector<T*> copy(_Items);
      for (T* element : copy)
        Append(element);
    } else {
      _Items.reserve(_Items.size() + iOther._Items.size());
      for (T* element : iOther._Items)
        Append(element);
    }
    return Size();
  }

  // First position >= iFrom holding iElement, or 0.
  int Locate(const T* iElement, int iFrom = 1) const
  {
    if (iFrom < 1)
      iFrom = 1;
    const int n = Size();
    if (n <= kIndexThreshold) {
      for (int i = iFrom; i <= n; ++i)
        if (_Items[static_cast<size_t>(i - 1)] == iElement)
          return i;
      return 0;
    }
    EnsureIndex();
    auto it = _Index->find(const_cast<T*>(iElement));
    if (it == _Index->end())
      return 0;
    if (it->second >= iFrom)
      return it->second;
    for (int i = iFrom; i <= n; ++i)
      if (_Items[static_cast<size_t>(i - 1)] == iElement)
        return i;
    return 0;
  }

  // Empties the list. The value of iMemoryHandling is accepted for every caller: the elements
  // pointed to are never freed, whatever it is.
  void RemoveAll(int iMemoryHandling = 1)
  {
    (void)iMemoryHandling;
    _Items.clear();
    if (_Index)
      _Index->clear();
    _IndexValid = true;
  }

  // Removes entry i (1-based), keeping the order of the others; returns 0 when out of range.
  int RemovePosition(int i)
  {
    if (i < 1 || i > Size())
      return 0;
    _Items.erase(_Items.begin() + (i - 1));
    InvalidateIndex();
    return 1;
  }

  // Keeps the first occurrence of every entry, in order (a null entry counts as a value too).
  void RemoveDuplicates(Comparator iCompare = nullptr)
  {
    if (_Items.empty())
      return;
    std::vector<T*> kept;
    kept.reserve(_Items.size());
    if (iCompare == nullptr) {
      std::unordered_map<T*, int> seen;
      seen.reserve(_Items.size());
      for (T* element : _Items)
        if (seen.emplace(element, 1).second)
          kept.push_back(element);
    } else {
      for (T* element : _Items) {
        bool found = false;
        for (T* k : kept)
          if (iCompare(k, element) == 0) {
            found = true;
            break;
          }
        if (!found)
          kept.push_back(element);
      }
    }
    _Items.swap(kept);
    InvalidateIndex();
  }

  void Reserve(int iCapacity)
  {
    if (iCapacity > 0)
      _Items.reserve(static_cast<size_t>(iCapacity));
  }

  // Read-only iteration over the entries, for range-for loops.
  typename std::vector<T*>::const_iterator begin() const { return _Items.begin(); }
  typename std::vector<T*>::const_iterator end() const { return _Items.end(); }

private:
  static const int kIndexThreshold = 16;

  void InvalidateIndex() { _IndexValid = false; }

  void EnsureIndex() const
  {
    if (!_Index)
      _Index.reset(new std::unordered_map<T*, int>());
    else if (_IndexValid)
      return;
    _Index->clear();
    _Index->reserve(_Items.size());
    for (size_t i = 0; i < _Items.size(); ++i)
      _Index->emplace(_Items[i], static_cast<int>(i + 1));
    _IndexValid = true;
  }

  std::vector<T*> _Items;
  // Hash index from element to its first position; built on the first Locate of a long list.
  mutable std::unique_ptr<std::unordered_map<T*, int>> _Index;
  mutable bool _IndexValid = false;
};

class MoxSobFace;
class MoxSobEdge;
class MoxSobVertex;
typedef MoxListPtr<MoxSobFace> MoxListPtrMoxSobFace;
typedef MoxListPtr<MoxSobEdge> MoxListPtrMoxSobEdge;
typedef MoxListPtr<MoxSobVertex> MoxListPtrMoxSobVertex;
