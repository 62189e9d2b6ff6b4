// MoxSobVertex: a mesh vertex, handled by pointer and never moved while its mesh lives.
// Its edge list holds the edges that bound at least one face, kept fan by fan in rotation order;
// a fan with free-boundary edges ends with its outgoing and then its incoming free-boundary edge.
// That list is made the first time it is asked for (most vertices never are) and kept up to date
// from then on. The vertex's mesh and creation number come from the place the mesh built it in.
#pragma once

#include <cstdint>

#include "MoxListPtr.h"
#include "MoxSobElementStore.h"

class MoxSobMesh;

class MoxSobVertex
{
public:
  const double* GetCoords() const { return _Coords; }
  void GetCoordinates(double oCoords[3]) const
  {
    oCoords[0] = _Coords[0];
    oCoords[1] = _Coords[1];
    oCoords[2] = _Coords[2];
  }

  // Number of edges that bound at least one face at this vertex.
  int GetValence() const;
  // The vertex's own ordered edge list (never a copy) and its size.
  int GetEdges(MoxListPtrMoxSobEdge*& oEdges) const;
  // The vertex's own list of incident faces and its size.
  int GetFaces(MoxListPtrMoxSobFace*& oFaces) const;
  // Replaces the content of oFaces with the incident faces; returns their count.
  int GetFaces(MoxListPtrMoxSobFace& oFaces) const;

  bool IsAlive() const { return (_Faces.Tag() & kAlive) != 0; }
  bool IsDeleted() const { return !IsAlive(); }
  MoxSobMesh* GetMesh() const { return MoxSobChunkMesh(this); }
  // Creation number in the mesh, from 0; stable for the life of the mesh.
  int GetId() const { return MoxSobChunkId(this, sizeof(MoxSobVertex)); }

  // Only the mesh can make the key, so only the mesh creates elements.
  class Key
  {
    friend class MoxSobMesh;
    Key() {}
  };
  // The mesh and creation number are those of the place the mesh builds the vertex in.
  MoxSobVertex(Key, const double iCoords[3]) : _Coords{iCoords[0], iCoords[1], iCoords[2]} { SetFlags(kAlive); }
  MoxSobVertex(const MoxSobVertex&) = delete;
  MoxSobVertex& operator=(const MoxSobVertex&) = delete;

private:
  friend class MoxSobMesh;

  // The face list's tag: two flag bits, then the number of the ordered edge list among the
  // mesh's (1-based; 0 while it has never been asked for).
  static const uint32_t kAlive = 1;
  static const uint32_t kOrderDirty = 2;  // the faces changed since the list was ordered
  static const int kListNumberShift = 2;

  uint32_t Flags() const { return _Faces.Tag(); }
  // The tag is the vertex's bookkeeping, not its value: the const fan-order queries keep it.
  void SetFlags(uint32_t iFlags) const { const_cast<MoxListPtrMoxSobFace&>(_Faces).SetTag(iFlags); }
  void ClearFlag(uint32_t iBit) { SetFlags(Flags() & ~iBit); }
  void MarkOrderDirty() { SetFlags(Flags() | kOrderDirty); }
  bool IsOrderDirty() const { return (Flags() & kOrderDirty) != 0; }
  // The ordered edge list (kept by the mesh), or null while it has never been asked for.
  MoxListPtrMoxSobEdge* OrderedEdges() const;
  // The ordered edge list, made (and ordered) when missing or out of date.
  MoxListPtrMoxSobEdge* EnsureFanOrder() const;
  void RecomputeFanOrder() const;

  double _Coords[3];
  // The incident faces; the tag holds the flags and the ordered edge list's number.
  MoxListPtrMoxSobFace _Faces;
};
