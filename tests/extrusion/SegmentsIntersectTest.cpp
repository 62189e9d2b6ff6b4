// The two crossing predicates, as tables of segment pairs and outline pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "MoxSmaMeshExtrapoleCx2.h"

namespace {

struct SegmentCase
{
  const char* name;
  MoxMathPoint a0, a1, b0, b1;
  double tol;
  int expected;
  MoxMathPoint point;  // the closest point on the first segment, when they meet
};

const double kTol = 0.001;

const SegmentCase kSegmentCases[] = {
  {"right angle at the midpoints", {0, 0, 0}, {1, 0, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, kTol, 1, {0.5, 0, 0}},
  {"oblique crossing", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, kTol, 1, {1, 1, 0}},
  {"parallel and close", {0, 0, 0}, {1, 0, 0}, {0, 0.0001, 0}, {1, 0.0001, 0}, kTol, 0, {}},
  {"collinear overlapping", {0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {2, 0, 0}, kTol, 0, {}},
  {"nearly parallel, within the bound", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 3e-5, 0}, kTol, 0, {}},
  {"skew at exactly the tolerance", {0, 0, 0}, {1, 0, 0}, {0.5, -0.5, kTol}, {0.5, 0.5, kTol}, kTol, 0, {}},
  {"skew just within the tolerance", {0, 0, 0}, {1, 0, 0}, {0.5, -0.5, 0.0009}, {0.5, 0.5, 0.0009}, kTol, 1, {0.5, 0, 0}},
  {"just beyond the end of the first", {0, 0, 0}, {1, 0, 0}, {1.0005, -1, 0}, {1.0005, 1, 0}, kTol, 1, {1.0005, 0, 0}},
  {"beyond the end's slack", {0, 0, 0}, {1, 0, 0}, {1.002, -1, 0}, {1.002, 1, 0}, kTol, 0, {}},
  {"just before the start of the first", {0, 0, 0}, {1, 0, 0}, {-0.0005, -1, 0}, {-0.0005, 1, 0}, kTol, 1, {-0.0005, 0, 0}},
  // Before a start the slack is absolute: 0.001, not 0.001 of the length.
  {"before the start of a long segment", {0, 0, 0}, {10, 0, 0}, {-0.005, -1, 0}, {-0.005, 1, 0}, kTol, 0, {}},
  {"beyond the end of a long segment", {0, 0, 0}, {10, 0, 0}, {10.005, -1, 0}, {10.005, 1, 0}, kTol, 1, {10.005, 0, 0}},
  {"just beyond the end of the second", {0, 0, 0}, {1, 0, 0}, {0.5, 0.0005, 0}, {0.5, 1, 0}, kTol, 1, {0.5, 0, 0}},
  {"zero-length first segment", {0.5, 0, 0}, {0.5, 0, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, kTol, 0, {}},
  {"zero-length second segment", {0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0}, kTol, 0, {}},
  {"far apart", {0, 0, 0}, {1, 0, 0}, {0.5, -0.5, 1}, {0.5, 0.5, 1}, kTol, 0, {}},
};

TEST(SegmentsIntersect, Table)
{
  for (const SegmentCase& c : kSegmentCases) {
    SCOPED_TRACE(c.name);
    const MoxMathPoint seg1[2] = {c.a0, c.a1};
    const MoxMathPoint seg2[2] = {c.b0, c.b1};
    const MoxMathPoint sentinel(-7, -7, -7);
    MoxMathPoint point = sentinel;
    EXPECT_EQ(MoxSmaMeshExtrapoleCx2::SegmentsIntersect(seg1, seg2, c.tol, point), c.expected);
    const MoxMathPoint& expectedPoint = c.expected ? c.point : sentinel;
    EXPECT_NEAR(point.x, expectedPoint.x, 1e-12);
    EXPECT_NEAR(point.y, expectedPoint.y, 1e-12);
    EXPECT_NEAR(point.z, expectedPoint.z, 1e-12);
  }
}

struct OutlineCase
{
  const char* name;
  std::vector<MoxMathPoint> first;
  std::vector<MoxMathPoint> second;
  bool expected;
};

std::vector<MoxMathPoint> Square(double iX, double iY, double iSide = 1.0)
{
  return {{iX, iY, 0}, {iX + iSide, iY, 0}, {iX + iSide, iY + iSide, 0}, {iX, iY + iSide, 0}};
}

TEST(PolylinesIntersect, Table)
{
  // Distances are measured in the longest edge of the two outlines, 1 here. A two-point outline
  // along the x axis meets the second outline's edge at the origin exactly; the edge's ends lie
  // at squared distance 0.01^2 + 0.03^2 == 0.001 from it (or 0.0005).
  const std::vector<MoxMathPoint> axis = {{-0.5, 0, 0}, {0.5, 0, 0}};
  const std::vector<MoxMathPoint> cornersAtBound = {{0, -0.03, 0.01}, {0, 0.03, -0.01}, {0, 0, 0.98}};
  const std::vector<MoxMathPoint> cornersInside = {{0, -0.02, 0.01}, {0, 0.02, -0.01}, {0, 0, 0.98}};
  // A triangle whose edge passes through the corner (1, 1) of the unit square.
  const std::vector<MoxMathPoint> touching = {{0.5, 1.5, 0}, {1.5, 0.5, 0}, {2, 2, 0}};
  std::vector<MoxMathPoint> octagon;
  for (int k = 0; k < 8; ++k)
    octagon.push_back({0.5 + 0.6 * std::cos(k * MoxPI / 4), 0.5 + 0.6 * std::sin(k * MoxPI / 4), 0});

  const OutlineCase cases[] = {
    {"crossing in the middle of edges", Square(0, 0), Square(0.5, 0.5), true},
    {"one inside the other", Square(0, 0, 3), Square(1, 1), false},
    {"shared edge", Square(0, 0), Square(1, 0), false},
    {"shared edge, the second folded back over the first", Square(0, 0),
     {{1, 0, 0}, {1, 1, 0}, {-0.2, 0.8, 0}, {0.5, 0.2, 0}}, true},
    {"shared edge, a corner of the second barely across it", Square(0, 0),
     {{1, 0, 0}, {1, 1, 0}, {1.5, 1.2, 0}, {0.99, 0.5, 0}}, false},
    {"shared corner only", Square(0, 0), Square(1, 1), false},
    {"meeting at squared corner distance exactly 0.001", axis, cornersAtBound, true},
    {"meeting closer to a corner", axis, cornersInside, false},
    {"near a corner of the first outline only", Square(0, 0), touching, true},
    {"near a corner of the second outline only", touching, Square(0, 0), false},
    {"second outline of eight corners", Square(0, 0), octagon, true},
    {"one-point first outline", {{0.5, 0.5, 0}}, Square(0, 0), false},
    {"one-point second outline", Square(0, 0), {{0.5, 0, 0}}, false},
  };
  // The answer does not depend on the outlines' scale: at a longest edge of 1e-9 or 1e9 units
  // the tolerances shrink and grow with the faces.
  for (const double scale : {1.0, 1.0 / 1024.0, 1e-9, 1e-6, 1e6, 1e9, 1099511627776.0}) {
    for (const OutlineCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      auto scaled = [&](const std::vector<MoxMathPoint>& iPoints) {
        std::vector<MoxMathPoint> out;
        for (const MoxMathPoint& p : iPoints)
          out.push_back({p.x * scale, p.y * scale, p.z * scale});
        return out;
      };
      const std::vector<MoxMathPoint> first = scaled(c.first);
      const std::vector<MoxMathPoint> second = scaled(c.second);
      // The bound case sits on a rounding edge; powers of two scale it exactly.
      if (std::string(c.name).find("exactly") != std::string::npos && std::log2(scale) != std::floor(std::log2(scale)))
        continue;
      EXPECT_EQ(MoxSmaMeshExtrapoleCx2::PolylinesIntersect(static_cast<int>(first.size()), first.data(),
                                                           static_cast<int>(second.size()), second.data()),
                c.expected);
    }
  }
}

// Outlines sharing an edge are answered without the segment tests when they lie on either side
// of it. Against the full test (the second outline's copies of the shared corners moved by one
// unit in the last place, so they are no longer the same points), on random pairs of a quad and
// a quad or triangle hinged on a shared edge, in a random plane: the answers agree.
TEST(PolylinesIntersect, SharedEdgeShortcutAgreesWithTheFullTest)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int crossing = 0, apart = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    // A plane through a random origin with two orthonormal directions.
    MoxMathVector e1(unit(random), unit(random), unit(random));
    MoxMathVector e2 = e1.Cross(MoxMathVector(unit(random), unit(random), unit(random)));
    if (e1.Norm() < 1e-3 || e2.Norm() < 1e-3)
      continue;
    e1.Normalize();
    e2.Normalize();
    const MoxMathPoint origin(100 * unit(random), 100 * unit(random), 100 * unit(random));
    const double scale = std::pow(10.0, 3 * unit(random));
    auto at = [&](double iU, double iV) { return origin + e1 * (scale * iU) + e2 * (scale * iV); };
    // Shared edge from (0, 0) to (1, 0); the first outline above it, the second's far corners
    // anywhere from well across to back over the first, often near the margin.
    auto height = [&]() {
      const double h = unit(random);
      return random() % 2 == 0 ? h : 0.3 * h;
    };
    const MoxMathPoint a = at(0, 0), b = at(1, 0);
    std::vector<MoxMathPoint> first = {a, b, at(1 + 0.3 * unit(random), 0.2 + std::fabs(unit(random))),
                                       at(0.3 * unit(random), 0.2 + std::fabs(unit(random)))};
    std::vector<MoxMathPoint> second = {b, a, at(0.5 * unit(random), height())};
    if (random() % 2 == 0)
      second.insert(second.begin() + 2, at(1 + 0.5 * unit(random), height()));
    std::vector<MoxMathPoint> moved = second;
    moved[0].x = std::nextafter(moved[0].x, 1e300);
    moved[1].x = std::nextafter(moved[1].x, 1e300);
    const int n = static_cast<int>(second.size());
    const bool shortcut = MoxSmaMeshExtrapoleCx2::PolylinesIntersect(4, first.data(), n, second.data());
    const bool full = MoxSmaMeshExtrapoleCx2::PolylinesIntersect(4, first.data(), n, moved.data());
    ASSERT_EQ(shortcut, full) << "trial " << trial;
    ++(full ? crossing : apart);
  }
  EXPECT_GT(crossing, 1000);
  EXPECT_GT(apart, 1000);
}

// An outline of more corners than the shortcut keeps track of (40) beside a quad on a shared
// edge: apart below the edge, crossing when folded back over it and out through its arc; the
// same answers as with the shared corners moved a unit in the last place.
TEST(PolylinesIntersect, LongOutlineBesideASharedEdge)
{
  std::vector<MoxMathPoint> first = {MoxMathPoint(0, 0, 0), MoxMathPoint(1, 0, 0)};
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 38; ++k) {
    const double angle = pi * (k + 0.5) / 38.0;
    first.push_back(MoxMathPoint(0.5 + 0.5 * std::cos(angle), 0.1 + 0.5 * std::sin(angle), 0));
  }
  const struct
  {
    double farY;
    bool crossing;
  } cases[] = {{-1.0, false}, {0.8, true}};
  for (const auto& c : cases) {
    std::vector<MoxMathPoint> second = {MoxMathPoint(1, 0, 0), MoxMathPoint(0, 0, 0), MoxMathPoint(0.2, c.farY, 0),
                                        MoxMathPoint(0.8, c.farY, 0)};
    std::vector<MoxMathPoint> moved = second;
    moved[0].x = std::nextafter(moved[0].x, 1e300);
    moved[1].x = std::nextafter(moved[1].x, 1e300);
    const int n = static_cast<int>(first.size());
    EXPECT_EQ(MoxSmaMeshExtrapoleCx2::PolylinesIntersect(n, first.data(), 4, second.data()), c.crossing);
    EXPECT_EQ(MoxSmaMeshExtrapoleCx2::PolylinesIntersect(n, first.data(), 4, moved.data()), c.crossing);
  }
}

TEST(PolylinesIntersect, MissingOutlinesNeverCross)
{
  const std::vector<MoxMathPoint> a = Square(0, 0);
  const std::vector<MoxMathPoint> b = Square(0.5, 0.5);
  EXPECT_FALSE(MoxSmaMeshExtrapoleCx2::PolylinesIntersect(4, nullptr, 4, b.data()));
  EXPECT_FALSE(MoxSmaMeshExtrapoleCx2::PolylinesIntersect(4, a.data(), 4, nullptr));
  EXPECT_FALSE(MoxSmaMeshExtrapoleCx2::PolylinesIntersect(0, a.data(), 4, b.data()));
  EXPECT_FALSE(MoxSmaMeshExtrapoleCx2::PolylinesIntersect(4, a.data(), 0, b.data()));
  EXPECT_TRUE(MoxSmaMeshExtrapoleCx2::PolylinesIntersect(4, a.data(), 4, b.data()));
}

}  // namespace
