// OBJ reading and writing alone, on the flat and the curved grids of BenchMeshes at n = 256, 512
// and 1024, in bytes of OBJ text per second (bytes_per_second): reading text already in memory
// and reading a file (in the page cache), formatting the text of a mesh and writing a file
// through the atomic file writer (temporary file, flush, rename; in /dev/shm when it exists, so
// the disk's speed is left out). The text is the writer's own text of the grid. Building the
// inputs and destroying what an iteration made are not timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "BenchMeshes.h"
#include "MoxObjReader.h"
#include "MoxObjWriter.h"

namespace
{
struct GridInput
{
  std::string text;
  std::unique_ptr<MoxSobMesh> mesh;  // the text read back
  std::string path;                  // the text as a file
};

std::string ScratchFolder()
{
  struct stat info;
  const char* folder = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && access("/dev/shm", W_OK) == 0
                         ? "/dev/shm"
                         : "/tmp";
  return std::string(folder) + "/mox-bench-obj-" + std::to_string(getpid());
}

// The grid's text, mesh and file, made once per shape and size and kept for the whole program.
GridInput* Input(bool iCurved, int iN)
{
  static std::map<std::pair<bool, int>, std::unique_ptr<GridInput>> inputs;
  std::unique_ptr<GridInput>& input = inputs[{iCurved, iN}];
  if (input)
    return input.get();
  BenchMesh grid;
  if (!(iCurved ? BuildCurvedIrregularGrid(iN, grid) : BuildFlatGrid(iN, grid)))
    return nullptr;
  input.reset(new GridInput());
  std::string error;
  if (!MoxWriteObjText(grid.mesh, input->text, &error))
    return nullptr;
  MoxObjError readError;
  input->mesh = MoxReadObjText(input->text, "grid.obj", &readError);
  input->path = ScratchFolder() + (iCurved ? "-curved-" : "-flat-") + std::to_string(iN) + ".obj";
  FILE* file = std::fopen(input->path.c_str(), "wb");
  if (!input->mesh || file == nullptr)
    return nullptr;
  std::fwrite(input->text.data(), 1, input->text.size(), file);
  std::fclose(file);
  std::atexit([] {
    for (auto& entry : inputs)
      if (entry.second)
        std::remove(entry.second->path.c_str());
  });
  return input.get();
}

enum Kind
{
  kReadText,
  kReadFile,
  kWriteText,
  kWriteFile
};

void RunObjIo(benchmark::State& ioState, bool iCurved, Kind iKind)
{
  const int n = static_cast<int>(ioState.range(0));
  GridInput* input = Input(iCurved, n);
  if (input == nullptr) {
    ioState.SkipWithError("grid input not made");
    return;
  }
  const std::string outPath = input->path + ".out";
  for (auto _ : ioState) {
    if (iKind == kReadText || iKind == kReadFile) {
      MoxObjError error;
      std::unique_ptr<MoxSobMesh> mesh = iKind == kReadText ? MoxReadObjText(input->text, "grid.obj", &error)
                                                            : MoxReadObjFile(input->path, &error);
      if (!mesh) {
        ioState.SkipWithError(error.ToString().c_str());
        break;
      }
      ioState.PauseTiming();
      mesh.reset();
      ioState.ResumeTiming();
    } else if (iKind == kWriteText) {
      std::string text, error;
      MoxWriteObjText(*input->mesh, text, &error);
      benchmark::DoNotOptimize(text.data());
      ioState.PauseTiming();
      text = std::string();
      ioState.ResumeTiming();
    } else {
      std::string error;
      if (!MoxWriteObjFile(*input->mesh, outPath, &error)) {
        ioState.SkipWithError(error.c_str());
        break;
      }
    }
  }
  std::remove(outPath.c_str());
  ioState.SetBytesProcessed(static_cast<int64_t>(ioState.iterations()) * static_cast<int64_t>(input->text.size()));
  ioState.counters["faces"] = double(n) * n;
  ioState.counters["text_bytes"] = double(input->text.size());
}
}  // namespace

static void BM_ReadObjTextFlat(benchmark::State& s) { RunObjIo(s, false, kReadText); }
static void BM_ReadObjTextCurved(benchmark::State& s) { RunObjIo(s, true, kReadText); }
static void BM_ReadObjFileFlat(benchmark::State& s) { RunObjIo(s, false, kReadFile); }
static void BM_ReadObjFileCurved(benchmark::State& s) { RunObjIo(s, true, kReadFile); }
static void BM_WriteObjTextFlat(benchmark::State& s) { RunObjIo(s, false, kWriteText); }
static void BM_WriteObjTextCurved(benchmark::State& s) { RunObjIo(s, true, kWriteText); }
static void BM_WriteObjFileFlat(benchmark::State& s) { RunObjIo(s, false, kWriteFile); }
static void BM_WriteObjFileCurved(benchmark::State& s) { RunObjIo(s, true, kWriteFile); }

#define MOX_OBJ_SIZES ->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadObjTextFlat) MOX_OBJ_SIZES;
BENCHMARK(BM_ReadObjTextCurved) MOX_OBJ_SIZES;
BENCHMARK(BM_ReadObjFileFlat) MOX_OBJ_SIZES;
BENCHMARK(BM_ReadObjFileCurved) MOX_OBJ_SIZES;
BENCHMARK(BM_WriteObjTextFlat) MOX_OBJ_SIZES;
BENCHMARK(BM_WriteObjTextCurved) MOX_OBJ_SIZES;
BENCHMARK(BM_WriteObjFileFlat) MOX_OBJ_SIZES;
BENCHMARK(BM_WriteObjFileCurved) MOX_OBJ_SIZES;
