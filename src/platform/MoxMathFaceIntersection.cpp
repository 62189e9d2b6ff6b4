// Exact face intersection tests. Preconditions: live faces with at least three corners. Every
// yes/no answer comes from CGAL's exact predicates (filtered, so exact also where points are
// coplanar or nearly so); only the hit share of FirstHit is a rounded construction.
// Triangles that share corners are judged on what lies beyond the shared part:
// - one shared corner a of (a, b, c) and (a, d, e): they meet elsewhere exactly when the segment
//   b-c meets the second triangle or the segment d-e meets the first (the common part is
//   convex and contains a, so its far end lies on one of those segments);
// - a shared edge a-b with third corners c and d: they overlap exactly when they are coplanar
//   and c and d lie on the same side of a-b (not coplanar, the planes meet on the line a-b).
#include "MoxMathFaceIntersection.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
// The shared corners are compared two pointers at a time where pointers are 64 bits.
#if defined(__SSE2__) && UINTPTR_MAX == UINT64_MAX
#define MOX_PAIRED_POINTER_COMPARES 1
#include <emmintrin.h>
#endif

#include "MoxSobFace.h"
#include "MoxSobVertex.h"

namespace
{
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Segment = Kernel::Segment_3;
using Triangle3 = Kernel::Triangle_3;

Point ToPoint(const double* iCoords)
{
  return Point(iCoords[0], iCoords[1], iCoords[2]);
}

// Whether three points are on one line, exactly. The cross product in doubles settles it when
// its size clearly exceeds its rounding error (most faces); CGAL decides the rest.
bool Collinear(const double* iA, const double* iB, const double* iC)
{
  const double u[3] = {iB[0] - iA[0], iB[1] - iA[1], iB[2] - iA[2]};
  const double v[3] = {iC[0] - iA[0], iC[1] - iA[1], iC[2] - iA[2]};
  const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double size = std::fabs(cross[0]) + std::fabs(cross[1]) + std::fabs(cross[2]);
  double scale = 0.0;
  for (int i = 0; i < 3; ++i)
    scale = std::max({scale, std::fabs(u[i]), std::fabs(v[i])});
  // Each product and difference is off by a few units in the last place of scale^2 at most.
  if (size > 1e-12 * scale * scale && std::isfinite(size))
    return false;
  return CGAL::collinear(ToPoint(iA), ToPoint(iB), ToPoint(iC));
}
struct Vec
{
  double x, y, z;
};
Vec Sub(const double* a, const double* b)
{
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(const Vec& a, const Vec& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Screens in doubles that prove two triangles apart, each with a margin far above its rounding
// error (so a "separated" answer is exact); anything they cannot prove goes to CGAL.
// The margin of a triple product of differences of size s is taken as 1e-9 s^3.
bool ProvedApart(const double* const iA[3], const double* const iB[3], int iNbShared, const int* iSharedA,
                 const int* iSharedB)
{
  double scale = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c)
      scale = std::max({scale, std::fabs(iA[i][c] - iA[0][c]), std::fabs(iB[i][c] - iA[0][c])});
  const double margin = 1e-9 * scale * scale * scale;
  if (!(margin > 0.0) || !std::isfinite(margin))
    return false;
  // The points of one triangle (those not shared) strictly on one side of the other's plane.
  auto beyondPlane = [&](const double* const iT[3], const double* const iU[3], const int* iSharedU, int iNb) {
    const Vec n = Cross(Sub(iT[1], iT[0]), Sub(iT[2], iT[0]));
    int side = 0;
    for (int j = 0; j < 3; ++j) {
      bool shared = false;
      for (int k = 0; k < iNb; ++k)
        shared = shared || iSharedU[k] == j;
      if (shared)
        continue;
      const double o = Dot(n, Sub(iU[j], iT[0]));
      const int s = o > margin ? 1 : o < -margin ? -1 : 0;
      if (s == 0 || (side != 0 && s != side))
        return false;
      side = s;
    }
    return side != 0;
  };
  if (iNbShared == 0) {
    if (beyondPlane(iA, iB, nullptr, 0) || beyondPlane(iB, iA, nullptr, 0))
      return true;
  } else if (iNbShared == 1) {
    // Not coplanar near the shared corner: the other corners of one triangle strictly on one
    // side of the other's plane leave only the shared corner in common.
    if (beyondPlane(iA, iB, iSharedB, 1) || beyondPlane(iB, iA, iSharedA, 1))
      return true;
  } else if (iNbShared == 2) {
    const double* p = iA[iSharedA[0]];
    const double* q = iA[iSharedA[1]];
    const double* c = iA[3 - iSharedA[0] - iSharedA[1]];
    const double* d = iB[3 - iSharedB[0] - iSharedB[1]];
    const Vec n = Cross(Sub(q, p), Sub(c, p));
    // Not coplanar: the planes meet on the shared edge only.
    if (std::fabs(Dot(n, Sub(d, p))) > margin)
      return true;
    // On opposite sides of the shared edge, in the plane or near it.
    const Vec m = Cross(n, Sub(q, p));  // in A's plane, across the edge
    const double sc = Dot(m, Sub(c, p)), sd = Dot(m, Sub(d, p));
    const double margin4 = margin * scale;
    if ((sc > margin4 && sd < -margin4) || (sc < -margin4 && sd > margin4))
      return true;
  }
  // Edge planes of each triangle (through an edge, across the triangle's plane): the whole other
  // triangle strictly outside one of them. Used without shared corners only.
  auto outsideEdge = [&](const double* const iT[3], const double* const iU[3]) {
    const Vec n = Cross(Sub(iT[1], iT[0]), Sub(iT[2], iT[0]));
    const double margin4 = margin * scale;
    for (int e = 0; e < 3; ++e) {
      const double* u = iT[e];
      const Vec k = Cross(Sub(iT[(e + 1) % 3], u), n);
      const double inside = Dot(k, Sub(iT[(e + 2) % 3], u));
      if (!(std::fabs(inside) > margin4))
        continue;
      bool allOut = true;
      for (int j = 0; j < 3 && allOut; ++j) {
        const double o = Dot(k, Sub(iU[j], u));
        allOut = inside > 0.0 ? o < -margin4 : o > margin4;
      }
      if (allOut)
        return true;
    }
    return false;
  };
  if (iNbShared == 0 && (outsideEdge(iA, iB) || outsideEdge(iB, iA)))
    return true;
  // One shared corner: the other two corners of one triangle strictly outside an edge plane of
  // the other through the shared corner leave only that corner in common.
  auto outsideEdgeAtCorner = [&](const double* const iT[3], int iCornerT, const double* const iU[3], int iCornerU) {
    const Vec n = Cross(Sub(iT[1], iT[0]), Sub(iT[2], iT[0]));
    const double margin4 = margin * scale;
    const double* u = iT[iCornerT];
    for (int e = 1; e <= 2; ++e) {
      const Vec k = Cross(Sub(iT[(iCornerT + e) % 3], u), n);
      const double inside = Dot(k, Sub(iT[(iCornerT + 3 - e) % 3], u));
      if (!(std::fabs(inside) > margin4))
        continue;
      const double* far = iT[(iCornerT + e) % 3];
      const Vec along = Sub(far, u);
      bool allOut = true;
      for (int j = 0; j < 3 && allOut; ++j) {
        if (j == iCornerU)
          continue;
        const double o = Dot(k, Sub(iU[j], u));
        allOut = inside > 0.0 ? o < -margin4 : o > margin4;
        // On the edge's line but behind the shared corner (exactly on it, by CGAL): the other
        // triangle meets the edge's side only on the ray away from this triangle.
        if (!allOut && std::fabs(o) <= margin4 && Dot(along, Sub(iU[j], u)) < -margin / scale &&
            CGAL::collinear(ToPoint(u), ToPoint(far), ToPoint(iU[j])))
          allOut = true;
      }
      if (allOut)
        return true;
    }
    return false;
  };
  if (iNbShared == 1 && (outsideEdgeAtCorner(iA, iSharedA[0], iB, iSharedB[0]) ||
                         outsideEdgeAtCorner(iB, iSharedB[0], iA, iSharedA[0])))
    return true;
  return false;
}

// Face-level screen, before any splitting: two faces sharing one corner, or one edge of both,
// are apart beside it when a plane through the shared part has every other corner of one face
// strictly on one side and every other corner of the other strictly on the other. Each face lies
// in the hull of its corners, so its triangles meet that plane in the shared part only. The
// sides are signs of determinants in doubles, taken only where they exceed a bound far above
// their rounding error, so a "apart" answer is the exact one; anything else goes on to the
// triangle tests.
using FaceCorners = MoxMathFaceIntersection::Corners;
constexpr int kMaxScreenCorners = FaceCorners::kMax;

// Reads kN corners (kN 0: iN of them, up to kMax) by iCorner(i), 0-based, with their box: false
// when one is missing or repeated.
template <int kN, class Corner>
bool ReadCornersOf(int iN, const Corner& iCorner, FaceCorners& oCorners)
{
  const int n = kN > 0 ? kN : iN;
  bool repeated = false;
  // Kept in locals: the stores into oCorners could otherwise alias the coordinates read.
  const double* point[kMaxScreenCorners];
  for (int i = 0; i < n; ++i) {
    const MoxSobVertex* v = iCorner(i);
    if (v == nullptr)
      return false;
    for (int j = 0; j < i; ++j)
      repeated |= oCorners.vertex[j] == v;
    oCorners.vertex[i] = v;
    point[i] = v->GetCoords();
  }
  if (repeated)
    return false;
  double low[3], high[3];
  for (int c = 0; c < 3; ++c) {
    low[c] = high[c] = point[0][c];
    for (int i = 1; i < n; ++i) {
      low[c] = std::min(low[c], point[i][c]);
      high[c] = std::max(high[c], point[i][c]);
    }
  }
  for (int i = 0; i < n; ++i)
    oCorners.point[i] = point[i];
  for (int c = 0; c < 3; ++c) {
    oCorners.low[c] = low[c];
    oCorners.high[c] = high[c];
  }
  oCorners.extent = std::max(high[0] - low[0], std::max(high[1] - low[1], high[2] - low[2]));
  oCorners.count = n;
  return true;
}

// False for a face the screens do not take (too many corners, a corner missing or repeated).
bool ReadFaceCorners(const MoxSobFace* iFace, FaceCorners& oCorners)
{
  oCorners.count = 0;
  const int n = iFace->GetNbVertices();
  if (n < 3 || n > kMaxScreenCorners)
    return false;
  if (!iFace->IsAlive())
    return ReadCornersOf<0>(n, [iFace](int i) { return iFace->GetVertex(i + 1); }, oCorners);
  // A live face's corner i starts its edge i + 1 in its direction.
  MoxListPtrMoxSobEdge* edges = nullptr;
  iFace->GetEdges(edges);
  const auto corner = [iFace, edges](int i) { return (*edges)[i + 1]->GetFaceStartVertex(iFace); };
  // Quads and triangles, most faces, with their counts fixed.
  if (n == 4)
    return ReadCornersOf<4>(n, corner, oCorners);
  if (n == 3)
    return ReadCornersOf<3>(n, corner, oCorners);
  return ReadCornersOf<0>(n, corner, oCorners);
}

// The unit vector along a sum of directions; false when it has no length.
bool UnitOf(const Vec& iSum, Vec& oDirection)
{
  const double length = std::sqrt(Dot(iSum, iSum));
  if (!(length > 0.0) || !std::isfinite(length))
    return false;
  oDirection = {iSum.x / length, iSum.y / length, iSum.z / length};
  return true;
}

// kA, kB: the faces' corner counts when known when compiled (triangles and quads: every loop
// below unrolls), 0 when read from the faces.
template <int kA, int kB>
bool FacesApartBesideSharedOf(const FaceCorners& a, const FaceCorners& b)
{
  const int na = kA > 0 ? kA : a.count;
  const int nb = kB > 0 ? kB : b.count;
  // Bit j of inB[i]: corner i of A is corner j of B (a face's corners are distinct, so at most
  // one bit each), found without a branch per pair of corners.
  unsigned inB[kMaxScreenCorners];
  unsigned ofB = 0;
  int nbShared = 0;
  for (int i = 0; i < na; ++i) {
    const MoxSobVertex* v = a.vertex[i];
    unsigned bits = 0;
    for (int j = 0; j < nb; ++j)
      bits |= static_cast<unsigned>(v == b.vertex[j]) << j;
    inB[i] = bits;
    ofB |= bits;
    nbShared += bits != 0 ? 1 : 0;
  }
  if (nbShared == 0 || nbShared > 2)
    return false;
  int first[2] = {-1, -1}, second[2] = {-1, -1};  // places in A and in B, in A's order
  for (int i = 0; i < na; ++i) {
    if (inB[i] == 0)
      continue;
    int* place = first[0] < 0 ? first : second;
    place[0] = i;
    place[1] = __builtin_ctz(inB[i]);
  }
  // Places i and j next to each other in a cycle of n (without a division).
  auto adjacent = [](int i, int j, int n) {
    return i + 1 == j || j + 1 == i || (i == 0 && j == n - 1) || (j == 0 && i == n - 1);
  };
  // One shared edge: it must be an edge of both faces.
  if (nbShared == 2 && (!adjacent(first[0], second[0], na) || !adjacent(first[1], second[1], nb)))
    return false;
  const double* p = a.point[first[0]];
  // The largest coordinate difference of a corner from the shared corner: the scale of every
  // bound. The largest and the smallest coordinate give it (the rounded difference is monotone,
  // and p lies in both boxes).
  double scale = 0.0;
  for (int c = 0; c < 3; ++c) {
    const double high = std::max(a.high[c], b.high[c]) - p[c];
    const double low = p[c] - std::min(a.low[c], b.low[c]);
    scale = std::max(scale, std::max(high, low));
  }
  if (!(scale > 0.0) || !std::isfinite(scale))
    return false;
  // The other corners' differences from p, and their sums (the faces' centroids of those corners
  // from p, times their counts): the sides below are linear in the differences.
  Vec restA[kMaxScreenCorners], restB[kMaxScreenCorners];
  int nbRestA = 0, nbRestB = 0;
  Vec sumA = {0.0, 0.0, 0.0}, sumB = {0.0, 0.0, 0.0};
  for (int i = 0; i < na; ++i)
    if (inB[i] == 0) {
      const Vec d = Sub(a.point[i], p);
      restA[nbRestA++] = d;
      sumA = {sumA.x + d.x, sumA.y + d.y, sumA.z + d.z};
    }
  for (int j = 0; j < nb; ++j)
    if (((ofB >> j) & 1u) == 0) {
      const Vec d = Sub(b.point[j], p);
      restB[nbRestB++] = d;
      sumB = {sumB.x + d.x, sumB.y + d.y, sumB.z + d.z};
    }
  if (nbRestA == 0 || nbRestB == 0)
    return false;
  // side(x - p): a linear function that is exactly zero on the shared part; bound: what its
  // rounding cannot reach. A's other corners strictly on one side, B's strictly on the other.
  auto separates = [&](auto iSide, double iBound) {
    const double o = iSide(restA[0]);
    const int signA = o > iBound ? 1 : o < -iBound ? -1 : 0;
    if (signA == 0)
      return false;
    for (int i = 1; i < nbRestA; ++i) {
      const double oi = iSide(restA[i]);
      if (!(signA > 0 ? oi > iBound : oi < -iBound))
        return false;
    }
    for (int j = 0; j < nbRestB; ++j) {
      const double oj = iSide(restB[j]);
      if (!(signA > 0 ? oj < -iBound : oj > iBound))
        return false;
    }
    return true;
  };
  const Vec u = second[0] < 0 ? Vec{0.0, 0.0, 0.0} : Sub(a.point[second[0]], p);  // along a shared edge
  // A first plane from the difference of the faces' centroids, without roots or divisions: most
  // pairs of neighbours part here. The planes from the unit mean directions below take the rest
  // (faces of very different sizes folded sharply together).
  {
    const double countA = nbRestA, countB = nbRestB;
    // The centroids' difference times both counts.
    const Vec d = {sumA.x * countB - sumB.x * countA, sumA.y * countB - sumB.y * countA,
                   sumA.z * countB - sumB.z * countA};
    if (nbShared == 1) {
      const double size = std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z);
      if (size > 0.0 && std::isfinite(size) &&
          separates([&](const Vec& x) { return Dot(d, x); }, 1e-12 * size * scale))
        return true;
    } else {
      // The plane through the edge across the centroids' difference.
      const Vec w = Cross(u, d);
      const double r[3] = {p[0] + w.x, p[1] + w.y, p[2] + w.z};
      const Vec pr = Sub(r, p);
      const double bound = 1e-12 * scale * std::max(scale, std::fabs(pr.x) + std::fabs(pr.y) + std::fabs(pr.z)) *
                           (std::fabs(u.x) + std::fabs(u.y) + std::fabs(u.z));
      const Vec normal = Cross(u, pr);
      if (std::isfinite(bound) && separates([&](const Vec& x) { return Dot(normal, x); }, bound))
        return true;
    }
  }

  // The unit directions from p to the two centroids.
  Vec toA, toB;
  if (!UnitOf(sumA, toA) || !UnitOf(sumB, toB))
    return false;

  if (nbShared == 1) {
    // The plane through the shared corner across the two faces' mean directions from it.
    const Vec n = {toA.x - toB.x, toA.y - toB.y, toA.z - toB.z};
    const double size = std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z);
    if (!(size > 1e-6))
      return false;
    return separates([&](const Vec& x) { return Dot(n, x); }, 1e-12 * size * scale);
  }
  const double uu = Dot(u, u);
  if (!(uu > 0.0))
    return false;
  // The faces' mean directions across the edge; the plane holds the edge and their bisector.
  const double ka = Dot(toA, u) / uu, kb = Dot(toB, u) / uu;
  const Vec va = {toA.x - ka * u.x, toA.y - ka * u.y, toA.z - ka * u.z};
  const Vec vb = {toB.x - kb * u.x, toB.y - kb * u.y, toB.z - kb * u.z};
  const double la = std::sqrt(Dot(va, va)), lb = std::sqrt(Dot(vb, vb));
  if (!(la > 0.0) || !(lb > 0.0))
    return false;
  const Vec across = {va.x / la - vb.x / lb, va.y / la - vb.y / lb, va.z / la - vb.z / lb};
  if (!(Dot(across, across) > 1e-12))
    return false;
  const Vec w = Cross(u, across);
  const double r[3] = {p[0] + w.x, p[1] + w.y, p[2] + w.z};
  // side(x) = det(q - p, r - p, x - p): exactly zero at p and q whatever r is.
  const Vec pr = Sub(r, p);
  const double bound = 1e-12 * scale * std::max(scale, std::fabs(pr.x) + std::fabs(pr.y) + std::fabs(pr.z)) *
                       (std::fabs(u.x) + std::fabs(u.y) + std::fabs(u.z));
  const Vec normal = Cross(u, pr);
  return separates([&](const Vec& x) { return Dot(normal, x); }, bound);
}

