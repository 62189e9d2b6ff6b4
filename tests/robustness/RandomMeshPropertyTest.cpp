// Random small meshes from fixed seeds, run with random lengths and switches: after every run the
// mesh passes its integrity check, every input face is still in the mesh, every coordinate is
// finite and the diagnostic is one the platform names. Each run has a deadline: a run that does
// not end stops the whole program with the case that hung.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <thread>

#include "MoxLnoOutput.h"
#include "RobustMesh.h"

namespace
{
const int kSeedsPerBlock = 25;
const int kNbBlocks = 12;  // 300 meshes
const std::chrono::seconds kDeadline(60);

std::string DescribeCase(uint32_t iSeed, const std::string& iKind, const RobustRunSettings& iSettings)
{
  return "seed " + std::to_string(iSeed) + " (" + iKind + "), " + DescribeSettings(iSettings);
}

// Runs one case in a worker thread; a run past the deadline ends the program, since the worker
// cannot be stopped and still owns the mesh.
std::string RunWithDeadline(RobustMesh& ioMesh, const RobustRunSettings& iSettings, const std::string& iCase,
                            MoxSobDiag* oDiag)
{
  std::packaged_task<std::string()> task([&]() { return RunAndCheck(ioMesh, iSettings, oDiag); });
  std::future<std::string> result = task.get_future();
  std::thread worker(std::move(task));
  if (result.wait_for(kDeadline) == std::future_status::timeout) {
    std::fprintf(stderr, "The run did not end within %d s: %s\nInput:\n%s", static_cast<int>(kDeadline.count()),
                 iCase.c_str(), ioMesh.InputObj().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  worker.join();
  return result.get();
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

    MoxSobDiag diag = MoxSobDiagOk;
    const std::string failure = RunWithDeadline(mesh, settings, what, &diag);
    EXPECT_EQ(failure, "") << what << ", diagnostic " << diag << "\nInput:\n" << mesh.InputObj();
    ++diagnostics[diag];
  }
  // The generator must keep producing meshes worth running.
  EXPECT_GT(nbWithFaces, kSeedsPerBlock / 2);
  std::string summary;
  for (const auto& entry : diagnostics)
    summary += " " + std::to_string(entry.first) + ":" + std::to_string(entry.second);
  RecordProperty("diagnostics", summary);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMeshRuns, ::testing::Range(0, kNbBlocks));
}  // namespace
