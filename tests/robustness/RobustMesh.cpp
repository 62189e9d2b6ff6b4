// Robustness support: indexed mesh building, the random mesh families, and one run of the
// extrapolation operator followed by the after-run checks. Random choices come only from
// RobustRandom, so a seed always gives the same mesh and settings.
#include "RobustMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "MoxSmaMeshExtrapole.h"

// The header declares mesh before topo, so the mesh is already constructed when its address goes
// to the operator; swapping the two members would break this.
RobustMesh::RobustMesh() : topo(new MoxSmoMeshTopoModifOperator(&mesh)) {}

RobustMesh::~RobustMesh()
{
  // Runs before the members are destroyed, so the operator is given up while its mesh still
  // exists.
  topo->Release();
}

int RobustMesh::AddVertex(double iX, double iY, double iZ)
{
  MoxSobVertex* vertex = nullptr;
  topo->CreateVertex(iX * coordinateScale, iY * coordinateScale, iZ * coordinateScale, vertex);
  // The index is used up even when the vertex is refused and stays null. Generators can therefore
  // compute corner indices in advance without knowing which points the mesh took.
  const int index = static_cast<int>(vertices.size());
  vertices.push_back(vertex);
  if (vertex != nullptr)
    _IndexOf[vertex] = index;
  return index;
}

int RobustMesh::IndexOf(const MoxSobVertex* iVertex) const
{
  // AddVertex stores no null key, so a null or foreign vertex gives -1.
  auto found = _IndexOf.find(iVertex);
  return found == _IndexOf.end() ? -1 : found->second;
}

MoxSobEdge* RobustMesh::EdgeBetween(int iA, int iB)
{
  // The smaller index goes first, so a request for (7, 3) finds the edge made for (3, 7) and two
  // neighbouring faces share one edge.
  const std::pair<int, int> key = iA < iB ? std::make_pair(iA, iB) : std::make_pair(iB, iA);
  auto found = _EdgeByEnds.find(key);
  // The map keeps its entry after an edge dies; a dead edge is replaced under the same key by a
  // newly created one.
  if (found != _EdgeByEnds.end() && found->second->IsAlive())
    return found->second;
  MoxSobEdge* edge = nullptr;
  topo->CreateEdge(vertices[static_cast<size_t>(iA)], vertices[static_cast<size_t>(iB)], edge);
  if (edge != nullptr)
    _EdgeByEnds[key] = edge;
  return edge;
}

MoxSobFace* RobustMesh::TryAddFace(const std::vector<int>& iCorners)
{
  const int nbVertices = static_cast<int>(vertices.size());
  // Corners are all checked before the first edge is made, so a bad index leaves the mesh
  // untouched. A refusal further down can leave edges without a face; FreeEdges skips those
  // because their face count is 0.
  for (int corner : iCorners)
    if (corner < 0 || corner >= nbVertices || vertices[static_cast<size_t>(corner)] == nullptr)
      return nullptr;
  MoxListPtrMoxSobEdge edges;
  const size_t n = iCorners.size();
  for (size_t i = 0; i < n; ++i) {
    const int a = iCorners[i];
    // The modulo closes the cycle: corners {4, 7, 9} ask for edges 4-7, 7-9 and 9-4. Equal
    // neighbours are refused here, while a repeat between corners that are not adjacent is left
    // for CreateFace to judge.
    const int b = iCorners[(i + 1) % n];
    if (a == b)
      return nullptr;
    edges.Append(EdgeBetween(a, b));
  }
  MoxSobFace* face = nullptr;
  topo->CreateFace(edges, face);
  if (face != nullptr)
    inputFaces.push_back(face);
  return face;
}

std::vector<std::pair<int, int>> RobustMesh::FreeEdges() const
{
  std::vector<std::pair<int, int>> free;
  // The map is ordered by index pair, not by pointer, so the result has the same order in each
  // process. AddPatch picks from it by position, and a seed would stop giving the same mesh if
  // this order varied.
  for (const auto& entry : _EdgeByEnds) {
    const MoxSobEdge* edge = entry.second;
    if (edge->IsAlive() && edge->GetNbFaces() == 1)
      free.emplace_back(IndexOf(edge->GetStartVertex(nullptr)), IndexOf(edge->GetEndVertex(nullptr)));
  }
  return free;
}