// The first plane of the face screen for triangles and quads, lean: the shared corners found
// once, only the other corners' differences from the shared corner p taken, the sides tested
// all together. One shared corner: the plane through p across d, the difference of the other
// corners' centroids (times both counts); d . (x - p) is exactly zero at p. A shared edge p-q:
// the plane through the edge across d, side(x) = det(w, q - p, x - p) with w = (q - p) x d,
// exactly zero at p and q whatever w is. Either way A's other corners' mean is on the positive
// side and B's on the negative one (Cauchy-Schwarz), so those are the only signs that can
// separate. The bounds are 1e-12 of the products of the sizes involved, far above the rounding
// of the sides (a few units in the last place of those products) while those products are
// normal numbers: sizes near underflow or overflow, the normal's own included, are left to the
// full screen.
// kShared: 1 (p) or 2 (p and q); lastA, lastB: the shared corner, or the shared edge's later end
// in each face's cycle (the other corners follow it).
template <int kA, int kB, int kShared>
bool FirstPlaneApartOf(const FaceCorners& a, const FaceCorners& b, const double* p, const double* q, int lastA,
                       int lastB)
{
  constexpr int kRestA = kA - kShared, kRestB = kB - kShared;
  // No difference of a corner from p exceeds the larger of the boxes' sides (p is in both
  // boxes, and the rounded difference is monotone).
  const double scale = std::max(a.extent, b.extent);
  Vec ra[kRestA], rb[kRestB];
  Vec sumA = {0.0, 0.0, 0.0}, sumB = {0.0, 0.0, 0.0};
  // Place n of a cycle of kN, for n below 2 kN.
  auto wrap = [](int n, int kN) { return kN == 4 ? n & 3 : n < kN ? n : n - kN; };
  for (int k = 0; k < kRestA; ++k) {
    const int i = wrap(lastA + 1 + k, kA);
    ra[k] = Sub(a.point[i], p);
    sumA = {sumA.x + ra[k].x, sumA.y + ra[k].y, sumA.z + ra[k].z};
  }
  for (int k = 0; k < kRestB; ++k) {
    const int j = wrap(lastB + 1 + k, kB);
    rb[k] = Sub(b.point[j], p);
    sumB = {sumB.x + rb[k].x, sumB.y + rb[k].y, sumB.z + rb[k].z};
  }
  Vec d;
  if (kRestA == kRestB) {
    d = {sumA.x - sumB.x, sumA.y - sumB.y, sumA.z - sumB.z};
  } else {
    const double countA = kRestA, countB = kRestB;
    d = {sumA.x * countB - sumB.x * countA, sumA.y * countB - sumB.y * countA, sumA.z * countB - sumB.z * countA};
  }
  Vec normal = d;
  double size = scale * (std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z));
  if (kShared == 2) {
    const Vec u = Sub(q, p);
    const Vec w = Cross(u, d);
    normal = Cross(w, u);
    // The normal's products lose their relative precision when they fall below the normal
    // numbers, whatever the scale the bound is multiplied by.
    const double wu = (std::fabs(w.x) + std::fabs(w.y) + std::fabs(w.z)) * (std::fabs(u.x) + std::fabs(u.y) + std::fabs(u.z));
    if (!(wu > 1e-290))
      return false;
    size = scale * wu;
  }
  if (!(size > 1e-280) || !(size < 1e280))
    return false;
  const double bound = 1e-12 * size;
  bool apart = true;
  for (int k = 0; k < kRestA; ++k)
    apart &= Dot(normal, ra[k]) > bound;
  for (int k = 0; k < kRestB; ++k)
    apart &= Dot(normal, rb[k]) < -bound;
  return apart;
}

