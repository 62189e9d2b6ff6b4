// SegmentsIntersect: whether two segments in space come within a tolerance of each other, with
// the closest point on the first; PolylinesIntersect: whether two closed outlines cross away from
// the corners of the second. Both are pure and allocate nothing. Parallel segments (squared sine
// of their angle at most 1e-9) and zero-length segments never meet; a null outline never crosses.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "MoxSmaMeshExtrapoleCx2.h"

namespace {

// Squared sine of the angle below which two directions count as parallel.
const double kParallelBound = 1e-9;
// Proximity tolerance of the outline test, and the squared distance to a corner of the second
// outline under which a meeting point belongs to that corner, both in units of the longest edge
// of the two outlines.
const double kOutlineTolerance = 0.001;
const double kCornerSquareDistance = 0.001;
// How far, in longest edges, the corners of two outlines sharing an edge must lie on either side
// of it for the crossing test to be skipped (see ApartAcrossSharedEdge).
const double kSharedEdgeMargin = 0.25;

bool SameCorner(const MoxMathPoint& iA, const MoxMathPoint& iB)
{
  return iA.x == iB.x && iA.y == iB.y && iA.z == iB.z;
}

// Whether two outlines on one plane share two corners A and B (the same points) while every
// other corner of the first lies at least kSharedEdgeMargin * iLongest on one side of the line AB
// and every other corner of the second as far on the other side, as neighbouring faces of a ring
// do. Then the outline test finds nothing, so it need not run: a meeting point p of two edges
// lies within t of the first edge, and within 3t of the second's points (t = kOutlineTolerance,
// lengths in longest edges); both edges then come within 3t of the line AB, the first's part
// there lies within 3t / margin of A or B unless it is AB itself (an edge from A to a corner
// h >= margin away is within d / h of A where it is d from the line), and AB against AB is
// parallel. So p lies within 4t + 3t / margin = 0.016 of A or B, corners of the second outline,
// inside the corner distance sqrt(kCornerSquareDistance) = 0.032, and never counts.
bool ApartAcrossSharedEdge(int iNb1, const MoxMathPoint* iPts1, int iNb2, const MoxMathPoint* iPts2,
                           double iLongest)
{
  // A and B: the first two corners of the first outline (distinct as points) that are corners of
  // the second too. A corner of the first that is no corner of the second is neither A nor B
  // (equal points are equal to the same points), so only shared ones are compared with them.
  // The shared corners are kept as bits: a longer first outline goes to the full test.
  constexpr int kMaskCorners = 32;
  if (iNb1 > kMaskCorners)
    return false;
  const MoxMathPoint* a = nullptr;
  const MoxMathPoint* b = nullptr;
  uint32_t shared = 0;
  for (int i = 0; i < iNb1; ++i) {
    const MoxMathPoint& p = iPts1[i];
    int j = 0;
    while (j < iNb2 && !SameCorner(p, iPts2[j]))
      ++j;
    if (j == iNb2)
      continue;
    shared |= uint32_t(1) << i;
    if ((a != nullptr && SameCorner(*a, p)) || (b != nullptr && SameCorner(*b, p)))
      continue;
    if (a == nullptr)
      a = &p;
    else if (b == nullptr)
      b = &p;
    else
      return false;
  }
  if (b == nullptr)
    return false;
  const MoxMathVector along = *b - *a;
  const double length = along.Norm();
  if (!(length > 0.0))
    return false;
  auto other = [&](const MoxMathPoint& iPoint) { return !SameCorner(iPoint, *a) && !SameCorner(iPoint, *b); };
  auto otherOfFirst = [&](int i) { return ((shared >> i) & 1u) == 0 || other(iPts1[i]); };
  // The plane's normal, from the first corner of the first outline off the shared corners.
  MoxMathVector normal(0.0, 0.0, 0.0);
  for (int i = 0; i < iNb1 && normal.SquareNorm() == 0.0; ++i)
    if (otherOfFirst(i))
      normal = along.Cross(iPts1[i] - *a);
  const double normalLength = normal.Norm();
  if (!(normalLength > 0.0))
    return false;
  // Signed distance from the line AB within the plane.
  const double scale = 1.0 / (length * normalLength);
  auto side = [&](const MoxMathPoint& iPoint) { return along.Cross(iPoint - *a).Dot(normal) * scale; };
  const double margin = kSharedEdgeMargin * iLongest;
  for (int i = 0; i < iNb1; ++i)
    if (otherOfFirst(i) && !(side(iPts1[i]) >= margin))
      return false;
  for (int j = 0; j < iNb2; ++j)
    if (other(iPts2[j]) && !(side(iPts2[j]) <= -margin))
      return false;
  return true;
}

}  // namespace