std::string RobustMesh::InputObj() const
{
  std::ostringstream text;
  // Seventeen significant digits let a double survive the trip through text unchanged, so
  // near-coincident vertices stay distinct when the text is read back.
  text.precision(17);
  for (const MoxSobVertex* vertex : vertices) {
    if (vertex == nullptr) {
      text << "v 0 0 0\n";  // placeholder keeps the numbering; no face uses it
      continue;
    }
    const double* p = vertex->GetCoords();
    text << "v " << p[0] << " " << p[1] << " " << p[2] << "\n";
  }
  for (const MoxSobFace* face : inputFaces) {
    text << "f";
    // The mesh counts corners from 1, and OBJ counts vertices from 1, hence the + 1 on an index
    // that starts at 0.
    for (int i = 1; i <= face->GetNbEdges(); ++i)
      text << " " << IndexOf(face->GetVertex(i)) + 1;
    text << "\n";
  }
  return text.str();
}

namespace
{
struct Point
{
  double x, y, z;
};

// Adds the faces in a random order, each with its corners reversed at random; the mesh orients
// a face after its neighbours and refuses one that joins two pieces of opposite orientation.
void AddFacesShuffled(RobustRandom& ioRandom, RobustMesh& ioMesh, std::vector<std::vector<int>> ioFaces)
{
  // A Fisher-Yates shuffle written by hand, since the result of std::shuffle may differ between
  // standard libraries for the same seed. With i = 5 it swaps element 4 with one of elements 0 to
  // 4.
  if (ioRandom.Chance(0.5))
    for (size_t i = ioFaces.size(); i > 1; --i)
      std::swap(ioFaces[i - 1], ioFaces[static_cast<size_t>(ioRandom.Below(static_cast<int>(i)))]);
  for (std::vector<int>& corners : ioFaces) {
    if (ioRandom.Chance(0.2))
      std::reverse(corners.begin(), corners.end());
    // The result is ignored on purpose of the format: a refused face simply leaves a gap, and
    // which faces are refused can depend on the order drawn above.
    ioMesh.TryAddFace(corners);
  }
}

// Moves a few vertices onto a neighbour's position (coincident vertices, zero-length edges,
// slivers) or almost onto it.
void CollapseSome(RobustRandom& ioRandom, std::vector<Point>& ioPoints, int iFirst)
{
  // Counts the points from iFirst on, so a vertex is moved onto another of the same family.
  const int n = static_cast<int>(ioPoints.size()) - iFirst;
  if (n < 2 || !ioRandom.Chance(0.3))
    return;
  const int count = ioRandom.Between(1, 2);
  for (int k = 0; k < count; ++k) {
    const int a = iFirst + ioRandom.Below(n);
    const int b = iFirst + ioRandom.Below(n);
    // Exact coincidence in 60 % of cases, otherwise a small shift in x alone. The shift is in
    // local units and is scaled later with the points. The two vertices keep separate indices, and
    // a may equal b, in which case the point moves by t at most.
    const double t = ioRandom.Chance(0.6) ? 0.0 : ioRandom.Range(1e-9, 1e-3);
    ioPoints[static_cast<size_t>(a)].x = ioPoints[static_cast<size_t>(b)].x + t;
    ioPoints[static_cast<size_t>(a)].y = ioPoints[static_cast<size_t>(b)].y;
    ioPoints[static_cast<size_t>(a)].z = ioPoints[static_cast<size_t>(b)].z;
  }
}

// A random rotation of the points about the origin (steep and vertical sheets).
void RotateSome(RobustRandom& ioRandom, std::vector<Point>& ioPoints, int iFirst)
{
  if (!ioRandom.Chance(0.3))
    return;
  const double a = ioRandom.Range(0.0, 2.0 * MoxPI);
  const double b = ioRandom.Range(0.0, MoxPI);
  for (size_t i = static_cast<size_t>(iFirst); i < ioPoints.size(); ++i) {
    Point p = ioPoints[i];
    // Turns about x by b first, then about z by a. With b = pi/2 the flat point (1, 2, 0) becomes
    // (1, 0, 2), which stands the sheet upright. This works in local coordinates, so it must come
    // before AddPoints applies the offset.
    const double y = p.y * std::cos(b) - p.z * std::sin(b);
    const double z = p.y * std::sin(b) + p.z * std::cos(b);
    ioPoints[i] = {p.x * std::cos(a) - y * std::sin(a), p.x * std::sin(a) + y * std::cos(a), z};
  }
}

// Cell (i, j) of a lattice of n + 1 points a row from point iFirst: one quad, or with iSplit two
// triangles across the diagonal from its first corner (from its second with iOtherDiagonal).
void AddCell(std::vector<std::vector<int>>& ioFaces, int iFirst, int iN, int iI, int iJ, bool iSplit,
             bool iOtherDiagonal)
{
  // Points lie row by row. With iFirst = 0, iN = 3 and cell (1, 1), a = 5, b = 6, c = 10 and d =
  // 9. All three variants below go round in the same sense, so neighbouring cells run along their
  // shared edge in opposite directions, as consistent orientation needs.
  const int a = iFirst + iJ * (iN + 1) + iI;
  const int b = a + 1;
  const int c = b + iN + 1;
  const int d = a + iN + 1;
  if (!iSplit) {
    ioFaces.push_back({a, b, c, d});
  } else if (!iOtherDiagonal) {
    ioFaces.push_back({a, b, c});
    ioFaces.push_back({a, c, d});
  } else {
    ioFaces.push_back({a, b, d});
    ioFaces.push_back({b, c, d});
  }
}

// n x m cells, perturbed, curved or folded; cells left out (holes, pinched corners), split into
// triangles, stretched into long thin faces.
void AddGrid(RobustRandom& ioRandom, std::vector<Point>& ioPoints, std::vector<std::vector<int>>& ioFaces)
{
  const int first = static_cast<int>(ioPoints.size());
  const int n = ioRandom.Between(1, 6);
  const int m = ioRandom.Between(1, 6);
  double sx = 1.0;
  double sy = 1.0;
  if (ioRandom.Chance(0.2))
    (ioRandom.Chance(0.5) ? sx : sy) = ioRandom.Chance(0.5) ? ioRandom.Range(0.001, 0.05) : ioRandom.Range(20.0, 200.0);
  // A share of the spacing, kept under one half: at 0.45 two neighbours can approach to 0.1 of a
  // cell but cannot swap places before the shape is applied.
  const double noise = ioRandom.Chance(0.5) ? ioRandom.Range(0.0, 0.45) : 0.0;
  const int shape = ioRandom.Below(4);  // flat, wavy, folded, bent round
  const double amplitude = ioRandom.Range(0.1, 3.0);
  // Stays below a full turn of 2 pi, so the two ends of the bent sheet do not meet.
  const double bend = ioRandom.Range(0.5, 1.95) * MoxPI;
  // The whole lattice is pushed, rows outermost, even where cells are left out later, because
  // AddCell computes indices from a full lattice.
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= n; ++i) {
      double x = i * sx + noise * sx * ioRandom.Range(-1.0, 1.0);
      double y = j * sy + noise * sy * ioRandom.Range(-1.0, 1.0);
      double z = noise * ioRandom.Range(-0.5, 0.5);
      if (shape == 1)
        z += amplitude * std::sin(x) * std::cos(y);
      else if (shape == 2)
        z += amplitude * std::fabs(x - 0.5 * n * sx);
      else if (shape == 3) {
        // Wraps the width onto an arc of the same length, with the old height added to the radius.
        // For n = 4, sx = 1 and bend = pi the radius is about 1.27, and the point at x = 4, z = 0
        // lands near x = 0, z = 2.55.
        const double angle = bend * x / std::max(n * sx, 1e-9);
        const double radius = n * sx / bend;
        const double r = radius + z;
        x = r * std::sin(angle);
        z = radius - r * std::cos(angle);
      }
      ioPoints.push_back({x, y, z});
    }
  CollapseSome(ioRandom, ioPoints, first);
  RotateSome(ioRandom, ioPoints, first);
  const double holes = ioRandom.Chance(0.5) ? ioRandom.Range(0.0, 0.4) : 0.0;
  const double triangles = ioRandom.Chance(0.5) ? ioRandom.Range(0.0, 1.0) : 0.0;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      if (ioRandom.Chance(holes))
        continue;
      const bool split = ioRandom.Chance(triangles);
      // The diagonal is drawn just for split cells, because && skips the second draw for quads.
      AddCell(ioFaces, first, n, i, j, split, split && !ioRandom.Chance(0.5));
    }
}

