// Twist analysis: reports the faces of a set that fold over themselves, that are folded back
// against every edge neighbour (alone or in a small group of the set's faces), or that have no
// area, and with the automatic threshold those whose curvature estimate stands far above the
// set's median. It only reads the mesh.
// Preconditions: none; null and deleted faces in the set are passed over. On failure (no mesh
// and no set) Run() returns MoxSobDiagBadMesh and reports nothing.
#include "MoxSmoTwistAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <unordered_map>
#include <vector>

#include "MoxMathVector.h"
#include "MoxSmoNormalFace.h"
#include "MoxSobMesh.h"

namespace
{
// The corner coordinates of a face in cycle order, read once (each corner is read off the
// face's edges).
class Corners
{
public:
  explicit Corners(const MoxSobFace* iFace) : _Size(iFace->GetNbVertices())
  {
    if (_Size > kOnStack) {
      _OnHeap.resize(static_cast<size_t>(_Size));
      _Coords = _OnHeap.data();
    }
    for (int i = 1; i <= _Size; ++i)
      _Coords[i - 1] = iFace->GetVertex(i)->GetCoords();
  }
  int Size() const { return _Size; }
  const double* const* Data() const { return _Coords; }
  // Corner i, 1-based as the face's.
  MoxMathVector operator()(int i) const { return MoxMathVector(_Coords[i - 1]); }

private:
  static const int kOnStack = 16;
  int _Size;
  const double* _OnStack[kOnStack];
  std::vector<const double*> _OnHeap;
  const double** _Coords = _OnStack;
};

// Two directions point more than 90 degrees apart, from their angle (false when either is zero:
// the angle is then not a number).
bool Opposed(double iAngle) { return std::isfinite(iAngle) && iAngle > 0.5 * MoxPI; }

// Two triangles of a flat quad that face exactly apart across a diagonal only say that the quad
// is not convex (a dart): within this angle of a half turn, one such split is not a fold.
const double kFlatDartAngle = 175.0 * MoxPI / 180.0;

// A quad folds over itself when, for either diagonal, its two triangles face apart, unless it is
// a flat dart (one split exactly opposed, the other agreeing); a bow tie folds on both. A larger
// face folds when a triangle of its fan around the centroid faces away from the face's normal.
bool FoldsOverItself(const Corners& iCorners, const MoxMathVector& iNormal)
{
  const int n = iCorners.Size();
  if (n < 4)
    return false;
  if (n == 4) {
    const MoxMathVector a = iCorners(1), b = iCorners(2);
    const MoxMathVector c = iCorners(3), d = iCorners(4);
    const double acAngle = ((b - a).Cross(c - a)).GetAngleTo((c - a).Cross(d - a));
    const double bdAngle = ((c - b).Cross(d - b)).GetAngleTo((d - b).Cross(a - b));
    const bool acFold = Opposed(acAngle);
    const bool bdFold = Opposed(bdAngle);
    if (acFold && bdFold)
      return true;
    return (acFold && acAngle < kFlatDartAngle) || (bdFold && bdAngle < kFlatDartAngle);
  }
  MoxMathVector centre;
  for (int i = 1; i <= n; ++i)
    centre += iCorners(i);
  centre *= 1.0 / n;
  for (int i = 1; i <= n; ++i) {
    const MoxMathVector p = iCorners(i) - centre;
    const MoxMathVector q = iCorners(i == n ? 1 : i + 1) - centre;
    if (Opposed(p.Cross(q).GetAngleTo(iNormal)))
      return true;
  }
  return false;
}

// No area: the face's area is at most half its longest edge times the length epsilon taken
// relative to that edge, so it is thinner than that share of its own size everywhere (a point
// or a line counts). Relative, so a mesh's result does not depend on its scale.
bool HasNoArea(const Corners& iCorners, double iEpsilon)
{
  const int n = iCorners.Size();
  MoxMathVector newell;
  double longest = 0.0;
  for (int i = 1; i <= n; ++i) {
    const MoxMathVector a = iCorners(i);
    const MoxMathVector b = iCorners(i == n ? 1 : i + 1);
    newell += a.Cross(b);
    longest = std::max(longest, (b - a).Norm());
  }
  const double area = 0.5 * newell.Norm();
  return !(area > 0.5 * longest * longest * iEpsilon);
}

MoxMathVector Centroid(const Corners& iCorners)
{
  MoxMathVector centre;
  const int n = iCorners.Size();
  for (int i = 1; i <= n; ++i)
    centre += iCorners(i);
  return centre * (1.0 / n);
}

// Normal and centroid of a face, each made once per run for the faces whose creation number lies
// in the range of the analysed set's: a face is read as the one analysed and again as a
// neighbour of each analysed face around it. Other faces (beyond the range, or of another mesh)
// are computed when asked, and kept when they have many corners: such a face (an input face
// along the boundary) neighbours many analysed faces.
class FaceGeometry
{
public:
  struct Entry
  {
    MoxMathVector normal;
    MoxMathVector centre;
    bool known = false;
  };