// Whether the faces' boxes meet in the box of the shared corners p and q (q = p for one) and
// that box is the shared part itself (one corner, or an edge along an axis): each face lies in
// its box, so they meet nowhere else. Comparisons only, exact.
inline bool BoxesMeetAt(const FaceCorners& a, const FaceCorners& b, const double* p, const double* q)
{
  int along = 0;
  for (int c = 0; c < 3; ++c) {
    const double low = std::min(p[c], q[c]), high = std::max(p[c], q[c]);
    if (std::max(a.low[c], b.low[c]) != low || std::min(a.high[c], b.high[c]) != high)
      return false;
    along += low != high ? 1 : 0;
  }
  return along <= 1;
}

// The shared corners as nibbles: bit j of nibble i is set when corner i of A is corner j of B
// (kB 3 or 4). A face's corners are distinct, so each nibble has one bit at most, and each
// corner of B is in one nibble at most.
template <int kA, int kB>
unsigned SharedCorners(const FaceCorners& a, const FaceCorners& b)
{
  unsigned shared = 0;
#if defined(MOX_PAIRED_POINTER_COMPARES)
  // Two of B's corners to a register; a pointer's halves compared apart and joined.
  const __m128i b01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b.vertex[0]));
  const __m128i b23 = kB == 4 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b.vertex[2]))
                              : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&b.vertex[2]));  // and null
  auto equal = [](__m128i iV, __m128i iB) {
    const __m128i halves = _mm_cmpeq_epi32(iV, iB);
    const __m128i both = _mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<unsigned>(_mm_movemask_pd(_mm_castsi128_pd(both)));
  };
  for (int i = 0; i < kA; ++i) {
    const __m128i v = _mm_set1_epi64x(static_cast<long long>(reinterpret_cast<uintptr_t>(a.vertex[i])));
    shared |= (equal(v, b01) | equal(v, b23) << 2) << (4 * i);
  }
