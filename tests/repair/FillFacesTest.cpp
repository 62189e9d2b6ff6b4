// Hole filling: which loops stay open, the triangle case, the fill attempts, the odd-loop retry
// and the failure report.
#include <gtest/gtest.h>

#include <functional>

#include "MoxSmoNormalFace.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "RepairFakes.h"
#include "RepairMeshes.h"

namespace
{
// MakeGrid(iN, iM) with the given cells deleted; the rim is registered by the operator made on it.
std::unique_ptr<TestMesh> GridWithHoles(int iN, int iM, const std::vector<std::pair<int, int>>& iCells)
{
  auto grid = MakeGrid(iN, iM);
  std::vector<MoxSobFace*> doomed;
  for (auto cell : iCells)
    doomed.push_back(GridFace(*grid, iN, cell.first, cell.second));
  Delete(*grid, doomed);
  return grid;
}

MoxSobEdge* RimEdge(TestMesh& iGrid)
{
  return iGrid.FindEdge(iGrid.vertices[0], iGrid.vertices[1]);
}
}  // namespace

TEST(FillFaces, LeavesRegisteredLoopsOpenAndFillsTheOthers)
{
  auto grid = GridWithHoles(3, 3, {{1, 1}});
  {
    RepairOperator op(*grid);
    op.RegisterLoop(RimEdge(*grid));
    op.RegisterLoop(grid->FindEdge(grid->vertices[5], grid->vertices[6]));
    DebugCapture debug;
    EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
    EXPECT_EQ(op.fillsCreated, 0);
    EXPECT_EQ(grid->NbFaces(), 8);
    EXPECT_EQ(debug.Text(), "");
  }
  RepairOperator op(*grid);
  op.RegisterLoop(RimEdge(*grid));
  EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
  EXPECT_EQ(op.fills.loopSizes, std::vector<int>({4}));
  EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
  EXPECT_EQ(grid->Integrity(), "");
}

TEST(FillFaces, ClosesAThreeEdgeHoleWithOneTriangle)
{
  auto grid = MakeTriangleGrid(3);
  Delete(*grid, {LiveFaces(*grid)[8]});  // a triangle of the middle cell
  RepairOperator op(*grid);
  op.RegisterLoop(RimEdge(*grid));
  EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
  EXPECT_EQ(op.fillsCreated, 0);
  EXPECT_EQ(grid->NbFaces(), 18);
  EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
  EXPECT_EQ(grid->Integrity(), "");
}

// A 3-edge hole under a quad whose third corner lies nearly on the quad's edge seen from above but
// stands iHeight higher (the two faces beside the quad rise to it): its triangle would stand
// upright, some 80 degrees off its neighbours at a height of 0.1, and face against them at 0.3.
std::unique_ptr<TestMesh> UprightSliverHole(double iHeight)
{
  std::unique_ptr<TestMesh> mesh(new TestMesh());
  for (double x : {-1.0, 0.0, 2.0, 3.0})
    mesh->AddVertex(x, 1, 0);  // 0-3
  for (double x : {-1.0, 0.0, 2.0, 3.0})
    mesh->AddVertex(x, 0, 0);  // 4-7: the hole's long edge joins 5 and 6
  mesh->AddVertex(1, -0.02, iHeight);  // 8: the hole's third corner
  for (double x : {-1.0, 0.0, 1.0, 2.0, 3.0})
    mesh->AddVertex(x, -1, 0);  // 9-13
  mesh->AddFace({5, 6, 2, 1});  // the quad over the long edge
  mesh->AddFace({4, 5, 1, 0});
  mesh->AddFace({6, 7, 3, 2});
  mesh->AddFace({9, 10, 5, 4});
  mesh->AddFace({5, 10, 11, 8});
  mesh->AddFace({8, 11, 12, 6});
  mesh->AddFace({12, 13, 7, 6});
  return mesh;
}

// Rings of iWidth: holes within a tenth of it of one plane count as flat.
void SetRingWidth(MoxSmaMeshExtrapoleCx2& ioOperator, double iWidth)
{
  ioOperator._NbRegularRings = 5;
  ioOperator._Length = 5.0 * iWidth;
}

MoxSobFace* QuadOverTheHole(TestMesh& iMesh)
{
  return iMesh.FindEdge(iMesh.vertices[1], iMesh.vertices[2])->GetFirstFace();
}