// A curved sheet (cylinder, sphere cap or saddle) of n x m cells with holes inside and notches
// cut into its sides, quads and triangles mixed, sometimes jittered in and out of its surface.
void AddCurvedSheet(RobustRandom& ioRandom, std::vector<Point>& ioPoints, std::vector<std::vector<int>>& ioFaces)
{
  const int first = static_cast<int>(ioPoints.size());
  const int n = ioRandom.Between(3, 9);
  const int m = ioRandom.Between(3, 9);
  const int shape = ioRandom.Below(3);
  const double bend = ioRandom.Range(0.2, 1.5);
  const double jitter = ioRandom.Chance(0.4) ? ioRandom.Range(0.0, 0.25) : 0.0;
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= n; ++i) {
      // Puts u and v around zero, from -0.5 to 0.5 before jitter, so the curvature is symmetric
      // about the middle of the sheet.
      const double u = (i + jitter * ioRandom.Range(-1.0, 1.0)) / n - 0.5;
      const double v = (j + jitter * ioRandom.Range(-1.0, 1.0)) / m - 0.5;
      double x = u * n, y = v * m, z = jitter * ioRandom.Range(-0.5, 0.5);
      if (shape == 0) {  // cylinder about y
        // The angle runs from -bend to bend on radius n / (2 * bend), which keeps the arc length
        // at n. With n = 6 and bend = 1.5 the radius is 2 and the edge u = 0.5 lands near x = 2.0,
        // z = 1.86.
        const double a = bend * u * 2.0;
        x = std::sin(a) * n / (2.0 * bend);
        z += (1.0 - std::cos(a)) * n / (2.0 * bend);
      } else if (shape == 1) {  // sphere cap
        // Computed as a paraboloid: with n = m = 4 and bend = 1 the corner u = v = 0.5 rises by 2.
        z += bend * (u * u * n + v * v * m);
      } else {  // saddle
        z += bend * (u * u * n - v * v * m);
      }
      ioPoints.push_back({x, y, z});
    }
  CollapseSome(ioRandom, ioPoints, first);
  RotateSome(ioRandom, ioPoints, first);
  // Holes: single cells inside; notches: runs of cells from a side inward.
  std::vector<char> out(static_cast<size_t>(n * m), 0);
  const int holes = ioRandom.Between(0, 3);
  // Rows 1 to m - 2 and columns 1 to n - 2 keep holes off the border. The same cell may be drawn
  // twice, so the drawn count is an upper limit.
  for (int h = 0; h < holes; ++h)
    out[static_cast<size_t>(ioRandom.Between(1, std::max(1, m - 2)) * n + ioRandom.Between(1, std::max(1, n - 2)))] = 1;
  const int notches = ioRandom.Between(0, 2);
  for (int k = 0; k < notches; ++k) {
    // Notches start at row 0 and go at most half the shorter side deep, so the row index stays
    // inside the array.
    const int depth = ioRandom.Between(1, std::max(1, std::min(n, m) / 2));
    const int width = ioRandom.Between(1, 2);
    // Keeps the last column whole: with n = 5 and width = 2, at is 0 to 2 and the notch ends at
    // column 3 at the latest.
    const int at = ioRandom.Below(std::max(1, n - width));
    for (int j = 0; j < depth; ++j)
      for (int w = 0; w < width && at + w < n; ++w)
        out[static_cast<size_t>(j * n + at + w)] = 1;
  }
  const double triangles = ioRandom.Range(0.0, 0.6);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      if (out[static_cast<size_t>(j * n + i)] != 0)
        continue;
      AddCell(ioFaces, first, n, i, j, ioRandom.Chance(triangles), false);
    }
}

