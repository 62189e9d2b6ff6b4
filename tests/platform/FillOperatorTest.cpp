// Fill: covers the hole bounded by a free-boundary loop.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CompanionTestSupport.h"

namespace
{
struct Fill
{
  MoxSobDiag result = -1;
  MoxListPtrMoxSobFace faces;
};

Fill RunFill(MoxSobMesh& ioMesh, const MoxListPtrMoxSobEdge& iLoop, unsigned char iMode,
             int iMaxEdges = 1000)
{
  Fill out;
  std::unique_ptr<MoxSmaFillSubdivisionMeshOperator> op(
    MoxSmaCreateFillSubdivisionMeshOperator(&ioMesh, nullptr));
  EXPECT_NE(op, nullptr);
  op->SetEdges(iLoop, 0, 0);
  op->SetMode(iMode);
  op->SetParameters(iMaxEdges, 100);
  out.result = op->Run();
  op->GetCreatedFaces(out.faces);
  return out;
}

// The inner loop of an annulus (the hole), found through its first inner vertex.
MoxListPtrMoxSobEdge Hole(TestMesh& iRing, int iSides)
{
  return LoopThrough(iRing.mesh, iRing.vertices.at(static_cast<size_t>(iSides)));
}
}  // namespace

// Holes of 4, 6 and 8 edges in quads-only mode; 3 to 7 edges in triangle mode. Each is closed,
// with faces oriented like the annulus around it and the expected count of faces and corners.
TEST(FillOperator, HolesAreCoveredWithOrientedFaces)
{
  struct Case
  {
    int sides;
    unsigned char mode;
    int faces, corners, newVertices;
  };
  const Case cases[] = {
    {4, 1, 1, 4, 0}, {6, 1, 3, 4, 1}, {8, 1, 4, 4, 1},
    {3, 0, 1, 3, 0}, {4, 0, 4, 3, 1}, {5, 0, 5, 3, 1}, {7, 0, 7, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sides) + " edges, mode " + std::to_string(c.mode));
    auto ring = MakeAnnulus(c.sides);
    const MoxListPtrMoxSobEdge hole = Hole(*ring, c.sides);
    ASSERT_EQ(hole.Size(), c.sides);
    const int vertices = ring->mesh.GetNbVertices();
    const Fill fill = RunFill(ring->mesh, hole, c.mode);
    ASSERT_EQ(fill.result, 0);
    EXPECT_EQ(ring->Integrity(), "");
    EXPECT_EQ(CountBoundaryLoops(ring->mesh), 1);  // only the outer rim is left
    for (MoxSobEdge* edge : hole)
      EXPECT_EQ(edge->GetNbFaces(), 2);
    EXPECT_EQ(ring->mesh.GetNbVertices(), vertices + c.newVertices);
    ASSERT_EQ(fill.faces.Size(), c.faces);
    for (MoxSobFace* face : fill.faces) {
      EXPECT_EQ(face->GetNbEdges(), c.corners);
      EXPECT_GT(NormalFace(face).z, 0.999);
    }
  }
}

// The loop may be given against its edges' direction.
TEST(FillOperator, ReversedLoopIsCoveredToo)
{
  auto ring = MakeAnnulus(6);
  const Fill fill = RunFill(ring->mesh, Reversed(Hole(*ring, 6)), 1);
  ASSERT_EQ(fill.result, 0);
  EXPECT_EQ(ring->Integrity(), "");
  EXPECT_EQ(fill.faces.Size(), 3);
  EXPECT_EQ(CountBoundaryLoops(ring->mesh), 1);
}

