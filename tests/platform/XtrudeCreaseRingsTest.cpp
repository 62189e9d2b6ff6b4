// Extrude-N-edges on boundaries that run over a crease or a cone tip: ring after ring, the ring
// quads on either side of the crease continue their own faces and bend no further apart than
// the input faces that meet there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "CompanionTestSupport.h"

namespace
{
// Half a cone around a tip on the boundary, its rim lifted above the tip: three quads, the
// first and last of which meet at the tip at about 85 degrees (as in a control mesh with an
// extraordinary boundary vertex). The quads are not flat.
std::unique_ptr<TestMesh> MakeHalfCone()
{
  auto mesh = std::make_unique<TestMesh>();
  mesh->AddVertex(-0.75, -0.48, 0.75);
  const double rim[7][2] = {{-0.230385, 0.75}, {-0.230385, 1.05}, {-0.490192, 1.2}, {-0.75, 1.35},
                            {-1.009808, 1.2},  {-1.269615, 1.05}, {-1.269615, 0.75}};
  for (const auto& p : rim)
    mesh->AddVertex(p[0], 0.0, p[1]);
  mesh->AddFace({0, 1, 2, 3});
  mesh->AddFace({5, 0, 3, 4});
  mesh->AddFace({5, 6, 7, 0});
  return mesh;
}

// A sheet folded along one interior edge that ends on the boundary at both ends: two flat quads
// at 60 degrees, with a short side on the fold's far end so the boundary also turns there.
std::unique_ptr<TestMesh> MakeFoldedSheet()
{
  auto mesh = std::make_unique<TestMesh>();
  mesh->AddVertex(0.0, 0.0, 0.0);
  mesh->AddVertex(0.0, 1.0, 0.0);
  mesh->AddVertex(1.0, 1.0, 0.0);
  mesh->AddVertex(1.0, 0.0, 0.0);
  mesh->AddVertex(-0.5, 1.0, std::sqrt(0.75));
  mesh->AddVertex(-0.5, 0.0, std::sqrt(0.75));
  mesh->AddFace({0, 3, 2, 1});
  mesh->AddFace({0, 1, 4, 5});
  return mesh;
}

// Largest angle between the normals of two faces of the set that share a vertex (iShareVertex)
// or an edge.
double LargestBend(const std::set<MoxSobFace*>& iFaces, bool iShareVertex)
{
  double largest = 0.0;
  for (MoxSobFace* a : iFaces)
    for (MoxSobFace* b : iFaces) {
      if (a >= b)
        continue;
      bool touch = false;
      for (int i = 1; i <= a->GetNbEdges() && !touch; ++i)
        for (int j = 1; j <= b->GetNbEdges() && !touch; ++j)
          touch = iShareVertex ? a->GetVertex(i) == b->GetVertex(j) : a->GetEdge(i) == b->GetEdge(j);
      if (touch)
        largest = std::max(largest, NormalFace(a).GetAngleTo(NormalFace(b)));
    }
  return largest;
}
}  // namespace

TEST(XtrudeCreaseRings, RingsOverACreaseBendNoFurtherThanItsFaces)
{
  const struct
  {
    const char* name;
    std::function<std::unique_ptr<TestMesh>()> make;
    double length;
    bool flat;  // flat faces: the rings continue them exactly, so they bend as the input does
  } cases[] = {{"half cone", MakeHalfCone, 0.06, false}, {"folded sheet", MakeFoldedSheet, 0.2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = c.make();
    MoxListPtrMoxSobFace* faces = nullptr;
    mesh->mesh.GetFaces(faces);
    const std::set<MoxSobFace*> input(faces->begin(), faces->end());
    const double inputBend = LargestBend(input, true);
    std::set<MoxSobFace*> rings;
    double firstBend = 0.0;
    for (int ring = 1; ring <= 5; ++ring) {
      SCOPED_TRACE("ring " + std::to_string(ring));
      const std::vector<MoxListPtrMoxSobEdge> loops = BoundaryLoops(mesh->mesh);
      ASSERT_EQ(loops.size(), 1u);
      std::unique_ptr<MoxSmoXtrudeNEdgesOperator> op(MoxSmoCreateXtrudeNEdgesOperator(&mesh->mesh, nullptr));
      ASSERT_NE(op, nullptr);
      op->SetEdges(loops[0]);
      op->SetLength(c.length);
      op->SetRegularFlag(0);
      ASSERT_EQ(op->Run(), 0);
      MoxListPtrMoxSobFace created;
      op->GetCreatedFaces(created);
      rings.insert(created.begin(), created.end());
      ASSERT_EQ(mesh->Integrity(), "");
      // The bend between neighbouring quads of this ring: below a right angle, and no larger than
      // the first ring's (it used to grow by about two degrees a ring and fold at the third).
      const double bend = LargestBend(std::set<MoxSobFace*>(created.begin(), created.end()), false);
      if (ring == 1)
        firstBend = bend;
      EXPECT_LT(bend, 0.5 * MoxPI);
      EXPECT_LE(bend, firstBend + MoxPI / 360.0);
      if (c.flat) {
        EXPECT_NEAR(LargestBend(rings, false), inputBend, 1e-9);  // the crease itself, no more
      }
    }
  }
}
