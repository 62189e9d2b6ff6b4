// Exact face intersection: pairs of faces that touch only where they share corners and edges,
// and pairs that meet elsewhere, in the coplanar and spatial cases; the first hit of a segment.
#include <gtest/gtest.h>

#include <algorithm>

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
}  // namespace