// Quads or triangles around a centre; a star when the rim dips between spokes; sectors left out;
// sometimes a second fan on the same centre (a pinched vertex).
void AddFan(RobustRandom& ioRandom, std::vector<Point>& ioPoints, std::vector<std::vector<int>>& ioFaces)
{
  const int first = static_cast<int>(ioPoints.size());
  const int fans = ioRandom.Chance(0.25) ? 2 : 1;
  ioPoints.push_back({0.0, 0.0, 0.0});
  for (int f = 0; f < fans; ++f) {
    const int sectors = ioRandom.Chance(0.3) ? ioRandom.Between(10, 20) : ioRandom.Between(3, 9);
    const double spoke = ioRandom.Chance(0.5) ? 1.0 : ioRandom.Range(0.15, 1.3);
    const bool quads = ioRandom.Chance(0.6);
    // The first fan stays in the xy plane; a second one is turned about x through the shared
    // centre, so the two touch there at an angle.
    const double tilt = f == 0 ? 0.0 : ioRandom.Range(0.3, 2.5);
    const double turn = ioRandom.Range(0.0, 2.0 * MoxPI);
    const double missing = ioRandom.Chance(0.4) ? ioRandom.Range(0.0, 0.5) : 0.0;
    // Taken anew for each fan, since the second rim starts after the first one's points.
    const int rim = static_cast<int>(ioPoints.size());
    const int perSector = quads ? 2 : 1;
    for (int s = 0; s < sectors * perSector; ++s) {
      const double angle = turn + 2.0 * MoxPI * s / (sectors * perSector);
      // With quads, even rim points end the spokes and odd ones lie between them at radius 1, so
      // spoke = 0.3 gives a pointed star. With triangles the whole rim has the spoke radius.
      const double radius = (quads && s % 2 == 1) ? 1.0 : spoke;
      const double x = radius * std::cos(angle);
      const double y = radius * std::sin(angle);
      ioPoints.push_back({x, y * std::cos(tilt), y * std::sin(tilt) + ioRandom.Range(-0.1, 0.1)});
    }
    const int nbRim = sectors * perSector;
    for (int s = 0; s < sectors; ++s) {
      if (ioRandom.Chance(missing))
        continue;
      // The modulo joins the last sector to the first: with 3 sectors, s = 2 uses rim + 4, rim + 5
      // and rim + 0.
      if (quads)
        ioFaces.push_back({first, rim + 2 * s, rim + 2 * s + 1, rim + (2 * s + 2) % nbRim});
      else
        ioFaces.push_back({first, rim + s, rim + (s + 1) % nbRim});
    }
  }
  CollapseSome(ioRandom, ioPoints, first);
  RotateSome(ioRandom, ioPoints, first);
}