#else
  for (int i = 0; i < kA; ++i)
    for (int j = 0; j < kB; ++j)
      shared |= static_cast<unsigned>(a.vertex[i] == b.vertex[j]) << (4 * i + j);
#endif
  return shared;
}

template <int kA, int kB>
bool FirstPlaneApart(const FaceCorners& a, const FaceCorners& b)
{
  const unsigned shared = SharedCorners<kA, kB>(a, b);
  if (shared == 0)
    return false;
  // Corner i0 of A is corner j0 of B, the first shared one in A's order.
  const int first = __builtin_ctz(shared);
  const int i0 = first >> 2, j0 = first & 3;
  const unsigned others = shared & (shared - 1);
  if (others == 0)
    return BoxesMeetAt(a, b, a.point[i0], a.point[i0]) || FirstPlaneApartOf<kA, kB, 1>(a, b, a.point[i0], nullptr, i0, j0);
  if ((others & (others - 1)) != 0)
    return false;  // three or more shared
  // The two shared corners next to each other in both faces (i0 < i1 in A): the later end of
  // the edge in each cycle.
  const int second = __builtin_ctz(others);
  const int i1 = second >> 2, j1 = second & 3;
  int lastA, lastB;
  if (i1 == i0 + 1)
    lastA = i1;
  else if (i0 == 0 && i1 == kA - 1)
    lastA = 0;
  else
    return false;
  if (j1 == j0 + 1 || (j1 == 0 && j0 == kB - 1))
    lastB = j1;
  else if (j0 == j1 + 1 || (j0 == 0 && j1 == kB - 1))
    lastB = j0;
  else
    return false;
  return BoxesMeetAt(a, b, a.point[i0], a.point[i1]) ||
         FirstPlaneApartOf<kA, kB, 2>(a, b, a.point[i0], a.point[i1], lastA, lastB);
}

