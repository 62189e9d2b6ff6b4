// A flat sheet with a little noise grows like a clean one: all its rings (as many added faces as
// the clean grid of the same size gets), no added face flipped against the sheet's side, added
// vertices near the sheet's plane and no two faces crossing; a sheet that is not a grid (a disc
// round a fan of triangles) as far as its clean twin. The noisy sheets are made here with a fixed
// seed; the shared faults folder's noisy sheet runs too when present.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AddedFaceChecks.h"
#include "MeshFixtures.h"
#include "MoxObjReader.h"
#include "MoxSmaMeshExtrapole.h"
#include "ResultChecks.h"

namespace
{
// Uniform numbers in [-1, 1] from a small generator of our own, the same on every platform.
class Noise
{
public:
  explicit Noise(std::uint64_t iSeed) : _State(iSeed * 2862933555777941757ull + 3037000493ull) {}
  double Next()
  {
    _State = _State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(_State >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }

private:
  std::uint64_t _State;
};

// A disc of iRings rings of iSectors quads around a fan of triangles (not a grid: the centre has
// iSectors faces), outer radius iRadius, each vertex moved by up to iJitter across and iHeight up or down.
std::unique_ptr<TestMesh> MakeNoisyDisc(int iRings, int iSectors, double iRadius, double iJitter, double iHeight,
                                        std::uint64_t iSeed)
{
  Noise noise(iSeed);
  std::unique_ptr<TestMesh> disc(new TestMesh());
  auto add = [&](double iX, double iY) {
    const double dx = iJitter * noise.Next(), dy = iJitter * noise.Next(), dz = iHeight * noise.Next();
    disc->AddVertex(iX + dx, iY + dy, dz);
  };
  add(0.0, 0.0);
  for (int r = 1; r <= iRings; ++r)
    for (int s = 0; s < iSectors; ++s) {
      const double angle = 2.0 * MoxPI * s / iSectors, radius = iRadius * r / iRings;
      add(radius * std::cos(angle), radius * std::sin(angle));
    }
  auto at = [&](int iRing, int iSector) { return 1 + (iRing - 1) * iSectors + iSector % iSectors; };
  for (int s = 0; s < iSectors; ++s)
    disc->AddFace({0, at(1, s), at(1, s + 1)});
  for (int r = 1; r < iRings; ++r)
    for (int s = 0; s < iSectors; ++s)
      disc->AddFace({at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)});
  return disc;
}

// An n x n grid of unit quads of which about iTriangles of them (chosen by iSeed) are split into
// two triangles (not a grid: the split quads' corners have other valences), each vertex moved as
// in MakeNoisyDisc (by the noise of iNoiseSeed).
std::unique_ptr<TestMesh> MakeNoisyMix(int iN, double iTriangles, double iJitter, double iHeight,
                                       std::uint64_t iSeed, std::uint64_t iNoiseSeed)
{
  Noise noise(iNoiseSeed), split(iSeed);
  std::unique_ptr<TestMesh> mix(new TestMesh());
  for (int j = 0; j <= iN; ++j)
    for (int i = 0; i <= iN; ++i) {
      const double dx = iJitter * noise.Next(), dy = iJitter * noise.Next(), dz = iHeight * noise.Next();
      mix->AddVertex(i + dx, j + dy, dz);
    }
  for (int j = 0; j < iN; ++j)
    for (int i = 0; i < iN; ++i) {
      const int a = j * (iN + 1) + i;
      if (0.5 * (split.Next() + 1.0) < iTriangles) {
        mix->AddFace({a, a + 1, a + iN + 2});
        mix->AddFace({a, a + iN + 2, a + iN + 1});
      } else {
        mix->AddFace({a, a + 1, a + iN + 2, a + iN + 1});
      }
    }
  return mix;
}

// n x n unit quads, each corner moved as in MakeNoisyDisc: the mix without triangles.
std::unique_ptr<TestMesh> MakeNoisyGrid(int iN, double iJitter, double iHeight, std::uint64_t iSeed)
{
  return MakeNoisyMix(iN, 0.0, iJitter, iHeight, 0, iSeed);
}

// An n x n grid of unit quads without the cells for which iCut(i, j) holds (an L, a U), each
// vertex moved as in MakeNoisyDisc.
std::unique_ptr<TestMesh> MakeNoisyCutGrid(int iN, const std::function<bool(int, int)>& iCut, double iJitter,
                                           double iHeight, std::uint64_t iSeed)
{
  Noise noise(iSeed);
  std::unique_ptr<TestMesh> sheet(new TestMesh());
  std::vector<int> index(static_cast<size_t>((iN + 1) * (iN + 1)), -1);
  std::vector<double> offsets;
  for (size_t k = 0; k < index.size(); ++k)
    for (int c = 0; c < 3; ++c)
      offsets.push_back((c < 2 ? iJitter : iHeight) * noise.Next());
  auto corner = [&](int iI, int iJ) {
    const size_t k = static_cast<size_t>(iJ * (iN + 1) + iI);
    if (index[k] < 0) {
      index[k] = static_cast<int>(sheet->vertices.size());
      sheet->AddVertex(iI + offsets[3 * k], iJ + offsets[3 * k + 1], offsets[3 * k + 2]);
    }
    return index[k];
  };
  for (int j = 0; j < iN; ++j)
    for (int i = 0; i < iN; ++i)
      if (!iCut(i, j))
        sheet->AddFace({corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)});
  return sheet;
}

