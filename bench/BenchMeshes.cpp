// Grid builders by lattice index, the counting run and the bare elements of a run (the limit).
// Preconditions: an empty BenchMesh. On a refused creation the builders return false.
#include "BenchMeshes.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "MoxSmaMeshExtrapole.h"

// Builds square lattices of mesh elements, measures how many elements one extrapolation run adds
// to such a mesh, and replays those numbers as bare topology calls. A lattice pass fills the
// vertex and edge vectors of BenchMesh, and the grid builders then pick edges out of them by index
// to make faces. RunAndCount turns creation numbers into a RunCounts, which BuildLimitElements
// takes as its budget. The replay needs a freshly built flat grid of its own, because RunAndCount
// leaves the grown mesh and a probe triangle behind.
BenchMesh::BenchMesh() : topo(new MoxSmoMeshTopoModifOperator(&mesh)) {}

BenchMesh::~BenchMesh()
{
  // The operator works on the member mesh, so its reference goes back here, before the members are
  // destroyed.
  topo->Release();
}

namespace
{
bool MakeFace(MoxSmoMeshTopoModifOperator& iTopo, MoxListPtrMoxSobEdge& ioScratch,
              std::initializer_list<MoxSobEdge*> iEdges, MoxSobFace** oFace = nullptr)
{
  // The list is shared between calls and still holds the previous face's edges.
  ioScratch.RemoveAll(1);
  for (MoxSobEdge* edge : iEdges)
    ioScratch.Append(edge);
  MoxSobFace* face = nullptr;
  iTopo.CreateFace(ioScratch, face);
  if (oFace != nullptr)
    *oFace = face;
  return face != nullptr;
}

// Vertices and lattice edges of an n x n grid with heights z(x, y); no faces yet.
template <class Height>
bool BuildLattice(int iN, BenchMesh& oGrid, Height iHeight)
{
  const int n = iN;
  oGrid.n = n;
  // For n = 2 this gives 9 vertices, 6 horizontal edges (3 rows of 2) and 6 vertical edges (2 rows
  // of 3).
  oGrid.vertices.assign(static_cast<size_t>((n + 1) * (n + 1)), nullptr);
  oGrid.horizontalEdges.assign(static_cast<size_t>(n * (n + 1)), nullptr);
  oGrid.verticalEdges.assign(static_cast<size_t>(n * (n + 1)), nullptr);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      // A reference to the slot, so the operator writes the new pointer straight into the vector.
      MoxSobVertex*& vertex = oGrid.vertices[static_cast<size_t>(j * (n + 1) + i)];
      oGrid.topo->CreateVertex(i, j, iHeight(double(i), double(j)), vertex);
      if (vertex == nullptr)
        return false;
    }
  auto v = [&](int i, int j) { return oGrid.vertices[static_cast<size_t>(j * (n + 1) + i)]; };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i < n; ++i) {
      MoxSobEdge*& edge = oGrid.horizontalEdges[static_cast<size_t>(j * n + i)];
      oGrid.topo->CreateEdge(v(i, j), v(i + 1, j), edge);
      if (edge == nullptr)
        return false;
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= n; ++i) {
      MoxSobEdge*& edge = oGrid.verticalEdges[static_cast<size_t>(j * (n + 1) + i)];
      oGrid.topo->CreateEdge(v(i, j), v(i, j + 1), edge);
      if (edge == nullptr)
        return false;
    }
  return true;
}
}  // namespace

bool BuildFlatGrid(int iN, BenchMesh& oGrid)
{
  if (!BuildLattice(iN, oGrid, [](double, double) { return 0.0; }))
    return false;
  const int n = iN;
  MoxListPtrMoxSobEdge scratch(4);
  // Edges go bottom, right, top, left, which makes the face counter-clockwise. For n = 2, cell (0,
  // 0) takes horizontal 0, vertical 1, horizontal 2 and vertical 0.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (!MakeFace(*oGrid.topo, scratch,
                    {oGrid.horizontalEdges[static_cast<size_t>(j * n + i)],
                     oGrid.verticalEdges[static_cast<size_t>(j * (n + 1) + i + 1)],
                     oGrid.horizontalEdges[static_cast<size_t>((j + 1) * n + i)],
                     oGrid.verticalEdges[static_cast<size_t>(j * (n + 1) + i)]}))
        return false;
  return true;
}

