// The base operator: reference handling and the element operations, which go to the topology
// operator. Every creation clears its out-pointer first; null means refused.
#include "MoxSmoSubdivisionMeshOperator.h"

#include <unordered_map>

#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSobMesh.h"

// Gives derived operators their element operations, each passed on to the topology operator, while
// RunOperator() supplies the work. The batch calls, MultiFacesCreation and AddFaces, go through
// the virtual single-element calls, so an override sees their creations too. The constructor
// stores the topology operator without raising its count, whereas copying and assigning do raise
// it, which balances the one Release() in each destructor. The mesh pointer is only held, never
// released.
MoxSmoSubdivisionMeshOperator::MoxSmoSubdivisionMeshOperator(MoxSobMesh* iMesh,
                                                             MoxSmoMeshTopoModifOperator* iTopoOp)
  : _OperatorMesh(iMesh), _TopoOp(iTopoOp)
{
}

MoxSmoSubdivisionMeshOperator::MoxSmoSubdivisionMeshOperator(
  const MoxSmoSubdivisionMeshOperator& iOther)
  : _OperatorMesh(iOther._OperatorMesh), _TopoOp(iOther._TopoOp)
{
  // Both objects will release in their destructors, so the copy needs its own reference: a count
  // of 1 becomes 2 here and reaches 0 only after both are gone.
  if (_TopoOp != nullptr)
    _TopoOp->AddRef();
}

MoxSmoSubdivisionMeshOperator& MoxSmoSubdivisionMeshOperator::operator=(
  const MoxSmoSubdivisionMeshOperator& iOther)
{
  if (this != &iOther) {
    // The new reference is taken before the old one is given back, so a topology operator shared
    // by both sides goes from 2 to 3 and back to 2, never lower.
    if (iOther._TopoOp != nullptr)
      iOther._TopoOp->AddRef();
    if (_TopoOp != nullptr)
      _TopoOp->Release();
    _OperatorMesh = iOther._OperatorMesh;
    _TopoOp = iOther._TopoOp;
  }
  return *this;
}

MoxSmoSubdivisionMeshOperator::~MoxSmoSubdivisionMeshOperator()
{
  if (_TopoOp != nullptr)
    _TopoOp->Release();
  _TopoOp = nullptr;
}

MoxSobDiag MoxSmoSubdivisionMeshOperator::Run()
{
  return RunOperator();
}

MoxSobDiag MoxSmoSubdivisionMeshOperator::CreateFace(MoxListPtrMoxSobEdge& iEdges, MoxSobFace*& oFace)
{
  // Cleared before the check, so a caller without a topology operator gets null rather than a
  // stale pointer.
  oFace = nullptr;
  if (_TopoOp == nullptr)
    return MoxSobDiagOperatorNotCreated;
  return _TopoOp->CreateFace(iEdges, oFace);
}

MoxSobDiag MoxSmoSubdivisionMeshOperator::MultiFacesCreation(int iNb, MoxListPtrMoxSobEdge* const iEdges,
                                                             MoxSobFace** oFaces)
{
  // A count of zero is valid even with null arrays and returns MoxSobDiagOk; a negative count is
  // refused.
  if (iNb < 0 || (iNb > 0 && (iEdges == nullptr || oFaces == nullptr)))
    return MoxSobDiagNullElement;
  MoxSobDiag result = MoxSobDiagOk;
  for (int k = 0; k < iNb; ++k) {
    const MoxSobDiag diag = CreateFace(iEdges[k], oFaces[k]);
    // A refusal doesn't stop the loop, and the first one decides the result. With three faces
    // where the second and third are refused, oFaces[0] stays valid and the second's diagnostic is
    // returned. The pointer is the test, so a null face reported as Ok still becomes
    // MoxSobDiagFaceNotCreated.
    if (oFaces[k] == nullptr && result == MoxSobDiagOk)
      result = diag != MoxSobDiagOk ? diag : MoxSobDiagFaceNotCreated;
  }
  return result;
}