struct SheetRun
{
  int added = 0;
  int steps = 0;
  double length = 0.0;
  double farthest = 0.0;  // largest distance of an added vertex from the plane z = 0
  int bare = 0;           // input boundary edges left uncovered
  std::string flipped, intersecting, pinched, degenerate;
};

SheetRun Grow(MoxSobMesh& iMesh, bool iTwistRepair = true)
{
  const InputRecord input = RecordInput(iMesh);
  const std::vector<MoxSobFace*> inputFaces = LiveFaces(iMesh);
  const std::unordered_set<const MoxSobFace*> faces(inputFaces.begin(), inputFaces.end());
  std::unordered_set<const MoxSobVertex*> inputVertices;
  for (MoxSobFace* face : inputFaces)
    for (int i = 1; i <= face->GetNbVertices(); ++i)
      inputVertices.insert(face->GetVertex(i));
  MoxMathVector side;
  for (MoxSobFace* face : inputFaces)
    side += NormalFace(face);
  const std::unordered_map<const MoxSobVertex*, int> fans = CountFans(iMesh);
  std::vector<const MoxSobEdge*> rim;
  for (MoxSobFace* face : inputFaces)
    for (int i = 1; i <= face->GetNbEdges(); ++i)
      if (face->GetEdge(i)->GetNbFaces() == 1)
        rim.push_back(face->GetEdge(i));

  std::unique_ptr<MoxSmaMeshExtrapole> op(MoxSmaCreateExtrapole(&iMesh, nullptr));
  SheetRun run;
  if (!op)
    return run;
  op->SetExtrapolationLength(0.0, iTwistRepair ? 1 : 0);
  {
    DebugCapture debug;
    op->Run();
  }
  run.steps = op->GetGrowthStepsCompleted();
  run.length = op->GetExtrapolationLength();
  run.added = iMesh.GetNbFaces() - input.nbFaces;
  for (const MoxSobEdge* edge : rim)
    run.bare += edge->GetNbFaces() == 1 ? 1 : 0;
  for (MoxSobFace* face : LiveFaces(iMesh))
    for (int i = 1; i <= face->GetNbVertices(); ++i)
      if (inputVertices.count(face->GetVertex(i)) == 0)
        run.farthest = std::max(run.farthest, std::fabs(face->GetVertex(i)->GetCoords()[2]));
  run.flipped = FlippedAddedFace(iMesh, faces, side);
  run.pinched = PinchedByTheRun(iMesh, fans);
  run.degenerate = DegenerateAddedFace(iMesh, faces);
  std::string first;
  if (CountIntersectingPairs(iMesh, input, &first) != 0)
    run.intersecting = first;
  return run;
}

void ExpectGrowsLikeCleanGrid(const SheetRun& iRun, int iN)
{
  std::unique_ptr<TestMesh> clean = MakeGrid(iN, iN);
  const SheetRun cleanRun = Grow(clean->mesh);
  EXPECT_EQ(iRun.steps, 6);
  EXPECT_EQ(iRun.added, cleanRun.added) << "the clean grid's rings";
  EXPECT_EQ(iRun.flipped, "");
  EXPECT_LT(iRun.farthest, 0.1 * iRun.length) << "rings leave the sheet's plane";
  EXPECT_EQ(iRun.intersecting, "");
}

struct NoisyGridCase
{
  int n;
  double jitter, height;
  std::uint64_t seed;
};

class NoisyGrids : public ::testing::TestWithParam<NoisyGridCase>
{
};

TEST_P(NoisyGrids, GrowAllTheirRingsNearThePlane)
{
  const NoisyGridCase& c = GetParam();
  std::unique_ptr<TestMesh> grid = MakeNoisyGrid(c.n, c.jitter, c.height, c.seed);
  ExpectGrowsLikeCleanGrid(Grow(grid->mesh), c.n);
}

