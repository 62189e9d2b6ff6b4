// Fill: covers the hole bounded by a closed loop of free-boundary edges given in chain order.
// Mode 1 makes quads only (one quad for 4 edges, a fan of n/2 quads around the centroid for an
// even n >= 6); mode 0 a triangle fan (one triangle for 3 edges, else around the centroid).
// A face without area or whose outline, seen along its normal, crosses itself is never made: a
// hole that only such a face or fan would cover is refused.
// On failure (a refused loop or hole, or a creation refused midway) nothing stays in the mesh and
// Run() is non-zero.
#include "MoxSmaFillSubdivisionMeshOperator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "MoxMathVector.h"
#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSmoNormalFace.h"
#include "MoxSmoXtrudeNEdgesLoop.h"
#include "MoxSobMesh.h"

namespace
{
// Holes up to this many edges also try centres between the centroid and each loop vertex.
const int kMaxHoleForExtraCentres = 64;
// A dart is better than a flipped or self-crossing face, and worse than a sound one.
const double kDartWeight = 0.01;
// Holes up to this many edges may be covered with ears when no fan is sound (the plan is cubic
// in the hole's size).
const int kMaxHoleForEars = 64;

MoxMathVector At(const MoxSobVertex* iVertex)
{
  return MoxMathVector(iVertex->GetCoords());
}

MoxMathVector VertexCentroid(const MoxSmoFreeLoop& iLoop)
{
  MoxMathVector centre;
  for (const MoxSobVertex* vertex : iLoop.vertices)
    centre += At(vertex);
  return centre * (1.0 / static_cast<double>(iLoop.vertices.size()));
}

// Centroid of the loop taken as a wire: edge midpoints weighted by length (the vertex centroid
// when the loop has no length).
MoxMathVector PerimeterCentroid(const MoxSmoFreeLoop& iLoop)
{
  const size_t n = iLoop.vertices.size();
  MoxMathVector centre;
  double total = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const MoxMathVector a = At(iLoop.vertices[k]), b = At(iLoop.vertices[(k + 1) % n]);
    const double length = (b - a).Norm();
    centre += (a + b) * (0.5 * length);
    total += length;
  }
  return total > 0.0 ? centre * (1.0 / total) : VertexCentroid(iLoop);
}

// Centroid of the area the loop encloses, measured along its Newell normal (the vertex centroid
// when it encloses none): it stays inside a hole with a notch or a slit, where the centroids of
// the vertices or of the wire may fall on the slit.
MoxMathVector AreaCentroid(const MoxSmoFreeLoop& iLoop)
{
  const size_t n = iLoop.vertices.size();
  MoxMathVector normal;
  for (size_t k = 0; k < n; ++k)
    normal += At(iLoop.vertices[k]).Cross(At(iLoop.vertices[(k + 1) % n]));
  if (normal.Normalize() == 0)
    return VertexCentroid(iLoop);
  const MoxMathVector origin = At(iLoop.vertices[0]);
  MoxMathVector centre;
  double total = 0.0;
  for (size_t k = 1; k + 1 < n; ++k) {
    const MoxMathVector a = At(iLoop.vertices[k]), b = At(iLoop.vertices[k + 1]);
    const double area = 0.5 * (a - origin).Cross(b - origin).Dot(normal);
    centre += (origin + a + b) * (area / 3.0);
    total += area;
  }
  if (!(std::fabs(total) > 0.0))
    return VertexCentroid(iLoop);
  return centre * (1.0 / total);
}

}  // namespace

bool MoxSmaIsUnsoundFace(const std::vector<MoxMathVector>& iCorners)
{
  const size_t n = iCorners.size();
  // About the first corner, so that far coordinates keep their precision.
  const MoxMathVector origin = iCorners[0];
  MoxMathVector normal;
  double longest = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const MoxMathVector a = iCorners[i] - origin, b = iCorners[(i + 1) % n] - origin;
    normal += a.Cross(b);
    longest = std::max(longest, (b - a).Norm());
  }
  if (!(0.5 * normal.Norm() > 1e-12 * longest * longest))
    return true;
  if (n < 4)
    return false;
  normal.Normalize();
  MoxMathVector u = normal.Cross(std::fabs(normal.x) < 0.9 ? MoxMathVector(1, 0, 0) : MoxMathVector(0, 1, 0));
  u.Normalize();
  const MoxMathVector v = normal.Cross(u);
  std::vector<double> x(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    x[i] = (iCorners[i] - origin).Dot(u);
    y[i] = (iCorners[i] - origin).Dot(v);
  }
  auto side = [&](size_t a, size_t b, size_t c) {
    const double d = (x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a]);
    return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1)
        continue;
      const size_t a = i, b = i + 1, c = j, d = (j + 1) % n;
      if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0)
        return true;
    }
  return false;
}

