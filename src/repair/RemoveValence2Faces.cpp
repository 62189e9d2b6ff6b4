// RemoveValence2Faces: clears pairs of faces that share two consecutive edges (the vertex between
// them is an interior vertex with two edges). For every interior edge that, with the next edge
// of its first face, lies between the same two faces, the edge's second face is deleted and each
// valence-2 end of the edge is reported on the debug stream. Faces of the input mesh
// (the run's input faces) are reported but never deleted. Returns MoxSobDiagBadMesh without a mesh,
// MoxSobDiagNoEdgeList without an edge list, otherwise the result of the final Update().
#include <optional>

#include "InputFaces.h"
#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobMesh.h"

namespace
{
// The edge after iEdge in iFace's cycle, null when iEdge is not on the face (GetNextEdge, read
// off the face's own edge list in place; a face of many corners asks its list's index).
const MoxSobEdge* NextEdge(const MoxSobFace& iFace, const MoxSobEdge* iEdge)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  const int n = iFace.GetEdges(edges);
  if (n > kMoxSobManyCorners)
    return iFace.GetNextEdge(iEdge);
  MoxSobEdge* const* cycle = edges->begin();
  for (int i = 0; i < n; ++i)
    if (cycle[i] == iEdge)
      return cycle[i + 1 < n ? i + 1 : 0];
  return nullptr;
}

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
  _Mesh->GetEdges(edges);
  if (edges == nullptr)
    return MoxSobDiagNoEdgeList;
  MoxListPtrMoxSobFace* faces = nullptr;
  _Mesh->GetFaces(faces);
  const MoxListPtrMoxSobFace noFaces;

  MoxListPtrMoxSobFace doomed;
  // Made at the first qualifying edge: most meshes have none, and the input list is long.
  std::optional<InputFaces> input;
  for (MoxSobEdge* edge : *edges) {
    if (edge == nullptr)
      continue;
    MoxSobFace* first = edge->GetFirstFace();
    MoxSobFace* second = edge->GetSecondFace();
    if (first == nullptr || second == nullptr)
      continue;
    const MoxSobEdge* next = NextEdge(*first, edge);
    if (next == nullptr || next->GetFirstFace() == nullptr)
      continue;
    const bool samePair = (next->GetFirstFace() == first && next->GetSecondFace() == second) ||
                          (next->GetSecondFace() == first && next->GetFirstFace() == second);
    if (!samePair)
      continue;
    // The user's own surface keeps its faces: an input face is reported, not deleted.
    if (!input)
      input.emplace(GetInputFaces(faces != nullptr ? *faces : noFaces));
    if (!input->Has(second))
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
