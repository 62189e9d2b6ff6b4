// The extrusion step: loops grown once per call, the flat and steep classifications and what the
// extrude operator is handed, the bridging repetition, the guide ring filing, failures, and six
// steps over test meshes with the integrity check after each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExtrusionTestSupport.h"
#include "MoxObjReader.h"
#include "MoxSmoXtrudeNEdgesOperator.h"
#include "MoxSobMesh.h"

namespace {

// An extrude operator that writes each call into a log, then does the real work.
class RecordingXtrude : public MoxSmoXtrudeNEdgesOperator
{
public:
  RecordingXtrude(MoxSobMesh* iMesh, std::vector<std::string>& ioLog)
    : MoxSmoXtrudeNEdgesOperator(iMesh, new MoxSmoMeshTopoModifOperator(iMesh)), _Log(ioLog)
  {
  }
  ~RecordingXtrude() override { _Log.push_back("delete"); }
  void SetEdges(const MoxListPtrMoxSobEdge& iLoop) override
  {
    _Log.push_back("SetEdges " + std::to_string(iLoop.Size()));
    MoxSmoXtrudeNEdgesOperator::SetEdges(iLoop);
  }
  void SetLength(double iLength) override
  {
    _Log.push_back("SetLength " + std::to_string(iLength));
    MoxSmoXtrudeNEdgesOperator::SetLength(iLength);
  }
  void SetPlane(const MoxMathPlane& iPlane, int iMode) override
  {
    _Log.push_back("SetPlane " + std::to_string(iMode));
    planes.push_back(iPlane);
    MoxSmoXtrudeNEdgesOperator::SetPlane(iPlane, iMode);
  }
  void SetRegularFlag(short iRegular) override
  {
    _Log.push_back("SetRegularFlag " + std::to_string(iRegular));
    MoxSmoXtrudeNEdgesOperator::SetRegularFlag(iRegular);
  }
  static std::vector<MoxMathPlane> planes;

protected:
  MoxSobDiag RunOperator() override
  {
    _Log.push_back("Run");
    return MoxSmoXtrudeNEdgesOperator::RunOperator();
  }

private:
  std::vector<std::string>& _Log;
};
std::vector<MoxMathPlane> RecordingXtrude::planes;

// The operator with a recording extrude operator, counted bridging passes and twisted-face
// removals, and optionally a fixed loop plane normal in place of the fitted one.
class StepOperator : public TestOperator
{
public:
  explicit StepOperator(TestMesh& ioMesh) : TestOperator(ioMesh) { RecordingXtrude::planes.clear(); }

  MoxSmoXtrudeNEdgesOperator* NewXtrudeNEdgesOperator() override
  {
    if (noExtrudeOperator)
      return nullptr;
    return new RecordingXtrude(_Mesh, log);
  }
  MoxSobDiag BridgeConcaveCorners(MoxListPtrMoxSobEdge& ioChain, unsigned char& oDone) override
  {
    ++bridgingPasses;
    log.push_back("Bridge");
    return TestOperator::BridgeConcaveCorners(ioChain, oDone);
  }
  MoxSobDiag RemoveTwistedRingFaces(int iStep, MoxListPtrMoxSobFace& ioRingFaces) override
  {
    ++removals;
    log.push_back("RemoveTwisted");
    return TestOperator::RemoveTwistedRingFaces(iStep, ioRingFaces);
  }
  MoxSobDiag ComputeMeanPlane(MoxListPtrMoxSobVertex& iVertices, MoxMathPlane& oPlane) override
  {
    const MoxSobDiag diag = TestOperator::ComputeMeanPlane(iVertices, oPlane);
    if (diag == MoxSobDiagOk && forcedNormal.Norm() > 0.0)
      oPlane = MoxMathPlane(oPlane.GetOrigin(), forcedNormal);
    return diag;
  }

