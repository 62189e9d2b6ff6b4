// Extrude-N-edges: one ring of quads outward from a free-boundary loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CompanionTestSupport.h"
#include "MoxObjReader.h"

namespace
{
struct Extrusion
{
  MoxSobDiag result = -1;
  MoxListPtrMoxSobFace faces;
};

// Optional settings of one run; a null plane runs without one.
struct Settings
{
  double length = 0.5;
  short regular = 0;
  const MoxMathPlane* plane = nullptr;
};

Extrusion Extrude(MoxSobMesh& ioMesh, const MoxListPtrMoxSobEdge& iLoop, const Settings& iSettings)
{
  Extrusion out;
  std::unique_ptr<MoxSmoXtrudeNEdgesOperator> op(MoxSmoCreateXtrudeNEdgesOperator(&ioMesh, nullptr));
  EXPECT_NE(op, nullptr);
  op->SetEdges(iLoop);
  op->SetLength(iSettings.length);
  if (iSettings.plane != nullptr)
    op->SetPlane(*iSettings.plane, 0);
  op->SetRegularFlag(iSettings.regular);
  out.result = op->Run();
  op->GetCreatedFaces(out.faces);
  return out;
}

// Distance from a point to the line through two points.
double DistanceToLine(const MoxMathVector& iPoint, const MoxMathVector& iA, const MoxMathVector& iB)
{
  MoxMathVector along = iB - iA;
  along.Normalize();
  const MoxMathVector d = iPoint - iA;
  return (d - along * d.Dot(along)).Norm();
}

// Largest angle between the normals of two faces sharing an edge, over the given edges.
double LargestBend(const std::vector<MoxSobEdge*>& iEdges)
{
  double largest = 0.0;
  for (const MoxSobEdge* edge : iEdges)
    if (edge->GetNbFaces() == 2)
      largest = std::max(largest, NormalFace(edge->GetFirstFace()).GetAngleTo(NormalFace(edge->GetSecondFace())));
  return largest;
}

std::vector<MoxSobEdge*> EdgesOf(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  return std::vector<MoxSobEdge*>(edges->begin(), edges->end());
}
}  // namespace

// Flat meshes with straight sides, convex and concave corners: the ring stays in the plane, is
// oriented like the mesh, and each ring quad's outer corners lie one length from its loop edge.
TEST(XtrudeNEdges, FlatMeshesGrowInTheirPlaneByTheLength)
{
  struct Case
  {
    const char* name;
    std::function<std::unique_ptr<TestMesh>()> make;
  };
  const Case cases[] = {
    {"grid 3x2", [] { return MakeGrid(3, 2); }},
    {"L shape", [] { return MakeLShape(); }},
    {"convex disc", [] { return MakeDisc(6); }},
    {"star disc", [] { return MakeDisc(6, 1.0, 0.75); }},
    {"equilateral triangle", [] {
       std::unique_ptr<TestMesh> t(new TestMesh());
       t->AddVertex(0, 0, 0);
       t->AddVertex(2, 0, 0);
       t->AddVertex(1, std::sqrt(3.0), 0);
       t->AddFace({0, 1, 2});
       return t;
     }},
  };
  const double length = 0.25;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = c.make();
    const MoxListPtrMoxSobEdge loop = BoundaryLoops(m->mesh).at(0);
    const int facesBefore = m->NbFaces();
    Settings settings;
    settings.length = length;
    const Extrusion ring = Extrude(m->mesh, loop, settings);
    ASSERT_EQ(ring.result, 0);
    EXPECT_EQ(m->Integrity(), "");
    ASSERT_EQ(ring.faces.Size(), loop.Size());
    EXPECT_EQ(m->NbFaces(), facesBefore + loop.Size());
    EXPECT_EQ(CountBoundaryLoops(m->mesh), 1);
    EXPECT_EQ(m->mesh.GetNbFreeBoundaryEdges(), loop.Size());
    for (int k = 1; k <= loop.Size(); ++k) {
      MoxSobEdge* edge = loop[k];
      EXPECT_EQ(edge->GetNbFaces(), 2);
      MoxSobFace* quad = ring.faces[k];  // reported in loop order
      ASSERT_EQ(quad->GetNbEdges(), 4);
      EXPECT_GT(quad->GetEdgePosition(edge), 0);
      EXPECT_GT(NormalFace(quad).z, 0.999) << "face " << k;
      const MoxMathVector a = At(edge->GetStartVertex(nullptr)), b = At(edge->GetEndVertex(nullptr));
      for (int i = 1; i <= 4; ++i) {
        const MoxSobVertex* corner = quad->GetVertex(i);
        EXPECT_EQ(corner->GetCoords()[2], 0.0);
        if (corner != edge->GetStartVertex(nullptr) && corner != edge->GetEndVertex(nullptr)) {
          EXPECT_NEAR(DistanceToLine(At(corner), a, b), length, 1e-12) << "face " << k;
        }
      }
    }
  }
}

