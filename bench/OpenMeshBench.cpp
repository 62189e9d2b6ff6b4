// The peer side by side: OpenMesh builds the same n x n grid, and grows six rings of quads round
// its boundary by a plain outward offset, deletes the sixth and collects garbage (the bare work
// of a run on a mature mesh library). Same sizes and timing rules as our benchmarks.
#include <benchmark/benchmark.h>

#include <memory>

#include "OpenMeshGrid.h"

static void BM_PeerBuildGrid(benchmark::State& ioState)
{
  const int n = static_cast<int>(ioState.range(0));
  for (auto _ : ioState) {
    std::unique_ptr<PeerMesh> mesh(new PeerMesh());
    BuildPeerGrid(n, *mesh);
    benchmark::DoNotOptimize(mesh->n_faces());
    ioState.PauseTiming();
    mesh.reset();
    ioState.ResumeTiming();
  }
  ioState.counters["faces"] = double(n) * n;
}

static void BM_PeerRingGrowth(benchmark::State& ioState)
{
  const int n = static_cast<int>(ioState.range(0));
  size_t faces = 0;
  for (auto _ : ioState) {
    ioState.PauseTiming();
    std::unique_ptr<PeerMesh> mesh(new PeerMesh());
    BuildPeerGrid(n, *mesh);
    ioState.ResumeTiming();
    faces = GrowPeerRings(*mesh, 6, 1.0);
    ioState.PauseTiming();
    mesh.reset();
    ioState.ResumeTiming();
  }
  ioState.counters["faces"] = double(n) * n;
  ioState.counters["final_faces"] = double(faces);
}

BENCHMARK(BM_PeerBuildGrid)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(512)
  ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerRingGrowth)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(512)
  ->Unit(benchmark::kMicrosecond);
