// MoxSobBuildMeshFromArrays: builds a mesh from arrays through the topology operator and the
// mesh's bulk path, checking each face as it is made: corners in range and distinct, each edge
// new or met once before and run the other way. The edges made so far are found by their smaller
// vertex (a chain of edge numbers per vertex: one int per vertex and one per edge, no table keyed
// by pair, nothing allocated per edge). At the first fault the mesh is dropped and the arrays are
// checked as a whole, as a file reader would: every corner's edge is put in the bucket of its
// smaller vertex (a counting sort), so the uses of one edge sit side by side in one small bucket,
// and the fault that comes first in the reader's order is named.
#include "MoxSobMeshFromArrays.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <vector>

#include "MoxPageArray.h"
#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSobMesh.h"

std::string MoxSobMeshArraysError::ToString(int iBase) const
{
  if (face >= 0)
    return "face " + std::to_string(static_cast<long long>(face) + iBase) + ": " + message;
  if (crease >= 0)
    return "crease " + std::to_string(static_cast<long long>(crease) + iBase) + ": " + message;
  if (vertex >= 0)
    return "vertex " + std::to_string(static_cast<long long>(vertex) + iBase) + ": " + message;
  return message;
}

// The builder's way into the mesh's bulk building path (see MoxSobMesh.h).
class MoxSobMeshBulkBuild
{
public:
  static void Reserve(MoxSobMesh& ioMesh, int iNbVertices, int iNbEdges, int iNbFaces)
  {
    ioMesh.ReserveElements(iNbVertices, iNbEdges, iNbFaces);
  }
  static MoxSobFace* Face(MoxSobMesh& ioMesh, MoxSobVertex* const* iCorners, MoxSobEdge** ioEdges, int iCount)
  {
    return ioMesh.NewFaceOnCheckedCorners(iCorners, ioEdges, iCount);
  }
  static void End(MoxSobMesh& ioMesh, MoxSobVertex* const* iUnused, size_t iNbUnused)
  {
    ioMesh.EndBulkBuild(iUnused, iNbUnused);
  }
  // 1 when iEdge was made from iStart to iEnd, -1 when from iEnd to iStart, 0 when it joins
  // other vertices.
  static int Runs(const MoxSobEdge* iEdge, const MoxSobVertex* iStart, const MoxSobVertex* iEnd)
  {
    return MoxSobMesh::BulkEdgeRuns(iEdge, iStart, iEnd);
  }

};

namespace
{
// Faces of up to this many corners look for a repeated corner by comparison; longer faces mark
// their vertices, so a face of any size is checked in linear time.
const int kSmallFace = 16;

// Releases the topology operator however the build ends.
struct TopoGuard
{
  MoxSmoMeshTopoModifOperator* topo;
  ~TopoGuard() { topo->Release(); }
};

// One use of an edge: the corner that starts it in its face and the edge's larger vertex.
struct EdgeUse
{
  int other;
  int corner;
  bool operator<(const EdgeUse& iOther) const
  {
    return other != iOther.other ? other < iOther.other : corner < iOther.corner;
  }
};

class ArraysBuilder
{
public:
  ArraysBuilder(const MoxSobMeshArrays& iArrays, MoxSobMeshArraysError* oError,
                std::unique_ptr<MoxSobMesh> iVertices = nullptr)
    : _In(iArrays), _Error(oError), _Vertices(std::move(iVertices))
  {
  }

  std::unique_ptr<MoxSobMesh> Build()
  {
    if (!CheckCounts())
      return nullptr;
    if (_Vertices) {
      if (_Vertices->GetNbVertices() != _In.nbVertices || _Vertices->GetNbEdges() != 0 || _Vertices->GetNbFaces() != 0)
        return Fail(-1, "the mesh given must hold the arrays' vertices and nothing else"), nullptr;
    } else if (!CheckCoordinates()) {
      return nullptr;
    }
    std::unique_ptr<MoxSobMesh> mesh = MakeMesh();
    if (!_Amiss)
      return mesh;
    // A face broke a rule while building: the whole arrays' checks name the fault that comes
    // first in their order (which need not be the face the build stopped at).
    mesh.reset();
    const int firstBadFace = CheckCorners();
    if (!PairEdges(firstBadFace))
      return nullptr;
    return Fail(-1, "the arrays were refused while building, but pass the checks"), nullptr;
  }

private:
  bool Fail(int iFace, const std::string& iMessage)
  {
    if (_Error) {
      *_Error = MoxSobMeshArraysError();
      _Error->face = iFace;
      _Error->message = iMessage;
    }
    return false;
  }

