// RemovePinchedFans: leaves no vertex where fans of faces meet at the vertex only because of the
// run. The faces at a vertex fall into fans (faces joined across the edges that end there); a
// vertex may keep as many fans as the input's own faces form there (at least one). Deleting
// faces (the collision guard's cut of a crossing fill, the valence-2 removal, the twist repair)
// can leave a hole that touches another boundary at one vertex only; at such a vertex the
// smallest fans made of added faces only are deleted until the count is allowed, and the corners
// of the deleted faces are looked at again. Input faces are never deleted. Ends: every round
// deletes a face. Needs a mesh (MoxSobDiagBadMesh otherwise); returns the number of deleted faces
// through oNbDeleted and the result of the mesh's Update().
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "InputFaces.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobMesh.h"

namespace
{
// The fans at a vertex: the fan number of each face of iFaces (0-based, in order of first face),
// counted over all faces, and whether each fan holds an input face.
struct VertexFans
{
  std::vector<int> fanOf;
  std::vector<char> hasInput;
  int count = 0;
};

// Fans of iFaces at iVertex, faces joined across their edges at the vertex. With iInputOnly,
// only input faces count (the others get fan -1).
VertexFans FansAt(const MoxSobVertex* iVertex, const std::vector<MoxSobFace*>& iFaces, const InputFaces& iInput,
                  bool iInputOnly)
{
  const size_t n = iFaces.size();
  std::vector<size_t> parent(n);
  for (size_t i = 0; i < n; ++i)
    parent[i] = i;
  auto root = [&](size_t i) {
    while (parent[i] != i)
      i = parent[i] = parent[parent[i]];
    return i;
  };
  auto counts = [&](const MoxSobFace* iFace) { return !iInputOnly || iInput.Has(iFace); };
  for (size_t i = 0; i < n; ++i) {
    const MoxSobFace* face = iFaces[i];
    if (!counts(face))
      continue;
    const int p = face->GetVertexPosition(iVertex);
    const int m = face->GetNbEdges();
    if (p < 1)
      continue;
    for (const MoxSobEdge* edge : {face->GetEdge(p), face->GetEdge(p == 1 ? m : p - 1)}) {
      if (edge == nullptr)
        continue;
      const MoxSobFace* other = edge->GetFirstFace() == face ? edge->GetSecondFace() : edge->GetFirstFace();
      if (other == nullptr || !counts(other))
        continue;
      const auto found = std::find(iFaces.begin(), iFaces.end(), other);
      if (found != iFaces.end())
        parent[root(i)] = root(static_cast<size_t>(found - iFaces.begin()));
    }
  }
  VertexFans fans;
  fans.fanOf.assign(n, -1);
  std::vector<int> numberOfRoot(n, -1);
  for (size_t i = 0; i < n; ++i) {
    if (!counts(iFaces[i]))
      continue;
    const size_t r = root(i);
    if (numberOfRoot[r] < 0) {
      numberOfRoot[r] = fans.count++;
      fans.hasInput.push_back(0);
    }
    fans.fanOf[i] = numberOfRoot[r];
    if (iInput.Has(iFaces[i]))
      fans.hasInput[static_cast<size_t>(fans.fanOf[i])] = 1;
  }
  return fans;
}
}  // namespace

MoxSobDiag MoxSmaMeshExtrapoleCx2::RemovePinchedFans(int* oNbDeleted)
{
  if (oNbDeleted != nullptr)
    *oNbDeleted = 0;
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  MoxListPtrMoxSobFace* faces = nullptr;
  _Mesh->GetFaces(faces);
  if (faces == nullptr)
    return MoxSobDiagNullElement;
  const InputFaces input(_InitialFaces, *faces, _Mesh);

  // Only a vertex of an added face can have gained a fan.
  std::vector<MoxSobVertex*> work;
  std::unordered_set<const MoxSobVertex*> queued;
  auto queue = [&](MoxSobVertex* iVertex) {
    if (iVertex != nullptr && queued.insert(iVertex).second)
      work.push_back(iVertex);
  };
  for (MoxSobFace* face : *faces)
    if (face != nullptr && face->IsAlive() && !input.Has(face))
      for (int i = 1; i <= face->GetNbVertices(); ++i)
        queue(face->GetVertex(i));

  int nbDeleted = 0;
  std::vector<MoxSobFace*> around;
  while (!work.empty()) {
    MoxSobVertex* vertex = work.back();
    work.pop_back();
    queued.erase(vertex);
    MoxListPtrMoxSobFace* list = nullptr;
    if (vertex->GetFaces(list) < 2 || list == nullptr)
      continue;
    around.clear();
    for (MoxSobFace* face : *list)
      if (face != nullptr && face->IsAlive())
        around.push_back(face);
    const VertexFans fans = FansAt(vertex, around, input, false);
    if (fans.count < 2)
      continue;
    const int allowed = std::max(1, FansAt(vertex, around, input, true).count);
    if (fans.count <= allowed)
      continue;
    // The fans of added faces only, smallest first; the surplus of them goes.
    std::vector<int> size(static_cast<size_t>(fans.count), 0);
    for (const int fan : fans.fanOf)
      ++size[static_cast<size_t>(fan)];
    std::vector<int> added;
    for (int fan = 0; fan < fans.count; ++fan)
      if (fans.hasInput[static_cast<size_t>(fan)] == 0)
        added.push_back(fan);
    std::stable_sort(added.begin(), added.end(),
                     [&](int a, int b) { return size[static_cast<size_t>(a)] < size[static_cast<size_t>(b)]; });
    const size_t surplus = std::min(added.size(), static_cast<size_t>(fans.count - allowed));
    std::vector<char> doomed(static_cast<size_t>(fans.count), 0);
    for (size_t k = 0; k < surplus; ++k)
      doomed[static_cast<size_t>(added[k])] = 1;
    for (size_t i = 0; i < around.size(); ++i) {
      MoxSobFace* face = around[i];
      if (doomed[static_cast<size_t>(fans.fanOf[i])] == 0)
        continue;
      for (int c = 1; c <= face->GetNbVertices(); ++c)
        if (face->GetVertex(c) != vertex)
          queue(face->GetVertex(c));
      _Mesh->DeleteFace(face);
      ++nbDeleted;
    }
  }
  if (oNbDeleted != nullptr)
    *oNbDeleted = nbDeleted;
  return _Mesh->Update();
}