// Sharp spikes and deep notches: every rail stays between one and two lengths, so the ring never
// shoots off, and the mesh stays valid.
TEST(XtrudeNEdges, SharpCornersGetBoundedRails)
{
  auto sliver = std::unique_ptr<TestMesh>(new TestMesh());
  sliver->AddVertex(0, 0, 0);
  sliver->AddVertex(10, 0.5, 0);
  sliver->AddVertex(0, 1, 0);
  sliver->AddFace({0, 1, 2});
  auto star = MakeDisc(5, 1.0, 0.2);  // deep concave corners
  for (TestMesh* m : {sliver.get(), star.get()}) {
    MoxListPtrMoxSobVertex* vertices = nullptr;
    m->mesh.GetVertices(vertices);
    const std::set<const MoxSobVertex*> original(vertices->begin(), vertices->end());
    const Extrusion ring = Extrude(m->mesh, BoundaryLoops(m->mesh).at(0), Settings{0.1, 0, nullptr});
    ASSERT_EQ(ring.result, 0);
    EXPECT_EQ(m->Integrity(), "");
    int rails = 0;
    for (MoxSobEdge* e : EdgesOf(m->mesh)) {
      const bool a = original.count(e->GetStartVertex(nullptr)) != 0;
      const bool b = original.count(e->GetEndVertex(nullptr)) != 0;
      if (a == b)
        continue;
      const double length = (At(e->GetEndVertex(nullptr)) - At(e->GetStartVertex(nullptr))).Norm();
      EXPECT_GE(length, 0.1 - 1e-12);
      EXPECT_LE(length, 0.2 + 1e-12);
      ++rails;
    }
    EXPECT_EQ(rails, static_cast<int>(original.size()) - (m == star.get() ? 1 : 0));
  }
}

TEST(XtrudeNEdges, OuterEdgesAreTheNewFreeBoundaryRunningHeadToTail)
{
  auto grid = MakeGrid(2, 2);
  const MoxListPtrMoxSobEdge loop = BoundaryLoops(grid->mesh).at(0);
  const Extrusion ring = Extrude(grid->mesh, loop, Settings());
  ASSERT_EQ(ring.result, 0);
  const std::vector<MoxListPtrMoxSobEdge> loops = BoundaryLoops(grid->mesh);
  ASSERT_EQ(loops.size(), 1u);
  const MoxListPtrMoxSobEdge& outer = loops[0];
  ASSERT_EQ(outer.Size(), loop.Size());
  for (int k = 1; k <= outer.Size(); ++k) {
    EXPECT_EQ(loop.Locate(outer[k], 1), 0);
    EXPECT_EQ(outer[k]->GetEndVertex(nullptr), outer[k % outer.Size() + 1]->GetStartVertex(nullptr));
  }
}

// The loop may be handed over against its edges' direction; the ring is the same.
TEST(XtrudeNEdges, ReversedLoopGivesTheSameRing)
{
  auto forward = MakeLShape();
  auto backward = MakeLShape();
  ASSERT_EQ(Extrude(forward->mesh, BoundaryLoops(forward->mesh).at(0), Settings()).result, 0);
  const Extrusion ring = Extrude(backward->mesh, Reversed(BoundaryLoops(backward->mesh).at(0)), Settings());
  ASSERT_EQ(ring.result, 0);
  EXPECT_EQ(backward->Integrity(), "");
  MoxListPtrMoxSobVertex* a = nullptr;
  MoxListPtrMoxSobVertex* b = nullptr;
  ASSERT_EQ(forward->mesh.GetVertices(a), backward->mesh.GetVertices(b));
  std::set<std::vector<double>> pa, pb;
  for (MoxSobVertex* v : *a)
    pa.insert({std::round(v->GetCoords()[0] * 1e9), std::round(v->GetCoords()[1] * 1e9)});
  for (MoxSobVertex* v : *b)
    pb.insert({std::round(v->GetCoords()[0] * 1e9), std::round(v->GetCoords()[1] * 1e9)});
  EXPECT_EQ(pa, pb);
  EXPECT_GT(NormalFace(ring.faces[1]).z, 0.999);
}