int MoxSmaMeshExtrapoleCx2::SegmentsIntersect(const MoxMathPoint iSeg1[2],
                                              const MoxMathPoint iSeg2[2], double iTol,
                                              MoxMathPoint& oPoint)
{
  const MoxMathPoint& a0 = iSeg1[0];
  const MoxMathPoint& b0 = iSeg2[0];
  MoxMathVector u = iSeg1[1] - a0;
  const double lenA = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  u.Normalize();
  MoxMathVector v = iSeg2[1] - b0;
  const double lenB = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  v.Normalize();

  const double c = u * v;
  const double d = c * c - 1.0;
  // Written so that a d that is not a number counts as parallel too.
  if (!(std::fabs(d) > kParallelBound))
    return 0;

  const MoxMathVector w = b0 - a0;
  const double e = w * v;
  const double f = w * u;
  // Distances along u from A0 and along v from B0 of the closest points of the two lines.
  const double s = (e * c - f) / d;
  const double t = (e - f * c) / d;
  if (s < -iTol || s > (1.0 + iTol) * lenA || t < -iTol || t > (1.0 + iTol) * lenB)
    return 0;

  const MoxMathPoint p = a0 + u * s;
  const MoxMathPoint q = b0 + v * t;
  const double sN = s / lenA;
  const double tN = t / lenB;
  // Every comparison fails on a value that is not a number (a zero-length segment gives one).
  const bool meet = sN >= -iTol && sN <= 1.0 + iTol && tN >= -iTol && tN <= 1.0 + iTol &&
                    p.SquareDistanceTo(q) < iTol * iTol;
  if (!meet)
    return 0;
  oPoint = p;
  return 1;
}

bool MoxSmaMeshExtrapoleCx2::PolylinesIntersect(int iNb1, const MoxMathPoint* iPts1, int iNb2,
                                                const MoxMathPoint* iPts2)
{
  if (iPts1 == nullptr || iPts2 == nullptr)
    return false;
  if (iNb1 < 1)
    return false;
  // The test works on the outlines measured in their longest edge, from the first corner of the
  // first: its tolerance and corner distance are shares of the faces' size, so the answer does
  // not depend on the mesh's scale. (At a longest edge of 1 the points are used as they are.)
  // The root of the largest squared length is the largest length (the root is monotone and
  // correctly rounded), with one root instead of one per edge.
  double longestSquare = 0.0;
  for (int i = 0; i < iNb1; ++i)
    longestSquare = std::max(longestSquare, iPts1[i].SquareDistanceTo(iPts1[i + 1 < iNb1 ? i + 1 : 0]));
  for (int j = 0; j < iNb2; ++j)
    longestSquare = std::max(longestSquare, iPts2[j].SquareDistanceTo(iPts2[j + 1 < iNb2 ? j + 1 : 0]));
  const double longest = std::sqrt(longestSquare);
  if (!(longest > 0.0) || !std::isfinite(longest))
    return false;
  if (ApartAcrossSharedEdge(iNb1, iPts1, iNb2, iPts2, longest))
    return false;
  const MoxMathPoint origin = iPts1[0];
  const double unit = 1.0 / longest;
  auto measured = [&](const MoxMathPoint& iPoint) {
    return MoxMathPoint((iPoint.x - origin.x) * unit, (iPoint.y - origin.y) * unit,
                        (iPoint.z - origin.z) * unit);
  };
  MoxMathPoint hit(0.0, 0.0, 0.0);
  MoxMathPoint seg1[2];
  MoxMathPoint seg2[2];
  for (int i = 0; i < iNb1; ++i) {
    seg1[0] = measured(iPts1[i]);
    seg1[1] = measured(iPts1[i + 1 < iNb1 ? i + 1 : 0]);
    for (int j = 0; j < iNb2; ++j) {
      seg2[0] = measured(iPts2[j]);
      seg2[1] = measured(iPts2[j + 1 < iNb2 ? j + 1 : 0]);
      if (SegmentsIntersect(seg1, seg2, kOutlineTolerance, hit) == 0)
        continue;
      bool nearCorner = false;
      for (int k = 0; k < iNb2 && !nearCorner; ++k)
        nearCorner = hit.SquareDistanceTo(measured(iPts2[k])) < kCornerSquareDistance;
      if (!nearCorner)
        return true;
    }
  }
  return false;
}