bool BuildCurvedIrregularGrid(int iN, BenchMesh& oGrid)
{
  const int n = iN;
  // The split needs a cell to the right of the centre one. For n = 4 the centre is column 2 and
  // the pentagon column 3, the last; for n = 2 there would be no such column.
  if (n < 4)
    return false;
  auto height = [](double x, double y) { return 0.5 * std::sin(x) * std::cos(y); };
  if (!BuildLattice(iN, oGrid, height))
    return false;
  auto h = [&](int i, int j) { return oGrid.horizontalEdges[static_cast<size_t>(j * n + i)]; };
  auto vt = [&](int i, int j) { return oGrid.verticalEdges[static_cast<size_t>(j * (n + 1) + i)]; };
  auto v = [&](int i, int j) { return oGrid.vertices[static_cast<size_t>(j * (n + 1) + i)]; };

  // The centre cell (c, c) loses its right edge to two halves through m.
  const int c = n / 2;
  MoxSobVertex* m = nullptr;
  // The new vertex takes its height from the same function as the lattice, so it lies on the
  // surface and not on the chord of the edge it splits.
  oGrid.topo->CreateVertex(c + 1.0, c + 0.5, height(c + 1.0, c + 0.5), m);
  if (m == nullptr)
    return false;
  MoxSobEdge* lower = nullptr;  // (c + 1, c) to m
  MoxSobEdge* upper = nullptr;  // m to (c + 1, c + 1)
  MoxSobEdge* spoke = nullptr;  // (c, c) to m
  oGrid.topo->CreateEdge(v(c + 1, c), m, lower);
  oGrid.topo->CreateEdge(m, v(c + 1, c + 1), upper);
  oGrid.topo->CreateEdge(v(c, c), m, spoke);
  if (lower == nullptr || upper == nullptr || spoke == nullptr)
    return false;

  MoxListPtrMoxSobEdge scratch(5);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      bool made;
      // The spoke closes the triangle and opens the quad, so both faces share it. The pentagon
      // runs down its left side, hence upper before lower. Neither case uses vt(c + 1, c), the
      // edge being replaced.
      if (j == c && i == c)
        made = MakeFace(*oGrid.topo, scratch, {h(i, j), lower, spoke}) &&
               MakeFace(*oGrid.topo, scratch, {spoke, upper, h(i, j + 1), vt(i, j)});
      else if (j == c && i == c + 1)
        made = MakeFace(*oGrid.topo, scratch, {h(i, j), vt(i + 1, j), h(i, j + 1), upper, lower});
      else
        made = MakeFace(*oGrid.topo, scratch, {h(i, j), vt(i + 1, j), h(i, j + 1), vt(i, j)});
      if (!made)
        return false;
    }
  // The replaced edge bounds no face; Update() drops it.
  oGrid.mesh.Update();
  // The verticalEdges slot of the replaced edge, index 13 for n = 4, is not reset here, so don't
  // read it after the update.
  return true;
}