// On a curved patch the ring continues the surface as a tangent: the bend across the old
// boundary is no larger than the bends inside the patch, and the rails keep the length.
TEST(XtrudeNEdges, CurvedPatchIsContinuedTangentially)
{
  auto patch = MakeCurvedGrid(6, 6, 0.25, 0.5);
  const std::vector<MoxSobEdge*> inside = EdgesOf(patch->mesh);
  const double insideBend = LargestBend(inside);
  MoxListPtrMoxSobVertex* vertices = nullptr;
  patch->mesh.GetVertices(vertices);
  const std::set<const MoxSobVertex*> original(vertices->begin(), vertices->end());
  ASSERT_GT(insideBend, 0.01);
  const MoxListPtrMoxSobEdge loop = BoundaryLoops(patch->mesh).at(0);
  const Extrusion ring = Extrude(patch->mesh, loop, Settings{0.25, 0, nullptr});
  ASSERT_EQ(ring.result, 0);
  EXPECT_EQ(patch->Integrity(), "");
  const std::vector<MoxSobEdge*> seam(loop.begin(), loop.end());
  EXPECT_LE(LargestBend(seam), insideBend);
  // Straight stretches (boundary vertices with one interior edge): the rail is one length long.
  int rails = 0;
  for (MoxSobFace* quad : ring.faces)
    for (int i = 1; i <= 4; ++i) {
      MoxSobEdge* e = quad->GetEdge(i);
      MoxSobVertex* old = original.count(e->GetStartVertex(nullptr)) ? e->GetStartVertex(nullptr) : e->GetEndVertex(nullptr);
      if (original.count(old) && !original.count(e->GetOtherVertex(old)) && old->GetValence() == 4) {
        EXPECT_NEAR((At(e->GetOtherVertex(old)) - At(old)).Norm(), 0.25, 1e-3 * 0.25);
        ++rails;
      }
    }
  EXPECT_GT(rails, 0);
}

// The loop faces' normals a caller hands over (as NormalFace gives them) make the very ring the
// operator makes when it computes them itself, to the last bit.
TEST(XtrudeNEdges, GivenLoopFaceNormalsMakeTheSameRing)
{
  auto plain = MakeCurvedGrid(6, 6, 0.25, 0.5);
  auto given = MakeCurvedGrid(6, 6, 0.25, 0.5);
  ASSERT_EQ(Extrude(plain->mesh, BoundaryLoops(plain->mesh).at(0), Settings{0.25, 0, nullptr}).result, 0);
  const MoxListPtrMoxSobEdge loop = BoundaryLoops(given->mesh).at(0);
  std::vector<std::pair<const MoxSobFace*, MoxMathVector>> normals;
  for (const MoxSobEdge* edge : loop)
    normals.emplace_back(edge->GetFirstFace(), NormalFace(edge->GetFirstFace()));
  std::unique_ptr<MoxSmoXtrudeNEdgesOperator> op(MoxSmoCreateXtrudeNEdgesOperator(&given->mesh, nullptr));
  ASSERT_NE(op, nullptr);
  op->SetEdges(loop);
  op->SetLength(0.25);
  op->SetLoopFaceNormals(normals);
  ASSERT_EQ(op->Run(), 0);
  EXPECT_EQ(given->Integrity(), "");
  MoxListPtrMoxSobVertex* a = nullptr;
  MoxListPtrMoxSobVertex* b = nullptr;
  ASSERT_EQ(plain->mesh.GetVertices(a), given->mesh.GetVertices(b));
  ASSERT_EQ(a->Size(), b->Size());
  bool same = true;
  for (int i = 1; i <= a->Size(); ++i)
    for (int c = 0; c < 3; ++c)
      same = same && (*a)[i]->GetCoords()[c] == (*b)[i]->GetCoords()[c];
  EXPECT_TRUE(same);
}

