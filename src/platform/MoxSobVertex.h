// MoxSobVertex: a mesh vertex, handled by pointer and never moved while its mesh lives.
// Its edge list holds the edges that bound at least one face, kept fan by fan in rotation order;
// a fan with free-boundary edges ends with its outgoing and then its incoming free-boundary edge.
#pragma once

#include "MoxListPtr.h"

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

  bool IsAlive() const { return _Alive; }
  bool IsDeleted() const { return !_Alive; }
  MoxSobMesh* GetMesh() const { return _Mesh; }
  // Creation number in the mesh, from 0; stable for the life of the mesh.
  int GetId() const { return _Id; }

  // Only the mesh can make the key, so only the mesh creates elements.
  class Key
  {
    friend class MoxSobMesh;
    Key() {}
  };
  MoxSobVertex(Key, MoxSobMesh* iMesh, int iId, const double iCoords[3]);

private:
  friend class MoxSobMesh;

  void RecomputeFanOrder() const;

  double _Coords[3];
  MoxSobMesh* _Mesh;
  int _Id;
  bool _Alive = true;
  mutable bool _OrderDirty = false;
  mutable MoxListPtrMoxSobEdge _Edges;
  MoxListPtrMoxSobFace _Faces;
};