  std::string VertexName(int iVertex) const
  {
    return std::to_string(static_cast<long long>(iVertex) + _In.numberBase);
  }

  std::string FaceName(int iFace) const
  {
    if (_In.faceLines)
      return "the face on line " + std::to_string(_In.faceLines[iFace]);
    return "face " + std::to_string(static_cast<long long>(iFace) + _In.numberBase);
  }

  // The face a corner belongs to and the corner after it in that face (error paths only).
  void LocateCorner(int iCorner, int& oFace, int& oNext) const
  {
    long long start = 0;
    for (int f = 0; f < _In.nbFaces; ++f) {
      const long long end = start + _In.faceSizes[f];
      if (iCorner < end) {
        oFace = f;
        oNext = iCorner + 1 == end ? static_cast<int>(start) : iCorner + 1;
        return;
      }
      start = end;
    }
    oFace = -1;
    oNext = iCorner;
  }

  std::string EdgeName(int iCorner) const
  {
    int face = 0, next = 0;
    LocateCorner(iCorner, face, next);
    return VertexName(_In.faceCorners[iCorner]) + "-" + VertexName(_In.faceCorners[next]);
  }

  bool CheckCounts()
  {
    if (_In.nbVertices < 0 || _In.nbFaces < 0 || _In.nbCreases < 0)
      return Fail(-1, "negative element count");
    if ((_In.nbVertices > 0 && _In.coords == nullptr && !_Vertices) ||
        (_In.nbFaces > 0 && (_In.faceSizes == nullptr || _In.faceCorners == nullptr)) ||
        (_In.nbCreases > 0 && (_In.creaseEnds == nullptr || _In.creaseValues == nullptr)))
      return Fail(-1, "an array is missing for the counts given");
    if (_In.nbFaces == 0)
      return Fail(-1, "no faces");
    long long corners = 0;
    for (int f = 0; f < _In.nbFaces; ++f) {
      if (_In.faceSizes[f] < 3)
        break;  // named by CheckCorners, in face order
      corners += _In.faceSizes[f];
      if (corners > INT_MAX)
        return Fail(f, "too many face corners in all (at most " + std::to_string(INT_MAX) + ")");
    }
    return true;
  }

  bool CheckCoordinates()
  {
    const double* p = _In.coords;
    for (int v = 0; v < _In.nbVertices; ++v, p += 3)
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
        Fail(-1, "vertex " + VertexName(v) + " has a non-finite coordinate");
        if (_Error) {
          _Error->vertex = v;
        }
        return false;
      }
    return true;
  }

  // Sizes, indices in range and repeated corners, face by face. Returns the first face at fault
  // (its error recorded in _CornerError) or nbFaces; _NbCheckedCorners counts the corners before it.
  int CheckCorners()
  {
    const int* corners = _In.faceCorners;
    int offset = 0;
    MoxPageArray<int> stamp;  // face that last used each vertex, for long faces only
    for (int f = 0; f < _In.nbFaces; ++f) {
      const int n = _In.faceSizes[f];
      if (n < 3) {
        _CornerError = "face has fewer than three vertices";
        _NbCheckedCorners = offset;
        return f;
      }
      const int* face = corners + offset;
      if (n > kSmallFace && stamp.empty())
        stamp.Assign(static_cast<size_t>(_In.nbVertices), -1);
      for (int i = 0; i < n; ++i) {
        const int v = face[i];
        if (v < 0 || v >= _In.nbVertices) {
          _CornerError = "vertex index " + VertexName(v) + " out of range (" + std::to_string(_In.nbVertices) +
                         " vertices)";
          _NbCheckedCorners = offset;
          return f;
        }
        bool repeated = false;
        if (n <= kSmallFace) {
          for (int j = 0; j < i && !repeated; ++j)
            repeated = face[j] == v;
        } else {
          repeated = stamp[static_cast<size_t>(v)] == f;
          stamp[static_cast<size_t>(v)] = f;
        }
        if (repeated) {
          _CornerError = "face repeats vertex " + VertexName(v);
          _NbCheckedCorners = offset;
          return f;
        }
      }
      offset += n;
    }
    _NbCheckedCorners = offset;
    return _In.nbFaces;
  }

