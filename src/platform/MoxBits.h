// MoxBits: a flat set of bits by index, 64 to a word of a std::vector<uint64_t> (sized by the
// caller). Preconditions: the index lies within the words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline bool MoxTestBit(const std::vector<uint64_t>& iWords, size_t iIndex)
{
  return ((iWords[iIndex / 64] >> (iIndex % 64)) & 1u) != 0;
}

inline void MoxSetBit(std::vector<uint64_t>& ioWords, size_t iIndex)
{
  ioWords[iIndex / 64] |= uint64_t(1) << (iIndex % 64);
}

// Sets the bit; true when it was clear before.
inline bool MoxSetBitIfClear(std::vector<uint64_t>& ioWords, size_t iIndex)
{
  uint64_t& word = ioWords[iIndex / 64];
  const uint64_t one = uint64_t(1) << (iIndex % 64);
  if ((word & one) != 0)
    return false;
  word |= one;
  return true;
}