  FaceGeometry(const MoxSobMesh* iMesh, int iFirstId, int iLastId) : _Mesh(iMesh), _FirstId(iFirstId)
  {
    if (iMesh != nullptr && iLastId >= iFirstId)
      _Entries.resize(static_cast<size_t>(iLastId - iFirstId + 1));
  }

  // The reference holds until the next call.
  const Entry& Get(const MoxSobFace* iFace)
  {
    const int id = iFace->GetId();
    if (id < _FirstId || static_cast<size_t>(id - _FirstId) >= _Entries.size() ||
        iFace->GetMesh() != _Mesh) {
      if (iFace->GetNbEdges() <= kMoxSobManyCorners) {
        _Other = Make(iFace);
        return _Other;
      }
      auto found = _Large.find(iFace);
      if (found == _Large.end())
        found = _Large.emplace(iFace, Make(iFace)).first;
      return found->second;
    }
    Entry& entry = _Entries[static_cast<size_t>(id - _FirstId)];
    if (!entry.known)
      entry = Make(iFace);
    return entry;
  }

private:
  static Entry Make(const MoxSobFace* iFace)
  {
    const Corners corners(iFace);
    Entry entry;
    entry.normal = NormalOfCorners(corners.Data(), corners.Size());
    entry.centre = Centroid(corners);
    entry.known = true;
    return entry;
  }

