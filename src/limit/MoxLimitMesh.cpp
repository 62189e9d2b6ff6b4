// MoxLimitMeshOf: a control mesh as the plain arrays the limit-surface evaluation reads (live
// vertices and faces in list order, the creases of edges between two faces). Needs no
// OpenSubdiv, so a program can keep the arrays of its input without loading it.
// Preconditions: none. Failure: none; an empty mesh gives empty arrays.
#include <unordered_map>

#include "MoxLimitSurface.h"
#include "MoxSobMesh.h"

MoxLimitMesh MoxLimitMeshOf(MoxSobMesh& iMesh)
{
  MoxLimitMesh result;
  std::unordered_map<const MoxSobVertex*, int> index;
  MoxListPtrMoxSobVertex* vertices = nullptr;
  iMesh.GetVertices(vertices);
  for (int i = 1; vertices != nullptr && i <= vertices->Size(); ++i) {
    const MoxSobVertex* vertex = (*vertices)[i];
    if (vertex == nullptr || !vertex->IsAlive())
      continue;
    index.emplace(vertex, static_cast<int>(index.size()));
    const double* c = vertex->GetCoords();
    result.coords.insert(result.coords.end(), c, c + 3);
  }
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.GetFaces(faces);
  for (int i = 1; faces != nullptr && i <= faces->Size(); ++i) {
    const MoxSobFace* face = (*faces)[i];
    if (face == nullptr || !face->IsAlive())
      continue;
    result.faceSizes.push_back(face->GetNbVertices());
    for (int k = 1; k <= face->GetNbVertices(); ++k)
      result.faceVertices.push_back(index.at(face->GetVertex(k)));
  }
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  for (int i = 1; edges != nullptr && i <= edges->Size(); ++i) {
    const MoxSobEdge* edge = (*edges)[i];
    if (edge == nullptr || !edge->IsAlive() || edge->GetNbFaces() != 2 || !(edge->GetCrease() > 0.0))
      continue;
    result.creaseVertices.push_back(index.at(edge->GetStartVertex(nullptr)));
    result.creaseVertices.push_back(index.at(edge->GetEndVertex(nullptr)));
    result.creaseValues.push_back(static_cast<float>(edge->GetCrease()));
  }
  return result;
}