// On a flat hole (within a tenth of a ring width of one plane), an added quad takes the corner
// instead and keeps its side. A hole that is not flat gets its triangle.
TEST(FillFaces, AnUprightTriangleJoinsTheAddedFaceAcrossItsLongestEdge)
{
  for (double height : {0.1, 0.3}) {
    auto mesh = UprightSliverHole(height);
    RepairOperator op(*mesh);
    SetRingWidth(op, 4.0);
    op.RegisterLoop(mesh->FindEdge(mesh->vertices[9], mesh->vertices[10]));
    EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
    EXPECT_EQ(mesh->Integrity(), "");
    EXPECT_EQ(CountBoundaryLoops(mesh->mesh), 1);
    EXPECT_EQ(mesh->NbFaces(), 7);
    EXPECT_EQ(mesh->FindEdge(mesh->vertices[5], mesh->vertices[6]), nullptr);
    const MoxSobFace* joined = QuadOverTheHole(*mesh);
    ASSERT_EQ(joined->GetNbVertices(), 5);
    EXPECT_GT(NormalFace(joined).z, 0.9);
  }
  auto mesh = UprightSliverHole(0.3);
  RepairOperator op(*mesh);
  SetRingWidth(op, 2.0);
  op.RegisterLoop(mesh->FindEdge(mesh->vertices[9], mesh->vertices[10]));
  EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
  EXPECT_EQ(mesh->NbFaces(), 8);
  EXPECT_EQ(QuadOverTheHole(*mesh)->GetNbVertices(), 4);
}

// Under an input face the hole gets its triangle, unless the triangle would face against its
// neighbours: then it stays open, as a failed fill.
TEST(FillFaces, AnUprightTriangleUnderAnInputFaceStaysUnlessItFacesAgainst)
{
  for (double height : {0.1, 0.3}) {
    auto mesh = UprightSliverHole(height);
    RepairOperator op(*mesh);
    SetRingWidth(op, 4.0);
    op._InitialFaces.Append(QuadOverTheHole(*mesh));
    op.RegisterLoop(mesh->FindEdge(mesh->vertices[9], mesh->vertices[10]));
    DebugCapture debug;
    EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
    EXPECT_EQ(mesh->Integrity(), "");
    EXPECT_EQ(QuadOverTheHole(*mesh)->GetNbVertices(), 4);
    const bool against = height > 0.2;
    EXPECT_EQ(mesh->NbFaces(), against ? 7 : 8) << "height " << height;
    EXPECT_EQ(CountBoundaryLoops(mesh->mesh), against ? 2 : 1) << "height " << height;
    EXPECT_EQ(debug.Text().find("Erreur") != std::string::npos, against) << "height " << height;
  }
}

