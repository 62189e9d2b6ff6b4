// RemoveDetachedFaces: deletes the added faces that no longer hang on the user's surface, that is
// every face with no path of shared edges to an input face of the run (pieces left joined to the
// rest by a vertex only, or by nothing, after twisted faces around them were deleted). Input
// faces are never deleted; with no input face nothing is. Needs a mesh (MoxSobDiagBadMesh otherwise); returns
// the result of the mesh's Update().
#include <algorithm>
#include <vector>

#include "InputFaces.h"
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

  // Added faces reached from the input across shared edges, marked by creation number. Every
  // live input face counts as reached, so the walk crosses added faces only: it starts from the
  // added faces that share an edge with an input face. When the input is the head of the face
  // list (no input face deleted), only the faces after the head are read.
  const InputFaces input = GetInputFaces(*faces);
  const int head = input.GetHeadSize();
  if (!input.HoldsLiveFace())
    return _Mesh->Update();
  int lastId = -1;
  for (int i = faces->Size(); i >= 1 && lastId < 0; --i)
    if ((*faces)[i] != nullptr)
      lastId = (*faces)[i]->GetId();
  // Marks from the first face that can be an added one: past the input's last face when the
  // input is the head (added faces are made after it), else from creation number 0.
  const int firstId = head > 0 ? (*faces)[head]->GetId() + 1 : 0;
  std::vector<char> reached(static_cast<size_t>(std::max(lastId + 1 - firstId, 0)), 0);
  std::vector<MoxSobFace*> front;
  auto isNew = [&](const MoxSobFace* iFace) {
    return iFace != nullptr && !input.Has(iFace) && reached[static_cast<size_t>(iFace->GetId() - firstId)] == 0;
  };
  auto reach = [&](MoxSobFace* iFace) {
    reached[static_cast<size_t>(iFace->GetId() - firstId)] = 1;
    front.push_back(iFace);
  };

  for (int k = head + 1; k <= faces->Size(); ++k) {
    MoxSobFace* face = (*faces)[k];
    if (!isNew(face))
      continue;
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      const MoxSobEdge* edge = face->GetEdge(i);
      const MoxSobFace* other = edge->GetOtherFace(face);
      if (other != nullptr && input.Has(other)) {
        reach(face);
        break;
      }
    }
  }
  while (!front.empty()) {
    MoxSobFace* face = front.back();
    front.pop_back();
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      MoxSobEdge* edge = face->GetEdge(i);
      for (MoxSobFace* neighbour : {edge->GetFirstFace(), edge->GetSecondFace()})
        if (isNew(neighbour))
          reach(neighbour);
    }
  }

  for (int i = head + 1; i <= faces->Size(); ++i) {
    MoxSobFace* face = (*faces)[i];
    if (isNew(face))
      _Mesh->DeleteFace(face);
  }
  return _Mesh->Update();
}