// Calls iJudge with the two faces' corner counts as compile-time constants where both faces are
// triangles or quads (most faces: every loop of the judge unrolls), with 0 and 0 otherwise.
template <class Judge>
inline bool WithCornerCounts(const FaceCorners& a, const FaceCorners& b, const Judge& iJudge)
{
  using Three = std::integral_constant<int, 3>;
  using Four = std::integral_constant<int, 4>;
  using Any = std::integral_constant<int, 0>;
  switch (a.count * 8 + b.count) {
  case 3 * 8 + 3:
    return iJudge(Three(), Three());
  case 3 * 8 + 4:
    return iJudge(Three(), Four());
  case 4 * 8 + 3:
    return iJudge(Four(), Three());
  case 4 * 8 + 4:
    return iJudge(Four(), Four());
  default:
    return iJudge(Any(), Any());
  }
}

// The lean first plane where both faces are triangles or quads (most pairs part there).
inline bool FirstPlaneApart(const FaceCorners& a, const FaceCorners& b)
{
  return WithCornerCounts(a, b, [&](auto iA, auto iB) {
    if constexpr (decltype(iA)::value == 0)
      return false;
    else
      return FirstPlaneApart<decltype(iA)::value, decltype(iB)::value>(a, b);
  });
}

// The whole face screen, for the pairs the lean first plane did not part.
bool FacesApartBesideShared(const FaceCorners& a, const FaceCorners& b)
{
  if (a.count == 0 || b.count == 0)
    return false;
  return WithCornerCounts(a, b, [&](auto iA, auto iB) {
    return FacesApartBesideSharedOf<decltype(iA)::value, decltype(iB)::value>(a, b);
  });
}

