// Collision guard of the growth. Preconditions: Begin() with the run's mesh. The index holds
// faces by id; a face deleted since it was added is passed over by every query (its memory
// stays while the mesh lives) and dropped when met. Failure: none.
#include "CollisionGuard.h"

#include <algorithm>
#include <cmath>

#include "MoxBits.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"

namespace
{
// The corners of a face as points: from corners read already when there are (Corners::count
// above 0), else from the face.
class CornerPoints
{
public:
  CornerPoints(const MoxSobFace* iFace, const MoxMathFaceIntersection::Corners& iCorners)
    : _Face(iFace), _Corners(iCorners), _Read(iCorners.count > 0)
  {
  }
  explicit CornerPoints(const MoxSobFace* iFace) : _Face(iFace), _Corners(kNone), _Read(false) {}
  int Count() const { return _Read ? _Corners.count : _Face->GetNbVertices(); }
  // Corner i, 0-based.
  MoxMathVector operator[](int i) const
  {
    return MoxMathVector(_Read ? _Corners.point[i] : _Face->GetVertex(i + 1)->GetCoords());
  }
  // The box of the corners, as MoxGetFaceBox makes it.
  MoxMathBox Box() const
  {
    if (!_Read)
      return MoxGetFaceBox(_Face);
    return MoxMathBox(_Corners.low[0], _Corners.low[1], _Corners.low[2], _Corners.high[0], _Corners.high[1],
                      _Corners.high[2]);
  }

private:
  static const MoxMathFaceIntersection::Corners kNone;
  const MoxSobFace* _Face;
  const MoxMathFaceIntersection::Corners& _Corners;
  bool _Read;
};
const MoxMathFaceIntersection::Corners CornerPoints::kNone{};

// Corner i (0-based) of corners read already; kN > 0: a count known when compiled (the loops
// below unroll).
template <int kN = 0>
struct ReadPoints
{
  const MoxMathFaceIntersection::Corners& corners;
  int Count() const { return kN > 0 ? kN : corners.count; }
  MoxMathVector operator[](int i) const { return MoxMathVector(corners.point[i]); }
};

// A quad with a corner that does not turn the way of its normal (reflex or straight) folds
// over the quads beside it.
template <class Points>
bool FoldedQuad(const Points& iCorners)
{
  if (iCorners.Count() != 4)
    return false;
  MoxMathVector p[4];
  for (int i = 0; i < 4; ++i)
    p[i] = iCorners[i];
  const MoxMathVector normal = (p[2] - p[0]).Cross(p[3] - p[1]);
  for (int i = 0; i < 4; ++i) {
    const MoxMathVector turn = (p[i] - p[(i + 3) % 4]).Cross(p[(i + 1) % 4] - p[i]);
    if (!(turn.Dot(normal) > 0.0))
      return true;
  }
  return false;
}

// A face whose area is zero for its size: at most 1e-12 of its longest edge squared (corners on
// one line or at one place up to rounding, which the exact test may still find some area in).
// oInRange: the longest edge's square is a normal double well above underflow, so that the
// rounding of the area is far below that bound.
template <class Points>
bool HasNoAreaForItsSize(const Points& iCorners, bool* oInRange = nullptr)
{
  const int n = iCorners.Count();
  // About the first corner, so that far coordinates keep their precision.
  const MoxMathVector origin = iCorners[0];
  MoxMathVector newell;
  // The longest edge's square: its root is the longest edge's length (the root is monotone).
  double longestSquare = 0.0;
  MoxMathVector a = iCorners[0] - origin;
  for (int i = 1; i <= n; ++i) {
    const MoxMathVector b = iCorners[i == n ? 0 : i] - origin;
    newell += a.Cross(b);
    longestSquare = std::max(longestSquare, (b - a).SquareNorm());
    a = b;
  }
  if (oInRange != nullptr)
    *oInRange = longestSquare > 1e-280 && longestSquare < 1e280;
  const double longest = std::sqrt(longestSquare);
  return !(0.5 * newell.Norm() > 1e-12 * longest * longest);
}

// Whether a face of corners read already has no area (none at all, or none for its size).
// The fan of the split into triangles starts at corner 0 like the area sum: a face whose every
// triangle is on one line has an area sum of zero up to rounding (below 1e-13 of its longest edge
// squared for kMax corners), far below the bound for its size, so where the sum clears that bound
// the face has area and is not split to tell.
bool HasNoArea(const MoxMathFaceIntersection::Corners& iCorners, MoxMathFaceIntersection& ioTester)
{
  bool inRange = false;
  const bool none = iCorners.count == 4 ? HasNoAreaForItsSize(ReadPoints<4>{iCorners}, &inRange)
                                        : HasNoAreaForItsSize(ReadPoints<>{iCorners}, &inRange);
  return none || (!inRange && ioTester.IsPreparedDegenerate());
}

// Whether a face has no area, from its corners read already (iRead) or, where they could not be
// read (count 0), from the face; ioTester is prepared with the face.
bool FaceHasNoArea(const MoxSobFace* iFace, const MoxMathFaceIntersection::Corners& iRead,
                   MoxMathFaceIntersection& ioTester)
{
  if (iRead.count > 0)
    return HasNoArea(iRead, ioTester);
  return ioTester.IsPreparedDegenerate() || HasNoAreaForItsSize(CornerPoints(iFace));
}
}  // namespace

