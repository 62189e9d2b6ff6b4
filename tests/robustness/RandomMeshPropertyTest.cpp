// Random small meshes from fixed seeds, run with random lengths and switches: after every run the
// mesh passes its integrity check, every input face is still in the mesh, every coordinate is
// finite, the diagnostic is one the platform names, the result reads back from its own file, no
// two faces lie on the same corners, a run that reports success has added faces, no vertex is
// pinched by the run, no added face has no area or crosses itself, and no added face intersects
// another face other than at the corners and edges they share (judged exactly, the collision
// guard on). Inputs that intersect themselves are run too: their own pairs are not counted, but an
// added face that meets an input face is, also where that input face crosses another one.
// Each run has a deadline: a run that does not end stops the whole program with the case that
// hung.
// The same meshes scaled by powers of two from 2^-30 to 2^30 give the same faces and the scaled
// coordinates. A sweep over many more seeds (disabled by default) counts every kind of fault.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <unordered_set>

#include "AddedFaceChecks.h"
#include "MeshFixtures.h"
#include "ResultChecks.h"
#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapole.h"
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

// Faults of a run's result beyond the after-run checks, each "" when absent.
struct ResultFaults
{
  std::string doubled, roundTrip, silent, pinched, degenerate, crossing;
};

// One seed: the mesh, the settings, the run with its deadline and the checks of the result.
struct SeedRun
{
  RobustMesh mesh;
  std::string kind;
  double scale = 1.0;
  RobustRunSettings settings;
  MoxSobDiag diag = MoxSobDiagOk;
  std::string failure;  // of the after-run checks
  ResultFaults faults;
  int inputFaces = 0;

  explicit SeedRun(uint32_t iSeed, double iCoordinateScale = 1.0)
  {
    mesh.coordinateScale = iCoordinateScale;
    MakeRandomMesh(iSeed, mesh, &kind, &scale);
    RobustRandom random(iSeed * 2654435761u);
    settings = MakeRandomSettings(random, scale);
  }
  std::string What(uint32_t iSeed) const { return DescribeCase(iSeed, kind, settings); }

  void Run(uint32_t iSeed)
  {
    inputFaces = static_cast<int>(mesh.inputFaces.size());
    const bool open = mesh.mesh.IsClosed() == 0 && inputFaces > 0;
    const std::unordered_set<const MoxSobFace*> input(mesh.inputFaces.begin(), mesh.inputFaces.end());
    const auto fans = CountFans(mesh.mesh);
    const InputRecord record = RecordInput(mesh.mesh);
    failure = RunAndCheckWithin(mesh, settings, kDeadlineSeconds, What(iSeed), &diag);
    if (!failure.empty())
      return;
    faults.doubled = DoubledFace(mesh.mesh, input);
    faults.roundTrip = RoundTripFault(mesh.mesh);
    if (open && diag == MoxSobDiagOk && mesh.mesh.GetNbFaces() <= inputFaces)
      faults.silent = "nothing was added, yet the run reported success";
    faults.pinched = PinchedByTheRun(mesh.mesh, fans);
    faults.degenerate = DegenerateAddedFace(mesh.mesh, input);
    std::string first;
    const int pairs = CountIntersectingPairs(mesh.mesh, record, &first);
    if (pairs > 0)
      faults.crossing = std::to_string(pairs) + " intersecting pairs, first: " + first;
  }
};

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
    SeedRun run(seed);
    const std::string what = run.What(seed);
    ASSERT_EQ(CheckAfterRun(run.mesh, MoxSobDiagOk), "") << "the generator made a bad mesh: " << what << "\nInput:\n" << run.mesh.InputObj();
    if (!run.mesh.inputFaces.empty())
      ++nbWithFaces;
    const std::string input = run.mesh.InputObj();
    run.Run(seed);
    EXPECT_EQ(run.failure, "") << what << ", diagnostic " << run.diag << "\nInput:\n" << input;
    EXPECT_EQ(run.faults.doubled, "") << what << "\nInput:\n" << input;
    EXPECT_EQ(run.faults.roundTrip, "") << what << "\nInput:\n" << input;
    EXPECT_EQ(run.faults.silent, "") << what << "\nInput:\n" << input;
    EXPECT_EQ(run.faults.pinched, "") << what << "\nInput:\n" << input;
    EXPECT_EQ(run.faults.degenerate, "") << what << "\nInput:\n" << input;
    EXPECT_EQ(run.faults.crossing, "") << what << "\nInput:\n" << input;
    ++diagnostics[run.diag];
  }
  // The generator must keep producing meshes worth running.
  EXPECT_GT(nbWithFaces, kSeedsPerBlock / 2);
  std::string summary;
  for (const auto& entry : diagnostics)
    summary += " " + std::to_string(entry.first) + ":" + std::to_string(entry.second);
  RecordProperty("diagnostics", summary);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMeshRuns, ::testing::Range(0, kNbBlocks));

// The vertices (in list order) and the faces (corner positions in that list) after a run.
struct Result
{
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<int>> faces;
  MoxSobDiag diag = MoxSobDiagOk;
};

Result RunOn(RobustMesh& ioMesh, const RobustRunSettings& iSettings)
{
  Result result;
  RobustRunSettings once = iSettings;
  once.secondRun = false;
  RunAndCheck(ioMesh, once, &result.diag);
  MoxListPtrMoxSobVertex* vertices = nullptr;
  ioMesh.mesh.GetVertices(vertices);
  std::map<const MoxSobVertex*, int> index;
  for (const MoxSobVertex* vertex : *vertices) {
    index[vertex] = static_cast<int>(result.points.size());
    const double* p = vertex->GetCoords();
    result.points.push_back({p[0], p[1], p[2]});
  }
  for (MoxSobFace* face : LiveFaces(ioMesh.mesh)) {
    std::vector<int> corners;
    for (int i = 1; i <= face->GetNbEdges(); ++i)
      corners.push_back(index[face->GetVertex(i)]);
    result.faces.push_back(corners);
  }
  return result;
}