MoxSobDiag MoxSmoSubdivisionMeshOperator::AddFaces(MoxListPtrMoxSobFace& iFaces,
                                                   MoxListPtrMoxSobFace* oFaces)
{
  // These maps from original to copy last for one call, so a second call copies shared corners
  // afresh. Two quads sharing an edge give 6 vertices and 7 edges, not 8 and 8.
  std::unordered_map<const MoxSobVertex*, MoxSobVertex*> vertexCopies;
  std::unordered_map<const MoxSobEdge*, MoxSobEdge*> edgeCopies;
  for (MoxSobFace* face : iFaces) {
    if (face == nullptr || !face->IsAlive())
      continue;
    MoxListPtrMoxSobEdge edges(face->GetNbEdges());
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      const MoxSobEdge* edge = face->GetEdge(i);
      auto found = edgeCopies.find(edge);
      if (found == edgeCopies.end()) {
        MoxSobVertex* ends[2] = {nullptr, nullptr};
        const MoxSobVertex* originals[2] = {edge->GetStartVertex(nullptr), edge->GetEndVertex(nullptr)};
        for (int k = 0; k < 2; ++k) {
          auto copy = vertexCopies.find(originals[k]);
          if (copy == vertexCopies.end()) {
            // The returned diagnostic is dropped and the pointer decides. A refusal ends the whole
            // call, leaving the elements already created in the mesh and the earlier copies in
            // oFaces.
            CreateVertex(originals[k]->GetCoords(), ends[k]);
            if (ends[k] == nullptr)
              return MoxSobDiagFailed;
            copy = vertexCopies.emplace(originals[k], ends[k]).first;
          }
          ends[k] = copy->second;
        }
        MoxSobEdge* created = nullptr;
        CreateEdge(ends[0], ends[1], created);
        if (created == nullptr)
          return MoxSobDiagFailed;
        // CreateEdge takes only the two ends, so the crease has to be carried over separately,
        // once per copied edge.
        created->SetCrease(edge->GetCrease());
        found = edgeCopies.emplace(edge, created).first;
      }
      // Edges are appended in the original face's order, so the copy is built from the same cycle.
      edges.Append(found->second);
    }
    MoxSobFace* copy = nullptr;
    CreateFace(edges, copy);
    if (copy == nullptr)
      return MoxSobDiagFaceNotCreated;
    if (oFaces != nullptr)
      oFaces->Append(copy);
  }
  return MoxSobDiagOk;
}

MoxSobDiag MoxSmoSubdivisionMeshOperator::RemoveFace(MoxSobFace* iFace)
{
  if (_TopoOp == nullptr)
    return MoxSobDiagOperatorNotCreated;
  return _TopoOp->RemoveFace(iFace);
}

MoxSobDiag MoxSmoSubdivisionMeshOperator::CreateEdge(MoxSobVertex* iStart, MoxSobVertex* iEnd,
                                                     MoxSobEdge*& oEdge)
{
  oEdge = nullptr;
  if (_TopoOp == nullptr)
    return MoxSobDiagOperatorNotCreated;
  return _TopoOp->CreateEdge(iStart, iEnd, oEdge);
}

MoxSobDiag MoxSmoSubdivisionMeshOperator::RemoveEdge(MoxSobEdge* iEdge)
{
  if (_TopoOp == nullptr)
    return MoxSobDiagOperatorNotCreated;
  return _TopoOp->RemoveEdge(iEdge);
}

MoxSobDiag MoxSmoSubdivisionMeshOperator::CreateVertex(double iX, double iY, double iZ,
                                                       MoxSobVertex*& oVertex)
{
  const double coords[3] = {iX, iY, iZ};
  // Goes through the virtual array overload, so overriding that one alone catches both forms.
  return CreateVertex(coords, oVertex);
}

MoxSobDiag MoxSmoSubdivisionMeshOperator::CreateVertex(const double* iCoords, MoxSobVertex*& oVertex)
{
  oVertex = nullptr;
  if (_TopoOp == nullptr)
    return MoxSobDiagOperatorNotCreated;
  return _TopoOp->CreateVertex(iCoords, oVertex);
}

MoxSobDiag MoxSmoSubdivisionMeshOperator::RemoveVertex(MoxSobVertex* iVertex)
{
  // A missing topology operator has its own diagnostic, which keeps it distinct from a vertex that
  // was refused.
  if (_TopoOp == nullptr)
    return MoxSobDiagOperatorNotCreated;
  return _TopoOp->RemoveVertex(iVertex);
}
