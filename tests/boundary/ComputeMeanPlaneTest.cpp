// Plane fits and principal axes: the axis order and sign rule, the covariance scale and
// handedness, the plane of a flat square, and the refusals that leave outputs untouched.
#include <gtest/gtest.h>

#include <cmath>

#include "../../src/boundary/InertiaAxesOrder.h"
#include "BoundaryTestSupport.h"

// Row j of the result names the input position that ranks j-th and the sign that goes with it. In
// every row the product of the signs equals the parity of the permutation: {0, 2, 1} is one swap
// and has one minus sign, while {2, 0, 1} is an even permutation whose two minus signs cancel.
// Reordered axes multiplied by these signs therefore keep their determinant.
TEST(InertiaAxesOrder, SortsByAbsoluteValueWithHandednessSigns)
{
  struct Case
  {
    double values[3];
    int index[3];
    int sign[3];
  };
  const Case cases[] = {
    {{3, 2, 1}, {0, 1, 2}, {1, 1, 1}},
    {{3, 1, 2}, {0, 2, 1}, {1, 1, -1}},
    {{2, 1, 3}, {2, 0, 1}, {1, -1, -1}},
    {{2, 3, 1}, {1, 0, 2}, {1, -1, 1}},
    {{1, 3, 2}, {1, 2, 0}, {1, 1, 1}},
    {{1, 2, 3}, {2, 1, 0}, {1, -1, 1}},
    // Ties keep the lower index first.
    {{2, 1, 2}, {0, 2, 1}, {1, 1, -1}},
    {{1, 1, 1}, {0, 1, 2}, {1, 1, 1}},
    {{1, 2, 2}, {1, 2, 0}, {1, 1, 1}},
    {{2, 2, 1}, {0, 1, 2}, {1, 1, 1}},
    // Absolute values decide, not signed ones.
    {{-1, 0.5, -3}, {2, 0, 1}, {1, -1, -1}},
  };
  for (const Case& c : cases) {
    const MoxInertiaAxesOrder order = MoxOrderInertiaAxes(c.values);
    const std::string what = std::to_string(c.values[0]) + ", " + std::to_string(c.values[1]) +
                             ", " + std::to_string(c.values[2]);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(order.index[j], c.index[j]) << what;
      EXPECT_EQ(order.sign[j], c.sign[j]) << what;
    }
  }
}

namespace
{
// Expands along the first three values. For orthonormal axes the result is +1 or -1, and its sign
// is the handedness; storing axes as rows or as columns gives the same value.
double Determinant(const double iAxes[9])
{
  return iAxes[0] * (iAxes[4] * iAxes[8] - iAxes[5] * iAxes[7]) -
         iAxes[1] * (iAxes[3] * iAxes[8] - iAxes[5] * iAxes[6]) +
         iAxes[2] * (iAxes[3] * iAxes[7] - iAxes[4] * iAxes[6]);
}
}  // namespace

TEST(ComputeInertiaAxes, CovarianceOverNOrderedAxesKeepHandedness)
{
  BoundedTracer op(nullptr);
  // Spread 2 along x, 0.5 along y, none along z (covariance divided by n = 4).
  const double points[] = {2, 0, 1, -2, 0, 1, 0, 1, 1, 0, -1, 1};
  double centroid[3], values[3], axes[9];
  ASSERT_TRUE(op.ComputeInertiaAxes(4, points, centroid, values, axes));
  EXPECT_NEAR(centroid[0], 0.0, 1e-12);
  EXPECT_NEAR(centroid[1], 0.0, 1e-12);
  EXPECT_NEAR(centroid[2], 1.0, 1e-12);
  EXPECT_NEAR(values[0], 2.0, 1e-12);
  EXPECT_NEAR(values[1], 0.5, 1e-12);
  EXPECT_NEAR(values[2], 0.0, 1e-12);
  // An eigenvector is defined only up to its sign, so the direction is compared without it. Axis j
  // starts at axes[3 * j], which puts the dominant components at 0, 4 and 8.
  EXPECT_NEAR(std::fabs(axes[0]), 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(axes[4]), 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(axes[8]), 1.0, 1e-12);

  // The axes have the handedness of the solver's eigenvector matrix.
  const double packed[6] = {2.0, 0.0, 0.5, 0.0, 0.0, 0.0};
  // The packed form holds the diagonal at positions 0, 2 and 5, hence 2.0, 0.5 and 0.0 there.
  MoxMathNxNFullSymMatrix covariance(3, packed);
  MoxMathNxNMatrix vectors(3);
  double solverValues[3];
  ASSERT_EQ(covariance.EvalEigenVal(vectors, solverValues, 1e-6, 0), 0);
  double solverAxes[9];
  // The solver's eigenvectors are columns; each is copied to a run of three values, the layout of
  // axes.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      solverAxes[3 * c + r] = vectors.GetCoef(r, c);
  EXPECT_NEAR(Determinant(axes), Determinant(solverAxes), 1e-12);
}

