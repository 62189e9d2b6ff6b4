// MoxPageArray<T>: a growable array of plain values (trivially copyable) in pages mapped for it
// alone. It grows by remapping its pages (mremap), so growing never copies the values and never
// leaves the old block behind, and its pages go back to the system when it is released, whatever
// the allocator would have kept: the large scratch arrays of reading a mesh (millions of
// coordinates and corners) leave no resident memory once the mesh is built.
// Preconditions: T is trivially copyable. A mapping that fails throws std::bad_alloc, as a
// standard container would; the array is then as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <unistd.h>

// The size of a huge page, where the system offers them.
constexpr size_t kMoxHugePageBytes = size_t(1) << 21;

// Asks for huge pages over the whole pages inside [iData, iData + iBytes) when that spans a huge
// page or more (fewer page faults when a large array is first written). Only a hint: nothing
// changes when the system declines.
inline void MoxAdviseHugePages(const void* iData, size_t iBytes)
{
  if (iData == nullptr || iBytes < kMoxHugePageBytes)
    return;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(iData) + page - 1) & ~(page - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(iData) + iBytes) & ~(page - 1);
  if (last > first)
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Keeps small pages over [iData + iUsed, iData + iBytes) from the first huge-page boundary at or
// past iData + iUsed on: the room an array was given and did not fill. What grows there later
// (a run's few new elements next to a read mesh) then makes only the pages it writes resident,
// not 2 MiB for each huge page it starts. A hint only, like MoxAdviseHugePages.
inline void MoxAdviseSmallPagesBeyond(const void* iData, size_t iUsed, size_t iBytes)
{
  if (iData == nullptr || iUsed >= iBytes)
    return;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(iData) + iUsed + kMoxHugePageBytes - 1) & ~(kMoxHugePageBytes - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(iData) + iBytes) & ~(page - 1);
  if (last > first)
    madvise(reinterpret_cast<void*>(first), last - first, MADV_NOHUGEPAGE);
}

template <class T>
class MoxPageArray
{
public:
  static_assert(std::is_trivially_copyable<T>::value, "values are moved as bytes");

  MoxPageArray() = default;
  explicit MoxPageArray(size_t iSize, const T& iValue = T()) { Assign(iSize, iValue); }
  MoxPageArray(const MoxPageArray&) = delete;
  MoxPageArray& operator=(const MoxPageArray&) = delete;
  ~MoxPageArray() { Release(); }

  size_t size() const { return _Size; }
  bool empty() const { return _Size == 0; }
  T* data() { return _Data; }
  const T* data() const { return _Data; }
  T& operator[](size_t i) { return _Data[i]; }
  const T& operator[](size_t i) const { return _Data[i]; }
  T* begin() { return _Data; }
  T* end() { return _Data + _Size; }
  const T& back() const { return _Data[_Size - 1]; }

  void push_back(const T& iValue)
  {
    if (_Size == _Capacity)
      Reserve(_Size + 1);
    _Data[_Size++] = iValue;
  }
  void Append(const T* iValues, size_t iCount)
  {
    if (_Size + iCount > _Capacity)
      Reserve(_Size + iCount);
    if (iCount > 0)
      std::memcpy(static_cast<void*>(_Data + _Size), iValues, iCount * sizeof(T));
    _Size += iCount;
  }
  // Makes the array iSize values, each iValue.
  void Assign(size_t iSize, const T& iValue)
  {
    _Size = 0;
    Reserve(iSize);
    for (size_t i = 0; i < iSize; ++i)
      _Data[i] = iValue;
    _Size = iSize;
  }
  // Drops the values after the first iSize (the pages stay mapped).
  void Truncate(size_t iSize)
  {
    if (iSize < _Size)
      _Size = iSize;
  }
  // Makes room for at least iCapacity values, at least doubling the room.
  void Reserve(size_t iCapacity)
  {
    if (iCapacity <= _Capacity)
      return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t bytes = _Capacity * sizeof(T) * 2;
    if (bytes < iCapacity * sizeof(T))
      bytes = iCapacity * sizeof(T);
    if (iCapacity > static_cast<size_t>(-1) / 2 / sizeof(T))
      throw std::bad_alloc();
    bytes = (bytes + page - 1) / page * page;
    void* memory = _Data == nullptr
                     ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                     : mremap(_Data, _Bytes, bytes, MREMAP_MAYMOVE);
    if (memory == MAP_FAILED)
      throw std::bad_alloc();
    // Large arrays take huge pages where the system offers them: fewer page faults. A hint only.
    MoxAdviseHugePages(memory, bytes);
    _Data = static_cast<T*>(memory);
    _Bytes = bytes;
    _Capacity = bytes / sizeof(T);
  }
  // Gives the pages back; the array is then empty.
  void Release()
  {
    if (_Data != nullptr)
      munmap(_Data, _Bytes);
    _Data = nullptr;
    _Bytes = 0;
    _Size = 0;
    _Capacity = 0;
  }

private:
  T* _Data = nullptr;
  size_t _Bytes = 0;
  size_t _Size = 0;
  size_t _Capacity = 0;
};