void MoxSmaCollisionGuard::Begin(MoxSobMesh* iMesh, double iRingWidth)
{
  End();
  _Mesh = iMesh;
  if (_Mesh == nullptr)
    return;
  // Cells twice the size of a ring face: the median boundary edge by the ring width, the width
  // kept within a few edges (a ring face much longer than that goes to the grid's tree).
  std::vector<double> lengths;
  const double* first = nullptr;
  lengths.reserve(static_cast<size_t>(_Mesh->GetNbFreeBoundaryEdges()));
  for (MoxSobEdge* edge : _Mesh->GetFreeBoundaryEdges()) {
    const MoxSobVertex* a = edge->GetStartVertex(nullptr);
    const MoxSobVertex* b = edge->GetEndVertex(nullptr);
    if (a != nullptr && b != nullptr) {
      const double length = (MoxMathVector(a->GetCoords()) - MoxMathVector(b->GetCoords())).Norm();
      if (length > 0.0 && std::isfinite(length))
        lengths.push_back(length);
      if (first == nullptr)
        first = a->GetCoords();
    }
  }
  double edge = 0.0;
  if (!lengths.empty()) {
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    edge = lengths[lengths.size() / 2];
  }
  const double width = std::isfinite(iRingWidth) ? std::fabs(iRingWidth) : 0.0;
  const double cell = 2.0 * std::max(edge, std::min(width, 8.0 * edge));
  // Counted from a point off the lattice of regular grids, so their faces sit inside cells.
  double origin[3] = {0.0, 0.0, 0.0};
  if (first != nullptr) {
    for (int i = 0; i < 3; ++i)
      origin[i] = first[i] + 0.3183 * cell;
  }
  _Index.SetCellSize(cell, origin);
  // The input faces with a corner on the free boundary: the rim every front starts from and the
  // first thing a front coming from elsewhere meets.
  // A boundary vertex ends two free edges: its faces are read once (a bit per vertex).
  std::vector<const MoxSobFace*> rim;
  std::vector<uint64_t> seen((static_cast<size_t>(_Mesh->GetNbMadeVertices()) + 63) / 64, 0);
  for (MoxSobEdge* edge : _Mesh->GetFreeBoundaryEdges()) {
    for (MoxSobVertex* end : {edge->GetStartVertex(nullptr), edge->GetEndVertex(nullptr)}) {
      const size_t id = static_cast<size_t>(end->GetId());
      if (!MoxSetBitIfClear(seen, id))
        continue;
      MoxListPtrMoxSobFace* faces = nullptr;
      end->GetFaces(faces);
      if (faces == nullptr)
        continue;
      for (MoxSobFace* face : *faces) {
        if (Watch(face))
          rim.push_back(face);
      }
    }
  }
  // And the faces beside the rim across an edge: a rough or strongly curved front meets them
  // first where it folds back over the surface.
  for (const MoxSobFace* face : rim) {
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      const MoxSobEdge* edge = face->GetEdge(i);
      MoxSobFace* other = edge == nullptr ? nullptr : edge->GetOtherFace(face);
      Watch(other);
    }
  }
}

