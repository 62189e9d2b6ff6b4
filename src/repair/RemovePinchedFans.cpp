// RemovePinchedFans: leaves no vertex where fans of faces meet at the vertex only because of the
// run. The faces at a vertex fall into fans (faces joined across the edges that end there); a
// vertex may keep as many fans as the input's own faces form there (at least one). Deleting
// faces (the collision guard's cut of a crossing fill, the valence-2 removal, the twist repair)
// can leave a hole that touches another boundary at one vertex only; at such a vertex the
// smallest fans made of added faces only are deleted until the count is allowed, and the corners
// of the deleted faces are looked at again. Input faces are never deleted. Ends: a vertex is
// looked at again only after a face at it was deleted. Needs a mesh (MoxSobDiagBadMesh otherwise); returns the number of deleted faces
// through oNbDeleted and the result of the mesh's Update().
#include <algorithm>
#include <vector>

#include "InputFaces.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobMesh.h"

namespace
{
// Calls iJoin(i, j) for every face i at the vertex and the face j across one of face i's two
// edges there, both faces counting (iCounts).
template <class Counts, class Join>
void JoinAcrossCornerEdges(const MoxSobVertex* iVertex, const std::vector<MoxSobFace*>& iFaces, Counts iCounts,
                           Join iJoin)
{
  const size_t n = iFaces.size();
  for (size_t i = 0; i < n; ++i) {
    const MoxSobFace* face = iFaces[i];
    if (!iCounts(face))
      continue;
    const int p = face->GetVertexPosition(iVertex);
    const int m = face->GetNbEdges();
    if (p < 1)
      continue;
    for (const MoxSobEdge* edge : {face->GetEdge(p), face->GetEdge(p == 1 ? m : p - 1)}) {
      if (edge == nullptr)
        continue;
      const MoxSobFace* other = edge->GetOtherFace(face);
      if (other == nullptr || !iCounts(other))
        continue;
      for (size_t j = 0; j < n; ++j)
        if (iFaces[j] == other) {
          iJoin(i, j);
          break;
        }
    }
  }
}

// The fans of the faces at one vertex, faces joined across the edges that end there: the fan
// number of each face (0-based, in order of first face) and whether each fan holds an input
// face. With iInputOnly only the input faces count (the others get fan -1). The buffers are kept
// from vertex to vertex.
class VertexFans
{
public:
  std::vector<int> fanOf;
  std::vector<char> hasInput;
  int count = 0;

  void Find(const MoxSobVertex* iVertex, const std::vector<MoxSobFace*>& iFaces, const InputFaces& iInput,
            bool iInputOnly)
  {
    const size_t n = iFaces.size();
    _Parent.resize(n);
    for (size_t i = 0; i < n; ++i)
      _Parent[i] = i;
    auto counts = [&](const MoxSobFace* iFace) { return !iInputOnly || iInput.Has(iFace); };
    JoinAcrossCornerEdges(iVertex, iFaces, counts, [&](size_t i, size_t j) { _Parent[Root(i)] = Root(j); });
    fanOf.assign(n, -1);
    hasInput.clear();
    _NumberOfRoot.assign(n, -1);
    count = 0;
    for (size_t i = 0; i < n; ++i) {
      if (!counts(iFaces[i]))
        continue;
      const size_t r = Root(i);
      if (_NumberOfRoot[r] < 0) {
        _NumberOfRoot[r] = count++;
        hasInput.push_back(0);
      }
      fanOf[i] = _NumberOfRoot[r];
      if (iInput.Has(iFaces[i]))
        hasInput[static_cast<size_t>(fanOf[i])] = 1;
    }
  }

  // Whether the faces (all of them counting) form a single fan: the answer Find gives as
  // count == 1, for up to kSmall faces without touching the buffers.
  static const size_t kSmall = 8;
  static bool OneFan(const MoxSobVertex* iVertex, const std::vector<MoxSobFace*>& iFaces)
  {
    const size_t n = iFaces.size();
    size_t parent[kSmall];
    for (size_t i = 0; i < n; ++i)
      parent[i] = i;
    auto root = [&](size_t i) {
      while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
      return i;
    };
    JoinAcrossCornerEdges(iVertex, iFaces, [](const MoxSobFace*) { return true; },
                          [&](size_t i, size_t j) { parent[root(i)] = root(j); });
    for (size_t i = 1; i < n; ++i)
      if (root(i) != root(0))
        return false;
    return true;
  }

private:
  size_t Root(size_t i)
  {
    while (_Parent[i] != i)
      i = _Parent[i] = _Parent[_Parent[i]];
    return i;
  }
  std::vector<size_t> _Parent;
  std::vector<int> _NumberOfRoot;
};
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
  const InputFaces input = GetInputFaces(*faces);

  // Only a vertex of an added face can have gained a fan. Vertices waiting are marked by
  // creation number; no vertex is made here, so the largest number is known from the start.
  std::vector<MoxSobVertex*> work;
  std::vector<char> queued;
  auto queue = [&](MoxSobVertex* iVertex) {
    if (iVertex == nullptr)
      return;
    const size_t id = static_cast<size_t>(iVertex->GetId());
    if (id >= queued.size())
      queued.resize(id + 1 + id / 2, 0);
    if (queued[id] == 0) {
      queued[id] = 1;
      work.push_back(iVertex);
    }
  };
  // When the input is the head of the face list, the added faces are the entries after it.
  for (int k = input.GetHeadSize() + 1; k <= faces->Size(); ++k) {
    MoxSobFace* face = (*faces)[k];
    if (face != nullptr && face->IsAlive() && !input.Has(face))
      for (int i = 1; i <= face->GetNbVertices(); ++i)
        queue(face->GetVertex(i));
  }

  int nbDeleted = 0;
  std::vector<MoxSobFace*> around;
  VertexFans fans, inputFans;
  std::vector<int> size, added;
  std::vector<char> doomed;
  while (!work.empty()) {
    MoxSobVertex* vertex = work.back();
    work.pop_back();
    queued[static_cast<size_t>(vertex->GetId())] = 0;
    MoxListPtrMoxSobFace* list = nullptr;
    if (vertex->GetFaces(list) < 2 || list == nullptr)
      continue;
    around.clear();
    for (MoxSobFace* face : *list)
      if (face != nullptr && face->IsAlive())
        around.push_back(face);
    // Most vertices hold one fan; that is settled without the fans' numbering.
    if (around.size() <= VertexFans::kSmall && VertexFans::OneFan(vertex, around))
      continue;
    fans.Find(vertex, around, input, false);
    if (fans.count < 2)
      continue;
    inputFans.Find(vertex, around, input, true);
    const int allowed = std::max(1, inputFans.count);
    if (fans.count <= allowed)
      continue;
    // The fans of added faces only, smallest first; the surplus of them goes.
    size.assign(static_cast<size_t>(fans.count), 0);
    for (const int fan : fans.fanOf)
      ++size[static_cast<size_t>(fan)];
    added.clear();
    for (int fan = 0; fan < fans.count; ++fan)
      if (fans.hasInput[static_cast<size_t>(fan)] == 0)
        added.push_back(fan);
    std::stable_sort(added.begin(), added.end(),
                     [&](int a, int b) { return size[static_cast<size_t>(a)] < size[static_cast<size_t>(b)]; });
    const size_t surplus = std::min(added.size(), static_cast<size_t>(fans.count - allowed));
    doomed.assign(static_cast<size_t>(fans.count), 0);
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
