// SegmentsIntersect: whether two segments in space come within a tolerance of each other, with
// the closest point on the first; PolylinesIntersect: whether two closed outlines cross away from
// the corners of the second. Both are pure and allocate nothing. Parallel segments (squared sine
// of their angle at most 1e-9) and zero-length segments never meet; a null outline never crosses.
#include <algorithm>
#include <cmath>

#include "MoxSmaMeshExtrapoleCx2.h"

namespace {

// Squared sine of the angle below which two directions count as parallel.
const double kParallelBound = 1e-9;
// Proximity tolerance of the outline test, and the squared distance to a corner of the second
// outline under which a meeting point belongs to that corner, both in units of the longest edge
// of the two outlines.
const double kOutlineTolerance = 0.001;
const double kCornerSquareDistance = 0.001;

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
  double longest = 0.0;
  for (int i = 0; i < iNb1; ++i)
    longest = std::max(longest, iPts1[i].DistanceTo(iPts1[i + 1 < iNb1 ? i + 1 : 0]));
  for (int j = 0; j < iNb2; ++j)
    longest = std::max(longest, iPts2[j].DistanceTo(iPts2[j + 1 < iNb2 ? j + 1 : 0]));
  if (!(longest > 0.0) || !std::isfinite(longest))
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