  // Calls iVisit(a, b, corner) for each corner of the faces before iFirstBadFace, in corner order:
  // a is the corner's vertex, b the next corner's in its face.
  template <class Visit>
  void ForEachEdgeBefore(int iFirstBadFace, Visit&& iVisit) const
  {
    const int* corners = _In.faceCorners;
    int offset = 0;
    for (int f = 0; f < iFirstBadFace; ++f) {
      const int n = _In.faceSizes[f];
      for (int i = 0; i < n; ++i)
        iVisit(corners[offset + i], corners[offset + (i + 1 == n ? 0 : i + 1)], offset + i);
      offset += n;
    }
  }

  // Pairs the corners of the faces before iFirstBadFace by edge and reports, in this order, the
  // first face that puts an edge on a third face, the error of iFirstBadFace, and the first face
  // that runs a shared edge the same way as its neighbour.
  bool PairEdges(int iFirstBadFace)
  {
    const int* corners = _In.faceCorners;
    const int nbCorners = _NbCheckedCorners;
    const size_t nbVertices = static_cast<size_t>(_In.nbVertices);
    // Bucket ends by smaller vertex (a counting sort of the corners' edges).
    MoxPageArray<int> ends(nbVertices + 1, 0);
    ForEachEdgeBefore(iFirstBadFace,
                      [&](int a, int b, int) { ++ends[static_cast<size_t>(std::min(a, b)) + 1]; });
    for (size_t v = 0; v < nbVertices; ++v)
      ends[v + 1] += ends[v];
    MoxPageArray<EdgeUse> uses(static_cast<size_t>(nbCorners), EdgeUse{0, 0});
    // Each bucket is filled from its start; its start then holds its end.
    ForEachEdgeBefore(iFirstBadFace, [&](int a, int b, int corner) {
      const int low = std::min(a, b);
      uses[static_cast<size_t>(ends[static_cast<size_t>(low)]++)] = EdgeUse{std::max(a, b), corner};
    });

    // The uses of one edge, in corner order: the earliest third use and the earliest second use
    // in the first use's direction, each with the uses before it.
    int thirdUse[3] = {INT_MAX, 0, 0};
    int sameWay[2] = {INT_MAX, 0};
    int start = 0;
    for (size_t v = 0; v < nbVertices; ++v) {
      EdgeUse* first = uses.data() + start;
      EdgeUse* last = uses.data() + ends[v];
      start = ends[v];
      if (last - first > 1) {
        if (last - first <= 16) {
          for (EdgeUse* p = first + 1; p < last; ++p)
            for (EdgeUse* q = p; q > first && *q < q[-1]; --q)
              std::swap(*q, q[-1]);
        } else {
          std::sort(first, last);
        }
      }
      for (EdgeUse* group = first; group < last;) {
        EdgeUse* end = group + 1;
        while (end < last && end->other == group->other)
          ++end;
        if (end - group >= 3 && group[2].corner < thirdUse[0]) {
          thirdUse[0] = group[2].corner;
          thirdUse[1] = group[0].corner;
          thirdUse[2] = group[1].corner;
        } else if (end - group == 2 && group[1].corner < sameWay[0] &&
                   (corners[group[0].corner] == static_cast<int>(v)) ==
                     (corners[group[1].corner] == static_cast<int>(v))) {
          sameWay[0] = group[1].corner;
          sameWay[1] = group[0].corner;
        }
        group = end;
      }
    }

    if (thirdUse[0] != INT_MAX) {
      int face = 0, firstFace = 0, secondFace = 0, next = 0;
      LocateCorner(thirdUse[0], face, next);
      LocateCorner(thirdUse[1], firstFace, next);
      LocateCorner(thirdUse[2], secondFace, next);
      const std::string bounds =
        _In.faceLines ? "the faces on lines " + std::to_string(_In.faceLines[firstFace]) + " and " +
                          std::to_string(_In.faceLines[secondFace])
                      : "faces " + std::to_string(static_cast<long long>(firstFace) + _In.numberBase) + " and " +
                          std::to_string(static_cast<long long>(secondFace) + _In.numberBase);
      return Fail(face, "edge " + EdgeName(thirdUse[0]) + " would get a third face (it bounds " + bounds + ")");
    }
    if (iFirstBadFace < _In.nbFaces)
      return Fail(iFirstBadFace, _CornerError);
    if (sameWay[0] != INT_MAX) {
      int face = 0, firstFace = 0, next = 0;
      LocateCorner(sameWay[0], face, next);
      LocateCorner(sameWay[1], firstFace, next);
      return Fail(face, "inconsistent face orientation: edge " + EdgeName(sameWay[0]) + " runs the same way in " +
                          FaceName(firstFace) + " (it must run opposite)");
    }
    return true;
  }