// The regular flag keeps a rectangular grid a rectangular grid, ring after ring.
TEST(XtrudeNEdges, RegularFlagKeepsARectangleARectangle)
{
  struct Case
  {
    int n, m;
  };
  for (const Case c : {Case{3, 2}, Case{1, 1}, Case{4, 4}}) {
    SCOPED_TRACE(std::to_string(c.n) + "x" + std::to_string(c.m));
    auto grid = MakeGrid(c.n, c.m);
    for (int ring = 1; ring <= 2; ++ring) {
      const MoxListPtrMoxSobEdge loop = BoundaryLoops(grid->mesh).at(0);
      const Extrusion grown = Extrude(grid->mesh, loop, Settings{0.5, 1, nullptr});
      ASSERT_EQ(grown.result, 0);
      ASSERT_EQ(grid->Integrity(), "");
      const int n = c.n + 2 * ring, m = c.m + 2 * ring;
      EXPECT_EQ(grown.faces.Size(), 2 * (n - 2) + 2 * (m - 2) + 4);
      EXPECT_EQ(grid->NbFaces(), n * m);
      EXPECT_EQ(grid->mesh.GetNbVertices(), (n + 1) * (m + 1));
      // Valences of a regular grid, and every vertex on the lines of the half-unit lattice.
      MoxListPtrMoxSobVertex* vertices = nullptr;
      grid->mesh.GetVertices(vertices);
      int corners = 0;
      for (MoxSobVertex* v : *vertices) {
        const int valence = v->GetValence();
        EXPECT_TRUE(valence >= 2 && valence <= 4);
        corners += valence == 2 ? 1 : 0;
        for (int axis = 0; axis < 2; ++axis) {
          const double twice = 2.0 * v->GetCoords()[axis];
          EXPECT_NEAR(twice, std::round(twice), 1e-12);
        }
        EXPECT_EQ(v->GetCoords()[2], 0.0);
      }
      EXPECT_EQ(corners, 4);
      for (MoxSobFace* f : grown.faces)
        EXPECT_GT(NormalFace(f).z, 0.999);
    }
    // Outer extent after two rings of 0.5: one unit beyond each side.
    MoxListPtrMoxSobVertex* vertices = nullptr;
    grid->mesh.GetVertices(vertices);
    double xmin = 1e9, xmax = -1e9;
    for (MoxSobVertex* v : *vertices) {
      xmin = std::min(xmin, v->GetCoords()[0]);
      xmax = std::max(xmax, v->GetCoords()[0]);
    }
    EXPECT_DOUBLE_EQ(xmin, -1.0);
    EXPECT_DOUBLE_EQ(xmax, c.n + 1.0);
  }
}

// With a plane, every rail runs along its normal, one length long, each on the side its surface
// points to: both ends of a tube grow as straight prisms, whatever the normal's sign.
TEST(XtrudeNEdges, PlaneGivesParallelRailsOnTheSurfaceSide)
{
  for (const double sign : {1.0, -1.0}) {
    auto tube = MakeTube(8, 2, 1.0);
    const MoxMathVector axis(0.0, 0.0, sign);
    const MoxMathPlane plane(MoxMathPoint(0, 0, 0), axis);
    const std::vector<MoxListPtrMoxSobEdge> loops = BoundaryLoops(tube->mesh);
    ASSERT_EQ(loops.size(), 2u);
    for (const MoxListPtrMoxSobEdge& loop : loops) {
      const double z = loop[1]->GetStartVertex(nullptr)->GetCoords()[2];
      const Extrusion ring = Extrude(tube->mesh, loop, Settings{0.3, 0, &plane});
      ASSERT_EQ(ring.result, 0);
      const double expected = z < 0.5 ? -0.3 : 1.3;
      for (MoxSobFace* quad : ring.faces)
        for (int i = 1; i <= 4; ++i) {
          const double* p = quad->GetVertex(i)->GetCoords();
          if (p[2] != z) {
            EXPECT_NEAR(p[2], expected, 1e-12);
            EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-12);  // straight above its loop vertex
          }
        }
    }
    EXPECT_EQ(tube->Integrity(), "");
    EXPECT_EQ(CountBoundaryLoops(tube->mesh), 2);
  }
}

