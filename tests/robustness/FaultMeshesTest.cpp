// The meshes of the shared faults folder, each run with the options that showed its fault: every
// run keeps its input, adds faces, grows all six steps, leaves a mesh that passes its integrity
// check and reads back from its own file, and makes no doubled, pinched, zero-area or
// self-crossing face nor one that intersects another face; the noisy sheet gets no added face flipped against its side. Skipped when
// the shared test data is absent.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <unordered_set>

#include "AddedFaceChecks.h"
#include "MeshFixtures.h"
#include "MoxLnoOutput.h"
#include "MoxObjReader.h"
#include "MoxSmaMeshExtrapole.h"
#include "ResultChecks.h"

namespace
{
struct FaultCase
{
  const char* file;
  double length;  // 0: no --length
  unsigned char twistRepair;
  unsigned char cornerBridging;
  bool sheet = false;    // a noisy flat sheet: no added face flipped against the input's side
};

const FaultCase kFaults[] = {
  {"doubled-quads-1.obj", 12.267834215887985, 0, 1},
  {"doubled-quads-repair-1.obj", 159.2825053213694, 1, 0},
  {"doubled-quads-repair-2.obj", -40.37178967365858, 1, 0},
  {"doubled-quads-2.obj", 37.567150468798474, 0, 0},
  {"doubled-quads-3.obj", 2423401.739023539, 0, 1},
  {"zero-area-repair-1.obj", 1.2086623463484687, 1, 1},
  {"nothing-added.obj", 54.62557613845196, 1, 1},
  {"noisy-grid-80.obj", 0.0, 1, 0, true},
  {"pinched-result.obj", 2.1468973045574926, 1, 0},
  {"zero-area-1.obj", 0.0, 0, 1},
  {"micro-quad.obj", 0.0, 1, 0},
  {"huge-quad.obj", 0.0, 1, 0},
  {"small-length.obj", 1e-4, 1, 0},
};

class FaultMeshes : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(FaultMeshes, RunWithoutTheirFault)
{
  const FaultCase& fault = GetParam();
  const std::string path = TestDataPath(std::string("faults/") + fault.file);
  if (path.empty())
    GTEST_SKIP() << "shared test data absent";
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> mesh = MoxReadObjFile(path, &error);
  ASSERT_TRUE(mesh) << error.ToString();
  const std::vector<MoxSobFace*> inputFaces = LiveFaces(*mesh);
  const std::unordered_set<const MoxSobFace*> input(inputFaces.begin(), inputFaces.end());
  const auto fansBefore = CountFans(*mesh);
  const InputRecord record = RecordInput(*mesh);

  std::unique_ptr<MoxSmaMeshExtrapole> op(MoxSmaCreateExtrapole(mesh.get(), nullptr));
  ASSERT_TRUE(op);
  op->SetExtrapolationLength(fault.length, fault.twistRepair);
  op->SetCornerBridging(fault.cornerBridging);
  MoxSobDiag diag;
  {
    DebugCapture debug;
    diag = op->Run();
  }
  EXPECT_EQ(diag, MoxSobDiagOk);
  EXPECT_EQ(op->GetGrowthStepsCompleted(), 6) << "growth diagnostic " << op->GetGrowthDiag();
  if (fault.length != 0.0)
    EXPECT_EQ(std::fabs(op->GetExtrapolationLength()), std::fabs(fault.length)) << "the asked length is kept";
  else
    EXPECT_GT(op->GetExtrapolationLength(), 0.0);

  std::string message;
  EXPECT_TRUE(mesh->CheckIntegrity(&message)) << message;
  int lost = 0;
  for (MoxSobFace* face : inputFaces)
    lost += face->IsAlive() ? 0 : 1;
  EXPECT_EQ(lost, 0);
  EXPECT_GT(mesh->GetNbFaces(), static_cast<int>(inputFaces.size())) << "nothing was added";
  EXPECT_EQ(DoubledFace(*mesh, input), "");
  EXPECT_EQ(RoundTripFault(*mesh), "");
  if (fault.sheet) {
    MoxMathVector side;
    for (MoxSobFace* face : inputFaces)
      side += NormalFace(face);
    EXPECT_EQ(FlippedAddedFace(*mesh, input, side), "");
  }
  EXPECT_EQ(PinchedByTheRun(*mesh, fansBefore), "");
  EXPECT_EQ(DegenerateAddedFace(*mesh, input), "");
  std::string first;
  EXPECT_EQ(CountIntersectingPairs(*mesh, record, &first), 0) << first;
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& iInfo)
{
  std::string name = iInfo.param.file;
  name = name.substr(0, name.size() - 4);
  for (char& c : name)
    if (c == '-')
      c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMeshes, ::testing::ValuesIn(kFaults), CaseName);
}  // namespace
