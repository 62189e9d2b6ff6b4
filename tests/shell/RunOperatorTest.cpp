// The run driver: the order of the stages, the regular-grid test, the length handling, the
// growth that stops early, the deletions and the results of a run. Every stage the run calls is
// replaced by a recorder so that the driver alone is observed.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "MeshFixtures.h"
#include "MoxSmaMeshExtrapoleCx2.h"

namespace
{
class ScriptedRun : public MoxSmaMeshExtrapoleCx2
{
public:
  explicit ScriptedRun(TestMesh& iMesh)
    : MoxSmaMeshExtrapoleCx2(&iMesh.mesh, (iMesh.topo->AddRef(), iMesh.topo))
  {
  }

  MoxSobDiag CollectBoundaryFaces(MoxListPtrMoxSobFace& oFaces) override
  {
    calls.push_back("boundary faces");
    return collectFacesResult != 0 ? collectFacesResult : MoxSmaMeshExtrapoleCx2::CollectBoundaryFaces(oFaces);
  }
  void ComputeDefaultLength() override
  {
    calls.push_back("default length");
    if (defaultLength > 0.0)
      _Length = defaultLength;
  }
  MoxSobDiag ExtrapolateStep(int iStep, double iStepLength) override
  {
    calls.push_back("step " + std::to_string(iStep));
    stepLengths.push_back(iStepLength);
    if (onStep)
      onStep(iStep);
    return iStep == failingStep ? MoxSobDiagFailed : MoxSobDiagOk;
  }
  MoxSobDiag CollectBoundaryLoops(MoxListPtrMoxSobEdge& oLoops) override
  {
    calls.push_back("boundary loops");
    return collectLoopsResult != 0 ? collectLoopsResult : MoxSmaMeshExtrapoleCx2::CollectBoundaryLoops(oLoops);
  }
  MoxSobDiag FillFaces() override
  {
    calls.push_back("fill");
    if (onFill)
      onFill();
    return realFill ? MoxSmaMeshExtrapoleCx2::FillFaces() : MoxSobDiagFailed;
  }
  MoxSobDiag RemoveValence2Faces() override
  {
    calls.push_back("valence 2");
    return MoxSobDiagFailed;  // ignored by the run
  }
  MoxSobDiag RepairTwists() override
  {
    calls.push_back("twists");
    return realRepair ? MoxSmaMeshExtrapoleCx2::RepairTwists() : repairResult;
  }
  // The scripted stages add nothing; the rule for that has its own test.
  MoxSobDiag ReportNothingAdded(MoxSobDiag iResult) override
  {
    return realNothingAddedCheck ? MoxSmaMeshExtrapoleCx2::ReportNothingAdded(iResult) : iResult;
  }

  std::vector<std::string> calls;
  std::vector<double> stepLengths;
  MoxSobDiag collectFacesResult = 0;
  MoxSobDiag collectLoopsResult = 0;
  MoxSobDiag repairResult = 7;
  int failingStep = 0;
  double defaultLength = 0.0;
  bool realFill = false;
  bool realRepair = false;
  bool realNothingAddedCheck = false;
  std::function<void(int)> onStep;
  std::function<void()> onFill;
};

const std::vector<std::string> kFinish = {"boundary loops", "fill", "valence 2"};

std::vector<std::string> Joined(std::vector<std::string> iFirst, const std::vector<std::string>& iThen)
{
  iFirst.insert(iFirst.end(), iThen.begin(), iThen.end());
  return iFirst;
}

// A quad far from everything, made on the mesh as a growth step would make a face.
MoxSobFace* AddIsland(TestMesh& iMesh, double iX)
{
  const int base = static_cast<int>(iMesh.vertices.size());
  iMesh.AddVertex(iX, 100, 0);
  iMesh.AddVertex(iX + 1, 100, 0);
  iMesh.AddVertex(iX + 1, 101, 0);
  iMesh.AddVertex(iX, 101, 0);
  return iMesh.AddFace({base, base + 1, base + 2, base + 3});
}
// The regular-grid rule read literally: every listed vertex judged by its valence and, at
// valence 3, by its free-boundary edges.
int RegularGridByEveryVertex(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobVertex* vertices = nullptr;
  iMesh.GetVertices(vertices);
  int counted = 0;
  for (MoxSobVertex* vertex : *vertices) {
    if (vertex == nullptr)
      continue;
    ++counted;
    const int valence = vertex->GetValence();
    if (valence == 2 || valence == 4)
      continue;
    if (valence != 3)
      return 0;
    MoxListPtrMoxSobEdge* edges = nullptr;
    vertex->GetEdges(edges);
    int free = 0;
    for (MoxSobEdge* edge : *edges)
      if (edge != nullptr && edge->GetSharpness() == MoxSobFreeBoundarySharpness)
        ++free;
    if (free != 2)
      return 0;
  }
  return counted > 0 && iMesh.IsNonRegular() == 0 ? 1 : 0;
}

MoxSobFace* FaceAt(TestMesh& iMesh, int iPosition)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.mesh.GetFaces(faces);
  return (*faces)[iPosition];
}
}  // namespace

