// The platform alone on n x n quad grids: building the mesh, tracing its boundary loop,
// deleting one face in ten and updating. Each iteration works on a fresh mesh, as a caller meets
// it; building and destruction outside the measured part are not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "BenchMeshes.h"

namespace
{
void SetFaceCounters(benchmark::State& ioState, int iN)
{
  ioState.counters["faces"] = double(iN) * iN;
  ioState.SetComplexityN(static_cast<int64_t>(iN) * iN);
}

// Walks the boundary loop from the first free-boundary edge of the edge list, head to tail:
// at the end vertex of the current edge the next one is the outgoing free-boundary edge, which
// the vertex lists just before the incoming one. Returns the loop's length, 0 when broken.
int TraceLoop(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  MoxSobEdge* start = nullptr;
  for (MoxSobEdge* edge : *edges)
    if (edge->GetSharpness() == MoxSobFreeBoundarySharpness) {
      start = edge;
      break;
    }
  int length = 0;
  for (MoxSobEdge* edge = start; edge != nullptr;) {
    ++length;
    MoxListPtrMoxSobEdge* fan = nullptr;
    edge->GetEndVertex()->GetEdges(fan);
    const int position = fan->Locate(edge, 1);
    if (position < 2)
      return 0;
    edge = (*fan)[position - 1];
    if (edge == start)
      break;
  }
  return length;
}
}  // namespace

static void BM_OurBuildGrid(benchmark::State& ioState)
{
  const int n = static_cast<int>(ioState.range(0));
  for (auto _ : ioState) {
    std::unique_ptr<BenchMesh> grid(new BenchMesh());
    if (!BuildFlatGrid(n, *grid)) {
      ioState.SkipWithError("grid refused");
      break;
    }
    benchmark::DoNotOptimize(grid->mesh.GetNbFaces());
    ioState.PauseTiming();
    grid.reset();
    ioState.ResumeTiming();
  }
  SetFaceCounters(ioState, n);
}

static void BM_OurTraceBoundary(benchmark::State& ioState)
{
  const int n = static_cast<int>(ioState.range(0));
  for (auto _ : ioState) {
    ioState.PauseTiming();
    std::unique_ptr<BenchMesh> grid(new BenchMesh());
    BuildFlatGrid(n, *grid);
    ioState.ResumeTiming();
    const int length = TraceLoop(grid->mesh);
    if (length != 4 * n) {
      ioState.SkipWithError("boundary loop broken");
      break;
    }
    ioState.PauseTiming();
    grid.reset();
    ioState.ResumeTiming();
  }
  SetFaceCounters(ioState, n);
}

static void BM_OurDeleteTenthAndUpdate(benchmark::State& ioState)
{
  const int n = static_cast<int>(ioState.range(0));
  for (auto _ : ioState) {
    ioState.PauseTiming();
    std::unique_ptr<BenchMesh> grid(new BenchMesh());
    BuildFlatGrid(n, *grid);
    MoxListPtrMoxSobFace* faces = nullptr;
    const int count = grid->mesh.GetFaces(faces);
    ioState.ResumeTiming();
    for (int i = 1; i <= count; i += 10) {
      MoxSobFace* face = (*faces)[i];
      grid->mesh.DeleteFace(face);
    }
    grid->mesh.Update();
    benchmark::DoNotOptimize(grid->mesh.GetNbVertices());
    ioState.PauseTiming();
    grid.reset();
    ioState.ResumeTiming();
  }
  SetFaceCounters(ioState, n);
}

// All three in one: what a caller pays for the platform work around a run.
static void BM_OurPlatformAll(benchmark::State& ioState)
{
  const int n = static_cast<int>(ioState.range(0));
  for (auto _ : ioState) {
    std::unique_ptr<BenchMesh> grid(new BenchMesh());
    BuildFlatGrid(n, *grid);
    benchmark::DoNotOptimize(TraceLoop(grid->mesh));
    MoxListPtrMoxSobFace* faces = nullptr;
    const int count = grid->mesh.GetFaces(faces);
    for (int i = 1; i <= count; i += 10) {
      MoxSobFace* face = (*faces)[i];
      grid->mesh.DeleteFace(face);
    }
    grid->mesh.Update();
    ioState.PauseTiming();
    grid.reset();
    ioState.ResumeTiming();
  }
  SetFaceCounters(ioState, n);
}

// Tracing and deletion take little time next to building their fresh mesh: a fixed number of
// iterations (about a million faces in all per size) keeps the untimed building bounded.
namespace
{
void RegisterPlatformBenchmarks()
{
  for (int n : {16, 32, 64, 128, 256, 512}) {
    benchmark::RegisterBenchmark("BM_OurBuildGrid", BM_OurBuildGrid)
      ->Arg(n)->Unit(benchmark::kMicrosecond);
    const int iterations = std::max(3, (1 << 20) / (n * n));
    benchmark::RegisterBenchmark("BM_OurTraceBoundary", BM_OurTraceBoundary)
      ->Arg(n)->Iterations(iterations)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_OurDeleteTenthAndUpdate", BM_OurDeleteTenthAndUpdate)
      ->Arg(n)->Iterations(iterations)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_OurPlatformAll", BM_OurPlatformAll)
      ->Arg(n)->Unit(benchmark::kMicrosecond);
  }
}

const int gRegistered = (RegisterPlatformBenchmarks(), 0);
}  // namespace
