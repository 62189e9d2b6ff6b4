// RemoveValence2Faces: clears pairs of faces that share two consecutive edges (the vertex between
// them is an interior vertex with two edges). For every interior edge that, with the next edge
// of its first face, lies between the same two faces, the edge's second face is deleted and each
// valence-2 end of the edge is reported on the debug stream. Faces of the input mesh
// (the run's input faces) are reported but never deleted. Returns MoxSobDiagBadMesh without a mesh,
// MoxSobDiagNoEdgeList without an edge list, otherwise the result of the final Update().
// Such an edge and the next one meet at a vertex where the two faces close a fan of their own,
// and the mesh keeps those vertices: only their edges are judged, in edge-list (creation) order,
// so the findings are those of a scan of the whole edge list at the cost of the pairs there are.
#include <algorithm>
#include <optional>
#include <vector>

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

// An interior edge that, with the next edge of its first face, lies between the same two faces.
bool Qualifies(const MoxSobEdge* iEdge)
{
  if (iEdge == nullptr)
    return false;
  const MoxSobFace* first = iEdge->GetFirstFace();
  const MoxSobFace* second = iEdge->GetSecondFace();
  if (first == nullptr || second == nullptr)
    return false;
  const MoxSobEdge* next = NextEdge(*first, iEdge);
  if (next == nullptr || next->GetFirstFace() == nullptr)
    return false;
  return (next->GetFirstFace() == first && next->GetSecondFace() == second) ||
         (next->GetSecondFace() == first && next->GetFirstFace() == second);
}

// The qualifying edges, in edge-list order: those at the vertices where two faces close a fan of
// their own (a qualifying edge and its next edge meet at such a vertex). The edge list is in
// creation order and holds every edge of a live face.
std::vector<MoxSobEdge*> QualifyingEdges(MoxSobMesh& iMesh)
{
  std::vector<MoxSobEdge*> found;
  for (const MoxSobVertex* vertex : iMesh.GetTwoFaceFanVertices()) {
    MoxListPtrMoxSobFace* faces = nullptr;
    vertex->GetFaces(faces);
    for (const MoxSobFace* face : *faces) {
      const int p = face->GetVertexPosition(vertex);
      for (MoxSobEdge* edge : {face->GetEdge(p), face->GetEdge(p == 1 ? face->GetNbEdges() : p - 1)})
        if (Qualifies(edge))
          found.push_back(edge);
    }
  }
  std::sort(found.begin(), found.end(),
            [](const MoxSobEdge* iA, const MoxSobEdge* iB) { return iA->GetId() < iB->GetId(); });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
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

  // An edge list a caller put a null entry in is read whole: the edges it no longer names are
  // passed over.
  std::vector<MoxSobEdge*> qualifying;
  if (edges->FirstNull() == 0) {
    qualifying = QualifyingEdges(*_Mesh);
  } else {
    for (MoxSobEdge* edge : *edges)
      if (Qualifies(edge))
        qualifying.push_back(edge);
  }

  MoxListPtrMoxSobFace doomed;
  // Made at the first qualifying edge: most meshes have none.
  std::optional<InputFaces> input;
  for (MoxSobEdge* edge : qualifying) {
    MoxSobFace* second = edge->GetSecondFace();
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