bool MoxSmaCollisionGuard::Watch(MoxSobFace* iFace)
{
  if (iFace == nullptr || !iFace->IsAlive() || _Index.Contains(iFace->GetId()))
    return false;
  _Index.InsertFace(iFace);
  return true;
}

void MoxSmaCollisionGuard::End()
{
  _Index.Clear();
  // The testers may still name corners read into the table.
  _Exact.Prepare(nullptr);
  _Other.Prepare(nullptr);
  _Read.clear();
  _Far = FarVertices();
  _Mesh = nullptr;
}

void MoxSmaCollisionGuard::BeginRing(int iRingsLeft)
{
  _RingsLeft = std::max(1, iRingsLeft);
  _NbRails = _NbShortened = _NbWithoutRoom = 0;
}

double MoxSmaCollisionGuard::Limit(const MoxSobVertex* iVertex, const MoxMathVector& iRail)
{
  ++_NbRails;
  const double length = iRail.Norm();
  if (iVertex == nullptr || !(length > 0.0) || !std::isfinite(length))
    return 1.0;
  // Beyond this distance an obstacle leaves the rail its whole length.
  const double reach = length * _RingsLeft / kShare;
  const double* from = iVertex->GetCoords();
  const MoxMathVector far = MoxMathVector(from[0], from[1], from[2]) + iRail * (reach / length);
  const double to[3] = {far.x, far.y, far.z};
  RevealAlong(from, to);
  // The nearest hit does not depend on the order the faces come in.
  _Index.QuerySegmentAnyOrder(from, to, _Hits);
  // The faces at the rail's own vertex are passed over: the vertex's list of them names exactly
  // the live faces with that corner, without reading the faces' edges (Locate reads a short list
  // straight through, a long one, the apex of a large fan, through its index).
  MoxListPtrMoxSobFace* own = nullptr;
  iVertex->GetFaces(own);
  auto isOwn = [&](const MoxSobFace* iFace) { return own != nullptr && own->Locate(iFace, 1) != 0; };
  double nearest = 1.0;
  bool met = false;
  for (const MoxSobFaceIndex::Hit& hit : _Hits) {
    const MoxSobFace* face = hit.face;
    if (face == nullptr || !face->IsAlive() || isOwn(face))
      continue;
    double share = 1.0;
    if (_Exact.FirstHit(from, to, face, share) && share <= nearest) {
      nearest = share;
      met = true;
    }
  }
  if (!met)
    return 1.0;
  const double kept = kShare * nearest * reach / _RingsLeft;
  if (kept >= length)
    return 1.0;
  if (kept < kMinShare * length) {
    ++_NbWithoutRoom;
    return 0.0;
  }
  ++_NbShortened;
  return kept / length;
}

void MoxSmaCollisionGuard::AddFaces(const MoxListPtrMoxSobFace& iFaces)
{
  for (MoxSobFace* face : iFaces) {
    if (face == nullptr)
      continue;
    if (face->IsAlive())
      _Index.InsertFace(face);
    else
      _Index.RemoveFace(face);
  }
}

bool MoxSmaCollisionGuard::Meets(const MoxSobFace* iFace)
{
  if (_Mesh == nullptr || iFace == nullptr || !iFace->IsAlive())
    return false;
  _Exact.Prepare(iFace);
  const MoxMathFaceIntersection::Corners& read = _Exact.GetPreparedCorners();
  if (FaceHasNoArea(iFace, read, _Exact))
    return true;
  const MoxMathBox box = CornerPoints(iFace, read).Box();
  RevealNear(box);
  _Index.Query(box, _Hits);
  for (const MoxSobFaceIndex::Hit& hit : _Hits) {
    const MoxSobFace* other = hit.face;
    if (other != nullptr && other != iFace && other->IsAlive() && _Exact.Intersects(other))
      return true;
  }
  return false;
}