// Fill attempts on failing fills: an even hole is tried twice on the same loop; a failed odd hole
// has an edge inserted and is tried again with one edge more; failures are reported once with
// their count, and a failed edge insertion is reported and the hole still tried again.
TEST(FillFaces, FailedFillsAreRetriedAndReported)
{
  struct Case
  {
    const char* what;
    std::function<std::unique_ptr<TestMesh>()> make;
    std::pair<int, int> rimEdge;  // vertex indices of an edge of the registered rim
    bool secondAttemptSucceeds;   // otherwise every attempt fails
    std::vector<int> loopSizes;   // the loops the fill operator was given, in order
    const char* debug;
    int loopsLeft;                // -1: not checked
    int verticesAdded;            // -1: not checked
  };
  const Case cases[] = {
    {"even hole, second attempt fills it", [] { return GridWithHoles(3, 3, {{1, 1}}); }, {0, 1}, true, {4, 4},
     "", 1, 1},  // only the fake fill's hub
    {"odd hole, split and filled with one edge more", [] { return MakePentagonRing(LongEdgeFace::Quad); },
     {5, 6}, true, {5, 6}, "", 1, -1},
    {"two holes fail: reported once with the count", [] { return GridWithHoles(5, 3, {{1, 1}, {3, 1}}); },
     {0, 1}, false, {4, 4, 4, 4}, " Erreur dans MoxSmaFillSubdivisionMeshOperator : 2\n", 3, -1},
    {"the split fails: reported, and the hole still tried again",
     [] { return MakePentagonRing(LongEdgeFace::Pentagon); }, {5, 10}, false, {5, 5},
     "Erreur dans AddOneEdge : \n Erreur dans MoxSmaFillSubdivisionMeshOperator : 1\n", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mesh = c.make();
    const int vertices = mesh->mesh.GetNbVertices();
    RepairOperator op(*mesh);
    op.RegisterLoop(mesh->FindEdge(mesh->vertices[static_cast<size_t>(c.rimEdge.first)],
                                   mesh->vertices[static_cast<size_t>(c.rimEdge.second)]));
    if (c.secondAttemptSucceeds)
      op.fills.succeeds = [](int iAttempt, int) { return iAttempt == 1; };
    else
      op.fills.succeeds = [](int, int) { return false; };
    DebugCapture debug;
    EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
    EXPECT_EQ(op.fills.loopSizes, c.loopSizes);
    EXPECT_EQ(debug.Text(), c.debug);
    if (c.loopsLeft >= 0) {
      EXPECT_EQ(CountBoundaryLoops(mesh->mesh), c.loopsLeft);
    }
    if (c.verticesAdded >= 0) {
      EXPECT_EQ(mesh->mesh.GetNbVertices(), vertices + c.verticesAdded);
    }
    EXPECT_EQ(mesh->Integrity(), "");
  }
}

TEST(FillFaces, ClosedMeshesNeedNoFill)
{
  auto cube = MakeCube();
  RepairOperator closed(*cube);
  EXPECT_EQ(closed.FillFaces(), MoxSobDiagOk);
  EXPECT_EQ(closed.fillsCreated, 0);

  // A cube without one face: nothing registered, the hole is filled and the search stops.
  Delete(*cube, {LiveFaces(*cube)[0]});
  RepairOperator op(*cube);
  EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
  EXPECT_EQ(op.fills.loopSizes, std::vector<int>({4}));
  EXPECT_NE(cube->mesh.IsClosed(), 0);
  EXPECT_EQ(cube->Integrity(), "");
}

TEST(FillFaces, LeavesANotchOfTheRegisteredRimOpen)
{
  // The rim is registered, then a rim face and an inner face go: the notch changes the rim loop
  // and must stay open; the inner hole is filled.
  auto grid = MakeGrid(5, 5);
  RepairOperator op(*grid);
  op.RegisterLoop(RimEdge(*grid));
  Delete(*grid, {GridFace(*grid, 5, 2, 0), GridFace(*grid, 5, 2, 2)});
  EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
  EXPECT_EQ(op.fills.loopSizes, std::vector<int>({4}));
  EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
  EXPECT_EQ(grid->mesh.GetNbFreeBoundaryEdges(), 22);
  EXPECT_EQ(grid->Integrity(), "");
}

// A tracer whose walk always closes on one hole, whatever edge it starts from.
class ForeignLoopTracer : public RepairOperator
{
public:
  using RepairOperator::RepairOperator;
  MoxSobDiag TraceBoundaryChain(MoxSobEdge* iStart, MoxListPtrMoxSobEdge& oEdges,
                                MoxListPtrMoxSobVertex& oVertices) override
  {
    if (++traces > 100)
      return MoxSobDiagBadBoundary;
    return RepairOperator::TraceBoundaryChain(forced != nullptr ? forced : iStart, oEdges, oVertices);
  }
  MoxSobEdge* forced = nullptr;
  int traces = 0;
};

TEST(FillFaces, EndsWhenATraceLeavesOutItsStartEdge)
{
  auto grid = GridWithHoles(5, 3, {{1, 1}, {3, 1}});
  ForeignLoopTracer op(*grid);
  op.RegisterLoop(RimEdge(*grid));
  op.forced = grid->FindEdge(grid->vertices[9], grid->vertices[10]);  // on the right hole
  op.fills.succeeds = [](int, int) { return false; };
  DebugCapture debug;
  EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
  EXPECT_LE(op.traces, 8);
}

// A loop along input faces only is the user's own boundary: it stays open even when it is not
// registered (the rings over it may all have been removed). A hole with one added face on its
// border is filled as before.
TEST(FillFaces, NeverCoversALoopThatRunsAlongInputFacesOnly)
{
  auto grid = GridWithHoles(3, 3, {{1, 1}});
  {
    RepairOperator op(*grid);
    for (MoxSobFace* face : LiveFaces(*grid))
      op._InitialFaces.Append(face);
    EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
    EXPECT_EQ(op.fillsCreated, 0);
    EXPECT_EQ(grid->NbFaces(), 8);
    EXPECT_EQ(CountBoundaryLoops(grid->mesh), 2);
  }
  RepairOperator op(*grid);
  for (MoxSobFace* face : LiveFaces(*grid))
    if (face != GridFace(*grid, 3, 1, 0))  // below the hole: an added face
      op._InitialFaces.Append(face);
  op.RegisterLoop(RimEdge(*grid));
  EXPECT_EQ(op.FillFaces(), MoxSobDiagOk);
  EXPECT_EQ(op.fills.loopSizes, std::vector<int>({4}));
  EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
  EXPECT_EQ(grid->Integrity(), "");
}