TEST(RunOperator, RunsTheStagesInOrderAndWritesTheBannerAndFillTime)
{
  auto grid = MakeGrid(2, 2);
  ScriptedRun run(*grid);
  run.SetExtrapolationLength(1.0, 1);
  DebugCapture debug;
  EXPECT_EQ(run.Run(), 7);  // the repair's result
  EXPECT_EQ(run.calls,
            Joined({"boundary faces", "step 1", "step 2", "step 3", "step 4", "step 5", "step 6"},
                   Joined(kFinish, {"twists"})));
  EXPECT_EQ(run.stepLengths, std::vector<double>(6, 0.2));
  EXPECT_EQ(run._NbRegularRings, 5);
  EXPECT_EQ(run.GetNbInputFaces(), 4);
  EXPECT_EQ(run._InputCount, 4) << "a fresh mesh's faces are recorded by their count";
  EXPECT_EQ(run._BoundaryFaces.Size(), 4);
  EXPECT_EQ(run._BoundaryLoops.Size(), 9);  // the 8 rim edges and the closing null entry
  EXPECT_EQ(run.GetGrowthStepsCompleted(), 6);
  EXPECT_EQ(run.GetGrowthDiag(), MoxSobDiagOk);
  EXPECT_TRUE(std::regex_match(
    debug.Text(), std::regex(" Extrapole BaseMesh ========= \n\n Time for Fill Faces  = [0-9.e+-]+\n\n")))
    << debug.Text();
}

TEST(RunOperator, EndsEarlyWithTheResultOfTheFailingStage)
{
  struct Case
  {
    const char* name;
    bool noMesh;
    MoxSobDiag collectFaces;
    MoxSobDiag collectLoops;
    MoxSobDiag expected;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
    {"no mesh", true, 0, 0, MoxSobDiagBadMesh, {}},
    {"boundary faces", false, MoxSobDiagNullElement, 0, MoxSobDiagNullElement, {"boundary faces"}},
    {"boundary loops", false, 0, MoxSobDiagBadBoundary, MoxSobDiagBadBoundary,
     {"boundary faces", "step 1", "step 2", "step 3", "step 4", "step 5", "step 6", "boundary loops"}},
  };
  for (const Case& c : cases) {
    auto grid = MakeGrid(2, 2);
    ScriptedRun run(*grid);
    run.SetExtrapolationLength(1.0, 1);
    run._InitialFaces.Append(static_cast<MoxSobFace*>(nullptr));
    if (c.noMesh)
      run._Mesh = nullptr;
    run.collectFacesResult = c.collectFaces;
    run.collectLoopsResult = c.collectLoops;
    DebugCapture debug;
    EXPECT_EQ(run.Run(), c.expected) << c.name;
    EXPECT_EQ(run.calls, c.calls) << c.name;
    EXPECT_EQ(debug.Text(), " Extrapole BaseMesh ========= \n") << c.name;
    if (c.noMesh) {
      EXPECT_EQ(run._InitialFaces.Size(), 1) << "the lists keep what they held";
    }
    EXPECT_EQ(grid->NbFaces(), 4) << c.name;
  }
}