// A tilted plane at a tube end: the rails follow its normal, not the surface.
TEST(XtrudeNEdges, PlaneNormalOverridesTheSurfaceDirection)
{
  auto tube = MakeTube(8, 2, 1.0);
  MoxMathVector normal(0.0, 0.6, 0.8);
  const MoxMathPlane plane(MoxMathPoint(0, 0, 0), normal);
  for (const MoxListPtrMoxSobEdge& loop : BoundaryLoops(tube->mesh)) {
    if (loop[1]->GetStartVertex(nullptr)->GetCoords()[2] < 0.5)
      continue;  // the top end, whose surface lies below the plane's side everywhere
    const Extrusion ring = Extrude(tube->mesh, loop, Settings{0.5, 0, &plane});
    ASSERT_EQ(ring.result, 0);
    for (int k = 1; k <= loop.Size(); ++k) {
      MoxSobFace* quad = ring.faces[k];
      for (int i = 1; i <= 4; ++i) {
        MoxSobEdge* e = quad->GetEdge(i);
        if (e == loop[k] || e->GetNbFaces() == 1)
          continue;
        // A rail: from a loop vertex (z = 1) to a new one, along the normal.
        const MoxSobVertex* a = e->GetStartVertex(nullptr)->GetCoords()[2] == 1.0 ? e->GetStartVertex(nullptr) : e->GetEndVertex(nullptr);
        const MoxMathVector rail = At(e->GetOtherVertex(a)) - At(a);
        EXPECT_NEAR(rail.Norm(), 0.5, 1e-12);
        EXPECT_NEAR(rail.Dot(normal), 0.5, 1e-12);
      }
    }
  }
  EXPECT_EQ(tube->Integrity(), "");
}

// A loop whose surface lies on both sides of the plane (a flat grid under a tilted plane, a
// curved sheet whose loop stands steeply): rails along the normal would run up on one side and
// down on the other and fold the quads between them, so the default rails are used.
TEST(XtrudeNEdges, PlaneIsLeftAsideWhereTheSurfaceLiesOnBothSides)
{
  auto grid = MakeGrid(2, 2);
  const MoxMathPlane plane(MoxMathPoint(0, 0, 0), MoxMathVector(0.0, 0.6, 0.8));
  const MoxListPtrMoxSobEdge loop = BoundaryLoops(grid->mesh).at(0);
  const Extrusion ring = Extrude(grid->mesh, loop, Settings{0.5, 0, &plane});
  ASSERT_EQ(ring.result, 0);
  EXPECT_EQ(grid->Integrity(), "");
  ASSERT_EQ(ring.faces.Size(), loop.Size());
  for (MoxSobFace* quad : ring.faces) {
    for (int i = 1; i <= 4; ++i)
      EXPECT_EQ(quad->GetVertex(i)->GetCoords()[2], 0.0);
    EXPECT_GT(NormalFace(quad).z, 0.99);  // in the grid's plane, facing as the grid does
  }
}

TEST(XtrudeNEdges, RefusedInputsCreateNothing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* name;
    std::function<MoxListPtrMoxSobEdge(TestMesh&, const MoxListPtrMoxSobEdge&)> loop;
    double length;
  };
  auto same = [](TestMesh&, const MoxListPtrMoxSobEdge& iLoop) { return iLoop; };
  const Case cases[] = {
    {"empty loop", [](TestMesh&, const MoxListPtrMoxSobEdge&) { return MoxListPtrMoxSobEdge(); }, 0.5},
    {"open chain", [](TestMesh&, const MoxListPtrMoxSobEdge& iLoop) {
       MoxListPtrMoxSobEdge open(iLoop);
       open.RemovePosition(open.Size());
       return open;
     }, 0.5},
    {"interior edge", [](TestMesh& iMesh, const MoxListPtrMoxSobEdge& iLoop) {
       MoxListPtrMoxSobEdge bad(iLoop);
       bad.Set(2, iMesh.FindEdge(iMesh.vertices[4], iMesh.vertices[5]));
       return bad;
     }, 0.5},
    {"out of chain order", [](TestMesh&, const MoxListPtrMoxSobEdge& iLoop) {
       MoxListPtrMoxSobEdge swapped(iLoop);
       swapped.Set(2, iLoop[3]);
       swapped.Set(3, iLoop[2]);
       return swapped;
     }, 0.5},
    {"repeated edge", [](TestMesh&, const MoxListPtrMoxSobEdge& iLoop) {
       MoxListPtrMoxSobEdge twice(iLoop);
       twice.Append(iLoop);
       return twice;
     }, 0.5},
    {"null edge", [](TestMesh&, const MoxListPtrMoxSobEdge& iLoop) {
       MoxListPtrMoxSobEdge holed(iLoop);
       holed.Set(1, nullptr);
       return holed;
     }, 0.5},
    {"zero length", same, 0.0},
    {"negative length", same, -0.5},
    {"NaN length", same, nan},
    {"infinite length", same, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto grid = MakeGrid(2, 2);
    const MeshCounts before(grid->mesh);
    const MoxListPtrMoxSobEdge loop = c.loop(*grid, BoundaryLoops(grid->mesh).at(0));
    const Extrusion ring = Extrude(grid->mesh, loop, Settings{c.length, 0, nullptr});
    EXPECT_NE(ring.result, 0);
    EXPECT_EQ(ring.faces.Size(), 0);
    EXPECT_TRUE(MeshCounts(grid->mesh) == before);
    EXPECT_EQ(grid->Integrity(), "");
  }
}

