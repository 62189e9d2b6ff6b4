// Whole runs through the factory on small meshes and on the shared test meshes: the mesh stays
// sound, keeps every input face, and the added faces do not fold over their neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "MeshFixtures.h"
#include "MoxObjReader.h"
#include "MoxSmaMeshExtrapole.h"

namespace
{
struct Box
{
  double low[3] = {1e300, 1e300, 1e300};
  double high[3] = {-1e300, -1e300, -1e300};
};

Box BoundingBox(MoxSobMesh& iMesh)
{
  Box box;
  MoxListPtrMoxSobVertex* vertices = nullptr;
  iMesh.GetVertices(vertices);
  for (MoxSobVertex* vertex : *vertices)
    for (int k = 0; k < 3; ++k) {
      box.low[k] = std::min(box.low[k], vertex->GetCoords()[k]);
      box.high[k] = std::max(box.high[k], vertex->GetCoords()[k]);
    }
  return box;
}

MoxSobFace* OtherFace(MoxSobEdge* iEdge, MoxSobFace* iFace)
{
  return iEdge->GetFirstFace() == iFace ? iEdge->GetSecondFace() : iEdge->GetFirstFace();
}

// The largest angle in degrees between the normals of two neighbouring faces.
double SharpestFold(MoxSobMesh& iMesh)
{
  double sharpest = 0.0;
  for (MoxSobFace* face : LiveFaces(iMesh))
    for (int i = 1; i <= face->GetNbEdges(); ++i)
      if (MoxSobFace* other = OtherFace(face->GetEdge(i), face))
        sharpest = std::max(sharpest, NormalFace(face).GetAngleTo(NormalFace(other)) * 180.0 / MoxPI);
  return sharpest;
}

// Added faces without area, or whose normal turns more than 90 degrees, and more than anywhere
// in the input (a ridge of the input is continued, not folded), from a neighbour's normal.
std::string Folds(MoxSobMesh& iMesh, const std::set<MoxSobFace*>& iInput, double iInputSharpest)
{
  const double limit = std::max(90.0, iInputSharpest + 1.0);
  std::ostringstream out;
  for (MoxSobFace* face : LiveFaces(iMesh)) {
    if (iInput.count(face) != 0)
      continue;
    const MoxMathVector normal = NormalFace(face);
    if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 0.0) {
      out << "face " << face->GetId() << " has no area\n";
      continue;
    }
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      MoxSobFace* other = OtherFace(face->GetEdge(i), face);
      if (other == nullptr)
        continue;
      const double angle = normal.GetAngleTo(NormalFace(other)) * 180.0 / MoxPI;
      if (angle > limit)
        out << "face " << face->GetId() << " folds " << angle << " degrees over face "
            << other->GetId() << "\n";
    }
  }
  return out.str();
}

// Runs the operator on iMesh and checks what every run must keep (and, with iCheckFolds, that
// the added faces do not fold). Returns the run's result.
MoxSobDiag RunAndCheck(MoxSobMesh& iMesh, double iLength, const std::string& iName,
                       bool iCheckFolds = true)
{
  const std::vector<MoxSobFace*> inputFaces = LiveFaces(iMesh);
  const std::set<MoxSobFace*> input(inputFaces.begin(), inputFaces.end());
  const double inputSharpest = SharpestFold(iMesh);
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&iMesh, nullptr);
  EXPECT_NE(op, nullptr);
  if (op == nullptr)
    return MoxSobDiagOperatorNotCreated;
  op->SetExtrapolationLength(iLength, 1);
  MoxSobDiag result = MoxSobDiagFailed;
  {
    DebugCapture debug;
    result = op->Run();
  }
  EXPECT_EQ(op->GetGrowthStepsCompleted(), 6) << iName;
  delete op;
  std::string message;
  EXPECT_TRUE(iMesh.CheckIntegrity(&message)) << iName << ": " << message;
  int lost = 0;
  for (MoxSobFace* face : inputFaces)
    lost += face->IsAlive() ? 0 : 1;
  EXPECT_EQ(lost, 0) << iName << ": input faces lost";
  if (iCheckFolds) {
    EXPECT_EQ(Folds(iMesh, input, inputSharpest), "") << iName;
  }
  return result;
}
}  // namespace

