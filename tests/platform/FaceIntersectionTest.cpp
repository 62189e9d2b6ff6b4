// Exact face intersection: pairs of faces that touch only where they share corners and edges,
// and pairs that meet elsewhere, in the coplanar and spatial cases; the first hit of a segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "MeshFixtures.h"
#include "MoxMathFaceIntersection.h"

namespace
{
struct Point3
{
  double x, y, z;
};

struct PairCase
{
  const char* name;
  std::vector<Point3> a;
  std::vector<Point3> b;
  // Corners of b that are the same vertex as a corner of a: {corner of b, corner of a}.
  std::vector<std::pair<int, int>> shared;
  bool intersect;
};

// Builds face a and face b in their own meshes' vertices so that only the listed corners are
// shared; faces a and b are oriented independently (no edge is shared through CreateFace).
bool RunPair(const PairCase& iCase)
{
  TestMesh mesh;
  std::vector<int> cornersA, cornersB;
  for (const Point3& p : iCase.a) {
    mesh.AddVertex(p.x, p.y, p.z);
    cornersA.push_back(static_cast<int>(mesh.vertices.size()) - 1);
  }
  for (size_t k = 0; k < iCase.b.size(); ++k) {
    int index = -1;
    for (const auto& s : iCase.shared)
      if (s.first == static_cast<int>(k))
        index = cornersA[static_cast<size_t>(s.second)];
    if (index < 0) {
      mesh.AddVertex(iCase.b[k].x, iCase.b[k].y, iCase.b[k].z);
      index = static_cast<int>(mesh.vertices.size()) - 1;
    }
    cornersB.push_back(index);
  }
  MoxSobFace* a = mesh.AddFace(cornersA);
  MoxSobFace* b = mesh.TryAddFace(cornersB);
  if (b == nullptr) {
    std::reverse(cornersB.begin(), cornersB.end());
    b = mesh.AddFace(cornersB);
  }
  MoxMathFaceIntersection tester;
  const bool ab = tester.FacesIntersect(a, b);
  const bool ba = tester.FacesIntersect(b, a);
  EXPECT_EQ(ab, ba) << iCase.name << ": the answer depends on the order";
  // The same from corners read once, as a caller judging many pairs passes them.
  MoxMathFaceIntersection::Corners readA, readB;
  MoxMathFaceIntersection::ReadCorners(a, readA);
  MoxMathFaceIntersection::ReadCorners(b, readB);
  tester.Prepare(a, readA);
  EXPECT_EQ(tester.Intersects(b, readB), ab) << iCase.name << ": corners read once";
  tester.Prepare(b, readB);
  EXPECT_EQ(tester.Intersects(a, readA), ab) << iCase.name << ": corners read once, the other way";
  // A copy of a prepared tester keeps judging its own prepared face.
  tester.Prepare(a);
  const MoxMathFaceIntersection copy(tester);
  tester.Prepare(b);
  EXPECT_EQ(MoxMathFaceIntersection(copy).Intersects(b), ab) << iCase.name << ": a copy";
  return ab;
}

const std::vector<Point3> kUnit = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(FaceIntersection, PairsTable)
{
  const std::vector<PairCase> cases = {
    {"side by side, shared edge", kUnit, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{0, 1}, {3, 2}}, false},
    {"folded back over a shared edge", kUnit, {{1, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {1, 1, 0}}, {{0, 1}, {3, 2}}, true},
    {"upright over a shared edge", kUnit, {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}, {{0, 1}, {3, 2}}, false},
    {"bent back at 10 degrees over a shared edge", kUnit,
     {{1, 0, 0}, {0.2, 0, 0.14}, {0.2, 1, 0.14}, {1, 1, 0}}, {{0, 1}, {3, 2}}, false},
    {"diagonal neighbours, one shared corner", kUnit, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}, {{0, 2}}, false},
    {"one shared corner, coplanar overlap", kUnit, {{1, 1, 0}, {0.5, 0.2, 0}, {0.9, 0.1, 0}}, {{0, 2}}, true},
    {"one shared corner, piercing", kUnit, {{1, 1, 0}, {0.5, 0.5, -1}, {0.5, 0.6, 1}}, {{0, 2}}, true},
    {"one shared corner, standing apart", kUnit, {{1, 1, 0}, {1.5, 1.5, 1}, {1, 1.5, 1}}, {{0, 2}}, false},
    {"apart", kUnit, {{3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}}, {}, false},
    {"crossing", kUnit, {{0.5, -1, -1}, {0.5, 2, -1}, {0.5, 2, 1}, {0.5, -1, 1}}, {}, true},
    {"coplanar overlap without shared corners", kUnit, {{0.5, 0.5, 0}, {2, 0.5, 0}, {2, 2, 0}, {0.5, 2, 0}}, {}, true},
    {"touching edge to edge at distinct vertices", kUnit, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {}, true},
    {"touching at a distinct vertex in one place", kUnit, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, {}, true},
    {"parallel a hair apart", kUnit, {{0, 0, 1e-12}, {1, 0, 1e-12}, {1, 1, 1e-12}, {0, 1, 1e-12}}, {}, false},
    {"a tip on the face", kUnit, {{0.5, 0.5, 0}, {0.6, 0.5, 1}, {0.5, 0.6, 1}}, {}, true},
    {"one shared corner, edges on one line, opposite sides", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
     {{0, 0, 0}, {-1, 0, 0}, {-1, -1, 0}}, {{0, 0}}, false},
    {"one shared corner, an edge along the other's edge", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
     {{0, 0, 0}, {0.5, -1, 0}, {0.5, 0, 0}}, {{0, 0}}, true},
    {"one shared corner, quads with edges on one line", kUnit, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}, {{0, 2}},
     false},
    {"one shared corner, a quad's edge back along the other's", kUnit,
     {{1, 1, 0}, {0.5, 1, 0}, {0.5, 2, 0}, {1, 2, 0}}, {{0, 2}}, true},
    {"triangle folded back over a diagonal shared edge", {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}},
     {{0, 0, 0}, {1, 1, 0}, {0.1, 0.9, 0}}, {{0, 0}, {1, 1}}, true},
    {"triangle beside a quad, shared edge", kUnit, {{1, 0, 0}, {2, 0.5, 0}, {1, 1, 0}}, {{0, 1}, {2, 2}}, false},
    {"triangle folded back over a quad's edge", kUnit, {{1, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}}, {{0, 1}, {2, 2}}, true},
    {"triangle folded back a hair above a quad", kUnit, {{1, 0, 0}, {0.5, 0.5, 1e-9}, {1, 1, 0}}, {{0, 1}, {2, 2}},
     false},
    {"quad folded back over a triangle's edge", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
     {{1, 0, 0}, {1, 1, 0}, {0.6, 1, 0}, {0.6, 0, 0}}, {{0, 1}, {1, 2}}, true},
    {"two shared corners, an edge of one along the other's diagonal", kUnit, {{0, 0, 0}, {0.5, -1, 0}, {1, 1, 0}},
     {{0, 0}, {2, 2}}, true},
    // A tiny shared edge between huge corners: the lean plane's normal falls below the normal
    // numbers, where its rounding is no longer relative.
    {"folded back over a tiny edge between huge corners",
     {{0, 0, 0}, {3.6543930210465055e-186, 1.958583111030901e-186, 0}, {9.866038627185793e+49, 5.609480394811864e+49, 0}},
     {{3.6543930210465055e-186, 1.958583111030901e-186, 0}, {0, 0, 0}, {-1.0013126418820353e+50, -5.335038837441573e+49, 0}},
     {{0, 1}, {1, 0}}, true},
    {"nine corners beside a quad, shared edge", kUnit,
     {{1, 0, 0}, {1.5, -0.2, 0}, {2, 0, 0}, {2.2, 0.3, 0}, {2.2, 0.7, 0}, {2, 1, 0}, {1.5, 1.2, 0}, {1.2, 1.1, 0},
      {1, 1, 0}},
     {{0, 1}, {8, 2}}, false},
    {"nine corners folded back over a quad", kUnit,
     {{1, 0, 0}, {0.9, -0.1, 0}, {0.8, 0, 0}, {0.7, 0.3, 0}, {0.7, 0.7, 0}, {0.8, 1, 0}, {0.9, 1.1, 0}, {0.95, 1.05, 0},
      {1, 1, 0}},
     {{0, 1}, {8, 2}}, true},
  };
  for (const PairCase& c : cases)
    EXPECT_EQ(RunPair(c), c.intersect) << c.name;
}