// Segment screen, before any splitting: the segment misses the face when every corner lies
// strictly behind its start or beyond its end along it, or strictly on one side of a plane that
// holds the segment (the one facing the corners' centroid). Bounds as in the face screen.
bool SegmentMissesFace(const double* iFrom, const double* iTo, const MoxSobFace* iFace)
{
  FaceCorners f;
  if (!ReadFaceCorners(iFace, f))
    return false;
  const Vec d = Sub(iTo, iFrom);
  double scale = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
  Vec centroid = {0.0, 0.0, 0.0};
  for (int i = 0; i < f.count; ++i) {
    const Vec c = Sub(f.point[i], iFrom);
    scale = std::max({scale, std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    centroid = {centroid.x + c.x / f.count, centroid.y + c.y / f.count, centroid.z + c.z / f.count};
  }
  const double dd = Dot(d, d);
  if (!(scale > 0.0) || !std::isfinite(scale) || !(dd > 0.0))
    return false;
  auto allBeyond = [&](auto iSide, double iBound) {
    int sign = 0;
    for (int i = 0; i < f.count; ++i) {
      const double o = iSide(f.point[i]);
      const int s = o > iBound ? 1 : o < -iBound ? -1 : 0;
      if (s == 0 || (sign != 0 && s != sign))
        return 0;
      sign = s;
    }
    return sign;
  };
  const double along = 1e-12 * (std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z)) * scale;
  if (allBeyond([&](const double* x) { return Dot(d, Sub(x, iFrom)); }, along) < 0)
    return true;
  if (allBeyond([&](const double* x) { return Dot(d, Sub(x, iTo)); }, along) > 0)
    return true;
  const double k = Dot(centroid, d) / dd;
  const Vec m = {centroid.x - k * d.x, centroid.y - k * d.y, centroid.z - k * d.z};
  const Vec w = Cross(d, m);
  const double r[3] = {iFrom[0] + w.x, iFrom[1] + w.y, iFrom[2] + w.z};
  // side(x) = det(to - from, r - from, x - from): exactly zero on the segment's line.
  const Vec pr = Sub(r, iFrom);
  const double prSize = std::fabs(pr.x) + std::fabs(pr.y) + std::fabs(pr.z);
  if (!(prSize > 0.0) || !std::isfinite(prSize))
    return false;
  const double bound =
      1e-12 * scale * std::max(scale, prSize) * (std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z));
  const Vec normal = Cross(d, pr);
  return allBeyond([&](const double* x) { return Dot(normal, Sub(x, iFrom)); }, bound) != 0;
}
}  // namespace