// A creation refused midway leaves no half ring: what the run made is taken out again.
TEST(XtrudeNEdges, CreationRefusedMidwayLeavesTheMeshAsItWas)
{
  struct Case
  {
    const char* what;
    int vertexAt, edgeAt, faceAt;
    short regular;
  };
  const Case cases[] = {
    {"first vertex", 1, 0, 0, 0}, {"fifth vertex", 5, 0, 0, 0},  {"an outer edge", 0, 10, 0, 0},
    {"first face", 0, 0, 1, 0},   {"last face", 0, 0, 10, 0},    {"a corner quad", 0, 0, 3, 1},
    {"a corner edge", 0, 4, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto grid = MakeGrid(3, 2);
    const MeshCounts before(grid->mesh);
    FailingCreations<MoxSmoXtrudeNEdgesOperator> op(*grid);
    op.failVertexAt = c.vertexAt;
    op.failEdgeAt = c.edgeAt;
    op.failFaceAt = c.faceAt;
    op.SetEdges(BoundaryLoops(grid->mesh).at(0));
    op.SetLength(0.5);
    op.SetRegularFlag(c.regular);
    EXPECT_NE(op.Run(), 0);
    MoxListPtrMoxSobFace created;
    op.GetCreatedFaces(created);
    EXPECT_EQ(created.Size(), 0);
    EXPECT_TRUE(MeshCounts(grid->mesh) == before);
    EXPECT_EQ(grid->Integrity(), "");
  }
}

// Every boundary loop of real control meshes: a valid mesh and no folded face afterwards. The
// regular flag on meshes that are no grid (non-planar n-gons, triangles) falls back on the
// outward rails where the grid lines would twist the ring.
TEST(XtrudeNEdges, TestDataLoopsGrowWithoutFolds)
{
  for (const char* name : {"catmark_helmet", "catmark_tent", "catmark_nonquads"})
    for (const short regular : {0, 1}) {
      SCOPED_TRACE(std::string(name) + (regular ? " regular" : ""));
      MOX_READ_TEST_MESH_OR_SKIP(mesh, std::string("opensubdiv/") + name + ".obj");
      const std::vector<MoxListPtrMoxSobEdge> loops = BoundaryLoops(*mesh);
      ASSERT_FALSE(loops.empty());
      MoxListPtrMoxSobFace created;
      for (const MoxListPtrMoxSobEdge& loop : loops) {
        // Half the loop's mean edge length: a ring narrower than the features it grows from.
        double perimeter = 0.0;
        for (MoxSobEdge* e : loop)
          perimeter += (At(e->GetEndVertex(nullptr)) - At(e->GetStartVertex(nullptr))).Norm();
        const double length = 0.5 * perimeter / loop.Size();
        const Extrusion ring = Extrude(*mesh, loop, Settings{length, regular, nullptr});
        ASSERT_EQ(ring.result, 0);
        created.Append(ring.faces);
      }
      std::string message;
      EXPECT_TRUE(mesh->CheckIntegrity(&message)) << message;
      EXPECT_EQ(static_cast<size_t>(CountBoundaryLoops(*mesh)), loops.size());
      MoxSmoTwistAnalysis analysis(MoxGetDefaultTolerance(), mesh.get(), 4);
      analysis.SetProceedOnlyThoseFaces(&created);
      ASSERT_EQ(analysis.Run(), 0);
      MoxListPtrMoxSobFace twisted;
      analysis.GetTwistedFaces(twisted);
      EXPECT_EQ(twisted.Size(), 0);
    }
}
