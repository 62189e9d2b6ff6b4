// Twist analysis: reports the faces of a set that fold over themselves, that are folded back
// against every edge neighbour, or that have no area, and with the automatic threshold those
// whose curvature estimate stands far above the set's median. It only reads the mesh.
// Preconditions: none; null and deleted faces in the set are passed over. On failure (no mesh
// and no set) Run() returns MoxSobDiagBadMesh and reports nothing.
#include "MoxSmoTwistAnalysis.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "MoxMathVector.h"
#include "MoxSmoNormalFace.h"
#include "MoxSobMesh.h"

namespace
{
MoxMathVector Position(const MoxSobFace* iFace, int i)
{
  return MoxMathVector(iFace->GetVertex(i)->GetCoords());
}

// Two directions point more than 90 degrees apart (false when either is zero).
bool Opposed(const MoxMathVector& iA, const MoxMathVector& iB)
{
  const double angle = iA.GetAngleTo(iB);
  return std::isfinite(angle) && angle > 0.5 * MoxPI;
}

// Two triangles of a flat quad that face exactly apart across a diagonal only say that the quad
// is not convex (a dart): within this angle of a half turn, one such split is not a fold.
const double kFlatDartAngle = 175.0 * MoxPI / 180.0;

// A quad folds over itself when, for either diagonal, its two triangles face apart, unless it is
// a flat dart (one split exactly opposed, the other agreeing); a bow tie folds on both. A larger
// face folds when a triangle of its fan around the centroid faces away from the face's normal.
bool FoldsOverItself(const MoxSobFace* iFace)
{
  const int n = iFace->GetNbVertices();
  if (n < 4)
    return false;
  if (n == 4) {
    const MoxMathVector a = Position(iFace, 1), b = Position(iFace, 2);
    const MoxMathVector c = Position(iFace, 3), d = Position(iFace, 4);
    const double acAngle = ((b - a).Cross(c - a)).GetAngleTo((c - a).Cross(d - a));
    const double bdAngle = ((c - b).Cross(d - b)).GetAngleTo((d - b).Cross(a - b));
    const bool acFold = Opposed((b - a).Cross(c - a), (c - a).Cross(d - a));
    const bool bdFold = Opposed((c - b).Cross(d - b), (d - b).Cross(a - b));
    if (acFold && bdFold)
      return true;
    return (acFold && acAngle < kFlatDartAngle) || (bdFold && bdAngle < kFlatDartAngle);
  }
  const MoxMathVector normal = NormalFace(iFace);
  MoxMathVector centre;
  for (int i = 1; i <= n; ++i)
    centre += Position(iFace, i);
  centre *= 1.0 / n;
  for (int i = 1; i <= n; ++i) {
    const MoxMathVector p = Position(iFace, i) - centre;
    const MoxMathVector q = Position(iFace, i == n ? 1 : i + 1) - centre;
    if (Opposed(p.Cross(q), normal))
      return true;
  }
  return false;
}

// No area: the face's area is at most half its longest edge times the length epsilon, so it is
// thinner than the epsilon everywhere (a point or a line counts).
bool HasNoArea(const MoxSobFace* iFace, double iEpsilon)
{
  const int n = iFace->GetNbVertices();
  MoxMathVector newell;
  double longest = 0.0;
  for (int i = 1; i <= n; ++i) {
    const MoxMathVector a = Position(iFace, i);
    const MoxMathVector b = Position(iFace, i == n ? 1 : i + 1);
    newell += a.Cross(b);
    longest = std::max(longest, (b - a).Norm());
  }
  const double area = 0.5 * newell.Norm();
  return !(area > 0.5 * longest * iEpsilon);
}

MoxSobFace* Across(const MoxSobEdge* iEdge, const MoxSobFace* iFace)
{
  if (iEdge->GetFirstFace() == iFace)
    return iEdge->GetSecondFace();
  if (iEdge->GetSecondFace() == iFace)
    return iEdge->GetFirstFace();
  return nullptr;
}

MoxMathVector Centroid(const MoxSobFace* iFace)
{
  MoxMathVector centre;
  const int n = iFace->GetNbVertices();
  for (int i = 1; i <= n; ++i)
    centre += Position(iFace, i);
  return centre * (1.0 / n);
}

// Folded back: the face has at least one edge neighbour with a normal, and its normal points
// more than 90 degrees away from all of them. oCurvature: the largest normal angle to an edge
// neighbour (angles below iAngularEpsilon count as 0) over the distance between the centroids.
bool FoldedBack(const MoxSobFace* iFace, double iAngularEpsilon, double& oCurvature)
{
  oCurvature = 0.0;
  const MoxMathVector normal = NormalFace(iFace);
  const MoxMathVector centre = Centroid(iFace);
  int judged = 0, opposed = 0;
  for (int i = 1; i <= iFace->GetNbEdges(); ++i) {
    const MoxSobFace* other = Across(iFace->GetEdge(i), iFace);
    if (other == nullptr || !other->IsAlive())
      continue;
    const double angle = normal.GetAngleTo(NormalFace(other));
    if (!std::isfinite(angle))
      continue;
    ++judged;
    if (angle > 0.5 * MoxPI)
      ++opposed;
    const double distance = (Centroid(other) - centre).Norm();
    if (angle > iAngularEpsilon && distance > 0.0)
      oCurvature = std::max(oCurvature, angle / distance);
  }
  return judged > 0 && opposed == judged;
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
  std::unordered_set<const MoxSobFace*> seen;
  for (MoxSobFace* face : *faces) {
    if (face == nullptr || !face->IsAlive() || face->GetNbVertices() < 3)
      continue;
    if (_MaxCorners > 0 && face->GetNbVertices() > _MaxCorners)
      continue;
    if (!seen.insert(face).second)
      continue;
    double curvature = 0.0;
    const bool folded = FoldedBack(face, _Tolerance.GetAngularEpsilon(), curvature);
    const bool twisted = HasNoArea(face, _Tolerance.GetEpsilon()) || FoldsOverItself(face) || folded;
    analysed.push_back({face, curvature, twisted});
    if (_RecordMaxCurvature)
      _MaxCurvature = std::max(_MaxCurvature, curvature);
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
