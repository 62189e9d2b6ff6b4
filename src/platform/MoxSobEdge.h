// MoxSobEdge: a mesh edge with at most two faces. Its own orientation (start, end) follows the
// face whenever exactly one face is left on it, so every free-boundary edge runs in its face's
// direction. Sharpness is 999 exactly on an edge with one face; otherwise the crease value.
#pragma once

#include <cstdint>

#include "MoxSobElementStore.h"

class MoxSobMesh;
class MoxSobFace;
class MoxSobVertex;

const short MoxSobFreeBoundarySharpness = 999;

class MoxSobEdge
{
public:
  MoxSobFace* GetFirstFace() const { return _Faces[0]; }
  MoxSobFace* GetSecondFace() const { return _Faces[1]; }
  int GetNbFaces() const { return (_Faces[0] ? 1 : 0) + (_Faces[1] ? 1 : 0); }
  // The face across this edge from iFace: null when there is none or iFace is not on this edge.
  MoxSobFace* GetOtherFace(const MoxSobFace* iFace) const
  {
    return iFace == _Faces[0] ? _Faces[1] : iFace == _Faces[1] ? _Faces[0] : nullptr;
  }

  // Ends in the direction of iFace when given (null when iFace is not on this edge), otherwise
  // in the edge's own orientation.
  MoxSobVertex* GetStartVertex(const MoxSobFace* iFace = nullptr) const
  {
    if (iFace == nullptr)
      return End((_Ends[0] & kOwnStartIsEnd1) != 0 ? 1 : 0);
    if (iFace == _Faces[0])
      return End((_Ends[1] & kFace0StartIsEnd1) != 0 ? 1 : 0);
    if (iFace == _Faces[1])
      return End((_Ends[1] & kFace1StartIsEnd1) != 0 ? 1 : 0);
    return nullptr;
  }
  // The same for a face (not null), the side picked by a bit instead of a branch: a walk over a
  // face's corners finds the face on either side of its edges at random, which a branch
  // mispredicts.
  MoxSobVertex* GetFaceStartVertex(const MoxSobFace* iFace) const
  {
    const bool first = iFace == _Faces[0];
    if (!first && iFace != _Faces[1])
      return nullptr;
    const uintptr_t bit = first ? kFace0StartIsEnd1 : kFace1StartIsEnd1;
    return End((_Ends[1] & bit) != 0 ? 1 : 0);
  }
  MoxSobVertex* GetEndVertex(const MoxSobFace* iFace = nullptr) const;
  // The end that is not iVertex (null when iVertex is not an end).
  MoxSobVertex* GetOtherVertex(const MoxSobVertex* iVertex) const;

  // 999 on a free-boundary edge, 0 on a smooth edge, else the rounded crease (inline: the
  // boundary searches ask every edge).
  short GetSharpness() const
  {
    if ((_Faces[0] == nullptr) != (_Faces[1] == nullptr))
      return MoxSobFreeBoundarySharpness;
    if ((_Ends[0] & kCreased) == 0)
      return 0;
    return GetCreaseSharpness();
  }
  // Crease value as read from a file (0 = smooth); kept on every edge, reported by
  // GetSharpness only on edges that are not free-boundary edges. Creases are rare, so the mesh
  // keeps them in a table by edge; an edge only marks that it has one.
  double GetCrease() const { return (_Ends[0] & kCreased) == 0 ? 0.0 : GetStoredCrease(); }
  void SetCrease(double iCrease);

  bool IsAlive() const { return (_Ends[0] & kAlive) != 0; }
  bool IsDeleted() const { return !IsAlive(); }
  MoxSobMesh* GetMesh() const { return MoxSobChunkMesh(this); }
  int GetId() const { return MoxSobChunkId(this, sizeof(MoxSobEdge)); }

  // Only the mesh can make the key, so only the mesh creates elements.
  class Key
  {
    friend class MoxSobMesh;
    Key() {}
  };
  // The mesh and creation number are those of the place the mesh builds the edge in.
  MoxSobEdge(Key, MoxSobVertex* iStart, MoxSobVertex* iEnd)
    : _Ends{reinterpret_cast<uintptr_t>(iStart) | kAlive, reinterpret_cast<uintptr_t>(iEnd)}
  {
  }
  MoxSobEdge(const MoxSobEdge&) = delete;
  MoxSobEdge& operator=(const MoxSobEdge&) = delete;

private:
  friend class MoxSobMesh;

  // The crease rounded and kept below the free-boundary value.
  short GetCreaseSharpness() const;
  double GetStoredCrease() const;

  // Flag bits kept in the low bits of the end pointers (vertices are 8-byte aligned).
  static const uintptr_t kAlive = 1;             // in _Ends[0]
  static const uintptr_t kOwnStartIsEnd1 = 2;    // in _Ends[0]: own orientation runs end 1 -> 0
  static const uintptr_t kCreased = 4;           // in _Ends[0]: the mesh holds a crease for it
  static const uintptr_t kFace0StartIsEnd1 = 1;  // in _Ends[1]: _Faces[0] runs end 1 -> 0
  static const uintptr_t kFace1StartIsEnd1 = 2;  // in _Ends[1]: _Faces[1] runs end 1 -> 0
  static const uintptr_t kFlagBits = 7;

  // End k (0 or 1) as created; the orientations are flags over these fixed ends.
  MoxSobVertex* End(int k) const { return reinterpret_cast<MoxSobVertex*>(_Ends[k] & ~kFlagBits); }
  // 0 or 1: the end where slot k's face starts this edge.
  int FaceStartEnd(int k) const
  {
    return (_Ends[1] & (k == 0 ? kFace0StartIsEnd1 : kFace1StartIsEnd1)) != 0 ? 1 : 0;
  }
  void SetFlag(int k, uintptr_t iBit, bool iOn)
  {
    if (iOn)
      _Ends[k] |= iBit;
    else
      _Ends[k] &= ~iBit;
  }
  // Own orientation: start and end.
  MoxSobVertex* OwnStart() const { return End((_Ends[0] & kOwnStartIsEnd1) != 0 ? 1 : 0); }
  MoxSobVertex* OwnEnd() const { return End((_Ends[0] & kOwnStartIsEnd1) != 0 ? 0 : 1); }

  uintptr_t _Ends[2];
  MoxSobFace* _Faces[2] = {nullptr, nullptr};
};
