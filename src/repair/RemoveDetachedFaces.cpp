// RemoveDetachedFaces: deletes the added faces that no longer hang on the user's surface, that is
// every face with no path of shared edges to a face of _InitialFaces (pieces left joined to the
// rest by a vertex only, or by nothing, after twisted faces around them were deleted). Input
// faces are never deleted; with no input face nothing is. Needs a mesh (42 otherwise); returns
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

  // Faces reached from the input faces across shared edges, marked by face id: 1 for an input
  // face, 2 for an added face reached. Every live input face is reached at once, so the walk
  // needs to cross added faces only: it starts from the added faces that share an edge with an
  // input face and never reads the input surface beyond its rim.
  // When the input is the head of the face list (no input face deleted), the input faces are
  // told by creation number and only the faces after the head are read or marked; otherwise
  // every live input face is marked first.
  const InputFaces input(_InitialFaces, *faces, _Mesh);
  const int head = input.GetHeadSize();
  int lastId = -1;
  for (int i = faces->Size(); i >= 1 && lastId < 0; --i)
    if ((*faces)[i] != nullptr)
      lastId = (*faces)[i]->GetId();
  // Marks are kept for creation numbers from firstMarked on.
  int firstMarked = 0;
  std::vector<char> reached;
  auto state = [&](const MoxSobFace* iFace) -> char {
    if (head > 0 && input.Has(iFace))
      return 1;
    const int id = iFace->GetId();
    if (id < firstMarked)
      return 0;
    const size_t at = static_cast<size_t>(id - firstMarked);
    return at < reached.size() ? reached[at] : 0;
  };
  auto mark = [&](const MoxSobFace* iFace, char iState) {
    const size_t at = static_cast<size_t>(iFace->GetId() - firstMarked);
    if (at >= reached.size())
      reached.resize(std::max(at + 1, 2 * reached.size()), 0);
    reached[at] = iState;
  };
  if (head > 0) {
    firstMarked = _InitialFaces[head]->GetId() + 1;
    reached.assign(static_cast<size_t>(std::max(lastId + 1 - firstMarked, 0)), 0);
  } else {
    bool anyInput = false;
    int largest = lastId;
    for (const MoxSobFace* face : _InitialFaces)
      if (face != nullptr && face->IsAlive())
        largest = std::max(largest, face->GetId());
    reached.assign(static_cast<size_t>(largest + 1), 0);
    for (const MoxSobFace* face : _InitialFaces)
      if (face != nullptr && face->IsAlive()) {
        mark(face, 1);
        anyInput = true;
      }
    if (!anyInput)
      return _Mesh->Update();
  }

  std::vector<MoxSobFace*> front;
  for (int k = head + 1; k <= faces->Size(); ++k) {
    MoxSobFace* face = (*faces)[k];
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

  for (int i = head + 1; i <= faces->Size(); ++i) {
    MoxSobFace* face = (*faces)[i];
    if (face == nullptr || state(face) != 0)
      continue;
    _Mesh->DeleteFace(face);
  }
  return _Mesh->Update();
}