namespace
{
// How badly a fan around iCentre with spokes at iFirst, iFirst + iStride, ... folds: the largest
// angle, over its faces, between a face's normal and the faces across its loop edges, or between
// the triangles of a quad that folds on both diagonals (crosses itself); quads that fold on one
// diagonal only (darts) weigh in far less. A face without area counts as fully folded.
// oUnsound tells whether a face of the fan would be unsound (MoxSmaIsUnsoundFace).
double FanFold(const MoxSmoFreeLoop& iLoop, const MoxMathVector& iCentre, int iFirst, int iStride, bool& oUnsound)
{
  oUnsound = false;
  const int n = static_cast<int>(iLoop.vertices.size());
  double worst = 0.0, dart = 0.0;
  for (int k = iFirst; k < iFirst + n; k += iStride) {
    // Corners in the loop's walking order; the new face runs the loop edges the other way
    // round from the faces on them.
    std::vector<MoxMathVector> corners;
    for (int s = 0; s <= iStride; ++s)
      corners.push_back(At(iLoop.vertices[static_cast<size_t>((k + s) % n)]));
    corners.push_back(iCentre);
    oUnsound = oUnsound || MoxSmaIsUnsoundFace(corners);
    MoxMathVector normal;
    for (size_t i = 0; i < corners.size(); ++i)
      normal += corners[i].Cross(corners[(i + 1) % corners.size()]);
    if (iLoop.forward)
      normal = -normal;
    if (normal.Normalize() == 0) {
      oUnsound = true;
      return MoxPI;
    }
    for (int s = 0; s < iStride; ++s) {
      const double angle = normal.GetAngleTo(NormalFace(iLoop.edges[static_cast<size_t>((k + s) % n)]->GetFirstFace()));
      if (std::isfinite(angle))
        worst = std::max(worst, angle);
    }
    if (corners.size() == 4) {
      double fold[2] = {0.0, 0.0};
      for (int d = 0; d < 2; ++d) {
        const MoxMathVector& a = corners[static_cast<size_t>(d)];
        const MoxMathVector& b = corners[static_cast<size_t>(d + 1)];
        const MoxMathVector& c = corners[static_cast<size_t>(d + 2)];
        const MoxMathVector& e = corners[static_cast<size_t>((d + 3) % 4)];
        const double angle = (b - a).Cross(c - a).GetAngleTo((c - a).Cross(e - a));
        fold[d] = std::isfinite(angle) ? angle : MoxPI;
      }
      worst = std::max(worst, std::min(fold[0], fold[1]));  // folded on both: crosses itself
      dart = std::max(dart, std::max(fold[0], fold[1]));   // folded on one: a dart
    }
  }
  return worst + kDartWeight * dart;
}

// Quads cut off the hole one at a time (mode 1, when no fan is sound): each takes three
// consecutive edges of what is left of the hole and closes them with a new edge, until four
// edges are left for the last quad. Each ear is sound, faces the way of the faces across its
// edges (input or earlier ears), and its new edge, seen along the hole's normal, crosses no edge
// of what is left and lies inside it. The plan is made before anything is built; each ear is
// its four corners (positions in the loop) and four edges in cycle order (positions in the
// loop's edges; from the loop's size on, the new edges in the order the ears make them).
struct EarPlan
{
  std::vector<std::array<int, 4>> corners;
  std::vector<std::array<int, 4>> edges;
};

bool PlanEars(MoxSobMesh* iMesh, const MoxSmoFreeLoop& iLoop, EarPlan& oPlan)
{
  const int n = static_cast<int>(iLoop.vertices.size());
  if (n < 6 || n % 2 != 0)
    return false;
  // The hole's normal, seen from the side the new faces face, and a frame of its plane (about
  // its first corner, so that far coordinates keep their precision).
  const MoxMathVector origin = At(iLoop.vertices[0]);
  MoxMathVector normal;
  for (int k = 0; k < n; ++k)
    normal += (At(iLoop.vertices[static_cast<size_t>(k)]) - origin)
                .Cross(At(iLoop.vertices[static_cast<size_t>((k + 1) % n)]) - origin);
  if (iLoop.forward)
    normal = -normal;
  if (normal.Normalize() == 0)
    return false;
  MoxMathVector u = normal.Cross(std::fabs(normal.x) < 0.9 ? MoxMathVector(1, 0, 0) : MoxMathVector(0, 1, 0));
  u.Normalize();
  const MoxMathVector v = normal.Cross(u);
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const MoxMathVector p = At(iLoop.vertices[static_cast<size_t>(k)]) - origin;
    x[static_cast<size_t>(k)] = p.Dot(u);
    y[static_cast<size_t>(k)] = p.Dot(v);
  }
  auto cross2 = [&](int a, int b, int c) {
    const size_t i = static_cast<size_t>(a), j = static_cast<size_t>(b), l = static_cast<size_t>(c);
    const double d = (x[j] - x[i]) * (y[l] - y[i]) - (y[j] - y[i]) * (x[l] - x[i]);
    return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
  };
  // The remaining ring: loop positions, and for the edge from ring[j] to ring[j + 1] its id and
  // the normal of the face across it.
  std::vector<int> ring(static_cast<size_t>(n)), edge(static_cast<size_t>(n));
  std::vector<MoxMathVector> across(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    ring[static_cast<size_t>(k)] = k;
    edge[static_cast<size_t>(k)] = k;
    across[static_cast<size_t>(k)] = NormalFace(iLoop.edges[static_cast<size_t>(k)]->GetFirstFace());
  }
  // Turning of the ring in the plane: the ear must turn the same way to lie inside.
  double ringArea = 0.0;
  for (int k = 0; k < n; ++k)
    ringArea += x[static_cast<size_t>(k)] * y[static_cast<size_t>((k + 1) % n)] -
                x[static_cast<size_t>((k + 1) % n)] * y[static_cast<size_t>(k)];
  const int turn = ringArea > 0.0 ? 1 : (ringArea < 0.0 ? -1 : 0);
  if (turn == 0)
    return false;
  int nbNewEdges = 0;
  while (!ring.empty()) {
    const int m = static_cast<int>(ring.size());
    int best = -1;
    double bestScore = 0.0;
    MoxMathVector bestNormal;
    for (int p = 0; p < (m == 4 ? 1 : m); ++p) {
      int c[4];
      for (int s = 0; s < 4; ++s)
        c[s] = ring[static_cast<size_t>((p + s) % m)];
      const MoxSobVertex* a = iLoop.vertices[static_cast<size_t>(c[0])];
      const MoxSobVertex* d = iLoop.vertices[static_cast<size_t>(c[3])];
      bool distinct = true;
      for (int s = 0; s < 4; ++s)
        for (int t = s + 1; t < 4; ++t)
          distinct = distinct && iLoop.vertices[static_cast<size_t>(c[s])] != iLoop.vertices[static_cast<size_t>(c[t])];
      if (!distinct)
        continue;
      std::vector<MoxMathVector> corners;
      for (int s = 0; s < 4; ++s)
        corners.push_back(At(iLoop.vertices[static_cast<size_t>(c[s])]));
      if (MoxSmaIsUnsoundFace(corners))
        continue;
      MoxMathVector faceNormal = (corners[2] - corners[0]).Cross(corners[3] - corners[1]);
      if (iLoop.forward)
        faceNormal = -faceNormal;
      if (faceNormal.Normalize() == 0)
        continue;
      // Facing the way of the faces across its edges of the ring.
      double worst = 0.0;
      for (int s = 0; s < (m == 4 ? 4 : 3); ++s) {
        const double angle = faceNormal.GetAngleTo(across[static_cast<size_t>((p + s) % m)]);
        worst = std::max(worst, std::isfinite(angle) ? angle : MoxPI);
      }
      if (!(worst < 0.5 * MoxPI))
        continue;
      if (m > 4) {
        // The new edge: two vertices not joined yet, inside the ring (the ear turns the ring's
        // way at both ends) and crossing none of its other edges.
        if (iMesh->FindEdge(a, d) != nullptr)
          continue;
        if (cross2(c[0], c[1], c[2]) * turn < 0 && cross2(c[1], c[2], c[3]) * turn < 0)
          continue;
        if (cross2(c[3], c[0], c[1]) * turn <= 0 || cross2(c[2], c[3], c[0]) * turn <= 0)
          continue;
        bool crosses = false;
        for (int j = 0; j < m && !crosses; ++j) {
          const int e0 = ring[static_cast<size_t>(j)], e1 = ring[static_cast<size_t>((j + 1) % m)];
          if (e0 == c[0] || e1 == c[0] || e0 == c[3] || e1 == c[3])
            continue;
          crosses = cross2(c[0], c[3], e0) * cross2(c[0], c[3], e1) <= 0 && cross2(e0, e1, c[0]) * cross2(e0, e1, c[3]) <= 0;
        }
        if (crosses)
          continue;
      }
      if (best < 0 || worst < bestScore) {
        best = p;
        bestScore = worst;
        bestNormal = faceNormal;
      }
    }
    if (best < 0)
      return false;
    std::array<int, 4> corners{}, edges{};
    for (int s = 0; s < 4; ++s)
      corners[static_cast<size_t>(s)] = ring[static_cast<size_t>((best + s) % m)];
    for (int s = 0; s < 3; ++s)
      edges[static_cast<size_t>(s)] = edge[static_cast<size_t>((best + s) % m)];
    if (m == 4) {
      edges[3] = edge[static_cast<size_t>((best + 3) % m)];
      oPlan.corners.push_back(corners);
      oPlan.edges.push_back(edges);
      return true;
    }
    edges[3] = n + nbNewEdges++;
    oPlan.corners.push_back(corners);
    oPlan.edges.push_back(edges);
    // The ring loses the ear's two middle corners; the new edge joins its first and last (set
    // before the erasing, so that it moves with its entry when the ear wraps round the end).
    const size_t first = static_cast<size_t>(best);
    edge[first] = edges[3];
    across[first] = bestNormal;
    const size_t i1 = (first + 1) % ring.size(), i2 = (first + 2) % ring.size();
    for (const size_t gone : {std::max(i1, i2), std::min(i1, i2)}) {
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(gone));
      edge.erase(edge.begin() + static_cast<std::ptrdiff_t>(gone));
      across.erase(across.begin() + static_cast<std::ptrdiff_t>(gone));
    }
  }
  return false;
}
}  // namespace