// Rings several edges wide (where neighbouring rails, each off by up to some 20 degrees, met
// before), in-plane noise only and noise in height too.
INSTANTIATE_TEST_SUITE_P(Sheets, NoisyGrids,
                         ::testing::Values(NoisyGridCase{60, 0.2, 0.1, 7}, NoisyGridCase{60, 0.2, 0.0, 11},
                                           NoisyGridCase{90, 0.15, 0.1, 3}));

// A sheet that is not a grid (the rails come from the tangent plane, not from grid lines): its
// rings grow as far as the clean disc's, within a few faces the collision guard may cut.
struct NoisyDiscCase
{
  double jitter, height;
  std::uint64_t seed;
};

class NoisyDiscs : public ::testing::TestWithParam<NoisyDiscCase>
{
};

TEST_P(NoisyDiscs, GrowLikeTheCleanDisc)
{
  const NoisyDiscCase& c = GetParam();
  std::unique_ptr<TestMesh> clean = MakeNoisyDisc(40, 250, 40.0, 0.0, 0.0, 1);
  std::unique_ptr<TestMesh> noisy = MakeNoisyDisc(40, 250, 40.0, c.jitter, c.height, c.seed);
  const SheetRun cleanRun = Grow(clean->mesh);
  const SheetRun run = Grow(noisy->mesh);
  EXPECT_EQ(run.steps, 6);
  EXPECT_GE(run.added, cleanRun.added - cleanRun.added / 100) << "the clean disc adds " << cleanRun.added;
  EXPECT_LE(run.added, cleanRun.added);
  EXPECT_EQ(run.flipped, "");
  EXPECT_LT(run.farthest, 0.01 * run.length) << "rings leave the sheet's plane";
  EXPECT_EQ(run.intersecting, "");
}

INSTANTIATE_TEST_SUITE_P(Sheets, NoisyDiscs,
                         ::testing::Values(NoisyDiscCase{0.2, 0.1, 1}, NoisyDiscCase{0.2, 0.1, 2},
                                           NoisyDiscCase{0.2, 0.0, 3}));

// Quads and triangles: the rings lie in the sheet's plane and grow nearly as far as the clean
// sheet's (the collision guard cuts a few faces where rails still meet at its corners).
TEST(NoisySheet, QuadsAndTrianglesGrowInTheSheetsPlane)
{
  std::unique_ptr<TestMesh> clean = MakeNoisyMix(60, 0.15, 0.0, 0.0, 5, 1);
  const SheetRun cleanRun = Grow(clean->mesh);
  for (std::uint64_t seed : {1, 2}) {
    std::unique_ptr<TestMesh> noisy = MakeNoisyMix(60, 0.15, 0.2, 0.1, 5, seed);
    const SheetRun run = Grow(noisy->mesh);
    EXPECT_EQ(run.steps, 6) << "noise " << seed;
    EXPECT_GE(run.added, cleanRun.added * 9 / 10) << "noise " << seed << "; the clean sheet adds " << cleanRun.added;
    EXPECT_EQ(run.flipped, "") << "noise " << seed;
    EXPECT_LT(run.farthest, 0.01 * run.length) << "noise " << seed << ": rings leave the sheet's plane";
    EXPECT_EQ(run.intersecting, "") << "noise " << seed;
  }
}

// Sheets with concave corners (an L, a U): where the fronts meet, faces of a ring that fold over
// their neighbours are deleted, and one that leaves a single edge free (an ear) leaves no hole
// there; the loop grows on like the clean sheet's instead of losing a whole ring and stopping.
struct CutSheetCase
{
  const char* name;
  int n;
  std::function<bool(int, int)> cut;
  std::uint64_t seed;
  bool coversInputBoundary = false;  // every input boundary edge stays covered
};

class NoisyCutSheets : public ::testing::TestWithParam<CutSheetCase>
{
};

TEST_P(NoisyCutSheets, GrowLikeTheCleanSheet)
{
  const CutSheetCase& c = GetParam();
  std::unique_ptr<TestMesh> clean = MakeNoisyCutGrid(c.n, c.cut, 0.0, 0.0, 1);
  std::unique_ptr<TestMesh> noisy = MakeNoisyCutGrid(c.n, c.cut, 0.2, 0.1, c.seed);
  const SheetRun cleanRun = Grow(clean->mesh);
  const SheetRun run = Grow(noisy->mesh);
  EXPECT_EQ(run.steps, 6);
  EXPECT_GE(run.added, cleanRun.added * 9 / 10) << "the clean sheet adds " << cleanRun.added;
  EXPECT_EQ(run.flipped, "");
  EXPECT_EQ(run.pinched, "");
  EXPECT_EQ(run.degenerate, "");
  EXPECT_LT(run.farthest, 0.1 * run.length) << "rings leave the sheet's plane";
  EXPECT_EQ(run.intersecting, "");
  if (c.coversInputBoundary) {
    EXPECT_EQ(run.bare, 0) << "input boundary edges left uncovered";
  }
}