TEST(RunOperator, SettlesTheLength)
{
  struct Case
  {
    double length;
    unsigned char twistRepair;
    double defaultLength;  // what the default computation finds (0: none)
    bool defaultAsked;
    double stepLength;
  };
  // The 2 x 2 grid's bounding diagonal is 2 sqrt 2: lengths below 2.83e-9 are zero for it.
  const Case cases[] = {
    {0.0005, 1, 2.5, false, 0.0001},
    {1e-10, 1, 2.5, true, 0.5},
    {-2.8e-9, 1, 2.5, true, 0.5},
    {2.9e-9, 1, 2.5, false, 5.8e-10},
    {-0.002, 1, 2.5, false, 0.0004},
    {0.001, 1, 2.5, false, 0.0002},
    {-20.0, 0, 2.5, false, 4.0},
    {0.0, 1, 0.0, true, 0.0},
  };
  for (const Case& c : cases) {
    auto grid = MakeGrid(2, 2);
    ScriptedRun run(*grid);
    run.SetExtrapolationLength(c.length, c.twistRepair);
    run.defaultLength = c.defaultLength;
    DebugCapture debug;
    const MoxSobDiag result = run.Run();
    const bool asked = run.calls.size() > 1 && run.calls[1] == "default length";
    EXPECT_EQ(asked, c.defaultAsked) << c.length;
    ASSERT_EQ(run.stepLengths.size(), 6u) << c.length;
    for (double step : run.stepLengths)
      EXPECT_DOUBLE_EQ(step, c.stepLength) << c.length;
    // Without the repair the result is that of the update after the guide ring went.
    const bool repaired = run.calls.back() == "twists";
    EXPECT_EQ(repaired, c.twistRepair != 0) << c.length;
    EXPECT_EQ(result, c.twistRepair != 0 ? 7 : MoxSobDiagOk) << c.length;
  }
}

// The rule reads the live vertices' box: a vertex made far away and dropped again no longer
// widens it, though it stays in the mesh's box of every vertex made (the quick answer).
TEST(RunOperator, DefaultLengthRuleReadsTheLiveVertices)
{
  auto grid = MakeGrid(2, 2);  // diagonal 2 sqrt 2
  EXPECT_FALSE(MoxSmaAsksForDefaultLength(1e-7, grid->mesh));
  EXPECT_TRUE(MoxSmaAsksForDefaultLength(2e-9, grid->mesh));
  EXPECT_TRUE(MoxSmaAsksForDefaultLength(0.0, grid->mesh));
  const double far[3] = {2000.0, 0.0, 0.0};
  MoxSobVertex* lone = nullptr;
  grid->topo->CreateVertex(far, lone);
  ASSERT_NE(lone, nullptr);
  EXPECT_TRUE(MoxSmaAsksForDefaultLength(1e-7, grid->mesh));   // below 1e-9 of about 2000
  EXPECT_FALSE(MoxSmaAsksForDefaultLength(3e-6, grid->mesh));
  grid->mesh.Update();  // the faceless vertex goes
  EXPECT_FALSE(MoxSmaAsksForDefaultLength(1e-7, grid->mesh));
  EXPECT_TRUE(MoxSmaAsksForDefaultLength(2e-9, grid->mesh));
  EXPECT_TRUE(MoxSmaAsksForDefaultLength(-2.8e-9, grid->mesh));
  EXPECT_FALSE(MoxSmaAsksForDefaultLength(-2.9e-9, grid->mesh));
}

TEST(RunOperator, AFailingStepShortensTheGrowthOnly)
{
  auto grid = MakeGrid(2, 2);
  ScriptedRun run(*grid);
  run.SetExtrapolationLength(1.0, 0);
  run.failingStep = 3;
  DebugCapture debug;
  EXPECT_EQ(run.Run(), MoxSobDiagOk);
  EXPECT_EQ(run.calls, Joined({"boundary faces", "step 1", "step 2", "step 3"}, kFinish));
  EXPECT_EQ(run.GetGrowthStepsCompleted(), 2);
  EXPECT_EQ(run.GetGrowthDiag(), MoxSobDiagFailed);

  // The next run starts its record afresh.
  run.failingStep = 0;
  run.calls.clear();
  EXPECT_EQ(run.Run(), MoxSobDiagOk);
  EXPECT_EQ(run.GetGrowthStepsCompleted(), 6);
  EXPECT_EQ(run.GetGrowthDiag(), MoxSobDiagOk);
}