// An open tube, possibly twisted; one end or both capped by a fan (both: a closed mesh).
void AddTube(RobustRandom& ioRandom, std::vector<Point>& ioPoints, std::vector<std::vector<int>>& ioFaces)
{
  const int first = static_cast<int>(ioPoints.size());
  const int around = ioRandom.Between(3, 8);
  const int along = ioRandom.Between(1, 4);
  const double height = ioRandom.Chance(0.2) ? ioRandom.Range(0.01, 0.1) : ioRandom.Range(0.3, 3.0);
  const double twist = ioRandom.Chance(0.3) ? ioRandom.Range(0.0, 2.0) : 0.0;
  const double taper = ioRandom.Chance(0.3) ? ioRandom.Range(-0.3, 0.3) : 0.0;
  for (int j = 0; j <= along; ++j)
    for (int i = 0; i < around; ++i) {
      const double angle = 2.0 * MoxPI * i / around + twist * j;
      // The floor prevents a tapered tube from reaching zero or a negative radius: taper -0.3 at
      // ring 4 would give -0.2 and becomes 0.05.
      const double radius = std::max(0.05, 1.0 + taper * j);
      ioPoints.push_back({radius * std::cos(angle), radius * std::sin(angle), height * j});
    }
  for (int j = 0; j < along; ++j)
    for (int i = 0; i < around; ++i) {
      const int a = first + j * around + i;
      // Wraps round the ring. With at least 3 points around, the four corners of a side quad are
      // always different.
      const int b = first + j * around + (i + 1) % around;
      ioFaces.push_back({a, b, b + around, a + around});
    }
  const int caps = ioRandom.Below(3);
  for (int c = 0; c < caps; ++c) {
    const int ring = c == 0 ? 0 : along;
    const int centre = static_cast<int>(ioPoints.size());
    ioPoints.push_back({0.0, 0.0, height * ring + (c == 0 ? -0.2 : 0.2)});
    for (int i = 0; i < around; ++i) {
      const int a = first + ring * around + i;
      const int b = first + ring * around + (i + 1) % around;
      // The side quads run a to b along the bottom ring and b to a along the top ring, so the two
      // caps need opposite corner orders to match them.
      ioFaces.push_back(c == 0 ? std::vector<int>{b, a, centre} : std::vector<int>{a, b, centre});
    }
  }
  CollapseSome(ioRandom, ioPoints, first);
  RotateSome(ioRandom, ioPoints, first);
}

