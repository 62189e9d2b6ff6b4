// MoxSmoSubdivisionMeshOperator: base of every mesh operator. Holds the mesh and one reference
// to a topology operator, given back once in the destructor. Run() calls RunOperator(). The
// element operations are virtual, in this order, and go to the topology operator, so that a
// derived class (a test) can make a chosen creation fail.
#pragma once

#include <new>

#include "MoxListPtr.h"
#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSobDiag.h"

class MoxSobMesh;
class MoxSobFace;
class MoxSobEdge;
class MoxSobVertex;
class MoxSmoMeshTopoModifOperator;

class MoxSmoSubdivisionMeshOperator
{
public:
  // Takes over one reference to iTopoOp (the caller's), given back by the destructor.
  MoxSmoSubdivisionMeshOperator(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp);
  // A copy shares the topology operator and holds a reference of its own.
  MoxSmoSubdivisionMeshOperator(const MoxSmoSubdivisionMeshOperator& iOther);
  MoxSmoSubdivisionMeshOperator& operator=(const MoxSmoSubdivisionMeshOperator& iOther);
  virtual ~MoxSmoSubdivisionMeshOperator();

  virtual MoxSobDiag Run();

  MoxSobMesh* GetOperatorMesh() const { return _OperatorMesh; }
  MoxSmoMeshTopoModifOperator* GetTopoOperator() const { return _TopoOp; }

protected:
  virtual MoxSobDiag RunOperator() = 0;
  virtual MoxSobDiag CreateFace(MoxListPtrMoxSobEdge& iEdges, MoxSobFace*& oFace);
  // Creates iNb faces, face k from iEdges[k]; oFaces[k] is null where a face was refused.
  virtual MoxSobDiag MultiFacesCreation(int iNb, MoxListPtrMoxSobEdge* const iEdges,
                                        MoxSobFace** oFaces);
  // Copies faces of another mesh into this one (new vertices and edges, shared where the copied
  // faces share them); the copies are appended to oFaces when given.
  virtual MoxSobDiag AddFaces(MoxListPtrMoxSobFace& iFaces, MoxListPtrMoxSobFace* oFaces);
  virtual MoxSobDiag RemoveFace(MoxSobFace* iFace);
  virtual MoxSobDiag CreateEdge(MoxSobVertex* iStart, MoxSobVertex* iEnd, MoxSobEdge*& oEdge);
  virtual MoxSobDiag RemoveEdge(MoxSobEdge* iEdge);
  virtual MoxSobDiag CreateVertex(double iX, double iY, double iZ, MoxSobVertex*& oVertex);
  virtual MoxSobDiag CreateVertex(const double* iCoords, MoxSobVertex*& oVertex);
  virtual MoxSobDiag RemoveVertex(MoxSobVertex* iVertex);

private:
  MoxSobMesh* _OperatorMesh;
  MoxSmoMeshTopoModifOperator* _TopoOp;
};

// The factory of every operator: a new T(iMesh, topology operator) on iMesh, with a topology
// operator of its own when iTopoOp is null, else taking one reference to iTopoOp (given back by
// the operator's destructor). Null when iMesh is null or memory runs out; the reference taken is
// then given back (which deletes a topology operator made here).
template <class T>
T* MoxSmoNewOperator(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp)
{
  if (iMesh == nullptr)
    return nullptr;
  if (iTopoOp == nullptr) {
    iTopoOp = new (std::nothrow) MoxSmoMeshTopoModifOperator(iMesh);
    if (iTopoOp == nullptr)
      return nullptr;
  } else {
    iTopoOp->AddRef();
  }
  T* op = new (std::nothrow) T(iMesh, iTopoOp);
  if (op == nullptr)
    iTopoOp->Release();
  return op;
}
