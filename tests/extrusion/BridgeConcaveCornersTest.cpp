// The corner bridging pass on flat patches: which corners get a triangle, the advance after a
// triangle, the loop that replaces the chain, and the failure paths.
#include <gtest/gtest.h>

#include "ExtrusionTestSupport.h"

namespace {

// Free-boundary edge of iMesh running from iFrom to iTo (in its own orientation), or null.
MoxSobEdge* BoundaryEdge(TestMesh& iMesh, int iFrom, int iTo)
{
  MoxSobEdge* edge = iMesh.FindEdge(iMesh.vertices[iFrom], iMesh.vertices[iTo]);
  if (edge == nullptr || edge->GetSharpness() != MoxSobFreeBoundarySharpness ||
      edge->GetStartVertex(nullptr) != iMesh.vertices[iFrom])
    return nullptr;
  return edge;
}

// A row of five unit squares with one more square on each end of it, on top: a notch three wide.
// Going round the loop the notch has a concave corner at (4, 1), two straight-through vertices
// (3, 1) and (2, 1), then a concave corner at (1, 1). With iDip the vertex (2, 1) is lowered so
// that the loop turns by a few degrees there, too little to bridge.
std::unique_ptr<TestMesh> MakeNotch(double iDip)
{
  std::unique_ptr<TestMesh> notch(new TestMesh());
  for (int i = 0; i <= 5; ++i)  // 0..5
    notch->AddVertex(i, 0, 0);
  for (int i = 0; i <= 5; ++i)  // 6..11
    notch->AddVertex(i, i == 2 ? 1.0 - iDip : 1.0, 0);
  notch->AddVertex(0, 2, 0);  // 12
  notch->AddVertex(1, 2, 0);  // 13
  notch->AddVertex(4, 2, 0);  // 14
  notch->AddVertex(5, 2, 0);  // 15
  for (int i = 0; i < 5; ++i)
    notch->AddFace({i, i + 1, i + 7, i + 6});
  notch->AddFace({6, 7, 13, 12});
  notch->AddFace({10, 11, 15, 14});
  return notch;
}

// Whether iFace has the corners iCorners of iMesh.
bool HasCorners(TestMesh& iMesh, MoxSobFace* iFace, std::initializer_list<int> iCorners)
{
  if (iFace->GetNbEdges() != static_cast<int>(iCorners.size()))
    return false;
  for (int corner : iCorners)
    if (iFace->GetVertexPosition(iMesh.vertices[corner]) == 0)
      return false;
  return true;
}

TEST(BridgeConcaveCorners, LShapeGetsOneTriangleOverItsInnerCorner)
{
  auto shape = MakeLShape();
  TestOperator op(*shape);
  // Traced from (0, 0) the inner corner (1, 1) lies between edges 4 and 5.
  MoxListPtrMoxSobEdge chain = LoopFrom(op, BoundaryEdge(*shape, 0, 1));
  ASSERT_EQ(chain.Size(), 8);
  unsigned char done = 1;

  EXPECT_EQ(op.BridgeConcaveCorners(chain, done), MoxSobDiagOk);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(op._BridgeFaces.Size(), 1);
  MoxSobFace* triangle = op._BridgeFaces[1];
  EXPECT_TRUE(HasCorners(*shape, triangle, {5, 4, 7}));  // (2, 1), (1, 1), (1, 2)
  EXPECT_EQ(op.edgesAsked, 1);

  // The chain is now the loop traced from the new edge, which joins (2, 1) and (1, 2).
  ASSERT_EQ(chain.Size(), 7);
  MoxSobEdge* bridge = chain[1];
  EXPECT_EQ(bridge->GetFirstFace(), triangle);
  EXPECT_EQ(bridge->GetSharpness(), MoxSobFreeBoundarySharpness);
  EXPECT_EQ(bridge->GetStartVertex(nullptr), shape->vertices[5]);
  EXPECT_EQ(bridge->GetEndVertex(nullptr), shape->vertices[7]);
  for (int i = 1; i <= chain.Size(); ++i)
    EXPECT_EQ(chain[i]->GetEndVertex(nullptr), chain[i % chain.Size() + 1]->GetStartVertex(nullptr));
  EXPECT_EQ(shape->Integrity(), "");

  // The next pass finds nothing more to bridge.
  EXPECT_EQ(op.BridgeConcaveCorners(chain, done), MoxSobDiagOk);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(op._BridgeFaces.Size(), 1);
  EXPECT_EQ(chain.Size(), 7);
}

TEST(BridgeConcaveCorners, NeighbourWithManyCornersIsProjectedWhole)
{
  // The L shape with its first square given 20 more corners along its bottom edge: the square
  // is a neighbour of the inner corner and is larger than the fixed outline buffer.
  std::unique_ptr<TestMesh> shape = MakeLShape(20);
  TestOperator op(*shape);
  MoxListPtrMoxSobEdge chain = LoopFrom(op, BoundaryEdge(*shape, 0, 8));
  ASSERT_EQ(chain.Size(), 28);
  unsigned char done = 1;
  EXPECT_EQ(op.BridgeConcaveCorners(chain, done), MoxSobDiagOk);
  ASSERT_EQ(op._BridgeFaces.Size(), 1);
  EXPECT_TRUE(HasCorners(*shape, op._BridgeFaces[1], {5, 4, 7}));
  EXPECT_EQ(shape->Integrity(), "");
}

TEST(BridgeConcaveCorners, CornerBetweenLastAndFirstEdgeIsNeverBridged)
{
  auto shape = MakeLShape();
  TestOperator op(*shape);
  // Traced from the edge leaving the inner corner (1, 1) upwards.
  MoxListPtrMoxSobEdge chain = LoopFrom(op, BoundaryEdge(*shape, 4, 7));
  ASSERT_EQ(chain.Size(), 8);
  MoxSobEdge* first = chain[1];
  unsigned char done = 0;
  EXPECT_EQ(op.BridgeConcaveCorners(chain, done), MoxSobDiagOk);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(op._BridgeFaces.Size(), 0);
  EXPECT_EQ(op.edgesAsked, 0);
  EXPECT_EQ(chain.Size(), 8);
  EXPECT_EQ(chain[1], first);
}

TEST(BridgeConcaveCorners, AdvanceAfterATriangle)
{
  struct Case
  {
    const char* name;
    double dip;
    int triangles;
  };
  // After the triangle at (4, 1) the walk moves on by two pairs. The pair at the straight vertex
  // (2, 1) is skipped by the collinearity test and keeps the advance, so the concave corner at
  // (1, 1) is passed over; when (2, 1) is a slight bend instead, the failed turn test brings the
  // advance back to one and (1, 1) is bridged as well.
  const Case cases[] = {{"straight vertex keeps the advance", 0.0, 1},
                        {"too slight a turn resets the advance", 0.03, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto notch = MakeNotch(c.dip);
    TestOperator op(*notch);
    MoxListPtrMoxSobEdge chain = LoopFrom(op, BoundaryEdge(*notch, 0, 1));
    ASSERT_EQ(chain.Size(), 16);
    unsigned char done = 1;
    EXPECT_EQ(op.BridgeConcaveCorners(chain, done), MoxSobDiagOk);
    EXPECT_EQ(done, 0);
    ASSERT_EQ(op._BridgeFaces.Size(), c.triangles);
    EXPECT_TRUE(HasCorners(*notch, op._BridgeFaces[1], {14, 10, 9}));  // (4, 2), (4, 1), (3, 1)
    if (c.triangles == 2) {
      EXPECT_TRUE(HasCorners(*notch, op._BridgeFaces[2], {8, 7, 13}));  // (2, 1), (1, 1), (1, 2)
    }
    EXPECT_EQ(op.edgesAsked, c.triangles);
    EXPECT_EQ(chain.Size(), 16 - c.triangles);
    EXPECT_EQ(notch->Integrity(), "");
  }
}

TEST(BridgeConcaveCorners, UntraceableNewLoopKeepsChainAndFilesNothing)
{
  // The first triangle is refused, so the first new edge bounds no face and cannot be traced;
  // the second triangle is still made.
  auto notch = MakeNotch(0.03);
  TestOperator op(*notch);
  op.failFaceAt = 1;
  MoxListPtrMoxSobEdge chain = LoopFrom(op, BoundaryEdge(*notch, 0, 1));
  const MoxListPtrMoxSobEdge before(chain);
  const int edges = notch->mesh.GetNbEdges();
  unsigned char done = 1;

  EXPECT_NE(op.BridgeConcaveCorners(chain, done), MoxSobDiagOk);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(op.facesAsked, 2);
  EXPECT_EQ(notch->mesh.GetNbFaces(), 8);
  EXPECT_EQ(op._BridgeFaces.Size(), 0);
  ASSERT_EQ(chain.Size(), before.Size());
  for (int i = 1; i <= chain.Size(); ++i)
    EXPECT_EQ(chain[i], before[i]);
  EXPECT_EQ(notch->mesh.GetNbEdges(), edges + 2);  // not updated: the faceless edge is still there
}

TEST(BridgeConcaveCorners, NothingToExamine)
{
  auto shape = MakeLShape();
  TestOperator op(*shape);
  unsigned char done = 1;
  MoxListPtrMoxSobEdge single;
  single.Append(FirstFreeEdge(shape->mesh));
  EXPECT_EQ(op.BridgeConcaveCorners(single, done), MoxSobDiagOk);
  EXPECT_EQ(done, 1);

  op._Mesh = nullptr;
  MoxListPtrMoxSobEdge chain = LoopFrom(op, FirstFreeEdge(shape->mesh));
  EXPECT_EQ(op.BridgeConcaveCorners(chain, done), MoxSobDiagOk);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(op._BridgeFaces.Size(), 0);
}

}  // namespace