TEST(FillOperator, UnfillableHolesFailAndLeaveTheMeshUnchanged)
{
  struct Case
  {
    const char* name;
    int sides;
    unsigned char mode;
    int maxEdges;
  };
  const Case cases[] = {
    {"odd hole in quad mode", 5, 1, 1000},    {"odd hole of 7", 7, 1, 1000},
    {"triangle hole in quad mode", 3, 1, 1000}, {"longer than the limit", 8, 1, 6},
    {"limit in triangle mode", 5, 0, 4},      {"unknown mode", 4, 2, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ring = MakeAnnulus(c.sides);
    const MeshCounts before(ring->mesh);
    const Fill fill = RunFill(ring->mesh, Hole(*ring, c.sides), c.mode, c.maxEdges);
    EXPECT_NE(fill.result, 0);
    EXPECT_EQ(fill.faces.Size(), 0);
    EXPECT_TRUE(MeshCounts(ring->mesh) == before);
    EXPECT_EQ(ring->Integrity(), "");
  }
}

TEST(FillOperator, LoopsThatAreNoHoleAreRefused)
{
  struct Case
  {
    const char* name;
    MoxListPtrMoxSobEdge (*loop)(TestMesh&);
  };
  const Case cases[] = {
    {"empty", [](TestMesh&) { return MoxListPtrMoxSobEdge(); }},
    {"open chain", [](TestMesh& iRing) {
       MoxListPtrMoxSobEdge open = Hole(iRing, 6);
       open.RemovePosition(1);
       open.RemovePosition(1);
       return open;
     }},
    {"covered edge", [](TestMesh& iRing) {
       MoxListPtrMoxSobEdge bad = Hole(iRing, 6);
       bad.Set(3, iRing.FindEdge(iRing.vertices[0], iRing.vertices[6]));  // a spoke of the annulus
       return bad;
     }},
    {"out of chain order", [](TestMesh& iRing) {
       MoxListPtrMoxSobEdge hole = Hole(iRing, 6);
       MoxListPtrMoxSobEdge swapped(hole);
       swapped.Set(1, hole[2]);
       swapped.Set(2, hole[1]);
       return swapped;
     }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ring = MakeAnnulus(6);
    const MeshCounts before(ring->mesh);
    const MoxListPtrMoxSobEdge loop = c.loop(*ring);
    for (const unsigned char mode : {0, 1})
      EXPECT_NE(RunFill(ring->mesh, loop, mode).result, 0);
    EXPECT_TRUE(MeshCounts(ring->mesh) == before);
    EXPECT_EQ(ring->Integrity(), "");
  }
}

// A creation refused midway takes back what the fill made.
TEST(FillOperator, CreationRefusedMidwayLeavesTheMeshAsItWas)
{
  struct Case
  {
    const char* what;
    int sides;
    unsigned char mode;
    int vertexAt, edgeAt, faceAt;
  };
  const Case cases[] = {
    {"the centre", 8, 1, 1, 0, 0},       {"a spoke", 8, 1, 0, 3, 0},
    {"the last quad", 8, 1, 0, 0, 4},    {"the single quad", 4, 1, 0, 0, 1},
    {"a fan triangle", 5, 0, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto ring = MakeAnnulus(c.sides);
    const MeshCounts before(ring->mesh);
    FailingCreations<MoxSmaFillSubdivisionMeshOperator> op(*ring);
    op.failVertexAt = c.vertexAt;
    op.failEdgeAt = c.edgeAt;
    op.failFaceAt = c.faceAt;
    op.SetEdges(Hole(*ring, c.sides), 0, 0);
    op.SetMode(c.mode);
    op.SetParameters(1000, 100);
    EXPECT_NE(op.Run(), 0);
    MoxListPtrMoxSobFace created;
    op.GetCreatedFaces(created);
    EXPECT_EQ(created.Size(), 0);
    EXPECT_TRUE(MeshCounts(ring->mesh) == before);
    EXPECT_EQ(ring->Integrity(), "");
  }
}

// An L-shaped hole whose vertex centroid lies in the notch, outside the hole: a fan around that
// point crosses itself; the cover must face the way its neighbours do and not overlap itself.
TEST(FillOperator, NotchedHoleIsCoveredWithoutFolds)
{
  TestMesh band;
  const double outer[][2] = {{-1, -1}, {4, -1}, {4, 2}, {2, 2}, {2, 4}, {-1, 4}};
  const double inner[][2] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
  for (const auto& p : outer)
    band.AddVertex(p[0], p[1], 0.0);
  for (const auto& p : inner)
    band.AddVertex(p[0], p[1], 0.0);
  for (int k = 0; k < 6; ++k)
    band.AddFace({k, (k + 1) % 6, 6 + (k + 1) % 6, 6 + k});
  const Fill fill = RunFill(band.mesh, Hole(band, 6), 1);
  ASSERT_EQ(fill.result, 0);
  EXPECT_EQ(band.Integrity(), "");
  ASSERT_EQ(fill.faces.Size(), 3);
  // Faces that neither flip nor overlap: every normal up, no two edges of the cover crossing.
  std::vector<std::pair<MoxMathVector, MoxMathVector>> edges;
  for (MoxSobFace* face : fill.faces) {
    EXPECT_GT(NormalFace(face).z, 0.999);
    for (int i = 1; i <= face->GetNbEdges(); ++i)
      edges.push_back({At(face->GetEdge(i)->GetStartVertex(nullptr)), At(face->GetEdge(i)->GetEndVertex(nullptr))});
  }
  auto side = [](const MoxMathVector& a, const MoxMathVector& b, const MoxMathVector& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  };
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const auto& e = edges[i];
      const auto& f = edges[j];
      const bool crossing = side(e.first, e.second, f.first) * side(e.first, e.second, f.second) < -1e-12 &&
                            side(f.first, f.second, e.first) * side(f.first, f.second, e.second) < -1e-12;
      EXPECT_FALSE(crossing) << "edges " << i << " and " << j;
    }
}

// A hole that only a face crossing itself or one without area would cover is refused, and the
// mesh stays as it was: a four-edge hole whose outline is a bow tie (its Newell area is zero),
// one twisted out of its plane so that, seen along its normal, two of its edges still cross, and
// a six-edge hole whose corners all lie on one line.
TEST(FillOperator, HoleOnlyAnUnsoundFaceCoversIsRefused)
{
  struct Case
  {
    const char* name;
    std::vector<std::array<double, 3>> inner;
  };
  const Case cases[] = {
    {"bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
    {"twisted bow tie", {{0, 0, 0}, {1, 1, 0.3}, {1, 0, 0}, {0, 1, 0.1}}},
    {"on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMesh band;
    const int n = static_cast<int>(c.inner.size());
    for (int k = 0; k < n; ++k) {
      const double angle = 2.0 * MoxPI * k / n;
      band.AddVertex(1.5 + 4.0 * std::cos(angle), 0.5 + 4.0 * std::sin(angle), 0.0);
    }
    for (const auto& p : c.inner)
      band.AddVertex(p[0], p[1], p[2]);
    for (int k = 0; k < n; ++k)
      band.AddFace({k, (k + 1) % n, n + (k + 1) % n, n + k});
    const MoxListPtrMoxSobEdge hole = Hole(band, n);
    ASSERT_EQ(hole.Size(), n);
    const MeshCounts before(band.mesh);
    const Fill fill = RunFill(band.mesh, hole, 1);
    EXPECT_NE(fill.result, 0);
    EXPECT_EQ(fill.faces.Size(), 0);
    EXPECT_TRUE(MeshCounts(band.mesh) == before);
    EXPECT_EQ(band.Integrity(), "");
  }
}

// A hole whose faces stand in space (a tube end): the cover is oriented against the tube.
TEST(FillOperator, TubeEndIsCappedConsistently)
{
  auto tube = MakeTube(8, 1);
  const std::vector<MoxListPtrMoxSobEdge> loops = BoundaryLoops(tube->mesh);
  ASSERT_EQ(loops.size(), 2u);
  for (const MoxListPtrMoxSobEdge& loop : loops)
    ASSERT_EQ(RunFill(tube->mesh, loop, 1).result, 0);
  EXPECT_TRUE(tube->mesh.IsClosed());
  EXPECT_EQ(tube->Integrity(), "");
  EXPECT_EQ(tube->NbFaces(), 8 + 2 * 4);
}

namespace
{
// A band of eight quads round a U-shaped hole in the plane z = 0: outer ring vertices 0-7, the
// hole's vertices 8-15.
void AddUShapedBand(TestMesh& ioBand)
{
  const double inner[][2] = {{0, 0}, {5, 0}, {5, 7}, {4, 7}, {4, 1}, {1, 1}, {1, 7}, {0, 7}};
  const double outer[][2] = {{-0.5, -0.5}, {5.5, -0.5}, {5.5, 7.5}, {3.5, 7.5},
                             {3.5, 1.5},   {1.5, 1.5},   {1.5, 7.5}, {-0.5, 7.5}};
  for (const auto& p : outer)
    ioBand.AddVertex(p[0], p[1], 0.0);
  for (const auto& p : inner)
    ioBand.AddVertex(p[0], p[1], 0.0);
  for (int k = 0; k < 8; ++k)
    ioBand.AddFace({k, (k + 1) % 8, 8 + (k + 1) % 8, 8 + k});
}
}  // namespace

// A U-shaped hole with long prongs: every fan around one centre has a quad crossing itself, so
// the hole is covered by quads cut off its edges one at a time: three quads on the hole's own
// vertices, each facing the way the band around it does.
TEST(FillOperator, UShapedHoleIsCoveredByQuadsCutOffItsEdges)
{
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "loop given reversed" : "loop in its own direction");
    TestMesh band;
    AddUShapedBand(band);
    const int vertices = band.mesh.GetNbVertices();
    const Fill fill = RunFill(band.mesh, reversed ? Reversed(Hole(band, 8)) : Hole(band, 8), 1);
    ASSERT_EQ(fill.result, 0);
    EXPECT_EQ(band.Integrity(), "");
    EXPECT_EQ(band.mesh.GetNbVertices(), vertices);
    EXPECT_EQ(CountBoundaryLoops(band.mesh), 1);
    ASSERT_EQ(fill.faces.Size(), 3);
    for (MoxSobFace* face : fill.faces) {
      EXPECT_EQ(face->GetNbEdges(), 4);
      EXPECT_GT(NormalFace(face).z, 0.999);
      // Convex in the plane: every corner turns the same way.
      for (int i = 1; i <= 4; ++i) {
        const MoxMathVector a = At(face->GetVertex(i)), b = At(face->GetVertex(i % 4 + 1)),
                            c = At(face->GetVertex((i + 1) % 4 + 1));
        EXPECT_GT((b - a).Cross(c - b).z, 0.0) << "corner " << i % 4 + 1;
      }
    }
  }
}

// A creation refused midway through the quads cut off a U-shaped hole takes back what was made.
TEST(FillOperator, QuadsCutOffAHoleAreTakenBackWhenACreationIsRefused)
{
  for (const int faceAt : {1, 2, 3}) {
    SCOPED_TRACE("face " + std::to_string(faceAt) + " refused");
    TestMesh band;
    AddUShapedBand(band);
    const MeshCounts before(band.mesh);
    FailingCreations<MoxSmaFillSubdivisionMeshOperator> op(band);
    op.failFaceAt = faceAt;
    op.SetEdges(Hole(band, 8), 0, 0);
    op.SetMode(1);
    op.SetParameters(1000, 100);
    EXPECT_NE(op.Run(), 0);
    EXPECT_TRUE(MeshCounts(band.mesh) == before);
    EXPECT_EQ(band.Integrity(), "");
  }
}