  std::vector<std::string> log;
  int bridgingPasses = 0;
  int removals = 0;
  bool noExtrudeOperator = false;
  MoxMathVector forcedNormal;
};

int Count(const std::vector<std::string>& iLog, const std::string& iEntry)
{
  int n = 0;
  for (const std::string& entry : iLog)
    n += entry == iEntry ? 1 : 0;
  return n;
}

// Two separate 2 x 2 grids in one mesh, the second one shifted by 10 along x.
std::unique_ptr<TestMesh> MakeTwoGrids()
{
  std::unique_ptr<TestMesh> mesh(new TestMesh());
  for (int part = 0; part < 2; ++part) {
    const int base = static_cast<int>(mesh->vertices.size());
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 2; ++i)
        mesh->AddVertex(10.0 * part + i, j, 0);
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        mesh->AddFace({base + 3 * j + i, base + 3 * j + i + 1, base + 3 * j + i + 4, base + 3 * j + i + 3});
  }
  return mesh;
}

TEST(ExtrapolateStep, ClosedMeshOrNoMesh)
{
  auto cube = MakeCube();
  StepOperator op(*cube);
  EXPECT_EQ(op.ExtrapolateStep(1, 0.1), MoxSobDiagOk);
  EXPECT_TRUE(op.log.empty());
  EXPECT_EQ(cube->NbFaces(), 6);
  op._Mesh = nullptr;
  EXPECT_EQ(op.ExtrapolateStep(1, 0.1), MoxSobDiagBadMesh);
}

TEST(ExtrapolateStep, EveryLoopGrowsOncePerCall)
{
  auto mesh = MakeTwoGrids();
  StepOperator op(*mesh);
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    op.log.clear();
    ASSERT_EQ(op.ExtrapolateStep(step, 0.2), MoxSobDiagOk);
    EXPECT_EQ(Count(op.log, "Run"), 2);  // one ring per loop, the new boundaries left for later
    EXPECT_EQ(mesh->Integrity(), "");
    EXPECT_EQ(CountBoundaryLoops(mesh->mesh), 2);
  }
  // 8, 16 and 24 quads around each 2 x 2 grid (the loop grows by its corners' rails).
  EXPECT_EQ(mesh->NbFaces(), 8 + 2 * (8 + 8 + 8));
  EXPECT_EQ(op._LastRingFaces.Size(), 0);
  // The first grid's loop, whose edges come first in the mesh, is grown first in each call.
  MoxListPtrMoxSobFace* faces = nullptr;
  mesh->mesh.GetFaces(faces);
  for (int call = 0; call < 3; ++call) {
    EXPECT_LT((*faces)[9 + 16 * call]->GetVertex(1)->GetCoords()[0], 5.0) << call;
    EXPECT_GT((*faces)[17 + 16 * call]->GetVertex(1)->GetCoords()[0], 5.0) << call;
  }
}

