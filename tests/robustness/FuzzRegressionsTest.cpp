// Replays the inputs saved from fuzzing (fuzz/regressions/fuzz_extrapolate) through the same
// decoding and after-run checks as the fuzz target, each under a deadline, and the file round trip
// of the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzMeshDecoder.h"
#include "MoxLnoOutput.h"
#include "MoxSobMesh.h"
#include "ObjRoundTrip.h"

namespace
{
// A missing folder gives an empty list, and the replay then passes without running anything.
std::vector<std::filesystem::path> SavedInputs(const std::string& iFolder)
{
  std::vector<std::filesystem::path> files;
  const std::filesystem::path folder = std::filesystem::path(MOX_SOURCE_DIR) / "fuzz" / "regressions" / iFolder;
  if (std::filesystem::is_directory(folder))
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file())
        files.push_back(entry.path());
  // Directory iteration has no specified order; sorting makes replays and their failure output
  // come in the same order each time.
  std::sort(files.begin(), files.end());
  return files;
}

void Replay(const std::string& iFolder)
{
  std::ostream* previous = MoxLnoOutput::SetSink(nullptr);
  for (const std::filesystem::path& file : SavedInputs(iFolder)) {
    // Binary mode, since text mode may translate line-end bytes on some platforms and change the
    // decoded mesh.
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RobustMesh mesh;
    RobustRunSettings settings;
    DecodeFuzzMesh(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mesh, settings);
    // Checked before the run, so a fault already present in the decoded mesh is not put down to
    // the run.
    ASSERT_EQ(CheckAfterRun(mesh, MoxSobDiagOk), "") << file;
    MoxSobDiag diag = MoxSobDiagOk;
    // A failure here does not stop the loop, and its message carries the settings and input mesh
    // needed to reproduce it.
    EXPECT_EQ(RunAndCheckWithin(mesh, settings, 60, file.filename().string(), &diag), "")
        << file << ", " << DescribeSettings(settings) << "\nInput:\n" << mesh.InputObj();
    mesh.mesh.Update();
    EXPECT_EQ(ObjRoundTripFault(mesh.mesh), "") << file << ", " << DescribeSettings(settings);
  }
  MoxLnoOutput::SetSink(previous);
}

TEST(FuzzRegressions, SavedRunInputsPassEveryCheck)
{
  Replay("fuzz_extrapolate");
}
}  // namespace
