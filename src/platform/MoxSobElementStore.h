// MoxSobElementStore<T>: the mesh's store of one kind of element (vertices, edges or faces).
// Elements are built in place in chunks of kMoxSobChunkBytes, each aligned to its own size, and
// never move or get freed before the store is destroyed. Each chunk starts with a header naming
// the mesh and the creation number of its first element, so an element finds its mesh and its
// own creation number from its address alone (MoxSobChunkMesh, MoxSobChunkId) and stores
// neither. Creation numbers are dense: element id lives at chunk id / n, slot id % n.
// Reserve(n) makes room for n elements in one slab of pages mapped for it (huge pages where the
// system offers them), so a mesh built from known counts takes few page faults.
// Preconditions: sizeof(T) is a multiple of 8. A chunk that cannot be allocated throws
// std::bad_alloc, as a standard container would; nothing is built then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

#include "MoxPageArray.h"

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
    for (const Slab& slab : _Slabs) {
      if (slab.mapped)
        munmap(slab.memory, slab.bytes);
      else
        std::free(slab.memory);
    }
  }

  size_t size() const { return _Size; }

  // Makes room for iCount elements in all: the chunks missing for them are taken in one slab
  // of their own, mapped at a huge-page boundary and marked for huge pages when it is large
  // (the pages are only made resident as elements are built in them).
  void Reserve(size_t iCount)
  {
    const size_t chunks = (iCount + kPerChunk - 1) / kPerChunk;
    if (chunks <= _Chunks.size() + _SpareChunks)
      return;
    const size_t count = chunks - _Chunks.size();  // spare chunks of the last slab stay unused
    _Chunks.reserve(chunks);
    MapSlab(count);
  }

  // Keeps small pages over the room of the last slab past the chunk in use (see
  // MoxAdviseSmallPagesBeyond): after a build from known counts, the few elements made later
  // make only their own pages resident.
  void AdviseSmallPagesForRoomLeft() const
  {
    if (_Slabs.empty() || !_Slabs.back().mapped || _SpareChunks == 0)
      return;
    const Slab& slab = _Slabs.back();
    MoxAdviseSmallPagesBeyond(slab.memory, static_cast<size_t>(_NextChunk - static_cast<char*>(slab.memory)), slab.bytes);
  }

  T& operator[](size_t iId) const
  {
    return *reinterpret_cast<T*>(_Chunks[iId / kPerChunk] + kMoxSobChunkHeaderBytes +
                                 (iId % kPerChunk) * sizeof(T));
  }

  // Builds the next element (creation number size()) in place and returns it.
  template <class... Args>
  T* Emplace(Args&&... iArgs)
  {
    if (_Place == _PlaceEnd)
      AddChunk();
    T* element = new (_Place) T(std::forward<Args>(iArgs)...);
    _Place += sizeof(T);
    ++_Size;
    return element;
  }

private:
  // Chunks are carved from slabs of 1, 2, 4, ... up to kMaxSlabChunks chunks: one aligned
  // allocation per chunk would leave the allocator's trimmings (written, so resident) beside
  // each chunk, and a small mesh still takes one chunk only. Slabs of a huge page or more are
  // mapped for themselves and marked for huge pages; their room not used yet stays address
  // space only.
  static const size_t kMaxSlabChunks = 512;

  struct Slab
  {
    void* memory;
    size_t bytes;
    bool mapped;  // by MapSlab (munmap), else aligned_alloc (free)
  };

  void AddChunk()
  {
    _Chunks.reserve(_Chunks.size() + 1);  // may throw before anything is allocated
    if (_SpareChunks == 0) {
      const size_t count = _Slabs.size() < 9 ? size_t(1) << _Slabs.size() : kMaxSlabChunks;
      if (count * kMoxSobChunkBytes >= kMoxHugePageBytes) {
        MapSlab(count);
      } else {
        _Slabs.reserve(_Slabs.size() + 1);
        void* slab = std::aligned_alloc(kMoxSobChunkBytes, count * kMoxSobChunkBytes);
        if (slab == nullptr)
          throw std::bad_alloc();
        _Slabs.push_back(Slab{slab, count * kMoxSobChunkBytes, false});
        _NextChunk = static_cast<char*>(slab);
        _SpareChunks = count;
      }
    }
    char* memory = _NextChunk;
    _NextChunk += kMoxSobChunkBytes;
    --_SpareChunks;
    MoxSobChunkHeader* header = new (memory) MoxSobChunkHeader();
    header->mesh = _Mesh;
    header->firstId = static_cast<int>(_Chunks.size() * kPerChunk);
    _Chunks.push_back(memory);
    _Place = memory + kMoxSobChunkHeaderBytes;
    _PlaceEnd = _Place + kPerChunk * sizeof(T);
  }

  // Maps a slab of iCount chunks for the next chunks, at a huge-page boundary and marked for
  // huge pages when it is large (the pages are only made resident as elements are built).
  void MapSlab(size_t iCount)
  {
    _Slabs.reserve(_Slabs.size() + 1);
    const size_t bytes = iCount * kMoxSobChunkBytes;
    const size_t alignment = bytes >= kMoxHugePageBytes ? kMoxHugePageBytes : kMoxSobChunkBytes;
    void* mapping = mmap(nullptr, bytes + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
      throw std::bad_alloc();
    // Only the aligned part is kept.
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapping);
    const uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
    if (aligned > start)
      munmap(mapping, aligned - start);
    if (start + alignment > aligned)
      munmap(reinterpret_cast<void*>(aligned + bytes), start + alignment - aligned);
    MoxAdviseHugePages(reinterpret_cast<void*>(aligned), bytes);
    _Slabs.push_back(Slab{reinterpret_cast<void*>(aligned), bytes, true});
    _NextChunk = reinterpret_cast<char*>(aligned);
    _SpareChunks = iCount;
  }

  MoxSobMesh* _Mesh;
  size_t _Size = 0;
  std::vector<char*> _Chunks;
  std::vector<Slab> _Slabs;
  char* _NextChunk = nullptr;
  size_t _SpareChunks = 0;
  // Where the next element goes in the last chunk, and that chunk's end.
  char* _Place = nullptr;
  char* _PlaceEnd = nullptr;
};