void MoxMathFaceIntersection::Split(const MoxSobFace* iFace, std::vector<Triangle>& ioTriangles)
{
  ioTriangles.clear();
  _Corners.clear();
  const int n = iFace->GetNbVertices();
  for (int i = 1; i <= n; ++i)
    _Corners.push_back(iFace->GetVertex(i));
  if (n < 3 || std::find(_Corners.begin(), _Corners.end(), nullptr) != _Corners.end())
    return;
  SplitCorners(_Corners.data(), n, ioTriangles);
}

void MoxMathFaceIntersection::SplitCorners(const MoxSobVertex* const* iCorners, int iN,
                                           std::vector<Triangle>& ioTriangles)
{
  ioTriangles.clear();
  auto add = [&](int i, int j, int k) {
    const Triangle t{{iCorners[i], iCorners[j], iCorners[k]},
                     {iCorners[i]->GetCoords(), iCorners[j]->GetCoords(), iCorners[k]->GetCoords()}};
    if (!Collinear(t.point[0], t.point[1], t.point[2]))
      ioTriangles.push_back(t);
  };
  if (iN == 4) {
    add(0, 1, 2);
    add(0, 2, 3);
    if (ioTriangles.size() == 2)
      return;
    const size_t first = ioTriangles.size();
    std::vector<Triangle> kept(ioTriangles);
    ioTriangles.clear();
    add(1, 2, 3);
    add(1, 3, 0);
    if (ioTriangles.size() < first)
      ioTriangles = kept;
    return;
  }
  for (int k = 1; k + 1 < iN; ++k)
    add(0, k, k + 1);
}

bool MoxMathFaceIntersection::TrianglesIntersect(const Triangle& iA, const Triangle& iB)
{
  int sharedA[3], sharedB[3];
  int nbShared = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (iA.corner[i] == iB.corner[j]) {
        sharedA[nbShared] = i;
        sharedB[nbShared] = j;
        ++nbShared;
      }
  if (nbShared < 3 && ProvedApart(iA.point, iB.point, nbShared, sharedA, sharedB))
    return false;
  const Triangle3 a(ToPoint(iA.point[0]), ToPoint(iA.point[1]), ToPoint(iA.point[2]));
  const Triangle3 b(ToPoint(iB.point[0]), ToPoint(iB.point[1]), ToPoint(iB.point[2]));
  switch (nbShared) {
  case 0:
    return CGAL::do_intersect(a, b);
  case 1: {
    const int i = sharedA[0], j = sharedB[0];
    const Segment farA(ToPoint(iA.point[(i + 1) % 3]), ToPoint(iA.point[(i + 2) % 3]));
    const Segment farB(ToPoint(iB.point[(j + 1) % 3]), ToPoint(iB.point[(j + 2) % 3]));
    return CGAL::do_intersect(farA, b) || CGAL::do_intersect(farB, a);
  }
  case 2: {
    const Point p = ToPoint(iA.point[sharedA[0]]);
    const Point q = ToPoint(iA.point[sharedA[1]]);
    const Point c = ToPoint(iA.point[3 - sharedA[0] - sharedA[1]]);
    const Point d = ToPoint(iB.point[3 - sharedB[0] - sharedB[1]]);
    if (!CGAL::coplanar(p, q, c, d))
      return false;
    return CGAL::coplanar_orientation(p, q, c, d) != CGAL::NEGATIVE;
  }
  default:
    return true;  // the same three corners in two faces
  }
}

bool MoxMathFaceIntersection::SplitAndMeet(const MoxSobFace* iB)
{
  Split(iB, _B);
  for (const Triangle& a : _A)
    for (const Triangle& b : _B)
      if (TrianglesIntersect(a, b))
        return true;
  return false;
}