  void Release(const void* iArray)
  {
    if (_In.release != nullptr && iArray != nullptr)
      _In.release(_In.releaseContext, iArray);
  }

  // Builds the mesh, face after face, checking each face as it comes (see the file comment).
  // Sets _Amiss and returns null at the first face that breaks a rule.
  std::unique_ptr<MoxSobMesh> MakeMesh()
  {
    const bool madeVertices = _Vertices != nullptr;
    std::unique_ptr<MoxSobMesh> mesh = madeVertices ? std::move(_Vertices) : std::unique_ptr<MoxSobMesh>(new MoxSobMesh());
    TopoGuard guard{new MoxSmoMeshTopoModifOperator(mesh.get())};
    MoxSmoMeshTopoModifOperator* topo = guard.topo;

    // At most one edge per corner: the room not used stays address space only.
    long long nbCorners = 0;
    for (int f = 0; f < _In.nbFaces; ++f) {
      nbCorners += std::max(_In.faceSizes[f], 0);
      if (nbCorners > INT_MAX)
        return _Amiss = true, nullptr;  // named by the checks
    }
    if (!madeVertices)
      MoxSobMeshBulkBuild::Reserve(*mesh, _In.nbVertices, 0, 0);

    const double* p = _In.coords;
    for (int v = 0; v < (madeVertices ? 0 : _In.nbVertices); ++v, p += 3) {
      MoxSobVertex* vertex = nullptr;
      topo->CreateVertex(p, vertex);
      if (vertex == nullptr)
        return Fail(-1, "vertex " + VertexName(v) + " refused by the mesh"), nullptr;
    }
    if (!madeVertices)
      Release(_In.coords);

    MoxSobMeshFaceBuilder builder(*mesh);
    builder.Reserve(nbCorners, _In.nbFaces);
    const int* corners = _In.faceCorners;
    int offset = 0;
    for (int f = 0; f < _In.nbFaces; ++f) {
      const int n = _In.faceSizes[f];
      if (builder.AddFace(corners + offset, n) != MoxSobMeshFaceBuilder::kAdded)
        return _Amiss = true, nullptr;
      offset += n;
    }
    // The checks are done: the face lines only served to name faces.
    Release(_In.faceLines);
    if (!builder.Finish(_In.creaseEnds, _In.creaseValues, _In.nbCreases, _Error))
      return nullptr;
    return mesh;
  }

  const MoxSobMeshArrays& _In;
  MoxSobMeshArraysError* _Error;
  std::string _CornerError;
  int _NbCheckedCorners = 0;
  // Set when a face broke a rule while building: the whole checks then name the fault.
  bool _Amiss = false;
  // The caller's mesh with the vertices made, when given.
  std::unique_ptr<MoxSobMesh> _Vertices;
};
}  // namespace

MoxSobMeshFaceBuilder::MoxSobMeshFaceBuilder(MoxSobMesh& ioMesh) : _Mesh(ioMesh)
{
  _Mesh.GetVertices(_VertexList);
  _Mesh.GetEdges(_EdgeList);
}