  const MoxSobMesh* _Mesh;
  int _FirstId;
  std::vector<Entry> _Entries;
  Entry _Other;
  std::unordered_map<const MoxSobFace*, Entry> _Large;
};

// How the normals of two faces across an edge stand, all the group test asks of their angle:
// no angle (a normal is zero), more than a right angle apart, or at most that.
enum Turn : unsigned char
{
  kNoTurn = 0,
  kOpposed = 1,
  kAgreeing = 2
};
Turn TurnOf(double iAngle)
{
  if (!std::isfinite(iAngle))
    return kNoTurn;
  return iAngle > 0.5 * MoxPI ? kOpposed : kAgreeing;
}

// The turn to the neighbour across each edge of each analysed face, kept from the first pass for
// the faces whose creation number lies in the analysed set's range (the group test asks again
// about the same pairs); others are not kept. One byte per edge.
class AcrossTurns
{
public:
  AcrossTurns(const MoxSobMesh* iMesh, int iFirstId, int iLastId) : _Mesh(iMesh), _FirstId(iFirstId)
  {
    if (iMesh != nullptr && iLastId >= iFirstId)
      _Start.assign(static_cast<size_t>(iLastId - iFirstId + 1), -1);
  }
  // Room for iFace's turns, one per edge (null when the face is not kept); filled by the caller.
  Turn* Make(const MoxSobFace* iFace)
  {
    const size_t at = Slot(iFace);
    if (at == kNone)
      return nullptr;
    _Start[at] = static_cast<int64_t>(_Turns.size());
    _Turns.resize(_Turns.size() + static_cast<size_t>(iFace->GetNbEdges()), kNoTurn);
    return &_Turns[static_cast<size_t>(_Start[at])];
  }
  // iFace's turns, or null when they were not kept.
  const Turn* Find(const MoxSobFace* iFace) const
  {
    const size_t at = Slot(iFace);
    return at == kNone || _Start[at] < 0 ? nullptr : &_Turns[static_cast<size_t>(_Start[at])];
  }

private:
  static const size_t kNone = static_cast<size_t>(-1);
  size_t Slot(const MoxSobFace* iFace) const
  {
    const int id = iFace->GetId();
    if (id < _FirstId || static_cast<size_t>(id - _FirstId) >= _Start.size() || iFace->GetMesh() != _Mesh)
      return kNone;
    return static_cast<size_t>(id - _FirstId);
  }
  const MoxSobMesh* _Mesh;
  int _FirstId;
  std::vector<int64_t> _Start;
  std::vector<Turn> _Turns;
};

// Folded back: the face has at least one edge neighbour with a normal, and its normal points
// more than 90 degrees away from all of them. oCurvature: the largest normal angle to an edge
// neighbour (angles below iAngularEpsilon count as 0) over the distance between the centroids.
// oTurns (when not null): the turn to the neighbour across each edge that has a live one.
bool FoldedBack(const MoxSobFace* iFace, const MoxMathVector& iNormal, const MoxMathVector& iCentre,
                FaceGeometry& ioGeometry, double iAngularEpsilon, double& oCurvature, Turn* oTurns)
{
  oCurvature = 0.0;
  int judged = 0, opposed = 0;
  for (int i = 1; i <= iFace->GetNbEdges(); ++i) {
    const MoxSobFace* other = iFace->GetEdge(i)->GetOtherFace(iFace);
    if (other == nullptr || !other->IsAlive())
      continue;
    const FaceGeometry::Entry& across = ioGeometry.Get(other);
    const double angle = iNormal.GetAngleTo(across.normal);
    if (oTurns != nullptr)
      oTurns[i - 1] = TurnOf(angle);
    if (!std::isfinite(angle))
      continue;
    ++judged;
    if (angle > 0.5 * MoxPI)
      ++opposed;
    const double distance = (across.centre - iCentre).Norm();
    if (angle > iAngularEpsilon && distance > 0.0)
      oCurvature = std::max(oCurvature, angle / distance);
  }
  return judged > 0 && opposed == judged;
}
// The most faces a group folded back together may hold.
const size_t kMaxFoldedGroup = 4;

// Whether the faces reached from iFace across edges where the normals agree (at most a right
// angle apart), any face of the mesh, are more than iLimit.
bool AgreeingRegionExceeds(MoxSobFace* iFace, size_t iLimit, FaceGeometry& ioGeometry)
{
  std::vector<MoxSobFace*> region(1, iFace);
  for (size_t g = 0; g < region.size(); ++g) {
    const MoxSobFace* face = region[g];
    const MoxMathVector normal = ioGeometry.Get(face).normal;
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      MoxSobFace* other = face->GetEdge(i)->GetOtherFace(face);
      if (other == nullptr || !other->IsAlive() ||
          std::find(region.begin(), region.end(), other) != region.end())
        continue;
      const double angle = normal.GetAngleTo(ioGeometry.Get(other).normal);
      if (!std::isfinite(angle) || angle > 0.5 * MoxPI)
        continue;
      region.push_back(other);
      if (region.size() > iLimit)
        return true;
    }
  }
  return false;
}