TEST(ExtrapolateStep, FlatDiscWithAndWithoutBridgingAndRegularFlag)
{
  struct Case
  {
    const char* name;
    unsigned char bridging;
    unsigned char regular;
    bool expectBridging;
  };
  const Case cases[] = {{"bridging on", 1, 0, true},
                        {"bridging off", 0, 0, false},
                        {"bridging on, regular grid", 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto disc = MakeDisc(6, 1.0, 0.6);  // a flat star with six concave corners
    StepOperator op(*disc);
    op._CornerBridging = c.bridging;
    op._RegularMesh = c.regular;
    ASSERT_EQ(op.ExtrapolateStep(1, 0.1), MoxSobDiagOk);
    if (c.expectBridging) {
      EXPECT_GE(op.bridgingPasses, 1);
      EXPECT_LE(op.bridgingPasses, 10);
      EXPECT_GT(op._BridgeFaces.Size(), 0);
    } else {
      EXPECT_EQ(op.bridgingPasses, 0);
      EXPECT_EQ(op._BridgeFaces.Size(), 0);
    }
    EXPECT_EQ(Count(op.log, "SetPlane 0"), 0);
    EXPECT_EQ(op.removals, 0);
    EXPECT_EQ(Count(op.log, "SetRegularFlag " + std::to_string(c.regular)), 1);
    EXPECT_EQ(Count(op.log, "Run"), 1);
    EXPECT_EQ(disc->Integrity(), "");
    EXPECT_EQ(CountBoundaryLoops(disc->mesh), 1);
  }
}

TEST(ExtrapolateStep, PlaneHandedOnlyForSteepLoopsAndTurnedTowardsTheFaces)
{
  // On a flat 2 x 2 grid every face normal is (0, 0, 1); the loop plane's normal is imposed.
  struct Case
  {
    const char* name;
    MoxMathVector normal;
    unsigned char regular;
    bool plane;       // SetPlane is called
    double handedZ;   // sign of the z of the handed normal
  };
  const double s = std::sqrt(0.5);
  const Case cases[] = {
    {"steep", {s, 0, s}, 0, true, 1.0},
    {"steep, normal turned towards the faces", {s, 0, -s}, 0, true, 1.0},
    {"nearly perpendicular, product -0.0009 keeps the normal", {std::sqrt(1 - 0.0009 * 0.0009), 0, -0.0009}, 0, true, -1.0},
    {"nearly perpendicular, product -0.0011 turns it", {std::sqrt(1 - 0.0011 * 0.0011), 0, -0.0011}, 0, true, 1.0},
    {"not flat, not steep", {std::sin(0.2), 0, std::cos(0.2)}, 0, false, 0.0},
    {"steep in regular-grid mode", {s, 0, s}, 1, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto grid = MakeGrid(2, 2);
    StepOperator op(*grid);
    op.forcedNormal = c.normal;
    op._RegularMesh = c.regular;
    op._CornerBridging = 1;
    ASSERT_EQ(op.ExtrapolateStep(1, 0.25), MoxSobDiagOk);
    const std::vector<std::string> expected =
      c.plane ? std::vector<std::string>{"SetEdges 8", "SetLength 0.250000", "SetPlane 0", "SetRegularFlag 0",
                                         "Run", "RemoveTwisted", "delete"}
              : std::vector<std::string>{"SetEdges 8", "SetLength 0.250000",
                                         "SetRegularFlag " + std::to_string(c.regular), "Run",
                                         "RemoveTwisted", "delete"};
    EXPECT_EQ(op.log, expected);  // no bridging: the loop is not flat
    if (c.plane) {
      ASSERT_EQ(RecordingXtrude::planes.size(), 1u);
      EXPECT_GT(RecordingXtrude::planes[0].GetNormal().z * c.handedZ, 0.0);
    }
    EXPECT_EQ(grid->Integrity(), "");
  }
}

TEST(ExtrapolateStep, GuideRingIsFiledInTheLastRingList)
{
  for (int step : {5, 6}) {
    SCOPED_TRACE(step);
    auto mesh = MakeTwoGrids();
    StepOperator op(*mesh);
    ASSERT_EQ(op.ExtrapolateStep(step, 0.2), MoxSobDiagOk);
    EXPECT_EQ(op._LastRingFaces.Size(), step == 6 ? 16 : 0);
    for (MoxSobFace* face : op._LastRingFaces)
      EXPECT_TRUE(face->IsAlive());
  }
}

TEST(ExtrapolateStep, Failures)
{
  {
    SCOPED_TRACE("no extrude operator");
    auto grid = MakeGrid(2, 2);
    StepOperator op(*grid);
    op.noExtrudeOperator = true;
    EXPECT_EQ(op.ExtrapolateStep(1, 0.2), MoxSobDiagOperatorNotCreated);
  }
  // Trouble with one loop finishes that loop where it stands; the step goes on and returns 0,
  // and no later step grows the loop again.
  {
    SCOPED_TRACE("extrusion refused on a flat loop");
    auto grid = MakeGrid(2, 2);
    StepOperator op(*grid);
    // A length of 0 is refused.
    EXPECT_EQ(op.ExtrapolateStep(1, 0.0), MoxSobDiagOk);
    EXPECT_EQ(grid->NbFaces(), 4);
    EXPECT_EQ(Count(op.log, "delete"), 1);
    ASSERT_EQ(op._Loops.size(), 1u);
    EXPECT_EQ(op._Loops[0].stop, MoxSmaMeshExtrapoleCx2::kLoopFailed);
    EXPECT_EQ(op.ExtrapolateStep(2, 0.2), MoxSobDiagOk);
    EXPECT_EQ(Count(op.log, "Run"), 1);
  }
  {
    SCOPED_TRACE("plane fit fails");
    auto grid = MakeGrid(2, 2);
    StepOperator op(*grid);
    op.failPlaneFitAt = 1;
    EXPECT_EQ(op.ExtrapolateStep(1, 0.2), MoxSobDiagOk);
    EXPECT_TRUE(op.log.empty());
    EXPECT_EQ(op._Loops[0].stop, MoxSmaMeshExtrapoleCx2::kLoopFailed);
  }
  {
    SCOPED_TRACE("twisted-face removal fails");
    auto grid = MakeGrid(2, 2);
    StepOperator op(*grid);
    op.forcedNormal = MoxMathVector(1, 0, 1);
    op.failPlaneFitAt = 2;  // the removal's first plane fit
    EXPECT_EQ(op.ExtrapolateStep(1, 0.2), MoxSobDiagOk);
    ASSERT_FALSE(op.log.empty());
    EXPECT_EQ(op.log.back(), "delete");
    EXPECT_EQ(grid->Integrity(), "");
    EXPECT_EQ(op._Loops[0].stop, MoxSmaMeshExtrapoleCx2::kLoopFailed);
  }
  {
    SCOPED_TRACE("one of two loops fails, the other grows on");
    auto grids = MakeTwoGrids();
    StepOperator op(*grids);
    op.failPlaneFitAt = 1;
    for (int step = 1; step <= 6; ++step)
      EXPECT_EQ(op.ExtrapolateStep(step, 0.2), MoxSobDiagOk);
    ASSERT_EQ(op._Loops.size(), 2u);
    EXPECT_EQ(op._Loops[0].stop, MoxSmaMeshExtrapoleCx2::kLoopFailed);
    EXPECT_EQ(op._Loops[1].ringsGrown, 6);
    EXPECT_EQ(grids->NbFaces(), 8 + 8 * 6);  // eight quads a ring around the second grid
  }
}

// Six steps with the integrity check after each; every loop keeps one clean ring around it.
void GrowSixRings(const char* iName, MoxSobMesh& ioMesh, unsigned char iBridging)
{
  SCOPED_TRACE(iName);
  DebugCapture quiet;
  TestOperator op(ioMesh);
  op._CornerBridging = iBridging;
  op.ComputeDefaultLength();
  ASSERT_GT(op._Length, 0.0);
  const int loops = CountBoundaryLoops(ioMesh);
  ASSERT_GT(loops, 0);
  int faces = ioMesh.GetNbFaces();
  for (int step = 1; step <= 6; ++step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(op.ExtrapolateStep(step, op._Length / 5.0), MoxSobDiagOk);
    std::string message;
    ASSERT_TRUE(ioMesh.CheckIntegrity(&message)) << message;
    EXPECT_EQ(CountBoundaryLoops(ioMesh), loops);
    EXPECT_GT(ioMesh.GetNbFaces(), faces);
    faces = ioMesh.GetNbFaces();
  }
  EXPECT_GT(op._LastRingFaces.Size(), 0);
}

TEST(ExtrapolateStep, SixStepsOnTestMeshes)
{
  for (unsigned char bridging : {0, 1}) {
    SCOPED_TRACE(bridging);
    GrowSixRings("grid", MakeGrid(3, 2)->mesh, bridging);
    GrowSixRings("curved grid", MakeCurvedGrid(4, 4)->mesh, bridging);
    GrowSixRings("L shape", MakeLShape()->mesh, bridging);
    GrowSixRings("tube", MakeTube(8, 2)->mesh, bridging);
    GrowSixRings("star", MakeDisc(8, 1.0, 0.6)->mesh, bridging);
  }
}

TEST(ExtrapolateStep, SixStepsOnTestData)
{
  for (const char* name : {"catmark_helmet", "catmark_tent", "catmark_gregory_test3"}) {
    MOX_READ_TEST_MESH_OR_SKIP(mesh, std::string("opensubdiv/") + name + ".obj");
    GrowSixRings(name, *mesh, 0);
  }
}

}  // namespace
