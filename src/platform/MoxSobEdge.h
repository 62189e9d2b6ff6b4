// MoxSobEdge: a mesh edge with at most two faces. Its own orientation (start, end) follows the
// face whenever exactly one face is left on it, so every free-boundary edge runs in its face's
// direction. Sharpness is 999 exactly on an edge with one face; otherwise the crease value.
#pragma once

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

  // Ends in the direction of iFace when given (null when iFace is not on this edge), otherwise
  // in the edge's own orientation.
  MoxSobVertex* GetStartVertex(const MoxSobFace* iFace = nullptr) const;
  MoxSobVertex* GetEndVertex(const MoxSobFace* iFace = nullptr) const;
  // The end that is not iVertex (null when iVertex is not an end).
  MoxSobVertex* GetOtherVertex(const MoxSobVertex* iVertex) const;

  // 999 on a free-boundary edge, 0 on a smooth edge, else the rounded crease (inline: the
  // boundary searches ask every edge).
  short GetSharpness() const
  {
    if ((_Faces[0] == nullptr) != (_Faces[1] == nullptr))
      return MoxSobFreeBoundarySharpness;
    if (_Crease == 0.0)
      return 0;
    return GetCreaseSharpness();
  }
  // Crease value as read from a file (0 = smooth); kept on every edge, reported by
  // GetSharpness only on edges that are not free-boundary edges.
  double GetCrease() const { return _Crease; }
  void SetCrease(double iCrease) { _Crease = iCrease < 0.0 ? 0.0 : iCrease; }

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
  MoxSobEdge(Key, MoxSobMesh* iMesh, int iId, MoxSobVertex* iStart, MoxSobVertex* iEnd)
    : _Start(iStart), _End(iEnd), _Mesh(iMesh), _Id(iId)
  {
  }

private:
  friend class MoxSobMesh;

  // The crease rounded and kept below the free-boundary value.
  short GetCreaseSharpness() const;

  MoxSobVertex* _Start;
  MoxSobVertex* _End;
  MoxSobFace* _Faces[2] = {nullptr, nullptr};
  // Start vertex of this edge in the direction of _Faces[k].
  MoxSobVertex* _FaceStart[2] = {nullptr, nullptr};
  MoxSobMesh* _Mesh;
  double _Crease = 0.0;
  int _Id;
  bool _Alive = true;
};
