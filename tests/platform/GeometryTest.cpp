// Geometry: angles, planes and projection, the symmetric eigen solver, face normals.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "MeshFixtures.h"

TEST(MoxMathVector, AngleIsInRadiansAndNaNForZero)
{
  const MoxMathVector x(1, 0, 0), y(0, 2, 0), zero;
  EXPECT_DOUBLE_EQ(x.GetAngleTo(y), MoxPI / 2);
  EXPECT_DOUBLE_EQ(x.GetAngleTo(x * -3.0), MoxPI);
  EXPECT_DOUBLE_EQ(x.GetAngleTo(x), 0.0);
  EXPECT_TRUE(std::isnan(x.GetAngleTo(zero)));
  MoxMathVector copy = zero;
  EXPECT_EQ(copy.Normalize(), 0);
  EXPECT_EQ(copy.SquareNorm(), 0.0);
}

TEST(MoxMathPlane, ProjectionAndConstruction)
{
  const MoxMathPlane plane(MoxMathPoint(0, 0, 5), MoxMathVector(0, 0, 2));
  EXPECT_DOUBLE_EQ(plane.GetNormal().z, 1.0);
  const MoxMathPoint projected = plane.Project(MoxMathPoint(1, 2, -3));
  EXPECT_DOUBLE_EQ(projected.x, 1.0);
  EXPECT_DOUBLE_EQ(projected.y, 2.0);
  EXPECT_DOUBLE_EQ(projected.z, 5.0);
  const MoxMathPlane through(MoxMathPoint(0, 0, 0), MoxMathPoint(1, 0, 0), MoxMathPoint(0, 1, 0));
  EXPECT_DOUBLE_EQ(through.GetNormal().z, 1.0);
  // Three points in line: no normal, and projecting leaves points where they are.
  const MoxMathPlane line(MoxMathPoint(0, 0, 0), MoxMathPoint(1, 1, 1), MoxMathPoint(2, 2, 2));
  EXPECT_EQ(line.GetNormal().SquareNorm(), 0.0);
  EXPECT_DOUBLE_EQ(line.Project(MoxMathPoint(3, 4, 5)).y, 4.0);
}

TEST(MoxMathNxNFullSymMatrix, EigenValuesBelongToTheirColumns)
{
  // Packed lower triangle of [[2,1,0],[1,2,0],[0,0,5]] times 2.
  const double packed[6] = {2, 1, 2, 0, 0, 5};
  MoxMathNxNFullSymMatrix matrix(3, packed);
  matrix *= 2.0;
  MoxMathNxNMatrix vectors(3);
  double values[3];
  ASSERT_EQ(matrix.EvalEigenVal(vectors, values, MoxGetDefaultTolerance().GetEpsilon(), 0), 0);
  EXPECT_NEAR(values[0], 2.0, 1e-12);
  EXPECT_NEAR(values[1], 6.0, 1e-12);
  EXPECT_NEAR(values[2], 10.0, 1e-12);
  // A v = lambda v for each column.
  const double full[3][3] = {{4, 2, 0}, {2, 4, 0}, {0, 0, 10}};
  for (int j = 0; j < 3; ++j)
    for (int row = 0; row < 3; ++row) {
      double product = 0.0;
      for (int k = 0; k < 3; ++k)
        product += full[row][k] * vectors.GetCoef(k, j);
      EXPECT_NEAR(product, values[j] * vectors.GetCoef(row, j), 1e-12);
    }
}

TEST(NormalFace, NewellNormalAndDegenerateFaces)
{
  auto grid = MakeCurvedGrid(2, 2, 0.5, 0.0);
  MoxListPtrMoxSobFace* faces = nullptr;
  grid->mesh.GetFaces(faces);
  const MoxMathVector normal = NormalFace((*faces)[1]);
  EXPECT_DOUBLE_EQ(normal.z, 1.0);
  EXPECT_EQ(NormalFace(nullptr).SquareNorm(), 0.0);
  TestMesh flat;
  flat.AddVertex(0, 0, 0);
  flat.AddVertex(1, 0, 0);
  flat.AddVertex(2, 0, 0);
  MoxSobFace* sliver = flat.AddFace({0, 1, 2});
  EXPECT_EQ(NormalFace(sliver).SquareNorm(), 0.0);
}

TEST(Services, DebugStreamGoesToItsSinkAndTimersCount)
{
  {
    DebugCapture capture;
    MoxLnoOutput::GetOut() << " Time  = " << 1.5 << " " << 7 << "\n";
    EXPECT_EQ(capture.Text(), " Time  = 1.5 7\n");
  }
  std::ostream* previous = MoxLnoOutput::SetSink(nullptr);
  MoxLnoOutput::GetOut() << "silenced" << "\n";
  MoxLnoOutput::SetSink(previous);

  // A timer counts the wall-clock time since its reset and the processor time used meanwhile;
  // a reset restarts it; each new timer has a handle of its own.
  MoxStartLibServices();
  const int handle = MoxResetTimes(-1);
  const int other = MoxResetTimes(-1);
  EXPECT_NE(other, handle);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const std::clock_t cpuStart = std::clock();
  volatile double sink = 0.0;
  while (std::clock() - cpuStart < CLOCKS_PER_SEC / 50)  // 20 ms of processor time
    sink = sink + 1.0;
  int elapsed = -1, processor = -1;
  MoxGetTimes(handle, elapsed, processor);
  EXPECT_GE(elapsed, 30 + 19);
  EXPECT_GE(processor, 19);
  EXPECT_LE(processor, elapsed + 1);  // one thread cannot use more processor time than passed
  MoxResetTimes(handle);
  int restarted = -1, restartedProcessor = -1;
  MoxGetTimes(handle, restarted, restartedProcessor);
  EXPECT_LT(restarted, elapsed);
  int untouched = -1, untouchedProcessor = -1;
  MoxGetTimes(other, untouched, untouchedProcessor);
  EXPECT_GE(untouched, 30 + 19);  // the reset of the first timer leaves the second running
}
