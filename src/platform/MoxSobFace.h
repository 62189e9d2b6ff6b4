// MoxSobFace: a mesh face, a cycle of n >= 3 edges. Face edge i joins face vertex i to vertex
// i + 1 (cyclically), both 1-based; vertex 1 is where the first edge starts in the face's direction.
#pragma once

#include "MoxListPtr.h"

class MoxSobMesh;
class MoxSobEdge;
class MoxSobVertex;

class MoxSobFace
{
public:
  int GetNbEdges() const { return _Vertices.Size(); }
  int GetNbVertices() const { return GetNbEdges(); }
  // Edge i and vertex i, 1-based; null outside 1..GetNbEdges().
  MoxSobEdge* GetEdge(int i) const { return (i >= 1 && i <= _EdgeList.Size()) ? _EdgeList[i] : nullptr; }
  MoxSobVertex* GetVertex(int i) const
  {
    return (i >= 1 && i <= GetNbEdges()) ? _Vertices[i] : nullptr;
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

  bool IsAlive() const { return _Alive; }
  bool IsDeleted() const { return !_Alive; }
  MoxSobMesh* GetMesh() const { return _Mesh; }
  int GetId() const { return _Id; }

  // Only the mesh can make the key, so only the mesh creates elements.
  class Key
  {
    friend class MoxSobMesh;
    Key() {}
  };
  MoxSobFace(Key, MoxSobMesh* iMesh, int iId) : _Mesh(iMesh), _Id(iId) {}

private:
  friend class MoxSobMesh;

  MoxListPtrMoxSobEdge _EdgeList;
  // Corners in cycle order; a face of up to four corners keeps both lists inside the object.
  MoxListPtr<MoxSobVertex> _Vertices;
  MoxSobMesh* _Mesh;
  int _Id;
  int _ListPosition = 0;  // 1-based position in the mesh's face list while alive
  bool _Alive = true;
};
