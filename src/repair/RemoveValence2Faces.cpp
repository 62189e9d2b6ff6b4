// RemoveValence2Faces: clears pairs of faces that share two consecutive edges (the vertex between
// them is an interior vertex with two edges). For every interior edge that, with the next edge
// of its first face, lies between the same two faces, the edge's second face is deleted and each
// valence-2 end of the edge is reported on the debug stream. Faces of the input mesh
// (_InitialFaces) are reported but never deleted. Returns 42 without a mesh, 49 without an edge
// list, otherwise the result of the final Update().
#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobMesh.h"

namespace
{
void ReportValence2(const MoxSobVertex* iVertex)
{
  if (iVertex->GetValence() != 2)
    return;
  double coords[3];
  iVertex->GetCoordinates(coords);
  MoxLnoOutput::GetOut() << " Valence 2 Interne " << coords[0] << " " << coords[1] << " "
                         << coords[2] << "\n";
}
}  // namespace

MoxSobDiag MoxSmaMeshExtrapoleCx2::RemoveValence2Faces()
{
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  MoxListPtrMoxSobEdge* edges = nullptr;
  const int nbEdges = _Mesh->GetEdges(edges);
  if (edges == nullptr)
    return MoxSobDiagNoEdgeList;

  MoxListPtrMoxSobFace doomed;
  for (int i = 1; i <= nbEdges; ++i) {
    MoxSobEdge* edge = (*edges)[i];
    if (edge == nullptr)
      continue;
    MoxSobFace* first = edge->GetFirstFace();
    MoxSobFace* second = edge->GetSecondFace();
    if (first == nullptr || second == nullptr)
      continue;
    MoxSobEdge* next = first->GetNextEdge(edge);
    if (next == nullptr || next->GetFirstFace() == nullptr)
      continue;
    const bool samePair = (next->GetFirstFace() == first && next->GetSecondFace() == second) ||
                          (next->GetSecondFace() == first && next->GetFirstFace() == second);
    if (!samePair)
      continue;
    // The user's own surface keeps its faces: an input face is reported, not deleted.
    if (_InitialFaces.Locate(second, 1) == 0)
      doomed.Append(second);
    MoxSobVertex* start = edge->GetStartVertex(nullptr);
    MoxSobVertex* end = edge->GetEndVertex(nullptr);
    if (start == nullptr || end == nullptr)
      continue;
    ReportValence2(start);
    ReportValence2(end);
  }

  doomed.RemoveDuplicates(nullptr);
  for (int j = 1; j <= doomed.Size(); ++j) {
    MoxSobFace* face = doomed[j];
    if (face != nullptr)
      _Mesh->DeleteFace(face);
  }
  return _Mesh->Update();
}
