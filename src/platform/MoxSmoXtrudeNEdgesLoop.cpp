// Loop checking and undo for the operators that build faces on a free-boundary loop.
// The loop must be closed, free and consistently directed; anything else is refused before a
// single element is created. The undo deletes what a failed construction made.
#include "MoxSmoXtrudeNEdgesLoop.h"

#include "MoxIdMap.h"
#include "MoxSobMesh.h"

MoxSobDiag MoxSmoOrderFreeLoop(MoxSobMesh* iMesh, const MoxListPtrMoxSobEdge& iLoop,
                               MoxSmoFreeLoop& oLoop)
{
  oLoop.edges.clear();
  oLoop.vertices.clear();
  oLoop.forward = true;
  if (iMesh == nullptr)
    return MoxSobDiagBadMesh;
  const int n = iLoop.Size();
  if (n < 2)
    return MoxSobDiagBadBoundary;
  // Edges already listed, by creation number (every edge checked is of this mesh).
  MoxIdMap seen;
  for (int i = 1; i <= n; ++i) {
    MoxSobEdge* edge = iLoop[i];
    if (edge == nullptr)
      return MoxSobDiagNullElement;
    if (!edge->IsAlive() || edge->GetMesh() != iMesh || edge->GetNbFaces() != 1 ||
        edge->GetSharpness() != MoxSobFreeBoundarySharpness || seen.Contains(edge->GetId()))
      return MoxSobDiagBadBoundary;
    seen.Set(edge->GetId(), 1);
    oLoop.edges.push_back(edge);
  }

  // The first vertex is the end of edge 1 that edge 2 does not touch; with two edges (a slit
  // between two vertices) the first edge's own start.
  MoxSobEdge* first = oLoop.edges[0];
  MoxSobVertex* start = first->GetStartVertex(nullptr);
  if (n > 2) {
    MoxSobEdge* second = oLoop.edges[1];
    const bool startShared = second->GetOtherVertex(start) != nullptr;
    const bool endShared = second->GetOtherVertex(first->GetEndVertex(nullptr)) != nullptr;
    if (startShared == endShared)
      return MoxSobDiagBadBoundary;
    if (startShared)
      start = first->GetEndVertex(nullptr);
  }
  MoxSobVertex* current = start;
  for (int k = 0; k < n; ++k) {
    MoxSobEdge* edge = oLoop.edges[static_cast<size_t>(k)];
    MoxSobVertex* next = edge->GetOtherVertex(current);
    if (next == nullptr)
      return MoxSobDiagBadBoundary;
    const bool forward = edge->GetStartVertex(nullptr) == current;
    if (k == 0)
      oLoop.forward = forward;
    else if (forward != oLoop.forward)
      return MoxSobDiagBadBoundary;  // the edges do not all run the same way round
    oLoop.vertices.push_back(current);
    current = next;
  }
  if (current != start)
    return MoxSobDiagBadBoundary;  // not closed
  return MoxSobDiagOk;
}

void MoxSmoUndoConstruction(MoxSobMesh* iMesh, MoxListPtrMoxSobFace& ioFaces)
{
  if (iMesh == nullptr)
    return;
  for (MoxSobFace* face : ioFaces) {
    MoxSobFace* doomed = face;
    iMesh->DeleteFace(doomed);
  }
  ioFaces.RemoveAll(1);
  iMesh->Update();
}