RunCounts RunAndCount(BenchMesh& ioGrid, double iLength)
{
  RunCounts counts;
  const int vertices0 = ioGrid.mesh.GetNbVertices();
  const int edges0 = ioGrid.mesh.GetNbEdges();
  const int faces0 = ioGrid.mesh.GetNbFaces();
  // Creation numbers of the grid's last elements tell how many were created before the run,
  // whatever Update() dropped since.
  MoxListPtrMoxSobVertex* vertexList = nullptr;
  MoxListPtrMoxSobEdge* edgeList = nullptr;
  MoxListPtrMoxSobFace* faceList = nullptr;
  ioGrid.mesh.GetVertices(vertexList);
  ioGrid.mesh.GetEdges(edgeList);
  ioGrid.mesh.GetFaces(faceList);
  // Highest number plus one, not the list size: for the curved grid with n = 4, 43 edges are
  // created and one is dropped, yet the last one, the spoke, still gives 43.
  int vertexIds = 0, edgeIds = 0, faceIds = 0;
  for (MoxSobVertex* vertex : *vertexList)
    vertexIds = std::max(vertexIds, vertex->GetId() + 1);
  for (MoxSobEdge* edge : *edgeList)
    edgeIds = std::max(edgeIds, edge->GetId() + 1);
  for (MoxSobFace* face : *faceList)
    if (face != nullptr)
      faceIds = std::max(faceIds, face->GetId() + 1);
  (void)vertices0;
  (void)edges0;

  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&ioGrid.mesh, nullptr);
  // Without an operator the counts stay zero and diag stays -1.
  if (op == nullptr)
    return counts;
  op->SetExtrapolationLength(iLength, 1);
  counts.diag = op->Run();
  delete op;
  // Read before the probe triangle exists, which would otherwise add one face.
  counts.finalFaces = ioGrid.mesh.GetNbFaces();

  // Probe elements: their creation numbers are the totals created so far.
  MoxSobVertex* a = nullptr;
  MoxSobVertex* b = nullptr;
  MoxSobVertex* c = nullptr;
  ioGrid.topo->CreateVertex(1e6, 0.0, 0.0, a);
  ioGrid.topo->CreateVertex(1e6 + 1.0, 0.0, 0.0, b);
  ioGrid.topo->CreateVertex(1e6, 1.0, 0.0, c);
  MoxSobEdge* ab = nullptr;
  MoxSobEdge* bc = nullptr;
  MoxSobEdge* ca = nullptr;
  ioGrid.topo->CreateEdge(a, b, ab);
  ioGrid.topo->CreateEdge(b, c, bc);
  ioGrid.topo->CreateEdge(c, a, ca);
  MoxListPtrMoxSobEdge scratch(3);
  MoxSobFace* probe = nullptr;
  // The edges are tested before MakeFace runs, so it gets no null edge. A failed probe overwrites
  // the run's own diag with -1.
  if (a == nullptr || ab == nullptr || bc == nullptr || ca == nullptr ||
      !MakeFace(*ioGrid.topo, scratch, {ab, bc, ca}, &probe)) {
    counts.diag = -1;
    return counts;
  }
  // Only the first probe of each kind will do, since later ones also count earlier probes. With 25
  // grid vertices, a probe numbered 70 means that the run created 45.
  counts.createdVertices = a->GetId() - vertexIds;
  counts.createdEdges = ab->GetId() - edgeIds;
  counts.createdFaces = probe->GetId() - faceIds;
  // Balance of faces: 16 at the start plus 120 created minus 116 left gives 20 deleted.
  counts.deletedFaces = faces0 + counts.createdFaces - counts.finalFaces;
  return counts;
}