MoxSmaFillSubdivisionMeshOperator::MoxSmaFillSubdivisionMeshOperator(MoxSobMesh* iMesh,
                                                       MoxSmoMeshTopoModifOperator* iTopoOp)
  : MoxSmoSubdivisionMeshOperator(iMesh, iTopoOp)
{
}

MoxSmaFillSubdivisionMeshOperator::~MoxSmaFillSubdivisionMeshOperator() = default;

void MoxSmaFillSubdivisionMeshOperator::SetEdges(const MoxListPtrMoxSobEdge& iLoop, int, int)
{
  _Loop = iLoop;
}
void MoxSmaFillSubdivisionMeshOperator::SetMode(unsigned char iMode) { _Mode = iMode; }
void MoxSmaFillSubdivisionMeshOperator::SetParameters(int iMaxEdges, int) { _MaxEdges = iMaxEdges; }
void MoxSmaFillSubdivisionMeshOperator::GetCreatedFaces(MoxListPtrMoxSobFace& oFaces) const
{
  oFaces.Append(_CreatedFaces);
}

MoxSobDiag MoxSmaFillSubdivisionMeshOperator::RunOperator()
{
  _CreatedFaces.RemoveAll(1);
  MoxSobMesh* mesh = GetOperatorMesh();
  if (mesh == nullptr)
    return MoxSobDiagBadMesh;
  const int n = _Loop.Size();
  if (n > _MaxEdges)
    return MoxSobDiagFailed;
  if (_Mode == 1) {
    if (n < 4 || n % 2 != 0)
      return MoxSobDiagFailed;
  } else if (_Mode == 0) {
    if (n < 3)
      return MoxSobDiagFailed;
  } else {
    return MoxSobDiagFailed;
  }
  MoxSmoFreeLoop loop;
  const MoxSobDiag order = MoxSmoOrderFreeLoop(mesh, _Loop, loop);
  if (order != MoxSobDiagOk)
    return order;

  MoxListPtrMoxSobFace made;
  auto newFace = [&](MoxListPtrMoxSobEdge& iEdges) {
    MoxSobFace* face = nullptr;
    CreateFace(iEdges, face);
    if (face != nullptr)
      made.Append(face);
    return face != nullptr;
  };

  // A hole that is one face already: the loop's own edges.
  if ((_Mode == 1 && n == 4) || (_Mode == 0 && n == 3)) {
    std::vector<MoxMathVector> corners;
    for (const MoxSobVertex* vertex : loop.vertices)
      corners.push_back(At(vertex));
    if (MoxSmaIsUnsoundFace(corners))
      return MoxSobDiagFailed;
    MoxListPtrMoxSobEdge edges(_Loop);
    if (!newFace(edges))
      return MoxSobDiagFaceNotCreated;
    mesh->Update();
    _CreatedFaces = made;
    return MoxSobDiagOk;
  }

  // A fan around one centre vertex; spokes to every vertex (triangles) or to every second vertex
  // (quads, each made of two consecutive loop edges and two spokes). Of a few centres (the
  // vertex, wire and area centroids and, on a hole of moderate size, the points halfway from the
  // vertex centroid to each loop vertex) and, for quads, the two choices of spoke vertices, the
  // fan that folds least among those whose faces are all sound is built: a notched hole is then
  // not covered with faces flipped or crossed over their neighbours where some fan avoids it.
  // When every fan has an unsound face, the hole is refused.
  const int stride = _Mode == 1 ? 2 : 1;
  std::vector<MoxMathVector> centres = {VertexCentroid(loop), PerimeterCentroid(loop), AreaCentroid(loop)};
  if (n <= kMaxHoleForExtraCentres)
    for (const MoxSobVertex* vertex : loop.vertices)
      centres.push_back((centres[0] + MoxMathVector(vertex->GetCoords())) * 0.5);
  MoxMathVector centre = centres[0];
  int offset = 0;
  double best = 0.0;
  bool chosen = false;
  for (const MoxMathVector& candidate : centres)
    for (int first = 0; first < stride; ++first) {
      bool unsound = false;
      const double score = FanFold(loop, candidate, first, stride, unsound);
      if (!unsound && (!chosen || score < best)) {
        chosen = true;
        best = score;
        centre = candidate;
        offset = first;
      }
    }
  if (!chosen)
    return _Mode == 1 ? BuildEars(mesh, loop) : MoxSobDiagFailed;
  bool createdSomething = false;
  auto fail = [&]() {
    if (createdSomething)
      MoxSmoUndoConstruction(mesh, made);
    return MoxSobDiagFaceNotCreated;
  };
  MoxSobVertex* hub = nullptr;
  const double coords[3] = {centre.x, centre.y, centre.z};
  CreateVertex(coords, hub);
  if (hub == nullptr)
    return fail();
  createdSomething = true;
  std::vector<MoxSobEdge*> spokes(static_cast<size_t>(n), nullptr);
  for (int k = offset; k < offset + n; k += stride) {
    const size_t i = static_cast<size_t>(k % n);
    CreateEdge(hub, loop.vertices[i], spokes[i]);
    if (spokes[i] == nullptr)
      return fail();
  }
  for (int k = offset; k < offset + n; k += stride) {
    MoxListPtrMoxSobEdge edges(stride + 2);
    for (int s = 0; s < stride; ++s)
      edges.Append(loop.edges[static_cast<size_t>((k + s) % n)]);
    edges.Append(spokes[static_cast<size_t>((k + stride) % n)]);
    edges.Append(spokes[static_cast<size_t>(k % n)]);
    if (!newFace(edges))
      return fail();
  }
  mesh->Update();
  _CreatedFaces = made;
  return MoxSobDiagOk;
}