// Folded back together: iFace, with the analysed faces reached from it across edges where the
// normals agree (at most a right angle apart), makes a group of at most kMaxFoldedGroup faces,
// and every other edge neighbour of the group faces more than 90 degrees away from the group face
// it meets (at least one such neighbour) and lies in a larger region of faces agreeing with it
// (so that of two small groups folded against each other, as at the end of a strip, neither is
// reported). Two or three small faces flipped side by side shield each other from the test of
// each face alone. oGroup: the group's faces when it is folded.
// The turns of the analysed faces to their neighbours come from iTurns where kept (from the
// same normals in the same order, so the same angles).
template <class IsAnalysed>
bool FoldedBackTogether(MoxSobFace* iFace, const IsAnalysed& iAnalysed, FaceGeometry& ioGeometry,
                        const AcrossTurns& iTurns, std::vector<MoxSobFace*>& oGroup)
{
  oGroup.assign(1, iFace);
  int opposed = 0;
  for (size_t g = 0; g < oGroup.size(); ++g) {
    const MoxSobFace* face = oGroup[g];
    const Turn* kept = iTurns.Find(face);
    const MoxMathVector normal = kept != nullptr ? MoxMathVector() : ioGeometry.Get(face).normal;
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      MoxSobFace* other = face->GetEdge(i)->GetOtherFace(face);
      if (other == nullptr || !other->IsAlive() ||
          std::find(oGroup.begin(), oGroup.end(), other) != oGroup.end())
        continue;
      const Turn turn = kept != nullptr ? kept[i - 1] : TurnOf(normal.GetAngleTo(ioGeometry.Get(other).normal));
      if (turn == kNoTurn)
        continue;
      if (turn == kOpposed) {
        if (!AgreeingRegionExceeds(other, kMaxFoldedGroup, ioGeometry))
          return false;
        ++opposed;
        continue;
      }
      if (!iAnalysed(other) || oGroup.size() >= kMaxFoldedGroup)
        return false;
      oGroup.push_back(other);
    }
  }
  return opposed > 0 && oGroup.size() > 1;
}
}  // namespace

MoxSmoTwistAnalysis::MoxSmoTwistAnalysis(const MoxTolerance& iTolerance, MoxSobMesh* iMesh,
                                         int iMaxCorners)
  : _Tolerance(iTolerance), _Mesh(iMesh), _MaxCorners(iMaxCorners)
{
}

MoxSmoTwistAnalysis::~MoxSmoTwistAnalysis() = default;

void MoxSmoTwistAnalysis::SetProceedOnlyThoseFaces(MoxListPtrMoxSobFace* iFaces) { _Faces = iFaces; }
void MoxSmoTwistAnalysis::SetRecordMaxCurvature() { _RecordMaxCurvature = true; }
void MoxSmoTwistAnalysis::SetAutoCurvatureThreshold(double iRatio, int iMinCount)
{
  _AutoCurvature = true;
  _CurvatureRatio = iRatio;
  _CurvatureMinCount = iMinCount;
}