TEST(FaceIntersection, DegenerateFacesAndQuadsWithAStraightCorner)
{
  TestMesh mesh;
  mesh.AddVertex(0, 0, 0);
  mesh.AddVertex(1, 0, 0);
  mesh.AddVertex(2, 0, 0);
  mesh.AddVertex(1, 1, 0);
  MoxSobFace* flat = mesh.AddFace({0, 1, 2});
  MoxMathFaceIntersection tester;
  EXPECT_TRUE(tester.IsDegenerate(flat));

  // A quad with a straight angle at corner 2: the split from corner 2 keeps its whole area.
  TestMesh quad;
  quad.AddVertex(0, 0, 0);
  quad.AddVertex(1, 0, 0);
  quad.AddVertex(2, 0, 0);
  quad.AddVertex(1, 1, 0);
  quad.AddVertex(1, 0.5, 1);
  quad.AddVertex(1, 0.5, -1);
  MoxSobFace* straight = quad.AddFace({0, 1, 2, 3});
  EXPECT_FALSE(tester.IsDegenerate(straight));
  MoxSobFace* pin = quad.AddFace({4, 5, 3});
  EXPECT_TRUE(tester.FacesIntersect(straight, pin));
}

TEST(FaceIntersection, FirstHitOfASegment)
{
  TestMesh mesh;
  for (const Point3& p : kUnit)
    mesh.AddVertex(p.x, p.y, p.z);
  MoxSobFace* face = mesh.AddFace({0, 1, 2, 3});
  MoxMathFaceIntersection tester;
  double share = -1.0;
  const double down[2][3] = {{0.5, 0.5, 1.0}, {0.5, 0.5, -1.0}};
  ASSERT_TRUE(tester.FirstHit(down[0], down[1], face, share));
  EXPECT_NEAR(share, 0.5, 1e-12);
  // In the face's plane, entering it through an edge a quarter of the way along.
  const double along[2][3] = {{-1.0, 0.5, 0.0}, {3.0, 0.5, 0.0}};
  ASSERT_TRUE(tester.FirstHit(along[0], along[1], face, share));
  EXPECT_NEAR(share, 0.25, 1e-12);
  const double beside[2][3] = {{2.0, 0.5, 1.0}, {2.0, 0.5, -1.0}};
  EXPECT_FALSE(tester.FirstHit(beside[0], beside[1], face, share));
  const double point[3] = {0.5, 0.5, 0.0};
  EXPECT_FALSE(tester.FirstHit(point, point, face, share));
}
// The screens in doubles settle pairs before the triangle tests; with them or without, every
// answer must be the same. Pairs of quads and triangles sharing an edge or a corner or nothing,
// on a grid's lattice (exactly coplanar, corners exactly on each other's edge lines), jittered a
// little or a lot, folded back, or a hair off the plane.
TEST(FaceIntersection, ScreensNeverChangeAnAnswer)
{
  std::mt19937 random(17);
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double jitters[] = {0.0, 1e-13, 1e-7, 0.05, 0.4, 1.5};
  MoxMathFaceIntersection screened, plain;
  plain.SetScreens(false);
  int intersecting = 0, pairs = 0, hits = 0;
  for (int round = 0; round < 3000; ++round) {
    TestMesh mesh;
    const double jitter = jitters[round % 6];
    auto at = [&](double x, double y, double z) {
      mesh.AddVertex(x + jitter * unit(random), y + jitter * unit(random), z + jitter * unit(random));
      return static_cast<int>(mesh.vertices.size()) - 1;
    };
    // Face a: the unit square (or its lower triangle); face b: a neighbour across x = 1 that
    // shares the edge, the corner (1, 1), or nothing, lying flat, standing, or folded back, of
    // a's size or of a twentieth or twenty times it.
    // a is a pentagon now and then (a corner in the middle of its side x = 0).
    const bool triangleA = round % 5 == 0, triangleB = round % 7 == 0, pentagonA = round % 11 == 3;
    const int a0 = at(0, 0, 0), a1 = at(1, 0, 0), a2 = at(1, 1, 0), a3 = at(0, 1, 0);
    std::vector<int> cornersA = triangleA ? std::vector<int>{a0, a1, a2} : std::vector<int>{a0, a1, a2, a3};
    if (pentagonA && !triangleA)
      cornersA.push_back(at(0, 0.5, 0));
    const int how = kind(random);
    // b is as large as a, or far smaller or larger.
    const double sizes[] = {1.0, 0.05, 1.0, 20.0};
    const double k = sizes[(round / 6) % 4];
    const double fold = k * (how == 3 ? -0.5 : how == 4 ? 0.3 : 1.0);  // x of b's far side, from 1
    const double lift = k * (how == 4 ? 0.5 * unit(random) : how == 5 ? 1e-12 : 0.0);
    std::vector<int> cornersB;
    if (how == 0 || how >= 3) {  // the shared edge (1,0)-(1,1)
      const int b2 = at(1 + fold, 1, lift), b3 = at(1 + fold, 0, lift);
      cornersB = triangleB ? std::vector<int>{a2, a1, b3} : std::vector<int>{a2, a1, b3, b2};
    } else if (how == 1) {  // the shared corner (1,1), diagonal or overlapping
      const double d = k * (round % 3 == 0 ? -0.5 : 1.0);
      cornersB = {a2, at(1 + d, 1, 0), at(1 + d, 1 + d, lift), at(1, 1 + d, 0)};
    } else {  // nothing shared, beside or over
      const double x = round % 2 == 0 ? 1.0 : 0.5;
      cornersB = {at(x, 0, lift), at(x + 1, 0, lift), at(x + 1, 1, lift), at(x, 1, lift)};
    }
    // Each face starts at another corner now and then, so that the shared corners sit at every
    // place of its cycle (also across its first and last corner).
    std::rotate(cornersA.begin(), cornersA.begin() + (round / 3) % cornersA.size(), cornersA.end());
    std::rotate(cornersB.begin(), cornersB.begin() + (round / 2) % cornersB.size(), cornersB.end());
    MoxSobFace* a = mesh.TryAddFace(cornersA);
    MoxSobFace* b = mesh.TryAddFace(cornersB);
    if (b == nullptr) {
      std::reverse(cornersB.begin(), cornersB.end());
      b = mesh.TryAddFace(cornersB);
    }
    if (a == nullptr || b == nullptr)
      continue;
    ++pairs;
    const bool expected = plain.FacesIntersect(a, b);
    intersecting += expected ? 1 : 0;
    ASSERT_EQ(screened.FacesIntersect(a, b), expected) << "round " << round;
    screened.Prepare(b);
    ASSERT_EQ(screened.Intersects(a), expected) << "round " << round;
    MoxMathFaceIntersection::Corners readA, readB;
    MoxMathFaceIntersection::ReadCorners(a, readA);
    MoxMathFaceIntersection::ReadCorners(b, readB);
    screened.Prepare(a, readA);
    ASSERT_EQ(screened.Intersects(b, readB), expected) << "round " << round;
    // A segment from a point of b towards a random point: the same hit, at the same share.
    const double* from = mesh.vertices[static_cast<size_t>(cornersB[0])]->GetCoords();
    const double to[3] = {from[0] + 2.0 * unit(random), from[1] + 2.0 * unit(random), from[2] + unit(random) * (round % 2)};
    double shareScreened = -1.0, sharePlain = -1.0;
    const bool hit = plain.FirstHit(from, to, a, sharePlain);
    hits += hit ? 1 : 0;
    ASSERT_EQ(screened.FirstHit(from, to, a, shareScreened), hit) << "round " << round;
    if (hit) {
      ASSERT_EQ(shareScreened, sharePlain);
    }
  }
  // The cases cover both answers.
  EXPECT_GT(pairs, 2500);
  EXPECT_GT(intersecting, 200);
  EXPECT_LT(intersecting, pairs - 200);
  EXPECT_GT(hits, 200);
}
}  // namespace
