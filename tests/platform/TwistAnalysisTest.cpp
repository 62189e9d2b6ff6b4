// Twist analysis: which faces of a set are folded, flipped, flat or far too sharply curved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CompanionTestSupport.h"

namespace
{
struct Options
{
  MoxListPtrMoxSobFace* faces = nullptr;  // null: every face
  int maxCorners = 4;
  double ratio = 0.0;  // 0: no automatic curvature threshold
  int minCount = 2;
};

MoxListPtrMoxSobFace Twisted(MoxSobMesh& iMesh, const Options& iOptions = Options())
{
  MoxSmoTwistAnalysis analysis(MoxGetDefaultTolerance(), &iMesh, iOptions.maxCorners);
  analysis.SetProceedOnlyThoseFaces(iOptions.faces);
  if (iOptions.ratio > 0.0)
    analysis.SetAutoCurvatureThreshold(iOptions.ratio, iOptions.minCount);
  EXPECT_EQ(analysis.Run(), 0);
  MoxListPtrMoxSobFace twisted;
  analysis.GetTwistedFaces(twisted);
  return twisted;
}

// One face over the given corners.
std::unique_ptr<TestMesh> MakeFace(const std::vector<MoxMathVector>& iCorners)
{
  std::unique_ptr<TestMesh> m(new TestMesh());
  std::vector<int> corners;
  for (const MoxMathVector& p : iCorners) {
    corners.push_back(static_cast<int>(m->vertices.size()));
    m->AddVertex(p.x, p.y, p.z);
  }
  m->AddFace(corners);
  return m;
}

// The unit square with corner D turned about the diagonal AC by iDegrees out of the plane.
std::vector<MoxMathVector> FoldedSquare(double iDegrees)
{
  const double a = iDegrees * MoxPI / 180.0;
  const MoxMathVector middle(0.5, 0.5, 0.0), u(-0.5, 0.5, 0.0), w(0.0, 0.0, std::sqrt(0.5));
  return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, middle + u * std::cos(a) + w * std::sin(a)};
}

}  // namespace

