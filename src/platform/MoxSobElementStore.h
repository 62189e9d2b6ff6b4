// MoxSobElementStore<T>: the mesh's store of one kind of element (vertices, edges or faces).
// Elements are built in place in chunks of kMoxSobChunkBytes, each aligned to its own size, and
// never move or get freed before the store is destroyed. Each chunk starts with a header naming
// the mesh and the creation number of its first element, so an element finds its mesh and its
// own creation number from its address alone (MoxSobChunkMesh, MoxSobChunkId) and stores
// neither. Creation numbers are dense: element id lives at chunk id / n, slot id % n.
// Preconditions: sizeof(T) is a multiple of 8. A chunk that cannot be allocated throws
// std::bad_alloc, as a standard container would; nothing is built then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

class MoxSobMesh;

const uintptr_t kMoxSobChunkBytes = uintptr_t(1) << 16;
// Elements start this far into a chunk (the header, rounded up to a cache line).
const uintptr_t kMoxSobChunkHeaderBytes = 64;

struct MoxSobChunkHeader
{
  MoxSobMesh* mesh;
  int firstId;
};

inline const MoxSobChunkHeader* MoxSobChunkOf(const void* iElement)
{
  return reinterpret_cast<const MoxSobChunkHeader*>(reinterpret_cast<uintptr_t>(iElement) &
                                                    ~(kMoxSobChunkBytes - 1));
}

inline MoxSobMesh* MoxSobChunkMesh(const void* iElement)
{
  return MoxSobChunkOf(iElement)->mesh;
}

// Creation number of an element of size iSize from its place in its chunk.
inline int MoxSobChunkId(const void* iElement, size_t iSize)
{
  const uintptr_t offset = reinterpret_cast<uintptr_t>(iElement) & (kMoxSobChunkBytes - 1);
  return MoxSobChunkOf(iElement)->firstId +
         static_cast<int>((offset - kMoxSobChunkHeaderBytes) / iSize);
}

template <class T>
class MoxSobElementStore
{
public:
  static_assert(sizeof(T) % 8 == 0, "elements keep flag bits in the low bits of pointers");
  static const size_t kPerChunk = (kMoxSobChunkBytes - kMoxSobChunkHeaderBytes) / sizeof(T);

  explicit MoxSobElementStore(MoxSobMesh* iMesh) : _Mesh(iMesh) {}
  MoxSobElementStore(const MoxSobElementStore&) = delete;
  MoxSobElementStore& operator=(const MoxSobElementStore&) = delete;
  ~MoxSobElementStore()
  {
    for (size_t id = 0; id < _Size; ++id)
      (*this)[id].~T();
    for (void* slab : _Slabs)
      std::free(slab);
  }

  size_t size() const { return _Size; }

  T& operator[](size_t iId) const
  {
    return *reinterpret_cast<T*>(_Chunks[iId / kPerChunk] + kMoxSobChunkHeaderBytes +
                                 (iId % kPerChunk) * sizeof(T));
  }

  // Builds the next element (creation number size()) in place and returns it.
  template <class... Args>
  T* Emplace(Args&&... iArgs)
  {
    if (_Size == _Chunks.size() * kPerChunk)
      AddChunk();
    char* place = _Chunks[_Size / kPerChunk] + kMoxSobChunkHeaderBytes +
                  (_Size % kPerChunk) * sizeof(T);
    T* element = new (place) T(std::forward<Args>(iArgs)...);
    ++_Size;
    return element;
  }

private:
  // Chunks are carved from slabs of 1, 2, 4, ... up to kMaxSlabChunks chunks: one aligned
  // allocation per chunk would leave the allocator's trimmings (written, so resident) beside
  // each chunk, and a small mesh still takes one chunk only.
  static const size_t kMaxSlabChunks = 16;

  void AddChunk()
  {
    _Chunks.reserve(_Chunks.size() + 1);  // may throw before anything is allocated
    if (_SpareChunks == 0) {
      const size_t count = _Slabs.size() < 5 ? size_t(1) << _Slabs.size() : kMaxSlabChunks;
      _Slabs.reserve(_Slabs.size() + 1);
      void* slab = std::aligned_alloc(kMoxSobChunkBytes, count * kMoxSobChunkBytes);
      if (slab == nullptr)
        throw std::bad_alloc();
      _Slabs.push_back(slab);
      _NextChunk = static_cast<char*>(slab);
      _SpareChunks = count;
    }
    char* memory = _NextChunk;
    _NextChunk += kMoxSobChunkBytes;
    --_SpareChunks;
    MoxSobChunkHeader* header = new (memory) MoxSobChunkHeader();
    header->mesh = _Mesh;
    header->firstId = static_cast<int>(_Chunks.size() * kPerChunk);
    _Chunks.push_back(memory);
  }

  MoxSobMesh* _Mesh;
  size_t _Size = 0;
  std::vector<char*> _Chunks;
  std::vector<void*> _Slabs;
  char* _NextChunk = nullptr;
  size_t _SpareChunks = 0;
};
