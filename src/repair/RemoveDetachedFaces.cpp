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

  // Faces reached from the input faces across shared edges, marked by face id: 1 for an input
  // face, 2 for an added face reached. Every live input face is reached at once, so the walk
  // needs to cross added faces only: it starts from the added faces that share an edge with an
  // input face and never reads the input surface beyond its rim.
  std::vector<char> reached;
  auto state = [&](const MoxSobFace* iFace) -> char {
    const size_t id = static_cast<size_t>(iFace->GetId());
    return id < reached.size() ? reached[id] : 0;
  };
  auto mark = [&](const MoxSobFace* iFace, char iState) {
    const size_t id = static_cast<size_t>(iFace->GetId());
    if (id >= reached.size())
      reached.resize(id + 1, 0);
    reached[id] = iState;
  };
  bool anyInput = false;
  for (const MoxSobFace* face : _InitialFaces)
    if (face != nullptr && face->IsAlive()) {
      mark(face, 1);
      anyInput = true;
    }
  if (!anyInput)
    return _Mesh->Update();

  std::vector<MoxSobFace*> front;
  for (MoxSobFace* face : *faces) {
    if (face == nullptr || state(face) != 0)
      continue;
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      const MoxSobEdge* edge = face->GetEdge(i);
      const MoxSobFace* other =
          edge->GetFirstFace() == face ? edge->GetSecondFace() : edge->GetFirstFace();
      if (other != nullptr && state(other) == 1) {
        mark(face, 2);
        front.push_back(face);
        break;
      }
    }
  }
  auto reach = [&](MoxSobFace* iFace) {
    if (iFace != nullptr && state(iFace) == 0) {
      mark(iFace, 2);
      front.push_back(iFace);
    }
  };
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