int MoxSmaCollisionGuard::TrimRing(const MoxListPtrMoxSobFace& iRing)
{
  if (_Mesh == nullptr)
    return 0;
  // The ring's faces are made one after the other: their ids form one range. A pair of them is
  // judged once, from the face made first unless that one has no area or folds (it goes anyway),
  // and both go when they meet. Each face is judged against what the index holds before it goes
  // in itself, so a pair of the ring is met once, by the face that comes later in the list.
  int firstId = -1, lastId = -1;
  for (MoxSobFace* face : iRing)
    if (face != nullptr && face->IsAlive()) {
      firstId = firstId < 0 ? face->GetId() : std::min(firstId, face->GetId());
      lastId = std::max(lastId, face->GetId());
    }
  if (firstId < 0)
    return 0;
  // One state per id of the ring's range: not of the ring, of the ring (not judged yet), of the
  // ring and sound, of the ring and going anyway (no area, or folded).
  enum : char { kOther, kRing, kSound, kBad };
  _RingState.assign(static_cast<size_t>(lastId - firstId + 1), kOther);
  auto state = [&](int iId) -> char& { return _RingState[static_cast<size_t>(iId - firstId)]; };
  for (MoxSobFace* face : iRing)
    if (face != nullptr && face->IsAlive())
      state(face->GetId()) = kRing;
  // Each face's corners are read once in the run, however many pairs and rings it is judged
  // in (a face met under another id's entry is read again). The entry of the face being judged
  // (iKeep) stays while its pairs are: a face of the same entry is read aside.
  // Twice the ring's range usually keeps the ring before it too (the faces it grew from). The
  // table is direct-mapped, so its size changes no answer: it stops at kMaxReadEntries (about
  // 13 MB) however long the ring.
  size_t entries = 256;
  while (entries < 2 * _RingState.size() && entries < kMaxReadEntries)
    entries *= 2;
  if (_Read.size() < entries)
    _Read.assign(entries, ReadFace());
  const size_t mask = _Read.size() - 1;
  auto cornersOf = [&](const MoxSobFace* iFace, int iId,
                       const MoxMathFaceIntersection::Corners* iKeep) -> const MoxMathFaceIntersection::Corners& {
    ReadFace& r = _Read[static_cast<size_t>(iId) & mask];
    if (r.id == iId)
      return r.corners;
    if (&r.corners == iKeep) {
      MoxMathFaceIntersection::ReadCorners(iFace, _ReadAside);
      return _ReadAside;
    }
    MoxMathFaceIntersection::ReadCorners(iFace, r.corners);
    r.id = iId;
    return r.corners;
  };
  const MoxMathFaceIntersection::Corners* judged = nullptr;  // the corners of the face judged
  // Whether a face of the ring goes anyway, judged once; the face being judged is prepared.
  auto bad = [&](const MoxSobFace* iFace, bool iPrepared) {
    char& at = state(iFace->GetId());
    if (at == kRing) {
      const MoxMathFaceIntersection::Corners& read = cornersOf(iFace, iFace->GetId(), judged);
      MoxMathFaceIntersection& tester = iPrepared ? _Exact : _Other;
      if (!iPrepared)
        _Other.Prepare(iFace, read);
      const bool folded =
          read.count > 0 ? read.count == 4 && FoldedQuad(ReadPoints<4>{read}) : FoldedQuad(CornerPoints(iFace));
      at = folded || FaceHasNoArea(iFace, read, tester) ? kBad : kSound;
    }
    return at == kBad;
  };
  std::vector<MoxSobFace*> doomed;
  for (MoxSobFace* face : iRing) {
    if (face == nullptr || !face->IsAlive())
      continue;
    const int id = face->GetId();
    const MoxMathFaceIntersection::Corners& read = cornersOf(face, id, nullptr);
    judged = &read;
    _Exact.Prepare(face, read);
    const bool badFace = bad(face, true);
    const MoxMathBox box = CornerPoints(face, read).Box();
    if (!badFace)
      RevealNear(box);
    _Index.QueryAndInsertFace(face, box, _Hits);
    bool meets = badFace;
    for (const MoxSobFaceIndex::Hit& hit : _Hits) {
      MoxSobFace* other = hit.face;
      if (other == nullptr || other == face || !other->IsAlive())
        continue;
      const bool sameRing = hit.id >= firstId && hit.id <= lastId;
      // A face of the ring met here came earlier in the list: the pair is judged unless the
      // face made first of the two goes anyway. Any other pair is judged from a face that does
      // not go anyway; another face made in the ring's range, only from a face made before it.
      const bool ofRing = sameRing && state(hit.id) != kOther;
      if (ofRing ? (hit.id < id ? bad(other, false) : badFace) : badFace || (sameRing && hit.id < id))
        continue;
      if (_Exact.Intersects(other, cornersOf(other, hit.id, judged))) {
        meets = true;
        if (sameRing)
          doomed.push_back(other);
      }
    }
    if (meets)
      doomed.push_back(face);
  }
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  // A face of the ring that would hang on by a corner only (a corner quad between two faces
  // that go) goes too: a front never touches itself at a single vertex.
  // Every face that goes is of the ring's id range (the ring's faces and faces made among them):
  // one flag each, so that asking costs the same however many go.
  std::vector<char> going(doomed.empty() ? 0 : static_cast<size_t>(lastId - firstId + 1), 0);
  auto mark = [&](const MoxSobFace* iFace) { going[static_cast<size_t>(iFace->GetId() - firstId)] = 1; };
  for (const MoxSobFace* face : doomed)
    mark(face);
  auto goes = [&](const MoxSobFace* iFace) {
    const int id = iFace->GetId();
    return id >= firstId && id <= lastId && going[static_cast<size_t>(id - firstId)] != 0;
  };
  for (bool more = !doomed.empty(); more;) {
    more = false;
    for (MoxSobFace* face : iRing) {
      if (face == nullptr || !face->IsAlive() || goes(face))
        continue;
      bool attached = false;
      for (int i = 1; i <= face->GetNbEdges() && !attached; ++i) {
        const MoxSobEdge* edge = face->GetEdge(i);
        const MoxSobFace* other = edge == nullptr ? nullptr : edge->GetOtherFace(face);
        attached = other != nullptr && !goes(other);
      }
      if (!attached) {
        doomed.push_back(face);
        mark(face);
        more = true;
      }
    }
  }
  for (MoxSobFace* face : doomed) {
    _Index.RemoveFace(face);
    _Mesh->DeleteFace(face);
  }
  return static_cast<int>(doomed.size());
}

