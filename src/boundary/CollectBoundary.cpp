// CollectBoundaryFaces: lists each face that owns a free-boundary edge once, in the order in
// which the mesh's edge list first meets one of its free-boundary edges.
// CollectBoundaryLoops: the boundary-loop registry, every free-boundary loop as a run of edges
// in walking order closed by a null entry, loops in the order of their start edges.
// Both read the mesh only, and visit its free-boundary edges through the mesh's index, which gives
// them in edge-list order without reading the other edges. On failure the output keeps what was
// found before it.
#include "MoxSmaMeshExtrapoleCx2.h"

#include "MoxSobEdge.h"
#include "MoxSobMesh.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::CollectBoundaryFaces(MoxListPtrMoxSobFace& oFaces)
{
  oFaces.RemoveAll(1);
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  MoxListPtrMoxSobEdge* edges = nullptr;
  _Mesh->GetEdges(edges);
  if (edges == nullptr)
    return MoxSobDiagNullElement;
  // A null entry in the edge list ends the collection there, with MoxSobDiagNullElement.
  const MoxSobFreeBoundaryEdges freeEdges = _Mesh->GetFreeBoundaryEdges();
  for (const MoxSobEdge* edge : freeEdges) {
    MoxSobFace* face = edge->GetFirstFace();
    if (face == nullptr)
      return MoxSobDiagNullElement;
    if (oFaces.Locate(face, 1) == 0)
      oFaces.Append(face);
  }
  return freeEdges.EndDiag();
}

MoxSobDiag MoxSmaMeshExtrapoleCx2::CollectBoundaryLoops(MoxListPtrMoxSobEdge& oLoops)
{
  oLoops.RemoveAll(1);
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  if (_Mesh->IsClosed())
    return MoxSobDiagOk;
  MoxListPtrMoxSobEdge* edges = nullptr;
  _Mesh->GetEdges(edges);
  if (edges == nullptr)
    return MoxSobDiagNoEdgeList;

  // Start edges whose walk closed on a later vertex and so came back without them (a loop that
  // passes a pinched vertex twice). They are not searched again, so the collection ends; the
  // rest of their loop is found from its other edges.
  MoxListPtrMoxSobEdge passedOver;
  MoxListPtrMoxSobEdge chain;
  MoxListPtrMoxSobVertex vertices;
  // Every edge before the last start edge is either not free, registered or passed over for
  // good, so each search resumes there: the same start edge as a search from the start of the
  // edge list, found in one pass over the free-boundary edges for the whole collection.
  // A search that reaches a null entry of the edge list ends the collection with MoxSobDiagNullElement.
  const MoxSobFreeBoundaryEdges freeEdges = _Mesh->GetFreeBoundaryEdges();
  int fromId = 0;
  for (;;) {
    MoxSobEdge* start = nullptr;
    for (MoxSobEdge* edge : freeEdges.From(fromId)) {
      if (oLoops.Locate(edge, 1) == 0 && passedOver.Locate(edge, 1) == 0) {
        start = edge;
        fromId = edge->GetId();
        break;
      }
    }
    if (start == nullptr)
      return freeEdges.EndDiag();

    const MoxSobDiag diag = TraceBoundaryChain(start, chain, vertices);
    if (diag != MoxSobDiagOk)
      return diag;

    // A closed part already registered (met again from another start edge of a pinched loop)
    // is not registered twice.
    bool known = false;
    for (int i = 1; i <= chain.Size() && !known; ++i)
      known = oLoops.Locate(chain[i], 1) != 0;
    if (!known && chain.Size() > 0) {
      oLoops.Append(chain);
      oLoops.Append(static_cast<MoxSobEdge*>(nullptr));
    }
    if (known || chain.Locate(start, 1) == 0)
      passedOver.Append(start);

    if (_Mesh->IsClosed())
      return MoxSobDiagOk;
  }
}