// "" when iScaled is iPlain scaled by iScale: the same diagnostic and faces, and every coordinate
// within 1e-9 of the mesh's extent of the scaled one.
std::string CompareScaled(const Result& iPlain, const Result& iScaled, double iScale)
{
  if (iPlain.diag != iScaled.diag)
    return "diagnostic " + std::to_string(iScaled.diag) + " instead of " + std::to_string(iPlain.diag);
  if (iPlain.faces != iScaled.faces || iPlain.points.size() != iScaled.points.size())
    return std::to_string(iScaled.faces.size()) + " faces on " + std::to_string(iScaled.points.size()) +
           " vertices instead of " + std::to_string(iPlain.faces.size()) + " on " + std::to_string(iPlain.points.size());
  double extent = 0.0;
  for (const auto& p : iPlain.points)
    for (int c = 0; c < 3; ++c)
      extent = std::max(extent, std::fabs(p[static_cast<size_t>(c)]));
  for (size_t i = 0; i < iPlain.points.size(); ++i)
    for (int c = 0; c < 3; ++c)
      if (!(std::fabs(iScaled.points[i][static_cast<size_t>(c)] / iScale - iPlain.points[i][static_cast<size_t>(c)]) <=
            1e-9 * extent))
        return "vertex " + std::to_string(i) + " moved";
  return "";
}

class ScaledMeshRuns : public RandomMeshRuns
{
};

TEST_P(ScaledMeshRuns, GiveTheSameFacesAtAnyScale)
{
  for (int k = 0; k < 10; ++k) {
    const uint32_t seed = static_cast<uint32_t>(GetParam() * 10 + k + 1);
    SeedRun plain(seed);
    const RobustRunSettings settings = plain.settings;
    const Result expected = RunOn(plain.mesh, settings);
    for (const int exponent : {-30, -13, 17, 30}) {
      const double factor = std::ldexp(1.0, exponent);
      SeedRun scaled(seed, factor);  // the same mesh, built at that scale
      RobustRunSettings scaledSettings = settings;
      scaledSettings.length *= factor;
      EXPECT_EQ(CompareScaled(expected, RunOn(scaled.mesh, scaledSettings), factor), "")
        << plain.What(seed) << ", scaled by 2^" << exponent;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScaledMeshRuns, ::testing::Range(0, 4));

// A sweep for figures: MOX_SWEEP_SEEDS seeds (default 2000), each fault kind counted; with
// MOX_SWEEP_DIR, each input and its options are written there (NAME.obj and NAME.options) so
// that another build of the program can be run on them; with MOX_SWEEP_LIST set, each run with
// a fault is listed with its case and the fault; MOX_SWEEP_GUARD=0 turns the collision guard off.
TEST(RandomMeshSweep, DISABLED_CountsEveryFault)
{
  std::ostream* previous = MoxLnoOutput::SetSink(nullptr);
  const char* seedsText = std::getenv("MOX_SWEEP_SEEDS");
  const char* folder = std::getenv("MOX_SWEEP_DIR");
  const int nbSeeds = seedsText != nullptr ? std::atoi(seedsText) : 2000;
  const bool list = std::getenv("MOX_SWEEP_LIST") != nullptr;
  std::map<std::string, int> counts;
  for (int s = 1; s <= nbSeeds; ++s) {
    const uint32_t seed = static_cast<uint32_t>(100000 + s);
    SeedRun run(seed);
    if (folder != nullptr) {
      const std::string name = std::string(folder) + "/seed-" + std::to_string(seed);
      std::ofstream(name + ".obj") << run.mesh.InputObj();
      std::ofstream options(name + ".options");
      options.precision(17);
      options << "--length " << run.settings.length << (run.settings.twistRepair ? "" : " --no-twist-repair")
              << (run.settings.cornerBridging ? " --corner-bridging" : "") << " --continuation "
              << (run.settings.continuation == 1 ? "limit" : run.settings.continuation == 2 ? "curvature" : "tangent")
              << "\n";
    }
    run.settings.secondRun = false;
    if (std::getenv("MOX_SWEEP_GUARD") != nullptr && std::atoi(std::getenv("MOX_SWEEP_GUARD")) == 0)
      run.settings.collisionGuard = 0;
    run.Run(seed);
    ++counts["meshes"];
    counts["added faces (total)"] += run.mesh.mesh.GetNbFaces() - run.inputFaces;
    if (!run.failure.empty())
      ++counts["after-run check"];
    counts["doubled faces"] += run.faults.doubled.empty() ? 0 : 1;
    counts["round trip"] += run.faults.roundTrip.empty() ? 0 : 1;
    counts["silent no-op"] += run.faults.silent.empty() ? 0 : 1;
    counts["pinched by the run"] += run.faults.pinched.empty() ? 0 : 1;
    counts["zero-area or self-crossing added face"] += run.faults.degenerate.empty() ? 0 : 1;
    counts["added face intersecting another"] += run.faults.crossing.empty() ? 0 : 1;
    counts["diagnostic " + std::to_string(run.diag)] += 1;
    if (list)
      for (const std::string& fault : {run.failure, run.faults.doubled, run.faults.roundTrip, run.faults.silent,
                                       run.faults.pinched, run.faults.degenerate})
        if (!fault.empty())
          std::printf("%s: %s\n", run.What(seed).c_str(), fault.c_str());
  }
  MoxLnoOutput::SetSink(previous);
  for (const auto& entry : counts)
    std::printf("%s: %d\n", entry.first.c_str(), entry.second);
}
}  // namespace
