// OutlineBuffer: scratch storage for the corner points of one face outline (or one value per
// corner). The first kFixed entries live inside the object, so the usual faces need no allocation;
// a larger face moves the buffer to the heap once, keeping what it already held, and the buffer
// stays there for the rest of its life. Entries keep their values until overwritten.
#pragma once

#include <algorithm>
#include <vector>

template <class T, int kFixed>
class MoxOutlineBuffer
{
public:
  MoxOutlineBuffer() : _Data(_Fixed), _Capacity(kFixed) {}
  MoxOutlineBuffer(const MoxOutlineBuffer&) = delete;
  MoxOutlineBuffer& operator=(const MoxOutlineBuffer&) = delete;

  // Makes room for iCount entries (0-based) and returns the storage.
  T* Reserve(int iCount)
  {
    if (iCount > _Capacity) {
      std::vector<T> larger(static_cast<size_t>(iCount));
      std::copy(_Data, _Data + _Capacity, larger.begin());
      _Heap.swap(larger);
      _Data = _Heap.data();
      _Capacity = iCount;
    }
    return _Data;
  }
  T* Data() { return _Data; }
  const T* Data() const { return _Data; }
  T& operator[](int i) { return _Data[i]; }
  int Capacity() const { return _Capacity; }

private:
  T _Fixed[kFixed] = {};
  std::vector<T> _Heap;
  T* _Data;
  int _Capacity;
};