int MoxSmaCollisionGuard::CutFills(const MoxListPtrMoxSobFace& iFills, MoxListPtrMoxSobEdge& oReopened)
{
  if (_Mesh == nullptr || iFills.Size() == 0)
    return 0;
  AddFaces(iFills);
  std::vector<MoxSobFace*> doomed;
  for (MoxSobFace* face : iFills)
    if (face != nullptr && face->IsAlive() && Meets(face))
      doomed.push_back(face);
  if (doomed.empty())
    return 0;
  // The rest of each doomed fill: the fill faces sharing a corner with a doomed one.
  std::vector<const MoxSobVertex*> corners;
  for (const MoxSobFace* face : doomed)
    for (int i = 1; i <= face->GetNbVertices(); ++i)
      corners.push_back(face->GetVertex(i));
  for (MoxSobFace* face : iFills) {
    if (face == nullptr || !face->IsAlive() || std::find(doomed.begin(), doomed.end(), face) != doomed.end())
      continue;
    for (int i = 1; i <= face->GetNbVertices(); ++i)
      if (std::find(corners.begin(), corners.end(), face->GetVertex(i)) != corners.end()) {
        doomed.push_back(face);
        break;
      }
  }
  std::vector<MoxSobEdge*> edges;
  for (MoxSobFace* face : doomed)
    for (int i = 1; i <= face->GetNbEdges(); ++i)
      edges.push_back(face->GetEdge(i));
  for (MoxSobFace* face : doomed) {
    _Index.RemoveFace(face);
    _Mesh->DeleteFace(face);
  }
  for (MoxSobEdge* edge : edges)
    if (edge != nullptr && edge->GetNbFaces() == 1 && oReopened.Locate(edge, 1) == 0)
      oReopened.Append(edge);
  return static_cast<int>(doomed.size());
}