TEST(ComputeInertiaAxes, RefusesEmptyInputWithoutWriting)
{
  BoundedTracer op(nullptr);
  const double points[] = {1, 2, 3};
  // The initializer sets only axes[0] to 7 and the rest to zero, so axes[0] is the one entry
  // checked below.
  double centroid[3] = {7, 7, 7}, values[3] = {7, 7, 7}, axes[9] = {7};
  EXPECT_FALSE(op.ComputeInertiaAxes(0, points, centroid, values, axes));
  EXPECT_FALSE(op.ComputeInertiaAxes(-1, points, centroid, values, axes));
  EXPECT_FALSE(op.ComputeInertiaAxes(1, nullptr, centroid, values, axes));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(centroid[k], 7.0);
    EXPECT_EQ(values[k], 7.0);
  }
  EXPECT_EQ(axes[0], 7.0);
}

TEST(ComputeMeanPlane, SquareAtHeightFiveHasAnExactlyVerticalNormal)
{
  TestMesh m;
  m.AddVertex(0, 0, 5);
  m.AddVertex(2, 0, 5);
  m.AddVertex(2, 2, 5);
  m.AddVertex(0, 2, 5);
  BoundedTracer op(&m.mesh);
  MoxListPtrMoxSobVertex plain;
  MoxListPtrMoxSobVertex withNulls;
  withNulls.Append(nullptr);
  for (MoxSobVertex* v : m.vertices) {
    plain.Append(v);
    withNulls.Append(v);
    withNulls.Append(nullptr);
  }
  // The nulls must not count as points: dividing the coordinate sums by all 9 entries instead of
  // the 4 vertices would move the origin away from (1, 1, 5).
  for (MoxListPtrMoxSobVertex* list : {&plain, &withNulls}) {
    MoxMathPlane plane;
    ASSERT_EQ(op.ComputeMeanPlane(*list, plane), MoxSobDiagOk);
    EXPECT_NEAR(plane.GetOrigin().x, 1.0, 1e-12);
    EXPECT_NEAR(plane.GetOrigin().y, 1.0, 1e-12);
    EXPECT_NEAR(plane.GetOrigin().z, 5.0, 1e-12);
    // These comparisons are exact, unlike those of the origin; only the direction of the normal,
    // up or down, is left open.
    EXPECT_EQ(plane.GetNormal().x, 0.0);
    EXPECT_EQ(plane.GetNormal().y, 0.0);
    EXPECT_EQ(std::fabs(plane.GetNormal().z), 1.0);
  }
}

// A list holding only nulls must be refused like an empty one. Each pass starts from a fresh copy
// of the plane, so a write in the first cannot affect the second.
TEST(ComputeMeanPlane, NoVertexLeavesThePlaneAlone)
{
  BoundedTracer op(nullptr);
  const MoxMathPlane before(MoxMathPoint(1, 2, 3), MoxMathVector(1, 0, 0));
  MoxListPtrMoxSobVertex empty;
  MoxListPtrMoxSobVertex nulls;
  nulls.Append(nullptr);
  nulls.Append(nullptr);
  for (MoxListPtrMoxSobVertex* list : {&empty, &nulls}) {
    MoxMathPlane plane = before;
    EXPECT_EQ(op.ComputeMeanPlane(*list, plane), MoxSobDiagFailed);
    EXPECT_EQ(plane.GetOrigin().y, 2.0);
    EXPECT_EQ(plane.GetNormal().x, 1.0);
  }
}
