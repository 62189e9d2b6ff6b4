// MoxSmoMeshTopoModifOperator: the reference-counted editor of one mesh. It performs every
// element creation for the operators built on it and is the public way to build a mesh.
// A new operator holds one reference; Release() of the last reference deletes it.
#pragma once

#include "MoxListPtr.h"
#include "MoxSobDiag.h"

class MoxSobMesh;
class MoxSobFace;
class MoxSobEdge;
class MoxSobVertex;

class MoxSmoMeshTopoModifOperator
{
public:
  explicit MoxSmoMeshTopoModifOperator(MoxSobMesh* iMesh);
  MoxSmoMeshTopoModifOperator(const MoxSmoMeshTopoModifOperator&) = delete;
  MoxSmoMeshTopoModifOperator& operator=(const MoxSmoMeshTopoModifOperator&) = delete;

  int AddRef();
  int Release();
  int GetRefCount() const { return _RefCount; }
  MoxSobMesh* GetMesh() const { return _Mesh; }

  // Each sets the out-pointer (null on refusal) and returns 0, or a diagnostic on refusal.
  // Vertices refuse non-finite coordinates; edges refuse equal, null or dead ends; faces follow
  // the rules of MoxSobMesh (at least three edges closing a cycle, none with two faces, ...).
  MoxSobDiag CreateVertex(const double* iCoords, MoxSobVertex*& oVertex);
  MoxSobDiag CreateVertex(double iX, double iY, double iZ, MoxSobVertex*& oVertex);
  MoxSobDiag CreateEdge(MoxSobVertex* iStart, MoxSobVertex* iEnd, MoxSobEdge*& oEdge);
  MoxSobDiag CreateFace(MoxListPtrMoxSobEdge& iEdges, MoxSobFace*& oFace);
  MoxSobDiag RemoveFace(MoxSobFace* iFace);
  // Edges and vertices can be removed only once they bound no face.
  MoxSobDiag RemoveEdge(MoxSobEdge* iEdge);
  MoxSobDiag RemoveVertex(MoxSobVertex* iVertex);

protected:
  virtual ~MoxSmoMeshTopoModifOperator();

private:
  MoxSobMesh* _Mesh;
  int _RefCount = 1;
};