// Random quads and triangles over a small vertex set: grown from free edges of what is already
// there, or dropped anywhere; self-crossing, non-planar and pinched patches are all allowed.
void AddPatch(RobustRandom& ioRandom, RobustMesh& ioMesh, int iFirst, int iNbVertices)
{
  const int attempts = ioRandom.Between(1, 25);
  for (int k = 0; k < attempts; ++k) {
    const int nbCorners = ioRandom.Chance(0.5) ? 3 : 4;
    std::vector<int> corners;
    // Read again on each attempt because an accepted face changes the free edges. The list covers
    // the whole mesh, so a patch added as a second piece can grow from the first.
    const std::vector<std::pair<int, int>> free = ioMesh.FreeEdges();
    if (!free.empty() && ioRandom.Chance(0.75)) {
      const std::pair<int, int> edge = free[static_cast<size_t>(ioRandom.Below(static_cast<int>(free.size())))];
      // The ends are swapped so the new face runs along the edge against its neighbour: free edge
      // (2, 5) starts a face with 5, 2.
      corners = {edge.second, edge.first};
    }
    // The fill may repeat a corner or cross other faces. TryAddFace sorts out what the mesh
    // refuses, so attempts is an upper limit on the faces added.
    while (static_cast<int>(corners.size()) < nbCorners)
      corners.push_back(iFirst + ioRandom.Below(iNbVertices));
    ioMesh.TryAddFace(corners);
  }
}

void AddPoints(RobustMesh& ioMesh, const std::vector<Point>& iPoints, double iScale, const Point& iOffset)
{
  // Adding in order gives point i the index (vertex count before the call) + i, which AddFamily
  // relies on when it shifts corners.
  for (const Point& p : iPoints)
    ioMesh.AddVertex(iOffset.x + iScale * p.x, iOffset.y + iScale * p.y, iOffset.z + iScale * p.z);
}

// One family into the mesh; returns its name.
std::string AddFamily(RobustRandom& ioRandom, RobustMesh& ioMesh, int iFamily, double iScale, const Point& iOffset)
{
  std::vector<Point> points;
  std::vector<std::vector<int>> faces;
  // Must be read before any point is added; it is not 0 when this is the second piece.
  const int first = static_cast<int>(ioMesh.vertices.size());
  std::string name;
  switch (iFamily) {
    case 0: AddGrid(ioRandom, points, faces); name = "grid"; break;
    case 1: AddFan(ioRandom, points, faces); name = "fan"; break;
    case 2: AddTube(ioRandom, points, faces); name = "tube"; break;
    case 4: AddCurvedSheet(ioRandom, points, faces); name = "sheet"; break;
    // Also reached by family 3. Unlike the other families, the patch needs its vertices in the
    // mesh before its faces are chosen, because AddPatch looks at the live free edges.
    default: {
      const int nbVertices = ioRandom.Between(4, 14);
      const bool flat = ioRandom.Chance(0.4);
      const bool coarse = ioRandom.Chance(0.4);  // coarse positions: coincident vertices
      for (int i = 0; i < nbVertices; ++i) {
        Point p{ioRandom.Range(-1.0, 1.0), ioRandom.Range(-1.0, 1.0), flat ? 0.0 : ioRandom.Range(-1.0, 1.0)};
        // Snaps to multiples of 0.5, five values per axis. A flat patch then has 25 places for up
        // to 14 vertices, so coincidences are common.
        if (coarse)
          p = {std::round(p.x * 2.0) / 2.0, std::round(p.y * 2.0) / 2.0, std::round(p.z * 2.0) / 2.0};
        points.push_back(p);
      }
      AddPoints(ioMesh, points, iScale, iOffset);
      AddPatch(ioRandom, ioMesh, first, nbVertices);
      return "patch";
    }
  }
  AddPoints(ioMesh, points, iScale, iOffset);
  // The generators number their points from 0; with first = 10, local corner 2 becomes vertex 12.
  for (std::vector<int>& corners : faces)
    for (int& corner : corners)
      corner += first;
  AddFacesShuffled(ioRandom, ioMesh, faces);
  return name;
}
}  // namespace

