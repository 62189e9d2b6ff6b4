// The mesh's list of the vertices where two faces close a fan of their own: two live faces that
// share both their edges at the vertex (an interior vertex of valence 2, or such a fan of a
// pinched vertex). Such a pair only comes about when a face is made, so the face's making notes
// its corners where it happens; the list may keep vertices where it no longer holds, and drops
// them (and repeats) when it is read or has grown well past what it held after the last drop.
#include <algorithm>

#include "MoxSobMesh.h"

namespace
{
// The face across iEdge from iFace just put on it, null when iFace is its only face: a face
// joining an edge that has one already takes its second place.
const MoxSobFace* AcrossNewFace(const MoxSobEdge* iEdge, const MoxSobFace* iFace)
{
  return iEdge->GetSecondFace() == iFace ? iEdge->GetFirstFace() : nullptr;
}
}  // namespace

void MoxSobMesh::NoteTwoFaceFans(MoxSobFace* iFace, MoxSobVertex* const* iCorners)
{
  // Corner i + 1 lies between the face's edges i and i + 1 (0-based).
  MoxSobEdge* const* edges = iFace->_EdgeList.begin();
  const int n = iFace->_EdgeList.Size();
  const MoxSobFace* first = AcrossNewFace(edges[0], iFace);
  const MoxSobFace* before = first;
  for (int i = 0; i < n; ++i) {
    const MoxSobFace* after = i + 1 < n ? AcrossNewFace(edges[i + 1], iFace) : first;
    if (before != nullptr && before == after)
      _TwoFaceFanVertices.push_back(iCorners[i + 1 < n ? i + 1 : 0]);
    before = after;
  }
}

bool MoxSobMesh::HasTwoFaceFan(const MoxSobVertex* iVertex) const
{
  if (!iVertex->IsAlive())
    return false;
  for (const MoxSobFace* face : iVertex->_Faces) {
    const int p = face->GetVertexPosition(iVertex);
    if (p == 0)
      continue;
    const MoxSobEdge* out = face->GetEdge(p);
    const MoxSobEdge* in = face->GetEdge(p == 1 ? face->GetNbEdges() : p - 1);
    const MoxSobFace* across = out->GetOtherFace(face);
    if (across != nullptr && across == in->GetOtherFace(face))
      return true;
  }
  return false;
}

void MoxSobMesh::DropStaleTwoFaceFans()
{
  std::vector<MoxSobVertex*>& list = _TwoFaceFanVertices;
  std::sort(list.begin(), list.end(),
            [](const MoxSobVertex* iA, const MoxSobVertex* iB) { return iA->GetId() < iB->GetId(); });
  list.erase(std::unique(list.begin(), list.end()), list.end());
  list.erase(std::remove_if(list.begin(), list.end(), [&](const MoxSobVertex* iVertex) { return !HasTwoFaceFan(iVertex); }),
             list.end());
  _NbTwoFaceFansKept = list.size();
}

const std::vector<MoxSobVertex*>& MoxSobMesh::GetTwoFaceFanVertices()
{
  DropStaleTwoFaceFans();
  return _TwoFaceFanVertices;
}