bool BuildLimitElements(BenchMesh& ioGrid, const RunCounts& iCounts)
{
  const int n = ioGrid.n;
  // Rings needed for the face budget: ring r has 4 (n + 2r - 1) cells.
  int rings = 0;
  // For n = 4 and a budget of 30 faces, ring 1 brings 20 cells and ring 2 another 28, so two rings
  // are laid out and the second stays partial. A zero budget gives no ring.
  for (long long cells = 0; cells < iCounts.createdFaces; ++rings)
    cells += 4LL * (n + 2 * (rings + 1) - 1);
  const int R = rings;
  const int N = n + 2 * R;
  // Extended lattice, indices shifted by R; the grid's own elements are filled in.
  std::vector<MoxSobVertex*> vertices(static_cast<size_t>((N + 1) * (N + 1)), nullptr);
  std::vector<MoxSobEdge*> horizontal(static_cast<size_t>(N * (N + 1)), nullptr);
  std::vector<MoxSobEdge*> vertical(static_cast<size_t>(N * (N + 1)), nullptr);
  // With n = 4 and R = 2, vertex (-2, -2) lands at 0 and (0, 0) at 2 * 9 + 2 = 20. Vertical edges
  // have the same row length, N + 1, so they share this index.
  auto vIndex = [&](int i, int j) { return static_cast<size_t>((j + R) * (N + 1) + (i + R)); };
  auto hIndex = [&](int i, int j) { return static_cast<size_t>((j + R) * N + (i + R)); };
  // Prefilled slots make the first ring reuse the grid's boundary elements, and keep them out of
  // the counters below.
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      vertices[vIndex(i, j)] = ioGrid.vertices[static_cast<size_t>(j * (n + 1) + i)];
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i < n; ++i)
      horizontal[hIndex(i, j)] = ioGrid.horizontalEdges[static_cast<size_t>(j * n + i)];
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= n; ++i)
      vertical[vIndex(i, j)] = ioGrid.verticalEdges[static_cast<size_t>(j * (n + 1) + i)];

  int vertexCount = 0, edgeCount = 0;
  // Slots are filled on first use, so a corner or edge shared by several cells is created and
  // counted once.
  auto vertex = [&](int i, int j) -> MoxSobVertex* {
    MoxSobVertex*& slot = vertices[vIndex(i, j)];
    if (slot == nullptr) {
      ioGrid.topo->CreateVertex(i, j, 0.0, slot);
      ++vertexCount;
    }
    return slot;
  };
  auto hEdge = [&](int i, int j) -> MoxSobEdge* {
    MoxSobEdge*& slot = horizontal[hIndex(i, j)];
    if (slot == nullptr) {
      ioGrid.topo->CreateEdge(vertex(i, j), vertex(i + 1, j), slot);
      ++edgeCount;
    }
    return slot;
  };
  auto vEdge = [&](int i, int j) -> MoxSobEdge* {
    MoxSobEdge*& slot = vertical[vIndex(i, j)];
    if (slot == nullptr) {
      ioGrid.topo->CreateEdge(vertex(i, j), vertex(i, j + 1), slot);
      ++edgeCount;
    }
    return slot;
  };

  std::vector<MoxSobFace*> created;
  created.reserve(static_cast<size_t>(iCounts.createdFaces));
  MoxListPtrMoxSobEdge scratch(4);
  auto cell = [&](int i, int j) -> bool {
    // Once the budget is spent the remaining cells succeed without creating anything, which lets
    // the ring walks simply run out.
    if (static_cast<int>(created.size()) >= iCounts.createdFaces)
      return true;
    MoxSobFace* face = nullptr;
    // Same winding as the grid's faces, so two neighbours run along their shared edge in opposite
    // directions.
    if (!MakeFace(*ioGrid.topo, scratch, {hEdge(i, j), vEdge(i + 1, j), hEdge(i, j + 1), vEdge(i, j)},
                  &face))
      return false;
    created.push_back(face);
    return true;
  };
  // Ring r: the cells of [-r, n + r - 1]^2 outside [-(r - 1), n + r - 2]^2, walked round the
  // boundary so that every cell touches one made before it.
  for (int r = 1; r <= R; ++r) {
    // Each side starts past the corner already done. For n = 4 and r = 1, lo is -1 and hi is 4,
    // and the sides take 6 + 5 + 5 + 4 = 20 cells.
    const int lo = -r, hi = n + r - 1;
    for (int i = lo; i <= hi; ++i)
      if (!cell(i, lo))
        return false;
    for (int j = lo + 1; j <= hi; ++j)
      if (!cell(hi, j))
        return false;
    for (int i = hi - 1; i >= lo; --i)
      if (!cell(i, hi))
        return false;
    for (int j = hi - 1; j > lo; --j)
      if (!cell(lo, j))
        return false;
  }
  // Free vertices and edges up to the run's counts.
  for (; vertexCount < iCounts.createdVertices; ++vertexCount) {
    // The y coordinate falls with the counter, so the free vertices differ from one another.
    MoxSobVertex* extra = nullptr;
    ioGrid.topo->CreateVertex(-2.0 * R, -2.0 * R - vertexCount, 0.0, extra);
  }
  const size_t nbGridVertices = ioGrid.vertices.size();
  // The index skips vertex 0, so no edge joins it to itself. With 25 grid vertices, k = 23 picks
  // vertex 24 and k = 24 starts again at 1.
  for (size_t k = 0; edgeCount < iCounts.createdEdges; ++edgeCount, ++k) {
    MoxSobEdge* extra = nullptr;
    ioGrid.topo->CreateEdge(ioGrid.vertices[0], ioGrid.vertices[1 + k % (nbGridVertices - 1)], extra);
  }
  // The outermost faces go, as the guide ring and the helpers of a run do.
  const int toDelete = std::min<int>(iCounts.deletedFaces, static_cast<int>(created.size()));
  // Faces were stored in creation order, so walking from the back takes the outermost first. The
  // cap on toDelete keeps the index from going below zero.
  for (int k = 0; k < toDelete; ++k) {
    MoxSobFace* face = created[created.size() - 1 - static_cast<size_t>(k)];
    ioGrid.mesh.DeleteFace(face);
  }
  ioGrid.mesh.Update();
  return true;
}
