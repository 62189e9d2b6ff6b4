// RemoveDetachedFaces: deletes the added faces that no longer hang on the user's surface, that is
// every face with no path of shared edges to a face of _InitialFaces (pieces left joined to the
// rest by a vertex only, or by nothing, after twisted faces around them were deleted). Input
// faces are never deleted; with no input face nothing is. Needs a mesh (42 otherwise); returns
// the result of the mesh's Update().
#include <vector>

#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobMesh.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::RemoveDetachedFaces()
{
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  MoxListPtrMoxSobFace* faces = nullptr;
  _Mesh->GetFaces(faces);
  if (faces == nullptr)
    return MoxSobDiagNullElement;

  // Faces reached from the input faces across shared edges, marked by face id.
  std::vector<char> reached;
  std::vector<MoxSobFace*> front;
  auto reach = [&](MoxSobFace* iFace) {
    if (iFace == nullptr || !iFace->IsAlive())
      return;
    const size_t id = static_cast<size_t>(iFace->GetId());
    if (id >= reached.size())
      reached.resize(id + 1, 0);
    if (reached[id] == 0) {
      reached[id] = 1;
      front.push_back(iFace);
    }
  };
  for (MoxSobFace* face : _InitialFaces)
    reach(face);
  if (front.empty())
    return _Mesh->Update();
  while (!front.empty()) {
    MoxSobFace* face = front.back();
    front.pop_back();
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      const MoxSobEdge* edge = face->GetEdge(i);
      reach(edge->GetFirstFace());
      reach(edge->GetSecondFace());
    }
  }

  for (int i = 1; i <= faces->Size(); ++i) {
    MoxSobFace* face = (*faces)[i];
    if (face == nullptr)
      continue;
    const size_t id = static_cast<size_t>(face->GetId());
    if (id < reached.size() && reached[id] != 0)
      continue;
    _Mesh->DeleteFace(face);
  }
  return _Mesh->Update();
}
