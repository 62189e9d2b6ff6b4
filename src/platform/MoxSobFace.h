// MoxSobFace: a mesh face, a cycle of n >= 3 edges. Face edge i joins face vertex i to vertex
// i + 1 (cyclically), both 1-based; vertex 1 is where the first edge starts in the face's direction.
// The face keeps only its edges: corner i is read off edge i, which knows where each of its faces
// starts it; a deleted face, no longer on its edges, reads corner i as the end edge i shares with
// edge i - 1. Its mesh and creation number come from the place the mesh built it in.
#pragma once

#include "MoxListPtr.h"
#include "MoxSobEdge.h"
#include "MoxSobElementStore.h"

class MoxSobMesh;
class MoxSobVertex;

// A face of more corners than this answers GetVertexPosition from a table its mesh makes for it
// on first request (a face's cycle never changes), so that walking its corners stays linear.
const int kMoxSobManyCorners = 32;

class MoxSobFace
{
public:
  int GetNbEdges() const { return _EdgeList.Size(); }
  int GetNbVertices() const { return GetNbEdges(); }
  // Edge i and vertex i, 1-based; null outside 1..GetNbEdges().
  MoxSobEdge* GetEdge(int i) const { return (i >= 1 && i <= _EdgeList.Size()) ? _EdgeList[i] : nullptr; }
  MoxSobVertex* GetVertex(int i) const
  {
    if (i < 1 || i > GetNbEdges())
      return nullptr;
    return IsAlive() ? _EdgeList[i]->GetStartVertex(this) : GetCornerFromCycle(i);
  }
  // The face's own edge list (never a copy) and its size.
  int GetEdges(MoxListPtrMoxSobEdge*& oEdges) const
  {
    oEdges = const_cast<MoxListPtrMoxSobEdge*>(&_EdgeList);
    return _EdgeList.Size();
  }
  // 1-based position of an edge or vertex in this face, or 0.
  int GetEdgePosition(const MoxSobEdge* iEdge) const;
  int GetVertexPosition(const MoxSobVertex* iVertex) const;
  // The face's edge after (before) iEdge in its cycle; null when iEdge is not an edge of the face.
  MoxSobEdge* GetNextEdge(const MoxSobEdge* iEdge) const;
  MoxSobEdge* GetPreviousEdge(const MoxSobEdge* iEdge) const;

  bool IsAlive() const { return ListPosition() != 0; }
  bool IsDeleted() const { return !IsAlive(); }
  MoxSobMesh* GetMesh() const { return MoxSobChunkMesh(this); }
  int GetId() const { return MoxSobChunkId(this, sizeof(MoxSobFace)); }

  // Only the mesh can make the key, so only the mesh creates elements.
  class Key
  {
    friend class MoxSobMesh;
    Key() {}
  };
  // The mesh and creation number are those of the place the mesh builds the face in.
  explicit MoxSobFace(Key) {}
  MoxSobFace(const MoxSobFace&) = delete;
  MoxSobFace& operator=(const MoxSobFace&) = delete;

private:
  friend class MoxSobMesh;

  // Corner i (in range) as the end edge i shares with the edge before it in the cycle.
  MoxSobVertex* GetCornerFromCycle(int i) const;

  // 1-based position in the mesh's face list while alive, 0 once deleted (kept in the edge
  // list's tag, so a face is its edge list alone).
  int ListPosition() const { return static_cast<int>(_EdgeList.Tag()); }
  void SetListPosition(int iPosition) { _EdgeList.SetTag(static_cast<uint32_t>(iPosition)); }

  // A face of up to four edges keeps them inside the object.
  MoxListPtrMoxSobEdge _EdgeList;
};
