// RingOverlapPass: finds the faces of a list whose outlines cross once projected onto the plane of
// the other faces. Long lists take one plane fit, running sums for the faces with corners of their
// own and boxes sorted along one axis as broad phase, so a ring of N faces costs about N log N instead of N².
// Returns 0 or the failure of a plane fit; faces no longer in the mesh are passed over.
#include "RingOverlapPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "../boundary/MeanPlaneOfMoments.h"
#include "MoxIdMap.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobFace.h"
#include "MoxSobBoxSweep.h"
#include "MoxSobFaceIndex.h"
#include "MoxSobVertex.h"
#include "OutlineBuffer.h"

namespace {

// An edge is kept out of the crossing test when its length in space and its projected length
// differ by more than these factors (tilted more than about 75.5 degrees to the plane).
const double kMaxLengthRatio = 4.0;
const double kMinLengthRatio = 0.25;

const int kOutlineCorners = 16;
typedef MoxOutlineBuffer<MoxMathPoint, kOutlineCorners> Outline;

bool IsGone(const MoxSobFace* iFace)
{
  return iFace == nullptr || !iFace->IsAlive();
}

// Fills the first GetNbEdges() points of ioOutline with the corners of iFace; a corner the face
// does not give leaves its point as it was. Returns the corner count.
int ReadOutline(const MoxSobFace* iFace, Outline& ioOutline)
{
  const int n = iFace->GetNbEdges();
  MoxMathPoint* points = ioOutline.Reserve(n);
  for (int i = 1; i <= n; ++i) {
    const MoxSobVertex* corner = iFace->GetVertex(i);
    if (corner != nullptr)
      points[i - 1] = MoxMathPoint(corner->GetCoords());
  }
  return n;
}

// Projects the first iCount points of iFrom onto iPlane into ioTo.
void Project(const MoxMathPlane& iPlane, const MoxMathPoint* iFrom, int iCount, Outline& ioTo)
{
  MoxMathPoint* to = ioTo.Reserve(iCount);
  for (int i = 0; i < iCount; ++i)
    to[i] = iPlane.Project(iFrom[i]);
}

// Axis-aligned box of an outline, grown by the reach of the crossing test, which measures in the
// longest edge L of the two outlines: a meeting point may lie up to 0.001 L before a segment's
// start, 0.001 of its length beyond its end and 0.001 L away from the other segment. L is at
// most the larger of the two boxes' diagonals, so each box grows by 0.006 of its own diagonal
// (twice the reach, so that rounding never rejects a real crossing); two outlines whose grown
// boxes are apart cannot cross, and the test is skipped for them.
MoxMathBox ReachOf(const MoxMathPoint* iPoints, int iCount)
{
  const double tolerance = 0.001;
  MoxMathBox box;
  if (iCount < 1)
    return box;
  MoxMathPoint low = iPoints[0], high = iPoints[0];
  for (int i = 1; i < iCount; ++i) {
    const MoxMathPoint& p = iPoints[i];
    low = MoxMathPoint(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = MoxMathPoint(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  const double diagonal = low.DistanceTo(high);
  const double reach = 6.0 * tolerance * diagonal;
  return MoxMathBox(low.x - reach, low.y - reach, low.z - reach, high.x + reach, high.y + reach,
                    high.z + reach);
}

// True when an edge of G (corners iSpace, projected iFlat) is too steep to the plane for the test.
// A ratio that is not a number (an edge of zero length) passes.
bool TooSteep(const MoxMathPoint* iSpace, const MoxMathPoint* iFlat, int iCount)
{
  for (int j = 0; j < iCount; ++j) {
    const int next = j + 1 < iCount ? j + 1 : 0;
    const double ratio = iSpace[j].DistanceTo(iSpace[next]) / iFlat[j].DistanceTo(iFlat[next]);
    if (ratio > kMaxLengthRatio || ratio < kMinLengthRatio)
      return true;
  }
  return false;
}

// Scratch outlines of one pass, reused for every pair.
struct PairScratch
{
  Outline spaceF, flatF;
  Outline spaceG, flatG;
  Outline ownF, ownG;  // both on the plane of their own corners
};

// Whether two outlines that cross on the ring's plane also cross on the plane fitted to their own
// corners. Seen along one plane for the whole ring, faces of a rough or strongly curved ring that
// lie apart in space (one above the other) can seem to overlap; seen along their own plane they
// overlap only where they meet in space, as folded faces do.
bool CrossOnTheirOwnPlane(const MoxMathPoint* iF, int iN, const MoxMathPoint* iG, int iM,
                          PairScratch& ioScratch)
{
  const int count = iN + iM;
  double centroid[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < count; ++k) {
    const MoxMathPoint& p = k < iN ? iF[k] : iG[k - iN];
    centroid[0] += p.x;
    centroid[1] += p.y;
    centroid[2] += p.z;
  }
  for (double& c : centroid)
    c /= count;
  double covariance[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  for (int k = 0; k < count; ++k) {
    const MoxMathPoint& p = k < iN ? iF[k] : iG[k - iN];
    const double dx = p.x - centroid[0], dy = p.y - centroid[1], dz = p.z - centroid[2];
    covariance[0] += dx * dx / count;
    covariance[1] += dy * dx / count;
    covariance[2] += dy * dy / count;
    covariance[3] += dz * dx / count;
    covariance[4] += dz * dy / count;
    covariance[5] += dz * dz / count;
  }
  double values[3];
  double axes[9];
  MoxPrincipalAxesOfCovariance(covariance, values, axes);
  const MoxMathPlane own = MoxMeanPlaneOfAxes(centroid, axes);
  Project(own, iF, iN, ioScratch.ownF);
  Project(own, iG, iM, ioScratch.ownG);
  return MoxSmaMeshExtrapoleCx2::PolylinesIntersect(iN, ioScratch.ownF.Data(), iM, ioScratch.ownG.Data());
}

// A face's outline: its count corners in space and projected on the plane of the comparison.
struct FaceOutline
{
  const MoxMathPoint* space;
  const MoxMathPoint* flat;
  int count;
};

// Appends F and G when their projected outlines cross, on the comparison's plane and on the
// plane of their own corners.
void AppendWhenCrossing(MoxSobFace* iF, const FaceOutline& iOutlineF, MoxSobFace* iG, const FaceOutline& iOutlineG,
                        PairScratch& ioScratch, MoxListPtrMoxSobFace& oCrossing)
{
  if (MoxSmaMeshExtrapoleCx2::PolylinesIntersect(iOutlineF.count, iOutlineF.flat, iOutlineG.count, iOutlineG.flat) &&
      CrossOnTheirOwnPlane(iOutlineF.space, iOutlineF.count, iOutlineG.space, iOutlineG.count, ioScratch)) {
    oCrossing.Append(iF);
    oCrossing.Append(iG);
  }
}

// F (its outlines iOutlineF, its reach box iReachF) against G on iPlane; iReachG is G's reach box
// on that plane when the caller has it. Appends F and G on a crossing.
void ComparePair(MoxSobFace* iF, const FaceOutline& iOutlineF, const MoxMathBox& iReachF, MoxSobFace* iG,
                 const MoxMathPlane& iPlane, const MoxMathBox* iReachG, PairScratch& ioScratch,
                 MoxListPtrMoxSobFace& oCrossing)
{
  const int m = ReadOutline(iG, ioScratch.spaceG);
  Project(iPlane, ioScratch.spaceG.Data(), m, ioScratch.flatG);
  const MoxMathPoint* b = ioScratch.flatG.Data();
  // Both filters only keep G out of the test, so the cheap one goes first.
  if (!iReachF.Meets(iReachG != nullptr ? *iReachG : ReachOf(b, m)))
    return;
  if (TooSteep(ioScratch.spaceG.Data(), b, m))
    return;
  AppendWhenCrossing(iF, iOutlineF, iG, FaceOutline{ioScratch.spaceG.Data(), b, m}, ioScratch, oCrossing);
}

// Outlines of a list's faces read once, in space and on the list's plane, by position in the list.
// A face with a corner it does not give is not held (its outline is read at each use instead).
struct OutlineCache
{
  std::vector<int> start;  // by position: first point in space/flat, -1 when not held
  std::vector<int> count;
  std::vector<unsigned char> steep;  // TooSteep on the list's plane
  std::vector<MoxMathPoint> space;
  std::vector<MoxMathPoint> flat;
};

// F against a held G on the list's plane: the same test as ComparePair, on G's stored outline.
void CompareHeldPair(MoxSobFace* iF, const FaceOutline& iOutlineF, const MoxMathBox& iReachF, MoxSobFace* iG,
                     int iAt, const MoxMathBox& iReachG, const OutlineCache& iCache, PairScratch& ioScratch,
                     MoxListPtrMoxSobFace& oCrossing)
{
  if (!iReachF.Meets(iReachG))
    return;
  const size_t at = static_cast<size_t>(iAt);
  if (iCache.steep[at] != 0)
    return;
  const size_t first = static_cast<size_t>(iCache.start[at]);
  AppendWhenCrossing(iF, iOutlineF, iG, FaceOutline{&iCache.space[first], &iCache.flat[first], iCache.count[at]},
                     ioScratch, oCrossing);
}

// One plane fit per face: the plane of the corners of every other face, first occurrences kept.
MoxSobDiag DirectPass(MoxSmaMeshExtrapoleCx2& iOperator, const MoxListPtrMoxSobFace& iFaces,
                      MoxListPtrMoxSobFace& oCrossing)
{
  PairScratch scratch;
  MoxListPtrMoxSobVertex planeVertices;
  // Vertex -> last face position that listed it, to keep the first occurrence of every corner.
  std::unordered_map<const MoxSobVertex*, int> listedFor;
  const int size = iFaces.Size();
  for (int k = 1; k <= size; ++k) {
    MoxSobFace* faceF = iFaces[k];
    if (IsGone(faceF))
      continue;
    const int n = ReadOutline(faceF, scratch.spaceF);
    // The other faces are iFaces without the first occurrence of F.
    const int skipped = iFaces.Locate(faceF, 1);

    planeVertices.RemoveAll(1);
    for (int s = 1; s <= size; ++s) {
      const MoxSobFace* other = iFaces[s];
      if (s == skipped || IsGone(other))
        continue;
      for (int i = 1; i <= other->GetNbEdges(); ++i) {
        MoxSobVertex* corner = other->GetVertex(i);
        if (corner == nullptr)
          continue;
        int& listed = listedFor[corner];
        if (listed != k) {
          listed = k;
          planeVertices.Append(corner);
        }
      }
    }
    MoxMathPlane plane;
    const MoxSobDiag fitted = iOperator.ComputeMeanPlane(planeVertices, plane);
    if (fitted != MoxSobDiagOk)
      return fitted;

    Project(plane, scratch.spaceF.Data(), n, scratch.flatF);
    const MoxMathBox reachF = ReachOf(scratch.flatF.Data(), n);
    const FaceOutline outlineF{scratch.spaceF.Data(), scratch.flatF.Data(), n};
    for (int s = 1; s <= size; ++s) {
      MoxSobFace* faceG = iFaces[s];
      if (s != skipped && !IsGone(faceG))
        ComparePair(faceF, outlineF, reachF, faceG, plane, nullptr, scratch, oCrossing);
    }
  }
  return MoxSobDiagOk;
}

// Sums of a point set about a fixed centre c: the count, the sum of p - c and the packed sum of
// (p - c)(p - c)^T (Sxx, Sxy, Syy, Sxz, Syz, Szz).
struct Moments
{
  int count = 0;
  double first[3] = {0.0, 0.0, 0.0};
  double second[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

  void Add(const double* iPoint, const double iCentre[3], double iSign)
  {
    const double dx = iPoint[0] - iCentre[0];
    const double dy = iPoint[1] - iCentre[1];
    const double dz = iPoint[2] - iCentre[2];
    count += iSign > 0.0 ? 1 : -1;
    first[0] += iSign * dx;
    first[1] += iSign * dy;
    first[2] += iSign * dz;
    second[0] += iSign * dx * dx;
    second[1] += iSign * dy * dx;
    second[2] += iSign * dy * dy;
    second[3] += iSign * dz * dx;
    second[4] += iSign * dz * dy;
    second[5] += iSign * dz * dz;
  }
};

// The mean plane of a point set given by its moments about iCentre (count above zero).
MoxMathPlane PlaneOfMoments(const Moments& iMoments, const double iCentre[3])
{
  const double r = 1.0 / iMoments.count;
  const double shift[3] = {iMoments.first[0] * r, iMoments.first[1] * r, iMoments.first[2] * r};
  const double centroid[3] = {iCentre[0] + shift[0], iCentre[1] + shift[1], iCentre[2] + shift[2]};
  const double covariance[6] = {
      iMoments.second[0] * r - shift[0] * shift[0], iMoments.second[1] * r - shift[1] * shift[0],
      iMoments.second[2] * r - shift[1] * shift[1], iMoments.second[3] * r - shift[2] * shift[0],
      iMoments.second[4] * r - shift[2] * shift[1], iMoments.second[5] * r - shift[2] * shift[2]};
  double values[3];
  double axes[9];
  MoxPrincipalAxesOfCovariance(covariance, values, axes);
  return MoxMeanPlaneOfAxes(centroid, axes);
}

// One plane for the list, the index of the faces' reach boxes on it, and per face either that
// plane (the point set of the other faces is the same) or one from the sums without F's own
// corners, with the query box widened by how far the two projections can move apart.
MoxSobDiag IndexedPass(MoxSmaMeshExtrapoleCx2& iOperator, const MoxListPtrMoxSobFace& iFaces,
                       MoxListPtrMoxSobFace& oCrossing, MoxRingCornerPlane* oPlane)
{
  const int size = iFaces.Size();

  // Every corner of a live entry with the number of live entries that list it, and the corners
  // in order of first occurrence.
  // The counts go by position in the corner list, found by the corner's id (cornerOf); each
  // entry's corners keep their position there (cornerAt from cornerFirst[s] on, -1 for a corner
  // the face does not give).
  MoxListPtrMoxSobVertex corners;
  corners.Reserve(2 * size);
  std::vector<int> uses;
  uses.reserve(static_cast<size_t>(size) * 2);
  std::vector<int> cornerFirst(static_cast<size_t>(size) + 1, 0);
  std::vector<int> cornerAt;
  cornerAt.reserve(4 * static_cast<size_t>(size));
  // By id: a corner's position in the corner list, and a face's first position in iFaces (both
  // 1-based).
  MoxIdMap cornerOf;
  MoxIdMap firstAt;
  for (int s = 1; s <= size; ++s) {
    const MoxSobFace* face = iFaces[s];
    if (IsGone(face))
      continue;
    if (firstAt.Get(face->GetId()) == 0)
      firstAt.Set(face->GetId(), s);
    cornerFirst[static_cast<size_t>(s)] = static_cast<int>(cornerAt.size());
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      MoxSobVertex* corner = face->GetVertex(i);
      if (corner == nullptr) {
        cornerAt.push_back(-1);
        continue;
      }
      const int at = cornerOf.Get(corner->GetId());
      if (at == 0) {
        corners.Append(corner);
        uses.push_back(1);
        cornerOf.Set(corner->GetId(), corners.Size());
        cornerAt.push_back(corners.Size() - 1);
      } else {
        ++uses[static_cast<size_t>(at - 1)];
        cornerAt.push_back(at - 1);
      }
    }
  }
  MoxMathPlane plane;
  MoxSobDiag diag = iOperator.ComputeMeanPlane(corners, plane);
  if (diag != MoxSobDiagOk)
    return diag;

  // Moments of all corners about their centroid, and the farthest corner from the plane's origin.
  double centre[3] = {0.0, 0.0, 0.0};
  const int total = corners.Size();
  for (const MoxSobVertex* corner : corners)
    for (int i = 0; i < 3; ++i)
      centre[i] += corner->GetCoords()[i];
  for (int i = 0; i < 3; ++i)
    centre[i] /= total;
  Moments all;
  double radius = 0.0;
  const MoxMathPoint origin = plane.GetOrigin();
  for (const MoxSobVertex* corner : corners) {
    all.Add(corner->GetCoords(), centre, 1.0);
    radius = std::max(radius, MoxMathPoint(corner->GetCoords()).DistanceTo(origin));
  }

  // Reach boxes on the list's plane and the faces' outlines, by position in the list.
  PairScratch scratch;
  std::vector<MoxMathBox> reach(static_cast<size_t>(size) + 1);
  OutlineCache held;
  held.start.assign(static_cast<size_t>(size) + 1, -1);
  held.count.assign(static_cast<size_t>(size) + 1, 0);
  held.steep.assign(static_cast<size_t>(size) + 1, 0);
  held.space.reserve(4 * static_cast<size_t>(size));
  held.flat.reserve(4 * static_cast<size_t>(size));
  std::vector<int> keys;
  std::vector<MoxMathBox> boxes;
  keys.reserve(static_cast<size_t>(size));
  boxes.reserve(static_cast<size_t>(size));
  for (int s = 1; s <= size; ++s) {
    const MoxSobFace* face = iFaces[s];
    if (IsGone(face))
      continue;
    const int m = ReadOutline(face, scratch.spaceG);
    Project(plane, scratch.spaceG.Data(), m, scratch.flatG);
    const size_t at = static_cast<size_t>(s);
    reach[at] = ReachOf(scratch.flatG.Data(), m);
    keys.push_back(s);
    boxes.push_back(reach[at]);
    bool complete = true;
    for (int i = 1; i <= m && complete; ++i)
      complete = face->GetVertex(i) != nullptr;
    if (complete) {
      held.start[at] = static_cast<int>(held.space.size());
      held.count[at] = m;
      held.steep[at] = TooSteep(scratch.spaceG.Data(), scratch.flatG.Data(), m) ? 1 : 0;
      held.space.insert(held.space.end(), scratch.spaceG.Data(), scratch.spaceG.Data() + m);
      held.flat.insert(held.flat.end(), scratch.flatG.Data(), scratch.flatG.Data() + m);
    }
  }
  MoxSobBoxSweep index;
  index.Assign(keys, boxes);

  std::vector<int> candidates;
  MoxListPtrMoxSobVertex rest;
  std::vector<const MoxSobVertex*> own;
  for (int k = 1; k <= size; ++k) {
    MoxSobFace* faceF = iFaces[k];
    // A face listed again was compared at its first occurrence, against the same others.
    if (IsGone(faceF) || firstAt.Get(faceF->GetId()) != k)
      continue;
    // The outline in space as read for the reach boxes, where it is held.
    const size_t heldAt = static_cast<size_t>(k);
    const bool isHeld = held.start[heldAt] >= 0;
    const int n = isHeld ? held.count[heldAt] : ReadOutline(faceF, scratch.spaceF);
    const MoxMathPoint* spaceF = isHeld ? &held.space[static_cast<size_t>(held.start[heldAt])] : scratch.spaceF.Data();
    own.clear();
    const int* at = cornerAt.data() + cornerFirst[static_cast<size_t>(k)];
    for (int i = 1; i <= n; ++i) {
      const MoxSobVertex* corner = faceF->GetVertex(i);
      if (corner != nullptr && uses[static_cast<size_t>(at[i - 1])] == 1 &&
          std::find(own.begin(), own.end(), corner) == own.end())
        own.push_back(corner);
    }

    if (own.empty()) {
      // On the list's plane: the projection held with the outline, else made now.
      if (!isHeld)
        Project(plane, spaceF, n, scratch.flatF);
      const MoxMathPoint* flatF =
          isHeld ? &held.flat[static_cast<size_t>(held.start[heldAt])] : scratch.flatF.Data();
      const FaceOutline outlineF{spaceF, flatF, n};
      const MoxMathBox& reachF = reach[static_cast<size_t>(k)];
      index.Query(reachF, candidates);
      for (int s : candidates) {
        if (s == k)
          continue;
        if (held.start[static_cast<size_t>(s)] >= 0)
          CompareHeldPair(faceF, outlineF, reachF, iFaces[s], s, reach[static_cast<size_t>(s)], held, scratch,
                          oCrossing);
        else
          ComparePair(faceF, outlineF, reachF, iFaces[s], plane, &reach[static_cast<size_t>(s)], scratch,
                      oCrossing);
      }
      continue;
    }

    // F has corners no other face lists: its plane is that of the other corners.
    MoxMathPlane planeF;
    const int left = total - static_cast<int>(own.size());
    if (left <= 0 || 2 * static_cast<int>(own.size()) > total) {
      // Few corners left: fit them directly, in first-occurrence order without F.
      rest.RemoveAll(1);
      for (const MoxSobVertex* corner : corners)
        if (std::find(own.begin(), own.end(), corner) == own.end())
          rest.Append(const_cast<MoxSobVertex*>(corner));
      diag = iOperator.ComputeMeanPlane(rest, planeF);
      if (diag != MoxSobDiagOk)
        return diag;
    } else {
      Moments others = all;
      for (const MoxSobVertex* corner : own)
        others.Add(corner->GetCoords(), centre, -1.0);
      planeF = PlaneOfMoments(others, centre);
    }
    Project(planeF, spaceF, n, scratch.flatF);
    const MoxMathBox reachF = ReachOf(scratch.flatF.Data(), n);
    const FaceOutline outlineF{spaceF, scratch.flatF.Data(), n};

    // A point p at distance d from the list plane's origin projects onto the two planes at most
    // 2 d |n - n'| + |o - o'| apart (normals taken with the nearer sign, which projects the same);
    // a box corner moves as far, and the reach margin (0.006 of the box diagonal, which changes
    // by at most 2 sqrt(3) times that) by less than 2.1 % of it; rounding is far below the
    // absolute slack.
    const MoxMathVector n0 = plane.GetNormal();
    const MoxMathVector n1 = planeF.GetNormal();
    const double turn = std::min((n1 - n0).Norm(), (n1 + n0).Norm());
    const double moved = planeF.GetOrigin().DistanceTo(origin);
    const double apart = 2.0 * radius * turn + moved;
    MoxMathBox query = reachF;
    query.Grow(1.05 * apart + 1e-9 * (radius + MoxMathVector(origin.x, origin.y, origin.z).Norm() + 1.0));
    index.Query(query, candidates);
    for (int s : candidates)
      if (s != k)
        ComparePair(faceF, outlineF, reachF, iFaces[s], planeF, nullptr, scratch, oCrossing);
  }
  if (oPlane != nullptr) {
    oPlane->fitted = true;
    oPlane->plane = plane;
    oPlane->corners = std::move(corners);
  }
  return MoxSobDiagOk;
}

}  // namespace

MoxSobDiag MoxRingOverlapPass(MoxSmaMeshExtrapoleCx2& iOperator, const MoxListPtrMoxSobFace& iFaces,
                              MoxListPtrMoxSobFace& oCrossing, int iDirectUpTo, MoxRingCornerPlane* oPlane)
{
  oCrossing.RemoveAll(1);
  if (oPlane != nullptr) {
    oPlane->fitted = false;
    oPlane->corners.RemoveAll(1);
  }
  int live = 0;
  for (const MoxSobFace* face : iFaces)
    live += IsGone(face) ? 0 : 1;
  if (live == 0)
    return MoxSobDiagOk;
  const MoxSobDiag diag = live <= iDirectUpTo ? DirectPass(iOperator, iFaces, oCrossing)
                                              : IndexedPass(iOperator, iFaces, oCrossing, oPlane);
  if (diag != MoxSobDiagOk) {
    oCrossing.RemoveAll(1);
    if (oPlane != nullptr)
      oPlane->fitted = false;
    return diag;
  }
  oCrossing.RemoveDuplicates(nullptr);
  return MoxSobDiagOk;
}