TEST(RunOperator, DeletesCapsBeforeTheFillAndTheGuideRingAfterIt)
{
  auto grid = MakeGrid(2, 2);
  ScriptedRun run(*grid);
  run.SetExtrapolationLength(1.0, 0);
  MoxSobFace* bridge = nullptr;
  MoxSobFace* cap = nullptr;
  MoxSobFace* guide = nullptr;
  MoxSobFace* goneGuide = nullptr;
  run.onStep = [&](int iStep) {
    if (iStep == 1) {
      bridge = AddIsland(*grid, 0);
      cap = AddIsland(*grid, 10);
      run._BridgeFaces.Append(bridge);
      run._CapFaces.Append(cap);
      run._CapFaces.Append(cap);  // a face listed twice goes once
    }
    if (iStep == 6) {
      guide = AddIsland(*grid, 20);
      goneGuide = AddIsland(*grid, 30);
      run._LastRingFaces.Append(guide);
      run._LastRingFaces.Append(goneGuide);
      MoxSobFace* doomed = goneGuide;  // as the ring's twist removal would
      grid->mesh.DeleteFace(doomed);
    }
  };
  bool checkedAtFill = false;
  run.onFill = [&]() {
    checkedAtFill = true;
    // Corner triangles stay: the hole under one was traced along the input's boundary through
    // the corners it shares with the ring and left open.
    EXPECT_TRUE(bridge->IsAlive());
    EXPECT_FALSE(cap->IsAlive());
    EXPECT_TRUE(guide->IsAlive());
    EXPECT_EQ(run._CapFaces.Size(), 1);
  };
  DebugCapture debug;
  EXPECT_EQ(run.Run(), MoxSobDiagOk);
  EXPECT_TRUE(checkedAtFill);
  EXPECT_FALSE(guide->IsAlive());
  EXPECT_EQ(grid->NbFaces(), 4);
  EXPECT_EQ(grid->Integrity(), "");
  // The entries stay in the lists after the run...
  EXPECT_EQ(run._LastRingFaces.Size(), 2);

  // ...and a second run starts with none of them.
  run.onStep = [&](int iStep) {
    if (iStep == 1) {
      EXPECT_EQ(run._CapFaces.Size(), 0);
      EXPECT_EQ(run._LastRingFaces.Size(), 0);
      EXPECT_EQ(run._BridgeFaces.Size(), 0);
    }
  };
  run.onFill = nullptr;
  EXPECT_EQ(run.Run(), MoxSobDiagOk);
  EXPECT_EQ(grid->NbFaces(), 4);
}

// A run that leaves no added face on a mesh with a free boundary fails and says why; a closed
// mesh, which has nothing to grow, does not.
TEST(RunOperator, ARunThatAddsNothingSaysSoAndWhy)
{
  struct Case
  {
    const char* name;
    int failingStep;
    double length;
    bool closed;
    MoxSobDiag expected;
    const char* why;
  };
  const Case cases[] = {
    {"first step fails", 1, 1.0, false, MoxSobDiagFailed, " Nothing added: the first growth step failed with diagnostic 40"},
    {"every ring removed", 0, 1.0, false, MoxSobDiagFailed, " Nothing added: every face the growth added was removed again"},
    {"no length", 0, 0.0, false, MoxSobDiagFailed, " Nothing added: no length"},
    {"closed mesh", 0, 1.0, true, MoxSobDiagOk, nullptr},
  };
  for (const Case& c : cases) {
    auto mesh = c.closed ? MakeCube() : MakeGrid(2, 2);
    ScriptedRun run(*mesh);
    run.realNothingAddedCheck = true;
    run.failingStep = c.failingStep;
    run.SetExtrapolationLength(c.length, 0);
    DebugCapture debug;
    EXPECT_EQ(run.Run(), c.expected) << c.name;
    if (c.why != nullptr)
      EXPECT_NE(debug.Text().find(c.why), std::string::npos) << c.name << ": " << debug.Text();
    else
      EXPECT_EQ(debug.Text().find("Nothing added"), std::string::npos) << c.name;
  }
}

