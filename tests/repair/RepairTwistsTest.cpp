// Twisted-face repair: what the analysis is given, which faces go (never input faces, the layer
// never on the free boundary), the refill that keeps the rim open, and the two timing lines.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "RepairFakes.h"
#include "RepairMeshes.h"

namespace
{
const char* const kTimingLines =
  "\n Time for Twists Analysis  = [0-9.e+-]+\n\n\n Time for Fill Faces  = [0-9.e+-]+\n\n";
}

TEST(RepairTwists, DeletesTwistedAddedFacesWithOneLayerAndRefills)
{
  // 5 x 5 grid; column 0 is the input mesh, the rest counts as added by the run.
  auto grid = MakeGrid(5, 5);
  auto cell = [&](int i, int j) { return GridFace(*grid, 5, i, j); };
  RepairOperator op(*grid);
  for (int j = 0; j < 5; ++j)
    op._InitialFaces.Append(cell(0, j));
  // Two input faces in a row, an added face next to the input column, one next to the rim.
  op.twisted = {cell(0, 1), cell(0, 2), cell(1, 2), cell(3, 3)};
  const std::set<MoxSobFace*> expectedGone = {cell(1, 1), cell(1, 2), cell(1, 3), cell(2, 1),
                                              cell(2, 2), cell(2, 3), cell(3, 2), cell(3, 3)};
  std::vector<MoxSobFace*> before = LiveFaces(*grid);

  DebugCapture debug;
  EXPECT_EQ(op.RepairTwists(), MoxSobDiagOk);

  EXPECT_EQ(op.twistCalls, std::vector<std::string>(
                             {"faces", "curvature", "threshold 1000 2", "run", "twisted"}));
  std::vector<MoxSobFace*> expectedAnalysed;
  for (MoxSobFace* face : before)
    if (op._InitialFaces.Locate(face, 1) == 0)
      expectedAnalysed.push_back(face);
  EXPECT_EQ(op.analysed, expectedAnalysed);

  for (MoxSobFace* face : before)
    EXPECT_EQ(face->IsAlive(), expectedGone.count(face) == 0) << "face " << face->GetId();
  // The rim was registered anew and stays open; the one inner hole was filled.
  EXPECT_EQ(op.fills.loopSizes, std::vector<int>({12}));
  EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
  EXPECT_EQ(grid->mesh.GetNbFreeBoundaryEdges(), 20);
  EXPECT_EQ(grid->Integrity(), "");
  EXPECT_TRUE(std::regex_match(debug.Text(), std::regex(kTimingLines))) << debug.Text();
}

TEST(RepairTwists, ATwistedRimFaceLeavesANotchThatStaysOpen)
{
  auto grid = MakeGrid(3, 3);
  MoxSobFace* rimFace = GridFace(*grid, 3, 1, 0);
  MoxSobFace* centre = GridFace(*grid, 3, 1, 1);
  RepairOperator op(*grid);
  op.twisted = {rimFace};
  DebugCapture debug;
  EXPECT_EQ(op.RepairTwists(), MoxSobDiagOk);
  EXPECT_FALSE(rimFace->IsAlive());
  EXPECT_FALSE(centre->IsAlive());  // the only face of the layer off the free boundary
  EXPECT_EQ(grid->NbFaces(), 7);
  EXPECT_EQ(op.fillsCreated, 0);
  EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
  EXPECT_EQ(grid->Integrity(), "");
  EXPECT_TRUE(std::regex_match(debug.Text(), std::regex(kTimingLines))) << debug.Text();
}

// A twisted rim face beside the input: the hole it leaves would reach the rim and stay open, so it
// and the other face of its group on the input's boundary stay, and the input's boundary edges
// stay covered; the rest of the layer goes and is refilled.
TEST(RepairTwists, FacesOnTheInputsBoundaryStayWhereTheHoleWouldReachTheRim)
{
  auto grid = MakeGrid(5, 5);
  auto cell = [&](int i, int j) { return GridFace(*grid, 5, i, j); };
  RepairOperator op(*grid);
  for (int j = 0; j < 5; ++j)
    op._InitialFaces.Append(cell(0, j));
  MoxSobFace* twisted = cell(1, 0);
  MoxSobFace* beside = cell(1, 1);
  MoxSobFace* layer = cell(2, 1);
  std::vector<MoxSobFace*> input;
  for (int j = 0; j < 5; ++j)
    input.push_back(cell(0, j));
  op.twisted = {twisted};
  DebugCapture debug;
  EXPECT_EQ(op.RepairTwists(), MoxSobDiagOk);
  EXPECT_TRUE(twisted->IsAlive());
  EXPECT_TRUE(beside->IsAlive());
  EXPECT_FALSE(layer->IsAlive());
  EXPECT_EQ(op.fills.loopSizes, std::vector<int>({4}));
  // The input column's edges towards the run's faces all stay covered.
  for (MoxSobFace* face : input)
    for (int i = 1; i <= 4; ++i) {
      const MoxSobEdge* edge = face->GetEdge(i);
      const double x =
          0.5 * (edge->GetStartVertex(nullptr)->GetCoords()[0] + edge->GetEndVertex(nullptr)->GetCoords()[0]);
      if (x > 0.9) {
        EXPECT_EQ(edge->GetNbFaces(), 2) << "input face " << face->GetId() << " edge " << i;
      }
    }
  EXPECT_EQ(grid->Integrity(), "");
}

// An inner group of twisted faces beside the input: on a flat piece (its corners within a tenth of a
// ring width of one plane) its faces on the input's boundary stay, and the refill covers the rest;
// where the ring width is not known, nothing counts as flat and the whole group is refilled.
TEST(RepairTwists, FacesOnTheInputsBoundaryOfAFlatGroupStay)
{
  for (double width : {0.0, 1.0}) {
    auto grid = MakeGrid(5, 5);
    auto cell = [&](int i, int j) { return GridFace(*grid, 5, i, j); };
    RepairOperator op(*grid);
    op._NbRegularRings = 5;
    op._Length = 5.0 * width;
    for (int j = 0; j < 5; ++j)
      op._InitialFaces.Append(cell(0, j));
    MoxSobFace* twisted = cell(1, 2);
    MoxSobFace* above = cell(1, 3);
    MoxSobFace* layer = cell(2, 2);
    op.twisted = {twisted};
    DebugCapture debug;
    EXPECT_EQ(op.RepairTwists(), MoxSobDiagOk);
    EXPECT_EQ(twisted->IsAlive(), width > 0.0) << "ring width " << width;
    EXPECT_EQ(above->IsAlive(), width > 0.0) << "ring width " << width;
    EXPECT_FALSE(layer->IsAlive()) << "ring width " << width;
    EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
    EXPECT_EQ(grid->Integrity(), "");
  }
}

class FailingLoopCollection : public RepairOperator
{
public:
  using RepairOperator::RepairOperator;
  MoxSobDiag CollectBoundaryLoops(MoxListPtrMoxSobEdge&) override { return MoxSobDiagBadBoundary; }
};

TEST(RepairTwists, AFailingBoundaryCollectionEndsTheRepairUntouched)
{
  auto grid = MakeGrid(3, 3);
  FailingLoopCollection op(*grid);
  op.twisted = {GridFace(*grid, 3, 1, 1)};
  DebugCapture debug;
  EXPECT_EQ(op.RepairTwists(), MoxSobDiagBadBoundary);
  EXPECT_EQ(grid->NbFaces(), 9);
  EXPECT_TRUE(op.twistCalls.empty());
  EXPECT_EQ(debug.Text(), "");
}
