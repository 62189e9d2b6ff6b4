// The mesh's bulk building path, for MoxSobBuildMeshFromArrays: once the arrays' checks have
// passed, a face and the edges it uses first are made in one call, with no search for an edge
// already joining a pair (the arrays pair every edge once) and none of NewFace's checks (the
// corners come in order and the orientations already agree). The mesh ends in the same state as
// through NewEdge and NewFace: the same elements, creation numbers, lists and flags.
#include "MoxSobMesh.h"

#include "MoxPageArray.h"

void MoxSobMesh::ReserveElements(int iNbVertices, int iNbEdges, int iNbFaces)
{
  _Vertices.Reserve(_Vertices.Size() + iNbVertices);
  _Edges.Reserve(_Edges.Size() + iNbEdges);
  _Faces.Reserve(_Faces.Size() + iNbFaces);
  MoxAdviseHugePages(_Vertices.begin(), static_cast<size_t>(_Vertices.Size() + iNbVertices) * sizeof(MoxSobVertex*));
  MoxAdviseHugePages(_Edges.begin(), static_cast<size_t>(_Edges.Size() + iNbEdges) * sizeof(MoxSobEdge*));
  MoxAdviseHugePages(_Faces.begin(), static_cast<size_t>(_Faces.Size() + iNbFaces) * sizeof(MoxSobFace*));
  _VertexStore.Reserve(_VertexStore.size() + static_cast<size_t>(iNbVertices));
  _VertexBlockBoxes.reserve((_VertexStore.size() + static_cast<size_t>(iNbVertices) + kMoxSobVertexBlock - 1) / kMoxSobVertexBlock);
  _EdgeStore.Reserve(_EdgeStore.size() + static_cast<size_t>(iNbEdges));
  _FaceStore.Reserve(_FaceStore.size() + static_cast<size_t>(iNbFaces));
  _FreeBoundaryBits.reserve((_EdgeStore.size() + static_cast<size_t>(iNbEdges)) / 64 + 1);
}

MoxSobFace* MoxSobMesh::NewFaceOnCheckedCorners(MoxSobVertex* const* iCorners, MoxSobEdge** ioEdges, int iCount)
{
  // Triangles and quads, nearly every face, with their loops unrolled.
  if (iCount == 4)
    return NewFaceOnCheckedCornersOf<4>(iCorners, ioEdges, iCount);
  if (iCount == 3)
    return NewFaceOnCheckedCornersOf<3>(iCorners, ioEdges, iCount);
  return NewFaceOnCheckedCornersOf<0>(iCorners, ioEdges, iCount);
}

template <int kCount>
MoxSobFace* MoxSobMesh::NewFaceOnCheckedCornersOf(MoxSobVertex* const* iCorners, MoxSobEdge** ioEdges, int iCount)
{
  if (kCount > 0)
    iCount = kCount;
  // Edges in the order NewEdge would have made them: a face's new edges before the face. A new
  // edge's first face starts it at its end 0, as made.
  for (int i = 0; i < iCount; ++i) {
    if (ioEdges[i] != nullptr)
      continue;
    const size_t id = _EdgeStore.size();
    MoxSobEdge* edge = _EdgeStore.Emplace(MoxSobEdge::Key(), iCorners[i], iCorners[i + 1 == iCount ? 0 : i + 1]);
    if (id / 64 >= _FreeBoundaryBits.size())
      _FreeBoundaryBits.push_back(0);
    _FreeBoundaryBits[id / 64] |= uint64_t(1) << (id % 64);  // its one face is attached below
    ++_NbFreeBoundaryEdges;
    _Edges.Append(edge);
    ioEdges[i] = edge;
  }
  // The face gets its edges at once, so none of them ever enters the faceless-edge table.
  MoxSobFace* face = _FaceStore.Emplace(MoxSobFace::Key());
  face->_EdgeList.Assign(ioEdges, iCount);
  // A given edge has one face, which runs it the other way: the new face takes its second place.
  // Two-face fans are noted as NoteTwoFaceFans does: corner i lies between edges i - 1 and i,
  // and a fan of its own closes there when the same face is across both (in the order corner 1,
  // 2, ..., iCount - 1, then 0).
  const MoxSobFace* firstAcross = nullptr;
  const MoxSobFace* before = nullptr;
  for (int i = 0; i < iCount; ++i) {
    MoxSobEdge* edge = ioEdges[i];
    const MoxSobFace* across = nullptr;
    if (edge->_Faces[0] == nullptr) {
      edge->_Faces[0] = face;  // made above
    } else {
      across = edge->_Faces[0];
      AttachFace(edge, face, iCorners[i]);
    }
    if (i == 0)
      firstAcross = across;
    else if (across != nullptr && across == before)
      _TwoFaceFanVertices.push_back(iCorners[i]);
    before = across;
    AddVertexFace(iCorners[i], face);
  }
  if (before != nullptr && before == firstAcross)
    _TwoFaceFanVertices.push_back(iCorners[0]);
  face->SetListPosition(_Faces.Append(face));
  ++_NbAliveFaces;
  return face;
}

void MoxSobMesh::EndBulkBuild(MoxSobVertex* const* iUnused, size_t iNbUnused)
{
  // An edge without a face would be in the faceless table or among the candidates already.
  if (_NbFacelessEdges == 0)
    _FirstNewEdgeId = _EdgeStore.size();
  for (size_t k = 0; k < iNbUnused; ++k)
    _UpdateCandidateVertices.push_back(iUnused[k]);
  _FirstNewVertexId = _VertexStore.size();
  // The room reserved for the build and left over takes small pages: a run adds a few per cent
  // to a read mesh, and a huge page started there would make 2 MiB resident for a few elements.
  MoxAdviseSmallPagesBeyond(_Vertices.begin(), static_cast<size_t>(_Vertices.Size()) * sizeof(MoxSobVertex*),
                            static_cast<size_t>(_Vertices.GetCapacity()) * sizeof(MoxSobVertex*));
  MoxAdviseSmallPagesBeyond(_Edges.begin(), static_cast<size_t>(_Edges.Size()) * sizeof(MoxSobEdge*),
                            static_cast<size_t>(_Edges.GetCapacity()) * sizeof(MoxSobEdge*));
  MoxAdviseSmallPagesBeyond(_Faces.begin(), static_cast<size_t>(_Faces.Size()) * sizeof(MoxSobFace*),
                            static_cast<size_t>(_Faces.GetCapacity()) * sizeof(MoxSobFace*));
  _VertexStore.AdviseSmallPagesForRoomLeft();
  _EdgeStore.AdviseSmallPagesForRoomLeft();
  _FaceStore.AdviseSmallPagesForRoomLeft();
}
