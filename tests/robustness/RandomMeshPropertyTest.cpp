// Random small meshes from fixed seeds, run with random lengths and switches: after every run the
// mesh passes its integrity check, every input face is still in the mesh, every coordinate is
// finite, the diagnostic is one the platform names and the file round trip holds. The runs whose
// added faces intersect another face (judged exactly) are counted in a recorded property. Each run has a deadline: a run that does
// not end stops the whole program with the case that hung.
#include <gtest/gtest.h>

#include <map>

#include "MoxLnoOutput.h"
#include "AddedFaceChecks.h"
#include "ResultChecks.h"
#include "RobustMesh.h"

namespace
{
const int kSeedsPerBlock = 25;
const int kNbBlocks = 12;  // 300 meshes
const int kDeadlineSeconds = 60;

std::string DescribeCase(uint32_t iSeed, const std::string& iKind, const RobustRunSettings& iSettings)
{
  return "seed " + std::to_string(iSeed) + " (" + iKind + "), " + DescribeSettings(iSettings);
}

class RandomMeshRuns : public ::testing::TestWithParam<int>
{
protected:
  void SetUp() override { _Previous = MoxLnoOutput::SetSink(nullptr); }
  void TearDown() override { MoxLnoOutput::SetSink(_Previous); }

private:
  std::ostream* _Previous = nullptr;
};

TEST_P(RandomMeshRuns, KeepTheInputAndLeaveAValidMesh)
{
  std::map<MoxSobDiag, int> diagnostics;
  int nbWithFaces = 0;
  int nbIntersecting = 0;
  for (int k = 0; k < kSeedsPerBlock; ++k) {
    const uint32_t seed = static_cast<uint32_t>(GetParam() * kSeedsPerBlock + k + 1);
    RobustMesh mesh;
    std::string kind;
    double scale = 1.0;
    MakeRandomMesh(seed, mesh, &kind, &scale);
    RobustRandom random(seed * 2654435761u);
    const RobustRunSettings settings = MakeRandomSettings(random, scale);
    const std::string what = DescribeCase(seed, kind, settings);
    ASSERT_EQ(CheckAfterRun(mesh, MoxSobDiagOk), "") << "the generator made a bad mesh: " << what << "\nInput:\n" << mesh.InputObj();
    if (!mesh.inputFaces.empty())
      ++nbWithFaces;

    const InputRecord input = RecordInput(mesh.mesh);
    MoxSobDiag diag = MoxSobDiagOk;
    const std::string failure = RunAndCheckWithin(mesh, settings, kDeadlineSeconds, what, &diag);
    EXPECT_EQ(failure, "") << what << ", diagnostic " << diag << "\nInput:\n" << mesh.InputObj();
    if (mesh.mesh.GetNbFaces() > 0) {
      EXPECT_EQ(RoundTripFault(mesh.mesh), "") << what << "\nInput:\n" << mesh.InputObj();
    }
    // Added faces that intersect another face: counted, not yet required to be none (the faces
    // the hole filling and the twist repair add are not guarded; see the guard's notes).
    nbIntersecting += CountIntersectingPairs(mesh.mesh, input) > 0 ? 1 : 0;
    ++diagnostics[diag];
  }
  // The generator must keep producing meshes worth running.
  EXPECT_GT(nbWithFaces, kSeedsPerBlock / 2);
  std::string summary;
  for (const auto& entry : diagnostics)
    summary += " " + std::to_string(entry.first) + ":" + std::to_string(entry.second);
  RecordProperty("diagnostics", summary);
  RecordProperty("runs_with_intersecting_faces", nbIntersecting);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMeshRuns, ::testing::Range(0, kNbBlocks));
}  // namespace