MoxSobDiag MoxSmoTwistAnalysis::Run()
{
  _Twisted.RemoveAll(1);
  _MaxCurvature = 0.0;
  MoxListPtrMoxSobFace* faces = _Faces;
  if (faces == nullptr) {
    if (_Mesh == nullptr)
      return MoxSobDiagBadMesh;
    _Mesh->GetFaces(faces);
    if (faces == nullptr)
      return MoxSobDiagNullElement;
  }

  struct Analysed
  {
    MoxSobFace* face;
    double curvature;
    bool twisted;
  };
  std::vector<Analysed> analysed;
  analysed.reserve(static_cast<size_t>(faces->Size()));
  int firstId = 0, lastId = -1;
  for (const MoxSobFace* face : *faces)
    if (face != nullptr && face->GetMesh() == _Mesh) {
      const int id = face->GetId();
      if (lastId < firstId) {
        firstId = id;
        lastId = id;
      } else {
        firstId = std::min(firstId, id);
        lastId = std::max(lastId, id);
      }
    }
  // Each face once: faces of the mesh are marked by creation number within the range of the
  // list's (a run's rings are a sliver of a large mesh's numbers), others kept in a set.
  std::vector<char> seen(lastId >= firstId ? static_cast<size_t>(lastId - firstId + 1) : 0, 0);
  std::unordered_set<const MoxSobFace*> seenOther;
  auto firstTime = [&](const MoxSobFace* iFace) {
    if (_Mesh == nullptr || iFace->GetMesh() != _Mesh)
      return seenOther.insert(iFace).second;
    char& mark = seen[static_cast<size_t>(iFace->GetId() - firstId)];
    if (mark != 0)
      return false;
    mark = 1;
    return true;
  };
  FaceGeometry geometry(_Mesh, firstId, lastId);
  AcrossTurns turns(_Mesh, firstId, lastId);
  for (MoxSobFace* face : *faces) {
    if (face == nullptr || !face->IsAlive() || face->GetNbVertices() < 3)
      continue;
    if (_MaxCorners > 0 && face->GetNbVertices() > _MaxCorners)
      continue;
    if (!firstTime(face))
      continue;
    const FaceGeometry::Entry own = geometry.Get(face);
    double curvature = 0.0;
    const bool folded = FoldedBack(face, own.normal, own.centre, geometry, _Tolerance.GetAngularEpsilon(),
                                   curvature, turns.Make(face));
    const Corners corners(face);
    const bool twisted = HasNoArea(corners, _Tolerance.GetEpsilon()) ||
                         FoldsOverItself(corners, own.normal) || folded;
    analysed.push_back({face, curvature, twisted});
    if (_RecordMaxCurvature)
      _MaxCurvature = std::max(_MaxCurvature, curvature);
  }

  // Small groups of faces folded back together, each face judged once.
  {
    // Every analysed face was marked seen, by creation number or in the set of other faces.
    auto isAnalysed = [&](const MoxSobFace* iFace) {
      if (_Mesh == nullptr || iFace->GetMesh() != _Mesh)
        return seenOther.count(iFace) != 0;
      const int id = iFace->GetId();
      return id >= firstId && id <= lastId && seen[static_cast<size_t>(id - firstId)] != 0;
    };
    std::unordered_set<const MoxSobFace*> folded;
    std::vector<MoxSobFace*> group;
    for (Analysed& a : analysed) {
      if (a.twisted || folded.count(a.face) != 0)
        continue;
      if (FoldedBackTogether(a.face, isAnalysed, geometry, turns, group))
        folded.insert(group.begin(), group.end());
    }
    for (Analysed& a : analysed)
      if (folded.count(a.face) != 0)
        a.twisted = true;
  }

  // The automatic threshold needs a scale: a set whose median curvature is zero (mostly flat)
  // gives none, and then no face is reported for its curvature.
  double threshold = -1.0;
  if (_AutoCurvature && _CurvatureRatio > 0.0 && !analysed.empty() &&
      static_cast<int>(analysed.size()) >= _CurvatureMinCount) {
    std::vector<double> values;
    values.reserve(analysed.size());
    for (const Analysed& a : analysed)
      values.push_back(a.curvature);
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(middle), values.end());
    double median = values[middle];
    if (values.size() % 2 == 0) {
      const double lower = *std::max_element(values.begin(), values.begin() + static_cast<long>(middle));
      median = 0.5 * (median + lower);
    }
    if (median > 0.0)
      threshold = _CurvatureRatio * median;
  }
  for (const Analysed& a : analysed)
    if (a.twisted || (threshold > 0.0 && a.curvature > threshold))
      _Twisted.Append(a.face);
  return MoxSobDiagOk;
}

void MoxSmoTwistAnalysis::GetTwistedFaces(MoxListPtrMoxSobFace& oFaces) const
{
  oFaces.Append(_Twisted);
}