void MakeRandomMesh(uint32_t iSeed, RobustMesh& oMesh, std::string* oKind, double* oScale)
{
  // The order of the draws is part of what a seed means. Adding, removing or moving one changes
  // the mesh of existing seeds.
  RobustRandom random(iSeed);
  // Sizes from 1e-6 to 1e6 (mostly 1e-2 to 1e2), and sometimes far from the origin: coordinates
  // of 1e6 on a mesh of unit size.
  const double scale = std::pow(10.0, random.Chance(0.2) ? random.Range(-6.0, 6.0) : random.Range(-2.0, 2.0));
  // Not multiplied by scale, and applied to x and z but not y. A tiny mesh far out therefore loses
  // much of its coordinate precision.
  const double far = random.Chance(0.1) ? 1e6 : 0.0;
  const Point offset{far + random.Range(-10.0, 10.0) * scale, random.Range(-10.0, 10.0) * scale, far};
  std::string kind = AddFamily(random, oMesh, random.Below(5), scale, offset);
  if (random.Chance(0.15)) {
    // A second piece nearby, often overlapping the first.
    const Point near{offset.x + random.Range(-2.0, 2.0) * scale, offset.y + random.Range(-2.0, 2.0) * scale,
                     offset.z + random.Range(-1.0, 1.0) * scale};
    kind += "+" + AddFamily(random, oMesh, random.Below(5), scale, near);
  }
  oMesh.mesh.SetNonRegular(random.Chance(0.1) ? 1 : 0);
  // Comes before the crease step, so creases are drawn over the edges left after unused ones are
  // dropped.
  oMesh.Finish();
  if (random.Chance(0.3)) {
    // Creases on some interior edges.
    MoxListPtrMoxSobEdge* edges = nullptr;
    oMesh.mesh.GetEdges(edges);
    for (MoxSobEdge* edge : *edges)
      if (edge->GetNbFaces() == 2 && random.Chance(0.2))
        edge->SetCrease(random.Range(0.5, 5.0));
    // Added whenever the crease step ran, even if no edge was picked, giving names such as
    // "grid+fan creased".
    kind += " creased";
  }
  if (oKind != nullptr)
    *oKind = kind;
  if (oScale != nullptr)
    *oScale = scale;
}

RobustRunSettings MakeRandomSettings(RobustRandom& ioRandom, double iScale)
{
  RobustRunSettings settings;
  // Out of 20: three give zero, two give less than 0.001, one gives exactly 0.001 and fourteen
  // scale with the mesh. The small lengths are absolute, whatever iScale is. The largest scaled
  // length is about 50 * iScale, as 10^1.7 is about 50.
  const int pick = ioRandom.Below(20);
  if (pick < 3)
    settings.length = 0.0;
  else if (pick < 5)
    settings.length = ioRandom.Range(0.0, 0.001);
  else if (pick < 6)
    settings.length = 0.001;
  else  // from 1e-3 of a cell to about ten times the mesh
    settings.length = iScale * std::pow(10.0, ioRandom.Range(-3.0, 1.7));
  // A zero length can become -0.0 here, which DescribeSettings prints as "-0".
  if (ioRandom.Chance(0.3))
    settings.length = -settings.length;
  settings.twistRepair = ioRandom.Chance(0.7) ? 1 : 0;
  settings.cornerBridging = ioRandom.Chance(0.5) ? 1 : 0;
  settings.secondRun = ioRandom.Chance(0.1);
  settings.continuation = ioRandom.Below(3);
  // collisionGuard is not drawn, so it keeps its default of 1; a caller that wants it off sets it
  // afterwards.
  return settings;
}

std::string DescribeSettings(const RobustRunSettings& iSettings)
{
  std::ostringstream text;
  text.precision(17);
  // The casts matter: an unsigned char would be written as a character, not as a number.
  text << "length " << iSettings.length << ", twist repair " << int(iSettings.twistRepair) << ", corner bridging "
       << int(iSettings.cornerBridging) << ", continuation " << iSettings.continuation
       << (iSettings.collisionGuard ? "" : ", collision guard off") << (iSettings.secondRun ? ", run twice" : "");
  return text.str();
}

