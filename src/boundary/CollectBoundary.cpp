// CollectBoundaryFaces: lists each face that owns a free-boundary edge once, in the order in
// which the mesh's edge list first meets one of its free-boundary edges.
// CollectBoundaryLoops: the boundary-loop registry, every free-boundary loop as a run of edges
// in walking order closed by a null entry, loops in the order of their start edges.
// Both read the mesh only. On failure the output keeps what was found before it.
#include "MoxSmaMeshExtrapoleCx2.h"

#include "MoxSobEdge.h"
#include "MoxSobMesh.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::CollectBoundaryFaces(MoxListPtrMoxSobFace& oFaces)
{
  oFaces.RemoveAll(1);
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  MoxListPtrMoxSobEdge* edges = nullptr;
  const int n = _Mesh->GetEdges(edges);
  if (edges == nullptr)
    return MoxSobDiagNullElement;
  for (int i = 1; i <= n; ++i) {
    const MoxSobEdge* edge = (*edges)[i];
    if (edge == nullptr)
      return MoxSobDiagNullElement;
    if (edge->GetSharpness() != MoxSobFreeBoundarySharpness)
      continue;
    MoxSobFace* face = edge->GetFirstFace();
    if (face == nullptr)
      return MoxSobDiagNullElement;
    if (oFaces.Locate(face, 1) == 0)
      oFaces.Append(face);
  }
  return MoxSobDiagOk;
}

MoxSobDiag MoxSmaMeshExtrapoleCx2::CollectBoundaryLoops(MoxListPtrMoxSobEdge& oLoops)
{
  oLoops.RemoveAll(1);
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  if (_Mesh->IsClosed())
    return MoxSobDiagOk;
  MoxListPtrMoxSobEdge* edges = nullptr;
  const int n = _Mesh->GetEdges(edges);
  if (edges == nullptr)
    return MoxSobDiagNoEdgeList;

  // Start edges whose walk closed on a later vertex and so came back without them (a loop that
  // passes a pinched vertex twice). They are not searched again, so the collection ends; the
  // rest of their loop is found from its other edges.
  MoxListPtrMoxSobEdge passedOver;
  MoxListPtrMoxSobEdge chain;
  MoxListPtrMoxSobVertex vertices;
  // Every entry before the last start edge is non-null and is either not free, registered or
  // passed over for good, so each search resumes there: the same start edge as a search from
  // position 1, found in one pass over the edge list for the whole collection.
  int from = 1;
  for (;;) {
    if (n < 1)
      return MoxSobDiagOk;
    MoxSobEdge* start = nullptr;
    for (int i = from; i <= n && start == nullptr; ++i) {
      MoxSobEdge* edge = (*edges)[i];
      if (edge == nullptr)
        return MoxSobDiagNullElement;
      if (edge->GetSharpness() == MoxSobFreeBoundarySharpness && oLoops.Locate(edge, 1) == 0 &&
          passedOver.Locate(edge, 1) == 0) {
        start = edge;
        from = i;
      }
    }
    if (start == nullptr)
      return MoxSobDiagOk;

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