void MoxSobMeshFaceBuilder::Reserve(long long iNbEdges, long long iNbFaces)
{
  const long long edges = std::min<long long>(std::max<long long>(iNbEdges, 0), INT_MAX);
  const long long faces = std::min<long long>(std::max<long long>(iNbFaces, 0), INT_MAX);
  MoxSobMeshBulkBuild::Reserve(_Mesh, 0, static_cast<int>(edges), static_cast<int>(faces));
  _EarlierEdge.Reserve(static_cast<size_t>(edges));
}

// Takes the per-vertex records to iNbVertices vertices.
void MoxSobMeshFaceBuilder::Grow(size_t iNbVertices)
{
  if (_LastEdge.size() < iNbVertices) {
    _LastEdge.Reserve(iNbVertices);
    while (_LastEdge.size() < iNbVertices)
      _LastEdge.push_back(-1);
  }
  if (_Used.size() < iNbVertices / 64 + 1)
    _Used.resize(iNbVertices / 64 + 1, 0);
  if (!_Stamp.empty() && _Stamp.size() < iNbVertices) {
    _Stamp.Reserve(iNbVertices);
    while (_Stamp.size() < iNbVertices)
      _Stamp.push_back(-1);
  }
}

MoxSobMeshFaceBuilder::Outcome MoxSobMeshFaceBuilder::AddFace(const int* iCorners, int iCount)
{
  // Triangles and quads, nearly every face, with their loops unrolled.
  if (iCount == 4)
    return AddFaceOf<4>(iCorners, iCount);
  if (iCount == 3)
    return AddFaceOf<3>(iCorners, iCount);
  return AddFaceOf<0>(iCorners, iCount);
}

template <int kCount>
MoxSobMeshFaceBuilder::Outcome MoxSobMeshFaceBuilder::AddFaceOf(const int* iCorners, int iCount)
{
  const int n = kCount > 0 ? kCount : iCount;
  if (_Refused || n < 3)
    return _Refused = true, kRefused;
  MoxSobVertex* const* vertices = _VertexList->begin();
  const int nbVertices = _VertexList->Size();
  if (_LastEdge.size() < static_cast<size_t>(nbVertices))
    Grow(static_cast<size_t>(nbVertices));
  // A face of a known count keeps its corners and edges on the stack.
  MoxSobVertex* fixedCorners[kCount > 0 ? kCount : 1];
  MoxSobEdge* fixedEdges[kCount > 0 ? kCount : 1];
  if (kCount == 0 && _FaceCorners.size() < static_cast<size_t>(n)) {
    _FaceCorners.resize(static_cast<size_t>(n));
    _FaceEdges.resize(static_cast<size_t>(n));
  }
  MoxSobVertex** faceCorners = kCount > 0 ? fixedCorners : _FaceCorners.data();
  MoxSobEdge** faceEdges = kCount > 0 ? fixedEdges : _FaceEdges.data();
  if (n > kSmallFace && _Stamp.empty())
    _Stamp.Assign(static_cast<size_t>(nbVertices), -1);
  const int* face = iCorners;
  const int f = _NbFaces;
  for (int i = 0; i < n; ++i) {
    const int v = face[i];
    if (v < 0 || v >= nbVertices)
      return _Refused = true, kRefused;
    if (n <= kSmallFace) {
      for (int j = 0; j < i; ++j)
        if (face[j] == v)
          return _Refused = true, kRefused;
    } else {
      if (_Stamp[static_cast<size_t>(v)] == f)
        return _Refused = true, kRefused;
      _Stamp[static_cast<size_t>(v)] = f;
    }
    faceCorners[i] = vertices[v];
  }
  // Each edge is new, or was made by one face before, which runs it the other way.
  MoxSobEdge* const* edges = _EdgeList->begin();
  for (int i = 0; i < n; ++i) {
    const int a = face[i];
    const int b = face[i + 1 == n ? 0 : i + 1];
    MoxSobVertex* start = faceCorners[i];
    MoxSobVertex* end = faceCorners[i + 1 == n ? 0 : i + 1];
    MoxSobEdge* edge = nullptr;
    for (int e = _LastEdge[static_cast<size_t>(std::min(a, b))]; e >= 0; e = _EarlierEdge[static_cast<size_t>(e)]) {
      MoxSobEdge* made = edges[e];
      const int runs = MoxSobMeshBulkBuild::Runs(made, start, end);
      if (runs == 0)
        continue;
      if (runs > 0 || made->GetNbFaces() != 1)
        return _Refused = true, kRefused;  // run the same way, or a third face
      edge = made;
      break;
    }
    faceEdges[i] = edge;
  }
  // Accepted: nothing above changed the mesh or the edge records. The face's new edges will
  // be the next in the edge list, in corner order: they join the chains of their smaller ends.
  int newEdge = _EdgeList->Size();
  for (int i = 0; i < n; ++i) {
    const int v = face[i];
    _Used[static_cast<size_t>(v) / 64] |= uint64_t(1) << (v % 64);
    if (faceEdges[i] != nullptr)
      continue;
    const size_t low = static_cast<size_t>(std::min(v, face[i + 1 == n ? 0 : i + 1]));
    _EarlierEdge.push_back(_LastEdge[low]);
    _LastEdge[low] = newEdge++;
  }
  MoxSobMeshBulkBuild::Face(_Mesh, faceCorners, faceEdges, n);
  ++_NbFaces;
  return kAdded;
}