std::string CheckAfterRun(RobustMesh& ioMesh, MoxSobDiag iDiag)
{
  std::string message;
  // The checks stop at the first failure, and the mesh's own check comes first because the later
  // ones walk its lists.
  if (!ioMesh.mesh.CheckIntegrity(&message))
    return "integrity check failed: " + message;

  MoxListPtrMoxSobFace* faces = nullptr;
  const int nbFaces = ioMesh.mesh.GetFaces(faces);
  if (faces == nullptr)
    return "no face list";
  std::unordered_set<const MoxSobFace*> listed;
  // Mesh lists count from 1. The set makes each lookup below cheap compared with a search through
  // the list for every input face.
  for (int i = 1; i <= nbFaces; ++i)
    listed.insert((*faces)[i]);
  for (size_t k = 0; k < ioMesh.inputFaces.size(); ++k) {
    const MoxSobFace* face = ioMesh.inputFaces[k];
    // Tested before the list lookup so a deleted face is reported as deleted, not as missing. Face
    // numbers in messages count from 1, like the f lines of InputObj.
    if (!face->IsAlive())
      return "input face " + std::to_string(k + 1) + " was deleted";
    if (listed.count(face) == 0)
      return "input face " + std::to_string(k + 1) + " is alive but missing from the face list";
  }

  MoxListPtrMoxSobVertex* vertices = nullptr;
  const int nbVertices = ioMesh.mesh.GetVertices(vertices);
  if (vertices == nullptr)
    return "no vertex list";
  for (int i = 1; i <= nbVertices; ++i) {
    const MoxSobVertex* vertex = (*vertices)[i];
    if (vertex == nullptr)
      continue;
    const double* p = vertex->GetCoords();
    // The number in this message is the position in the mesh's vertex list, which need not match
    // an AddVertex index.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
      return "vertex " + std::to_string(i) + " has a non-finite coordinate";
  }

  if (MoxSobDiagName(iDiag) == nullptr)
    return "the run returned the unnamed diagnostic " + std::to_string(iDiag);
  return "";
}

std::string RunAndCheck(RobustMesh& ioMesh, const RobustRunSettings& iSettings, MoxSobDiag* oDiag)
{
  // The smart pointer destroys the operator on every return path, while the caller's mesh and topo
  // still exist.
  std::unique_ptr<MoxSmaMeshExtrapole> op(MoxSmaCreateExtrapole(&ioMesh.mesh, ioMesh.topo));
  if (!op)
    return "the factory returned null";
  op->SetExtrapolationLength(iSettings.length, iSettings.twistRepair);
  op->SetCornerBridging(iSettings.cornerBridging);
  op->SetContinuation(iSettings.continuation);
  op->SetCollisionGuard(iSettings.collisionGuard);
  const int runs = iSettings.secondRun ? 2 : 1;
  for (int run = 1; run <= runs; ++run) {
    // The diagnostic is handed out before the checks, so the caller has it even when a check
    // fails. A failed first run returns at once and the second is not started.
    const MoxSobDiag diag = op->Run();
    if (oDiag != nullptr)
      *oDiag = diag;
    const std::string failure = CheckAfterRun(ioMesh, diag);
    if (!failure.empty())
      return (run == 2 ? "second run: " : "") + failure;
  }
  return "";
}

std::string RunAndCheckWithin(RobustMesh& ioMesh, const RobustRunSettings& iSettings, int iSeconds,
                              const std::string& iCase, MoxSobDiag* oDiag)
{
  // Capturing by reference is sound because this function either joins the worker before returning
  // or ends the process.
  std::packaged_task<std::string()> task([&]() { return RunAndCheck(ioMesh, iSettings, oDiag); });
  // The future must be taken before the task is moved into the thread.
  std::future<std::string> result = task.get_future();
  std::thread worker(std::move(task));
  if (result.wait_for(std::chrono::seconds(iSeconds)) == std::future_status::timeout) {
    std::fprintf(stderr, "The run did not end within %d s: %s, %s\nInput:\n%s", iSeconds, iCase.c_str(),
                 DescribeSettings(iSettings).c_str(), ioMesh.InputObj().c_str());
    // std::_Exit need not flush streams, so the report is flushed here first.
    std::fflush(stderr);
    // Skips destructors and exit handlers. Returning instead would destroy a thread that is still
    // joinable, which calls std::terminate, and would leave the worker using references to dead
    // locals.
    std::_Exit(1);
  }
  // Joined before get, because get rethrows an exception from the run and the thread must not be
  // joinable when the stack unwinds.
  worker.join();
  return result.get();
}