TEST(RunOperator, DecidesRegularGridMode)
{
  struct Case
  {
    const char* name;
    std::function<std::unique_ptr<TestMesh>()> make;
    bool flagNonRegular;
    int expected;
  };
  const std::vector<Case> cases = {
    {"grid", [] { return MakeGrid(3, 2); }, false, 1},
    {"grid flagged non-regular", [] { return MakeGrid(3, 2); }, true, 0},
    {"interior valence 3", [] { return MakeDisc(3); }, false, 0},
    {"valence 5", [] { return MakeDisc(5); }, false, 0},
    // Four faces round the centre but one fan left open: five edges there.
    {"open fan of four faces",
     [] {
       auto disc = MakeDisc(5);
       MoxListPtrMoxSobFace* faces = nullptr;
       disc->mesh.GetFaces(faces);
       MoxSobFace* gone = (*faces)[1];
       disc->mesh.DeleteFace(gone);
       disc->mesh.Update();
       return disc;
     },
     false, 0},
    // Two faces touching at one corner: two fans there, four edges.
    {"two quads sharing a corner",
     [] {
       auto mesh = std::make_unique<TestMesh>();
       const double corners[7][2] = {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}, {1, 0}, {1, 1}, {0, 1}};
       for (const auto& c : corners)
         mesh->AddVertex(c[0], c[1], 0.0);
       mesh->AddFace({0, 1, 2, 3});
       mesh->AddFace({2, 4, 5, 6});
       return mesh;
     },
     false, 1},
    {"no vertex", [] { return std::unique_ptr<TestMesh>(new TestMesh()); }, false, 0},
    // Round a hole: three faces and two free-boundary edges, valence 4.
    {"grid with a hole",
     [] {
       auto grid = MakeGrid(3, 3);
       MoxSobFace* gone = FaceAt(*grid, 5);
       grid->mesh.DeleteFace(gone);
       grid->mesh.Update();
       return grid;
     },
     false, 1},
    // The same before Update(): the face list still holds a null entry.
    {"grid with a hole, not updated",
     [] {
       auto grid = MakeGrid(3, 3);
       MoxSobFace* gone = FaceAt(*grid, 5);
       grid->mesh.DeleteFace(gone);
       return grid;
     },
     false, 1},
    // A concave corner: three faces and two free-boundary edges, valence 4.
    {"grid with a corner face gone",
     [] {
       auto grid = MakeGrid(3, 3);
       MoxSobFace* gone = FaceAt(*grid, 1);
       grid->mesh.DeleteFace(gone);
       grid->mesh.Update();
       return grid;
     },
     false, 1},
    {"grid and a vertex without a face",
     [] {
       auto grid = MakeGrid(3, 2);
       grid->AddVertex(10, 10, 0);
       return grid;
     },
     false, 0},
    {"closed cube", [] { return MakeCube(); }, false, 0},
    // Every vertex of a disc of four sectors is regular but the centre has no free edge: it is
    // judged by its four faces.
    {"disc of four sectors", [] { return MakeDisc(4); }, false, 1},
    // Null entries a caller wrote in the vertex list are passed over.
    {"grid with a null vertex entry",
     [] {
       auto grid = MakeGrid(3, 2);
       MoxListPtrMoxSobVertex* vertices = nullptr;
       grid->mesh.GetVertices(vertices);
       vertices->Set(2, nullptr);
       return grid;
     },
     false, 1},
    {"disc of five sectors, its centre entry null",
     [] {
       auto disc = MakeDisc(5);
       MoxListPtrMoxSobVertex* vertices = nullptr;
       disc->mesh.GetVertices(vertices);
       for (int i = 1; i <= vertices->Size(); ++i)
         if ((*vertices)[i]->GetValence() == 5)
           vertices->Set(i, nullptr);
       return disc;
     },
     false, 1},
    {"only null vertex entries",
     [] {
       auto grid = MakeGrid(1, 1);
       MoxListPtrMoxSobVertex* vertices = nullptr;
       grid->mesh.GetVertices(vertices);
       for (int i = 1; i <= vertices->Size(); ++i)
         vertices->Set(i, nullptr);
       return grid;
     },
     false, 0},
  };
  for (const Case& c : cases) {
    auto mesh = c.make();
    mesh->mesh.SetNonRegular(c.flagNonRegular ? 1 : 0);
    const int literal = RegularGridByEveryVertex(mesh->mesh);
    ScriptedRun run(*mesh);
    run.SetExtrapolationLength(1.0, 0);
    run.SetCollisionGuard(0);  // the decision is the run's own, before any growth
    DebugCapture debug;
    run.Run();
    EXPECT_EQ(run._RegularMesh, c.expected) << c.name;
    EXPECT_EQ(run._RegularMesh, literal) << c.name << ": the rule read literally";
  }
}

TEST(RunOperator, WritesASecondFillTimeWithTheRepairOn)
{
  // A closed mesh: the real fill and repair have nothing to do but write their lines.
  auto cube = MakeCube();
  ScriptedRun run(*cube);
  run.SetExtrapolationLength(1.0, 1);
  run.realFill = true;
  run.realRepair = true;
  DebugCapture debug;
  EXPECT_EQ(run.Run(), MoxSobDiagOk);
  EXPECT_TRUE(std::regex_match(debug.Text(),
                               std::regex(" Extrapole BaseMesh ========= \n"
                                          "\n Time for Fill Faces  = [0-9.e+-]+\n\n"
                                          "\n Time for Twists Analysis  = [0-9.e+-]+\n\n"
                                          "\n Time for Fill Faces  = [0-9.e+-]+\n\n")))
    << debug.Text();
  EXPECT_EQ(cube->NbFaces(), 6);
}