bool MoxSobMeshFaceBuilder::Finish(const int64_t* iCreaseEnds, const double* iCreaseValues, int iNbCreases,
                                   MoxSobMeshArraysError* oError)
{
  _LastEdge.Release();
  _EarlierEdge.Release();
  _Stamp.Release();
  MoxListPtrMoxSobVertex* vertexList = nullptr;
  _Mesh.GetVertices(vertexList);
  MoxSobVertex* const* vertices = vertexList->begin();
  const int nbVertices = vertexList->Size();
  // The use bits also cover the vertices made after the last face.
  if (_Used.size() < static_cast<size_t>(nbVertices) / 64 + 1)
    _Used.resize(static_cast<size_t>(nbVertices) / 64 + 1, 0);
  // The vertices no face uses are the only ones the next Update() has to look at.
  std::vector<MoxSobVertex*> unused;
  for (int v = 0; v < nbVertices; ++v)
    if (!((_Used[static_cast<size_t>(v) / 64] >> (v % 64)) & 1))
      unused.push_back(vertices[v]);
  _Used = std::vector<uint64_t>();
  MoxSobMeshBulkBuild::End(_Mesh, unused.data(), unused.size());

  const auto failCrease = [&](int iCrease, const std::string& iMessage) {
    if (oError) {
      *oError = MoxSobMeshArraysError();
      oError->crease = iCrease;
      oError->message = iMessage;
    }
    return false;
  };
  for (int k = 0; k < iNbCreases; ++k) {
    const int64_t a = iCreaseEnds[2 * k];
    const int64_t b = iCreaseEnds[2 * k + 1];
    const int64_t count = nbVertices;
    if (a < 0 || b < 0 || a >= count || b >= count)
      return failCrease(k, "crease vertex index " + std::to_string(a < 0 || a >= count ? a : b) +
                             " out of range (0-based, " + std::to_string(count) + " vertices)");
    MoxSobEdge* edge = _Mesh.FindEdge(vertices[a], vertices[b]);
    if (edge == nullptr)
      return failCrease(k, "crease on " + std::to_string(a) + "-" + std::to_string(b) +
                             ", which is no edge of a face (0-based indices)");
    const double value = iCreaseValues[k];
    if (!std::isfinite(value))
      return failCrease(k, "non-finite crease value");
    edge->SetCrease(value);
  }
  return true;
}

std::unique_ptr<MoxSobMesh> MoxSobBuildMeshFromArrays(const MoxSobMeshArrays& iArrays,
                                                      MoxSobMeshArraysError* oError)
{
  ArraysBuilder builder(iArrays, oError);
  return builder.Build();
}

std::unique_ptr<MoxSobMesh> MoxSobBuildMeshFromArrays(std::unique_ptr<MoxSobMesh> iVertices,
                                                      const MoxSobMeshArrays& iArrays,
                                                      MoxSobMeshArraysError* oError)
{
  if (!iVertices)
    return MoxSobBuildMeshFromArrays(iArrays, oError);
  ArraysBuilder builder(iArrays, oError, std::move(iVertices));
  return builder.Build();
}
