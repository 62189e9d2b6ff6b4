// The exact face-pair test on the pairs a ring's judging meets most: faces that share a corner or
// an edge. Every face of a 64 x 64 grid (flat, or the curved irregular one) is prepared once and
// judged against each neighbour made after it, as the collision guard judges a new ring face; the
// mesh is small enough to stay in cache, so this is the test's own cost. items_per_second: pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "BenchMeshes.h"
#include "MoxMathFaceIntersection.h"

namespace
{
// Each face with the faces made after it that share a corner with it.
std::vector<std::pair<MoxSobFace*, std::vector<MoxSobFace*>>> NeighbourPairs(MoxSobMesh& iMesh)
{
  std::vector<std::pair<MoxSobFace*, std::vector<MoxSobFace*>>> pairs;
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.GetFaces(faces);
  for (MoxSobFace* face : *faces) {
    std::vector<MoxSobFace*> later;
    for (int i = 1; i <= face->GetNbVertices(); ++i) {
      MoxListPtrMoxSobFace* fan = nullptr;
      face->GetVertex(i)->GetFaces(fan);
      for (MoxSobFace* other : *fan)
        if (other->GetId() > face->GetId() && std::find(later.begin(), later.end(), other) == later.end())
          later.push_back(other);
    }
    pairs.emplace_back(face, later);
  }
  return pairs;
}

template <bool (*Build)(int, BenchMesh&)>
void JudgeNeighbours(benchmark::State& ioState)
{
  std::unique_ptr<BenchMesh> grid(new BenchMesh());
  if (!Build(64, *grid)) {
    ioState.SkipWithError("grid refused");
    return;
  }
  const auto pairs = NeighbourPairs(grid->mesh);
  size_t count = 0;
  for (const auto& face : pairs)
    count += face.second.size();
  MoxMathFaceIntersection tester;
  tester.SetScreens(ioState.range(0) != 0);
  int meeting = 0;
  for (auto _ : ioState) {
    for (const auto& face : pairs) {
      tester.Prepare(face.first);
      for (const MoxSobFace* other : face.second)
        meeting += tester.Intersects(other) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(meeting);
  ioState.SetItemsProcessed(static_cast<int64_t>(ioState.iterations()) * static_cast<int64_t>(count));
  ioState.counters["pairs"] = static_cast<double>(count);
}
}  // namespace

// Argument: the screens on (1) or off (0, every pair split and judged by the exact predicates).
static void BM_FacePairsFlat(benchmark::State& ioState)
{
  JudgeNeighbours<BuildFlatGrid>(ioState);
}

static void BM_FacePairsCurved(benchmark::State& ioState)
{
  JudgeNeighbours<BuildCurvedIrregularGrid>(ioState);
}

BENCHMARK(BM_FacePairsFlat)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FacePairsCurved)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