bool LQuadrant(int iI, int iJ)
{
  return iI >= 30 && iJ >= 30;
}

bool LQuadrant120(int iI, int iJ)
{
  return iI >= 60 && iJ >= 60;
}

bool USlot(int iI, int iJ)
{
  return iI >= 40 && iI < 80 && iJ >= 50;
}

// A staircase disc: the cells whose centres lie within 60 of the grid's centre, a concave corner
// at every step of its outline.
bool OutsideDisc(int iI, int iJ)
{
  const double x = iI + 0.5 - 60.0, y = iJ + 0.5 - 60.0;
  return x * x + y * y > 60.0 * 60.0;
}

// Before, the L lost whole rings at a concave corner (238 and 979 of 1265 added faces), the U
// stopped after its first rings (594 of 2988). The staircase disc kept a tiny ring face tipped
// over on a short, steep loop edge at a concave corner, facing against the sheet (noise 1), and
// two small faces flipped side by side that the twist repair saw as sound (noise 5), and upright
// fill triangles, facing either way, in 3-edge holes whose corners lay nearly in a line where an
// input edge at a concave corner was left to the fill (noise 6 and 7), and flipped fill quads in
// flat holes that the faces around them overlapped (noise 16) and a refill quad of the twist
// repair facing down in a flat hole (noise 11), and tiny fill triangles judged against a tipped
// face of the guide ring, which goes after the fill (noise 2 and 4), and a tiny fill quad standing
// upright in a flat hole (noise 23). The twist repair left input
// boundary edges of the L (noise 2) and the U bare where the faces it took reached the rim.
INSTANTIATE_TEST_SUITE_P(Sheets, NoisyCutSheets,
                         ::testing::Values(CutSheetCase{"L1", 60, LQuadrant, 1, true},
                                           CutSheetCase{"L2", 60, LQuadrant, 2, true},
                                           CutSheetCase{"U1", 120, USlot, 1, true},
                                           CutSheetCase{"Staircase1", 120, OutsideDisc, 1},
                                           CutSheetCase{"Staircase2", 120, OutsideDisc, 2},
                                           CutSheetCase{"Staircase4", 120, OutsideDisc, 4},
                                           CutSheetCase{"Staircase5", 120, OutsideDisc, 5},
                                           CutSheetCase{"Staircase6", 120, OutsideDisc, 6},
                                           CutSheetCase{"Staircase7", 120, OutsideDisc, 7},
                                           CutSheetCase{"Staircase11", 120, OutsideDisc, 11},
                                           CutSheetCase{"Staircase16", 120, OutsideDisc, 16},
                                           CutSheetCase{"Staircase23", 120, OutsideDisc, 23}),
                         [](const ::testing::TestParamInfo<CutSheetCase>& iInfo) { return std::string(iInfo.param.name); });

// The twist repair flagged first-ring faces along the sides of the L's concave corner; the holes
// it left there reached the rim and stayed open, or their refills failed or were cut by the
// collision guard: 120 and 44 input boundary edges stayed bare (1 without the repair, where the
// growth had no room).
TEST(NoisySheet, TwistRepairKeepsTheInputBoundaryCovered)
{
  for (std::uint64_t seed : {2, 7}) {
    std::unique_ptr<TestMesh> repaired = MakeNoisyCutGrid(120, LQuadrant120, 0.2, 0.1, seed);
    std::unique_ptr<TestMesh> unrepaired = MakeNoisyCutGrid(120, LQuadrant120, 0.2, 0.1, seed);
    const SheetRun run = Grow(repaired->mesh);
    EXPECT_LE(run.bare, Grow(unrepaired->mesh, false).bare) << "noise " << seed;
    EXPECT_EQ(run.flipped, "") << "noise " << seed;
    EXPECT_EQ(run.intersecting, "") << "noise " << seed;
  }
}

TEST(NoisySheet, SharedNoisyGridGrowsAllItsRings)
{
  const std::string path = TestDataPath("faults/noisy-grid-80.obj");
  if (path.empty())
    GTEST_SKIP() << "shared test data absent";
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> mesh = MoxReadObjFile(path, &error);
  ASSERT_TRUE(mesh) << error.ToString();
  ExpectGrowsLikeCleanGrid(Grow(*mesh), 79);
}
}  // namespace