TEST(FullRun, AFlatGridGrowsIntoALargerRegularGrid)
{
  auto grid = MakeGrid(3, 2);
  EXPECT_EQ(RunAndCheck(grid->mesh, 2.0, "grid"), MoxSobDiagOk);
  // Five rings on every side, the guide ring gone: (3 + 10) x (2 + 10) quads.
  EXPECT_EQ(grid->NbFaces(), 13 * 12);
  for (MoxSobFace* face : LiveFaces(grid->mesh))
    EXPECT_EQ(face->GetNbEdges(), 4);
  MoxListPtrMoxSobVertex* vertices = nullptr;
  grid->mesh.GetVertices(vertices);
  for (MoxSobVertex* vertex : *vertices)
    EXPECT_LE(vertex->GetValence(), 4);
  const Box box = BoundingBox(grid->mesh);
  EXPECT_NEAR(box.low[0], -2.0, 1e-9);
  EXPECT_NEAR(box.high[0], 5.0, 1e-9);
  EXPECT_NEAR(box.low[1], -2.0, 1e-9);
  EXPECT_NEAR(box.high[1], 4.0, 1e-9);
  EXPECT_NEAR(box.low[2], 0.0, 1e-12);
  EXPECT_NEAR(box.high[2], 0.0, 1e-12);
  EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
}

TEST(FullRun, AFlatDiscGrowsInItsPlane)
{
  auto disc = MakeDisc(8);
  EXPECT_EQ(RunAndCheck(disc->mesh, 1.0, "disc"), MoxSobDiagOk);
  const Box box = BoundingBox(disc->mesh);
  EXPECT_NEAR(box.low[2], 0.0, 1e-12);
  EXPECT_NEAR(box.high[2], 0.0, 1e-12);
  EXPECT_GT(box.high[0], 1.9);
  EXPECT_LT(box.low[0], -1.9);
  EXPECT_EQ(CountBoundaryLoops(disc->mesh), 1);
}

TEST(FullRun, CurvedPatchesAndTubesKeepTheirLoops)
{
  struct Case
  {
    const char* name;
    std::unique_ptr<TestMesh> mesh;
    int loops;
  };
  auto curved = MakeCurvedGrid(4, 4);
  curved->mesh.SetNonRegular(1);
  std::vector<Case> cases;
  cases.push_back({"curved non-regular patch", std::move(curved), 1});
  cases.push_back({"tube", MakeTube(8, 2), 2});
  for (Case& c : cases) {
    const int faces = c.mesh->NbFaces();
    EXPECT_EQ(RunAndCheck(c.mesh->mesh, 0.5, c.name), MoxSobDiagOk) << c.name;
    EXPECT_GT(c.mesh->NbFaces(), faces) << c.name;
    EXPECT_EQ(CountBoundaryLoops(c.mesh->mesh), c.loops) << c.name;
  }
}

TEST(FullRun, AClosedMeshIsLeftAsItIs)
{
  auto cube = MakeCube();
  EXPECT_EQ(RunAndCheck(cube->mesh, 0.0, "cube"), MoxSobDiagOk);
  EXPECT_EQ(cube->NbFaces(), 6);
  EXPECT_EQ(cube->mesh.GetNbVertices(), 8);
}

// Runs every shared test mesh that the reader accepts; false when none could be run.
bool RunSharedMeshes(bool iCheckFolds)
{
  int run = 0;
  for (const std::string& name : SharedOpenSubdivMeshNames()) {
    const std::string path = TestDataPath("opensubdiv/" + name + ".obj");
    if (path.empty())
      continue;
    MoxObjError error;
    std::unique_ptr<MoxSobMesh> mesh = MoxReadObjFile(path, &error);
    if (!mesh)
      continue;  // not valid input (the reader says why)
    ++run;
    EXPECT_EQ(RunAndCheck(*mesh, 0.0, name, iCheckFolds), MoxSobDiagOk) << name;
  }
  return run > 0;
}

TEST(FullRun, SharedTestMeshesStaySoundAndKeepTheirFaces)
{
  if (!RunSharedMeshes(false))
    GTEST_SKIP() << "no shared test meshes";
}

TEST(FullRun, SharedTestMeshesGrowWithoutFolds)
{
  if (!RunSharedMeshes(true))
    GTEST_SKIP() << "no shared test meshes";
}
