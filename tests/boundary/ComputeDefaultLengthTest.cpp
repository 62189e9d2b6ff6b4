// Default extrapolation length: half the largest centroid distance of the loop of smallest
// perimeter, the first of equal loops, and every silent way of leaving the length alone.
#include <gtest/gtest.h>

#include <cmath>

#include "BoundaryTestSupport.h"

namespace
{
const double kUnset = 0.0005;

// Adds a separate quad loop over four new corners, counter-clockwise.
void AddRectangle(TestMesh& ioMesh, double iX0, double iY0, double iX1, double iY1)
{
  const int first = static_cast<int>(ioMesh.vertices.size());
  ioMesh.AddVertex(iX0, iY0, 0);
  ioMesh.AddVertex(iX1, iY0, 0);
  ioMesh.AddVertex(iX1, iY1, 0);
  ioMesh.AddVertex(iX0, iY1, 0);
  ioMesh.AddFace({first, first + 1, first + 2, first + 3});
}

double DefaultLength(MoxSobMesh* iMesh)
{
  BoundedTracer op(iMesh, 100);
  op._Length = kUnset;
  op.ComputeDefaultLength();
  return op._Length;
}
}  // namespace

TEST(ComputeDefaultLength, SmallestLoopDecidesAndTheFirstOfEqualLoops)
{
  const double squareOfSide2 = 0.5 * std::sqrt(2.0);
  const double rectangle3By1 = 0.5 * std::sqrt(1.5 * 1.5 + 0.5 * 0.5);  // perimeter 8 too
  struct Case
  {
    const char* what;
    std::vector<std::vector<double>> loops;  // rectangles x0, y0, x1, y1, in creation order
    double length;
  };
  const Case cases[] = {
    {"one square of side 2", {{-1, -1, 1, 1}}, squareOfSide2},
    {"side 2 then side 4", {{-1, -1, 1, 1}, {10, 10, 14, 14}}, squareOfSide2},
    {"side 4 then side 2", {{10, 10, 14, 14}, {-1, -1, 1, 1}}, squareOfSide2},
    {"equal perimeters, square first", {{-1, -1, 1, 1}, {10, 0, 13, 1}}, squareOfSide2},
    {"equal perimeters, rectangle first", {{10, 0, 13, 1}, {-1, -1, 1, 1}}, rectangle3By1},
  };
  for (const Case& c : cases) {
    TestMesh m;
    for (const auto& r : c.loops)
      AddRectangle(m, r[0], r[1], r[2], r[3]);
    EXPECT_NEAR(DefaultLength(&m.mesh), c.length, 1e-12) << c.what;
  }
}

TEST(ComputeDefaultLength, LeavesTheLengthAloneWhenItCannotMeasure)
{
  EXPECT_EQ(DefaultLength(nullptr), kUnset) << "no mesh";
  EXPECT_EQ(DefaultLength(&MakeCube()->mesh), kUnset) << "closed mesh";

  TestMesh point;
  for (int k = 0; k < 4; ++k)
    point.AddVertex(1, 2, 3);
  point.AddFace({0, 1, 2, 3});
  EXPECT_EQ(DefaultLength(&point.mesh), kUnset) << "loop of coincident vertices";

  // Grid 3 x 3 without its centre: after the outer loop (first edge 0-1) the search for the
  // hole meets a null at position 6, ahead of the hole's first edge 6-5.
  auto grid = MakeGridWithoutCentre();
  MoxListPtrMoxSobEdge* edges = nullptr;
  grid->mesh.GetEdges(edges);
  MoxSobEdge* hidden = (*edges)[6];
  edges->Set(6, nullptr);
  EXPECT_EQ(DefaultLength(&grid->mesh), kUnset) << "null entry after the first loop";
  edges->Set(6, hidden);
  EXPECT_NEAR(DefaultLength(&grid->mesh), 0.5 * std::sqrt(0.5), 1e-12) << "hole measured";
}

TEST(ComputeDefaultLength, EndsOnALoopThroughAPinchedVertexTwice)
{
  // The notch 9-6-5 of the pinched U is the shortest closed part; its centroid is (1.5, 4/3),
  // 2/3 below the pinch vertex (1.5, 2).
  auto u = MakePinchedU();
  EXPECT_NEAR(DefaultLength(&u->mesh), 0.5 * (2.0 / 3.0), 1e-12);
}