// Single faces judged on their own shape.
TEST(TwistAnalysis, FaceShapes)
{
  struct Case
  {
    const char* name;
    std::vector<MoxMathVector> corners;
    bool twisted;
  };
  const Case cases[] = {
    {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false},
    {"bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, true},
    {"flat dart (not convex, not folded)", {{0, 0, 0}, {2, 0, 0}, {0.5, 0.5, 0}, {0, 2, 0}}, false},
    {"folded 45 degrees across a diagonal", FoldedSquare(45.0), false},
    {"folded 135 degrees across a diagonal", FoldedSquare(135.0), true},
    {"corners on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, true},
    {"sliver triangle thinner than the tolerance", {{0, 0, 0}, {1, 0, 0}, {0.5, 1e-8, 0}}, true},
    {"thin but real triangle", {{0, 0, 0}, {1, 0, 0}, {0.5, 1e-3, 0}}, false},
    {"coincident corners", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = MakeFace(c.corners);
    EXPECT_EQ(Twisted(m->mesh).Size(), c.twisted ? 1 : 0);
  }
}

// A strip with a Z fold: the folded-back middle face points away from both neighbours; the faces
// beside it keep one neighbour facing their way and are not reported.
TEST(TwistAnalysis, FaceFlippedAgainstItsNeighboursIsReported)
{
  TestMesh strip;
  const double columns[][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 0.2}, {2, 0.4}, {3, 0.4}};
  for (int row = 0; row <= 1; ++row)
    for (const auto& c : columns)
      strip.AddVertex(c[0], row, c[1]);
  std::vector<MoxSobFace*> faces;
  for (int k = 0; k < 5; ++k)
    faces.push_back(strip.AddFace({k, k + 1, k + 7, k + 6}));
  ASSERT_EQ(strip.Integrity(), "");
  const MoxListPtrMoxSobFace twisted = Twisted(strip.mesh);
  ASSERT_EQ(twisted.Size(), 1);
  EXPECT_EQ(twisted[1], faces[2]);
}

// A strip that runs forward six faces, back over itself in a run of k faces (each facing the
// next, every one facing away from the forward faces it meets) and forward again six faces. A
// short run is folded back as a whole, though each of its faces has a neighbour facing its way;
// a long one is a fold the test of small groups leaves alone, and so is a short run against
// short forward runs (which of them is folded back is not to be told).
TEST(TwistAnalysis, SmallGroupsFoldedBackTogetherAreReported)
{
  struct Case
  {
    int forward, back, reported;
  };
  for (const Case& c : {Case{6, 2, 2}, Case{6, 3, 3}, Case{6, 4, 4}, Case{6, 5, 0}, Case{2, 2, 0}}) {
    const int k = c.back;
    std::vector<std::pair<double, double>> profile;
    for (int i = 0; i <= c.forward; ++i)
      profile.push_back({i * 2.0 / c.forward, 0.0});
    for (int j = 1; j <= k; ++j)
      profile.push_back({2.0 - static_cast<double>(j) / k, 0.4 * j / k});
    for (int i = 0; i < c.forward; ++i)
      profile.push_back({2.0 + i * 2.0 / c.forward, 0.6});
    TestMesh strip;
    const int width = static_cast<int>(profile.size());
    for (int row = 0; row <= 1; ++row)
      for (const auto& p : profile)
        strip.AddVertex(p.first, row, p.second);
    std::vector<MoxSobFace*> faces;
    for (int f = 0; f + 1 < width; ++f)
      faces.push_back(strip.AddFace({f, f + 1, f + width + 1, f + width}));
    ASSERT_EQ(strip.Integrity(), "") << k;
    const MoxListPtrMoxSobFace twisted = Twisted(strip.mesh);
    ASSERT_EQ(twisted.Size(), c.reported) << "run of " << k << " between runs of " << c.forward;
    const auto run = faces.begin() + c.forward;
    for (int i = 1; i <= twisted.Size(); ++i)
      EXPECT_NE(std::find(run, run + k, twisted[i]), run + k) << "run of " << k << ": a face outside it reported";
  }
}

TEST(TwistAnalysis, SmoothCurvedGridReportsNothing)
{
  auto grid = MakeCurvedGrid(8, 8, 0.25, 0.5);
  MoxSmoTwistAnalysis analysis(MoxGetDefaultTolerance(), &grid->mesh, 4);
  analysis.SetProceedOnlyThoseFaces(nullptr);
  analysis.SetRecordMaxCurvature();
  analysis.SetAutoCurvatureThreshold(1000.0, 2);
  ASSERT_EQ(analysis.Run(), 0);
  MoxListPtrMoxSobFace twisted;
  analysis.GetTwistedFaces(twisted);
  EXPECT_EQ(twisted.Size(), 0);
  EXPECT_GT(analysis.GetMaxCurvature(), 0.0);
}

// Only the faces handed over are judged and reported, once each and in their order; deleted
// faces in the set are passed over, and faces with more corners than the limit are not judged.
TEST(TwistAnalysis, OnlyTheGivenSetIsAnalysed)
{
  TestMesh m;
  // A square and, beside it, a bow tie sharing the edge 1-2.
  for (const auto& p : {MoxMathVector(0, 0, 0), MoxMathVector(1, 0, 0), MoxMathVector(1, 1, 0),
                        MoxMathVector(0, 1, 0), MoxMathVector(2, 1, 0), MoxMathVector(2, 0, 0)})
    m.AddVertex(p.x, p.y, p.z);
  MoxSobFace* square = m.AddFace({0, 1, 2, 3});
  MoxSobFace* bowTie = m.AddFace({1, 4, 5, 2});
  ASSERT_EQ(m.Integrity(), "");

  MoxListPtrMoxSobFace onlySquare;
  onlySquare.Append(square);
  Options options;
  options.faces = &onlySquare;
  EXPECT_EQ(Twisted(m.mesh, options).Size(), 0);

  MoxListPtrMoxSobFace twice;
  twice.Append(bowTie);
  twice.Append(square);
  twice.Append(bowTie);
  options.faces = &twice;
  MoxListPtrMoxSobFace found = Twisted(m.mesh, options);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found[1], bowTie);

  EXPECT_EQ(Twisted(m.mesh).Size(), 1);  // no set: every face

  options.maxCorners = 3;
  EXPECT_EQ(Twisted(m.mesh, options).Size(), 0);

  MoxSobFace* doomed = bowTie;
  m.mesh.DeleteFace(doomed);
  options.maxCorners = 4;
  EXPECT_EQ(Twisted(m.mesh, options).Size(), 0);
}

TEST(TwistAnalysis, LargerFacesFoldingOverThemselves)
{
  // A pentagon whose fifth corner is pulled across to the far side.
  const std::vector<MoxMathVector> folded = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {3, 1, 0}};
  const std::vector<MoxMathVector> convex = {{0, 0, 0}, {2, 0, 0}, {2.5, 1, 0}, {1, 2, 0}, {-0.5, 1, 0}};
  Options five;
  five.maxCorners = 5;
  EXPECT_EQ(Twisted(MakeFace(folded)->mesh, five).Size(), 1);
  EXPECT_EQ(Twisted(MakeFace(convex)->mesh, five).Size(), 0);
  EXPECT_EQ(Twisted(MakeFace(folded)->mesh).Size(), 0);  // more corners than analysed
}

// The automatic threshold reports the faces at a sharp spike on a gently curved grid when their
// curvature is more than ratio times the median; a mostly flat grid gives no scale (median 0)
// and reports nothing for curvature.
TEST(TwistAnalysis, AutomaticCurvatureThreshold)
{
  auto gentle = [](int i, int j) { return 0.05 * std::sin(0.5 * i) * std::cos(0.5 * j); };
  auto spiked = [&](int i, int j) { return gentle(i, j) + (i == 4 && j == 4 ? 0.5 : 0.0); };
  auto flatSpiked = [](int i, int j) { return i == 4 && j == 4 ? 0.5 : 0.0; };
  struct Case
  {
    const char* name;
    std::function<double(int, int)> height;
    double ratio;
    int minCount;
    int expected;
  };
  const Case cases[] = {
    {"spike, ratio 10", spiked, 10.0, 2, 12},
    {"spike, ratio 1000", spiked, 1000.0, 2, 0},
    {"spike, set smaller than the minimum count", spiked, 10.0, 65, 0},
    {"no spike, ratio 10", gentle, 10.0, 2, 0},
    {"spike on a flat grid", flatSpiked, 10.0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto grid = MakeHeightGrid(8, 0.25, c.height);
    Options options;
    options.ratio = c.ratio;
    options.minCount = c.minCount;
    const MoxListPtrMoxSobFace twisted = Twisted(grid->mesh, options);
    EXPECT_EQ(twisted.Size(), c.expected);
    // The four faces at the spike vertex (4, 4) and their eight edge neighbours, whose sharpest
    // bend is towards them: cells 2 to 5 in each direction.
    for (MoxSobFace* face : twisted)
      for (int i = 1; i <= face->GetNbVertices(); ++i)
        for (int axis = 0; axis < 2; ++axis) {
          EXPECT_GE(face->GetVertex(i)->GetCoords()[axis], 0.5);
          EXPECT_LE(face->GetVertex(i)->GetCoords()[axis], 1.5);
        }
  }
}
