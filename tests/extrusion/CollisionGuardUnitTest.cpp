// The collision guard through its own interface, on small fixtures: a rail cast against a wall
// ahead (kept whole, shortened so the front stops short of the wall over its remaining rings, or
// left without room), and the cut of hole fills that meet something (the whole fan of such a
// fill goes, the edges left free are reported once each, other fills stay).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "../../src/extrusion/CollisionGuard.h"
#include "MeshFixtures.h"

namespace
{
// A unit quad in z = 0 (vertices 0..3, corners (0,0), (1,0), (1,1), (0,1)) and, when iGap > 0, an
// upright wall across the x axis at x = 1 + iGap, wider and taller than the quad.
std::unique_ptr<TestMesh> QuadBeforeWall(double iGap)
{
  auto mesh = std::make_unique<TestMesh>();
  mesh->AddVertex(0, 0, 0);
  mesh->AddVertex(1, 0, 0);
  mesh->AddVertex(1, 1, 0);
  mesh->AddVertex(0, 1, 0);
  mesh->AddFace({0, 1, 2, 3});
  if (iGap > 0.0) {
    const double x = 1.0 + iGap;
    mesh->AddVertex(x, -2, -1);
    mesh->AddVertex(x, 3, -1);
    mesh->AddVertex(x, 3, 1);
    mesh->AddVertex(x, -2, 1);
    mesh->AddFace({4, 5, 6, 7});
  }
  return mesh;
}

TEST(CollisionGuardLimit, RailsStopShortOfAWallOrHaveNoRoom)
{
  // A rail of length 1 along +x from the quad's corner (1, 0, 0), the wall iGap ahead. The cast
  // reaches length * rings left / kShare; a wall met at distance d keeps kShare * d / rings left
  // of the rail, and a share below kMinShare of it is no room.
  struct Case
  {
    const char* name;
    double gap;  // 0: no wall
    int ringsLeft;
    double share;
    int shortened;
    int withoutRoom;
  };
  const Case cases[] = {
      {"nothing ahead", 0.0, 1, 1.0, 0, 0},
      {"wall beyond the reach", 2.5, 1, 1.0, 0, 0},
      {"wall within the reach, one ring left", 1.0, 1, 0.45, 1, 0},
      {"the same wall, three rings left", 1.0, 3, 0.15, 1, 0},
      {"wall too close for one ring", 0.2, 1, 0.0, 0, 1},
      {"wall too close for three rings", 0.6, 3, 0.0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = QuadBeforeWall(c.gap);
    MoxSmaCollisionGuard guard;
    guard.Begin(&mesh->mesh, 1.0);
    guard.BeginRing(c.ringsLeft);
    const double share = guard.Limit(mesh->vertices[1], MoxMathVector(1.0, 0.0, 0.0));
    EXPECT_NEAR(share, c.share, 1e-9);
    EXPECT_EQ(guard.GetNbRails(), 1);
    EXPECT_EQ(guard.GetNbShortened(), c.shortened);
    EXPECT_EQ(guard.GetNbWithoutRoom(), c.withoutRoom);
    // The quad the rail starts from (it has the rail's vertex as a corner) never stops it, and a
    // rail pointing away from the wall is whole; the next ring's counts start afresh.
    guard.BeginRing(c.ringsLeft);
    EXPECT_EQ(guard.Limit(mesh->vertices[1], MoxMathVector(0.0, -1.0, 0.0)), 1.0);
    EXPECT_EQ(guard.GetNbRails(), 1);
    EXPECT_EQ(guard.GetNbShortened() + guard.GetNbWithoutRoom(), 0);
    guard.End();
  }
}

TEST(CollisionGuardLimit, DegenerateRailsAreLeftWhole)
{
  auto mesh = QuadBeforeWall(0.1);
  MoxSmaCollisionGuard guard;
  guard.Begin(&mesh->mesh, 1.0);
  guard.BeginRing(1);
  EXPECT_EQ(guard.Limit(mesh->vertices[1], MoxMathVector(0.0, 0.0, 0.0)), 1.0);
  EXPECT_EQ(guard.Limit(nullptr, MoxMathVector(1.0, 0.0, 0.0)), 1.0);
  EXPECT_EQ(guard.GetNbRails(), 2);
  EXPECT_EQ(guard.GetNbWithoutRoom(), 0);
}

// A 5 x 3 grid of unit quads with two holes, cells (1, 1) and (3, 1), each filled with two
// triangles split along the diagonal from its lower-left corner; the holes' edges stay in the
// mesh. With iObstacle, a small upright quad (a second piece) pierces the first hole's lower
// triangle only.
struct FilledHoles
{
  std::unique_ptr<TestMesh> mesh;
  std::vector<MoxSobFace*> fills;  // first hole's two, then the second's
  std::set<MoxSobEdge*> firstHoleEdges;
};

FilledHoles MakeFilledHoles(bool iObstacle)
{
  FilledHoles holes;
  holes.mesh = MakeGrid(5, 3);
  TestMesh& mesh = *holes.mesh;
  auto at = [](int i, int j) { return j * 6 + i; };
  MoxListPtrMoxSobFace* faces = nullptr;
  mesh.mesh.GetFaces(faces);
  // Faces are made row by row: cell (i, j) is face j * 5 + i (1-based list: + 1).
  std::vector<MoxSobFace*> holed = {(*faces)[1 * 5 + 1 + 1], (*faces)[1 * 5 + 3 + 1]};
  for (MoxSobFace* face : holed)
    mesh.mesh.DeleteFace(face);
  mesh.mesh.Update();
  if (iObstacle) {
    const int first = static_cast<int>(mesh.vertices.size());
    mesh.AddVertex(1.5, 1.05, -0.5);
    mesh.AddVertex(1.5, 1.3, -0.5);
    mesh.AddVertex(1.5, 1.3, 0.5);
    mesh.AddVertex(1.5, 1.05, 0.5);
    mesh.AddFace({first, first + 1, first + 2, first + 3});
  }
  for (int i : {1, 3}) {
    const int a = at(i, 1), b = at(i + 1, 1), c = at(i + 1, 2), d = at(i, 2);
    if (i == 1)
      for (auto [u, v] : {std::pair<int, int>{a, b}, {b, c}, {c, d}, {d, a}})
        holes.firstHoleEdges.insert(mesh.FindEdge(mesh.vertices[u], mesh.vertices[v]));
    holes.fills.push_back(mesh.AddFace({a, b, c}));
    holes.fills.push_back(mesh.AddFace({a, c, d}));
  }
  return holes;
}

MoxListPtrMoxSobFace ListOf(const std::vector<MoxSobFace*>& iFaces)
{
  MoxListPtrMoxSobFace list;
  for (MoxSobFace* face : iFaces)
    list.Append(face);
  return list;
}

TEST(CollisionGuardCutFills, AFillThatMeetsSomethingGoesWithItsFan)
{
  FilledHoles holes = MakeFilledHoles(true);
  TestMesh& mesh = *holes.mesh;
  MoxSmaCollisionGuard guard;
  guard.Begin(&mesh.mesh, 1.0);
  const int before = mesh.NbFaces();
  MoxListPtrMoxSobEdge reopened;
  // Only the lower triangle of the first hole meets the obstacle; its neighbour in the hole shares
  // corners with it and goes too, the second hole stays filled.
  EXPECT_EQ(guard.CutFills(ListOf(holes.fills), reopened), 2);
  mesh.mesh.Update();
  EXPECT_EQ(mesh.NbFaces(), before - 2);
  EXPECT_FALSE(holes.fills[0]->IsAlive());
  EXPECT_FALSE(holes.fills[1]->IsAlive());
  EXPECT_TRUE(holes.fills[2]->IsAlive());
  EXPECT_TRUE(holes.fills[3]->IsAlive());
  // The first hole's four edges are free again, each reported once; the diagonal that lost both
  // its faces is not among them.
  std::set<MoxSobEdge*> got;
  for (MoxSobEdge* edge : reopened) {
    EXPECT_TRUE(got.insert(edge).second) << "an edge reported twice";
    EXPECT_EQ(edge->GetNbFaces(), 1);
  }
  EXPECT_EQ(got, holes.firstHoleEdges);
  EXPECT_EQ(mesh.Integrity(), "");
  // What is left meets nothing: a second cut of the kept fills takes nothing.
  MoxListPtrMoxSobEdge none;
  EXPECT_EQ(guard.CutFills(ListOf({holes.fills[2], holes.fills[3]}), none), 0);
  EXPECT_EQ(none.Size(), 0);
}

TEST(CollisionGuardCutFills, CleanFillsStayAndFillsWithoutAreaGo)
{
  FilledHoles holes = MakeFilledHoles(false);
  TestMesh& mesh = *holes.mesh;
  MoxSmaCollisionGuard guard;
  guard.Begin(&mesh.mesh, 1.0);
  MoxListPtrMoxSobEdge reopened;
  EXPECT_EQ(guard.CutFills(ListOf(holes.fills), reopened), 0);
  EXPECT_EQ(reopened.Size(), 0);
  for (MoxSobFace* fill : holes.fills)
    EXPECT_TRUE(fill->IsAlive());
  // A triangle on the grid's bottom edge (1, 0)-(2, 0) with its third corner on that edge's line
  // has no area: it goes, and the grid's edge under it is free again.
  const int middle = static_cast<int>(mesh.vertices.size());
  mesh.AddVertex(1.5, 0.0, 0.0);
  MoxSobFace* sliver = mesh.AddFace({2, 1, middle});
  ASSERT_NE(sliver, nullptr);
  EXPECT_EQ(guard.CutFills(ListOf({sliver}), reopened), 1);
  EXPECT_FALSE(sliver->IsAlive());
  MoxSobEdge* bottom = mesh.FindEdge(mesh.vertices[1], mesh.vertices[2]);
  ASSERT_EQ(reopened.Size(), 1);
  EXPECT_EQ(reopened[1], bottom);
  // Without Begin the guard cuts nothing.
  MoxSmaCollisionGuard idle;
  MoxListPtrMoxSobEdge untouched;
  EXPECT_EQ(idle.CutFills(ListOf(holes.fills), untouched), 0);
}
}  // namespace
