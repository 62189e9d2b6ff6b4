// The limit-surface evaluation: sharp boundaries and corners, creases honoured, and the shift
// between two versions of a mesh measured over the first one's faces.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshFixtures.h"
#include "MoxLimitSurface.h"

namespace
{
std::vector<double> LimitPoints(const MoxLimitMesh& iMesh, int iSamples = 3)
{
  std::vector<double> points;
  std::vector<int> counts;
  EXPECT_TRUE(MoxEvaluateLimitPoints(iMesh, static_cast<int>(iMesh.faceSizes.size()), iSamples, points, counts));
  return points;
}
}  // namespace

TEST(LimitSurface, AFlatUniformGridIsItsOwnLimitAndItsCornersAreKept)
{
  auto grid = MakeGrid(4, 3);
  const MoxLimitMesh mesh = MoxLimitMeshOf(grid->mesh);
  const std::vector<double> points = LimitPoints(mesh);
  ASSERT_EQ(points.size(), size_t(12 * 9 * 3));
  // A uniform grid reproduces the plane's own parameterisation: the sample (u, v) of the face at
  // (i, j) is the point (i + u, j + v), also along the sharp boundary and at the corners.
  for (int f = 0; f < 12; ++f)
    for (int s = 0; s < 9; ++s) {
      const double* p = &points[3 * (9 * f + s)];
      const double u = (s / 3) * 0.5, v = (s % 3) * 0.5;
      EXPECT_NEAR(p[0], f % 4 + u, 1e-12);
      EXPECT_NEAR(p[1], f / 4 + v, 1e-12);
      EXPECT_EQ(p[2], 0.0);
    }
}

TEST(LimitSurface, AnInfinitelySharpCreaseKeepsItsStraightLine)
{
  // A grid folded along x = 2: with the fold edges creased the limit runs through the fold line,
  // without they round it off.
  auto grid = MakeHeightGrid(4, 1.0, [](int iX, int) { return std::fabs(iX - 2.0); });
  MoxLimitMesh smooth = MoxLimitMeshOf(grid->mesh);
  for (int j = 0; j < 4; ++j)
    grid->FindEdge(grid->vertices[size_t(5 * j + 2)], grid->vertices[size_t(5 * j + 7)])->SetCrease(10.0);
  MoxLimitMesh creased = MoxLimitMeshOf(grid->mesh);
  EXPECT_EQ(creased.creaseValues.size(), 4u);
  // Face (1, 1) has the fold along its right side: samples u = 1 (s = 6, 7, 8).
  const size_t face = 4 + 1;
  const std::vector<double> a = LimitPoints(smooth), b = LimitPoints(creased);
  for (int s = 6; s < 9; ++s) {
    EXPECT_GT(a[3 * (9 * face + s) + 2], 0.05);
    EXPECT_NEAR(b[3 * (9 * face + s) + 2], 0.0, 1e-12);
  }
}

TEST(LimitSurface, ShiftIsZeroForTheSameSurfaceAndGrowsWithAMovedVertex)
{
  auto bump = [](int iX, int iY) { return 0.5 * std::sin(iX) * std::cos(iY); };
  auto grid = MakeHeightGrid(5, 1.0, bump);
  const MoxLimitMesh before = MoxLimitMeshOf(grid->mesh);
  EXPECT_EQ(MoxLimitShift(before, before), 0.0);
  // Faces added after the first ones are not compared, and one that touches the grid only at its
  // corner vertex 5 (pinched there, so the corner stays sharp) leaves the grid's surface alone.
  MoxSobVertex* corner = grid->vertices[5];
  const double* c = corner->GetCoords();
  const int first = static_cast<int>(grid->vertices.size());
  grid->AddVertex(c[0] + 1, c[1], c[2]);
  grid->AddVertex(c[0] + 1, c[1] - 1, c[2]);
  grid->AddVertex(c[0], c[1] - 1, c[2]);
  grid->AddFace({5, first + 2, first + 1, first});
  EXPECT_EQ(MoxLimitShift(before, MoxLimitMeshOf(grid->mesh)), 0.0);
  // Vertex (2, 2) raised by 0.1: the limit moves by less than that, and by more than a fifth of
  // it at the vertex itself (its weight in its own limit point is 4/9).
  auto raised = MakeHeightGrid(5, 1.0, [&](int iX, int iY) { return bump(iX, iY) + (iX == 2 && iY == 2 ? 0.1 : 0.0); });
  const double shift = MoxLimitShift(before, MoxLimitMeshOf(raised->mesh));
  const double diagonal = std::sqrt(50.0);  // at least the x, y extent
  EXPECT_GT(shift, 0.1 * 0.4 / (diagonal + 1.0));
  EXPECT_LT(shift, 0.1 / diagonal);
}

TEST(LimitSurface, RefusesWhatCannotBeCompared)
{
  auto grid = MakeGrid(2, 2);
  auto quad = MakeQuad();
  EXPECT_LT(MoxLimitShift(MoxLimitMeshOf(grid->mesh), MoxLimitMeshOf(quad->mesh)), 0.0);  // fewer faces
  EXPECT_LT(MoxLimitShift(MoxLimitMesh(), MoxLimitMesh()), 0.0);
}

// Two faces that share two edges, with a crease next to them: OpenSubdiv 3.5's surface factory can
// crash on the faces around them (a random run's result did), so those faces get no points and a
// shift over them is unknown; faces away from them, and the mesh without the crease, are evaluated
// as before.
TEST(LimitSurface, LeavesOutFacesNextToFacesSharingTwoEdgesAndACrease)
{
  // A 6 x 1 strip with a triangle pair glued over its left end: both triangles share two edges.
  auto grid = MakeGrid(6, 1);
  MoxLimitMesh mesh = MoxLimitMeshOf(grid->mesh);
  const int apex = static_cast<int>(mesh.coords.size() / 3);
  mesh.coords.insert(mesh.coords.end(), {-1.0, 0.5, 0.0});
  mesh.faceSizes.insert(mesh.faceSizes.end(), {3, 3});
  mesh.faceVertices.insert(mesh.faceVertices.end(), {7, apex, 0, 0, apex, 7});
  std::vector<double> points;
  std::vector<int> counts;
  ASSERT_TRUE(MoxEvaluateLimitPoints(mesh, 6, 3, points, counts));
  for (int f = 0; f < 6; ++f)
    EXPECT_GT(counts[static_cast<size_t>(f)], 0) << f;
  // A crease at the far end leaves every face in.
  MoxLimitMesh far = mesh;
  far.creaseVertices = {5, 12};
  far.creaseValues = {10.0f};
  ASSERT_TRUE(MoxEvaluateLimitPoints(far, 6, 3, points, counts));
  for (int f = 0; f < 6; ++f)
    EXPECT_GT(counts[static_cast<size_t>(f)], 0) << f;
  // A crease at the glued end leaves out the faces there, and the shift over them is unknown.
  MoxLimitMesh near = mesh;
  near.creaseVertices = {1, 8};
  near.creaseValues = {10.0f};
  ASSERT_TRUE(MoxEvaluateLimitPoints(near, 6, 3, points, counts));
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 0);
  EXPECT_GT(counts[5], 0);
  MoxLimitMesh strip = MoxLimitMeshOf(grid->mesh);
  EXPECT_LT(MoxLimitShift(strip, near), 0.0);
  EXPECT_GE(MoxLimitShift(strip, far), 0.0);
}