MoxMathFaceIntersection& MoxMathFaceIntersection::operator=(const MoxMathFaceIntersection& iOther)
{
  if (this == &iOther)
    return *this;
  _A = iOther._A;
  _B = iOther._B;
  _Corners = iOther._Corners;
  _Prepared = iOther._Prepared;
  _PreparedCorners = iOther._PreparedCorners;
  _PreparedRead = iOther._PreparedRead == &iOther._PreparedCorners ? &_PreparedCorners : iOther._PreparedRead;
  _PreparedSplit = iOther._PreparedSplit;
  _Screens = iOther._Screens;
  return *this;
}

bool MoxMathFaceIntersection::ReadCorners(const MoxSobFace* iFace, Corners& oCorners)
{
  return ReadFaceCorners(iFace, oCorners);
}

bool MoxMathFaceIntersection::FacesIntersect(const MoxSobFace* iA, const MoxSobFace* iB)
{
  if (iA == iB || iA == nullptr || iB == nullptr)
    return false;
  _Prepared = nullptr;
  _PreparedSplit = false;
  if (_Screens) {
    Corners a, b;
    if (ReadFaceCorners(iA, a) && ReadFaceCorners(iB, b) && (FirstPlaneApart(a, b) || FacesApartBesideShared(a, b)))
      return false;
  }
  Split(iA, _A);
  return SplitAndMeet(iB);
}

void MoxMathFaceIntersection::Prepare(const MoxSobFace* iA)
{
  _PreparedCorners.count = 0;
  if (iA != nullptr)
    ReadFaceCorners(iA, _PreparedCorners);
  Prepare(iA, _PreparedCorners);
}

void MoxMathFaceIntersection::Prepare(const MoxSobFace* iA, const Corners& iCorners)
{
  _Prepared = iA;
  _PreparedRead = &iCorners;
  _PreparedSplit = false;
}

void MoxMathFaceIntersection::SplitPrepared()
{
  if (_PreparedSplit)
    return;
  _PreparedSplit = true;
  // The corners read already serve the split too.
  if (_Prepared == nullptr)
    _A.clear();
  else if (_PreparedRead->count > 0)
    SplitCorners(_PreparedRead->vertex, _PreparedRead->count, _A);
  else
    Split(_Prepared, _A);
}

bool MoxMathFaceIntersection::IsPreparedDegenerate()
{
  SplitPrepared();
  return _A.empty();
}

bool MoxMathFaceIntersection::Intersects(const MoxSobFace* iB)
{
  if (_Prepared == nullptr || iB == nullptr || iB == _Prepared)
    return false;
  Corners b;
  if (_Screens && _PreparedRead->count > 0)
    ReadFaceCorners(iB, b);
  return Intersects(iB, b);
}

bool MoxMathFaceIntersection::Intersects(const MoxSobFace* iB, const Corners& iCorners)
{
  if (_Prepared == nullptr || iB == nullptr || iB == _Prepared)
    return false;
  if (_Screens && _PreparedRead->count > 0 && iCorners.count > 0 &&
      (FirstPlaneApart(*_PreparedRead, iCorners) || FacesApartBesideShared(*_PreparedRead, iCorners)))
    return false;
  SplitPrepared();
  return SplitAndMeet(iB);
}

bool MoxMathFaceIntersection::IsDegenerate(const MoxSobFace* iFace)
{
  _Prepared = nullptr;
  _PreparedSplit = false;
  Split(iFace, _A);
  return _A.empty();
}

bool MoxMathFaceIntersection::FirstHit(const double iFrom[3], const double iTo[3], const MoxSobFace* iFace,
                                       double& oShare)
{
  const Point from = ToPoint(iFrom);
  const Point to = ToPoint(iTo);
  if (from == to)
    return false;
  _Prepared = nullptr;
  _PreparedSplit = false;
  if (_Screens && SegmentMissesFace(iFrom, iTo, iFace))
    return false;
  Split(iFace, _A);
  const Segment segment(from, to);
  const Kernel::Vector_3 along = to - from;
  const double squareLength = along.squared_length();
  auto shareOf = [&](const Point& iPoint) {
    return std::clamp((iPoint - from) * along / squareLength, 0.0, 1.0);
  };
  bool hit = false;
  double best = 1.0;
  for (const Triangle& t : _A) {
    const Triangle3 triangle(ToPoint(t.point[0]), ToPoint(t.point[1]), ToPoint(t.point[2]));
    if (!CGAL::do_intersect(segment, triangle))
      continue;
    hit = true;
    const auto meeting = CGAL::intersection(segment, triangle);
    double share = 0.0;
    if (meeting) {
      if (const Point* point = boost::get<Point>(&*meeting))
        share = shareOf(*point);
      else if (const Segment* part = boost::get<Segment>(&*meeting))
        share = std::min(shareOf(part->source()), shareOf(part->target()));
    }
    best = std::min(best, share);
  }
  if (hit)
    oShare = best;
  return hit;
}