MoxSobDiag MoxSmaFillSubdivisionMeshOperator::BuildEars(MoxSobMesh* iMesh, const MoxSmoFreeLoop& iLoop)
{
  EarPlan plan;
  if (static_cast<int>(iLoop.vertices.size()) > kMaxHoleForEars || !PlanEars(iMesh, iLoop, plan))
    return MoxSobDiagFailed;
  MoxListPtrMoxSobFace made;
  auto fail = [&]() {
    MoxSmoUndoConstruction(iMesh, made);
    iMesh->Update();  // a new edge made before its first face goes too
    return MoxSobDiagFaceNotCreated;
  };
  std::vector<MoxSobEdge*> edges(iLoop.edges.begin(), iLoop.edges.end());
  for (size_t e = 0; e < plan.corners.size(); ++e) {
    const std::array<int, 4>& corners = plan.corners[e];
    const std::array<int, 4>& ids = plan.edges[e];
    if (static_cast<size_t>(ids[3]) >= edges.size()) {
      MoxSobEdge* closing = nullptr;
      CreateEdge(iLoop.vertices[static_cast<size_t>(corners[3])], iLoop.vertices[static_cast<size_t>(corners[0])],
                 closing);
      if (closing == nullptr)
        return fail();
      edges.push_back(closing);
    }
    MoxListPtrMoxSobEdge cycle(4);
    for (const int id : ids)
      cycle.Append(edges[static_cast<size_t>(id)]);
    MoxSobFace* face = nullptr;
    CreateFace(cycle, face);
    if (face == nullptr)
      return fail();
    made.Append(face);
  }
  iMesh->Update();
  _CreatedFaces = made;
  return MoxSobDiagOk;
}

MoxSmaFillSubdivisionMeshOperator* MoxSmaCreateFillSubdivisionMeshOperator(MoxSobMesh* iMesh,
                                                             MoxSmoMeshTopoModifOperator* iTopoOp)
{
  return MoxSmoNewOperator<MoxSmaFillSubdivisionMeshOperator>(iMesh, iTopoOp);
}
