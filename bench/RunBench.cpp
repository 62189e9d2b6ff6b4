// The full run (MoxSmaCreateExtrapole, SetExtrapolationLength, Run) on flat regular grids and on
// curved non-regular grids, with the time spent in each stage of the latter, and the limit: the
// elements a run adds, built bare in our mesh. The debug stream is silenced; the mesh is built
// before the measured part of each iteration and destroyed after it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

#include "BenchMeshes.h"
#include "MoxSmaMeshExtrapoleCx2.h"

namespace
{
// Rings one grid cell wide: five rings over a length of 5.
const double kLength = 5.0;

void Silence()
{
  MoxLnoOutput::SetSink(nullptr);
}

// Inclusive time of each stage (nested stages are counted in their callers too).
enum Stage
{
  kCollectBoundaryFaces,
  kExtrapolateStep,
  kTraceBoundaryChain,
  kComputeMeanPlane,
  kBridgeConcaveCorners,
  kRemoveTwistedRingFaces,
  kCollectBoundaryLoops,
  kFillFaces,
  kRemoveValence2Faces,
  kRepairTwists,
  kNbStages
};
const char* const kStageNames[kNbStages] = {
  "collect_faces", "extrapolate_step", "trace_chain",  "mean_plane",   "bridge_corners",
  "twisted_ring",  "collect_loops",    "fill_faces",   "valence2",     "repair_twists"};

double gStageSeconds[kNbStages];

class StageTimer
{
public:
  explicit StageTimer(Stage iStage) : _Stage(iStage), _Start(std::chrono::steady_clock::now()) {}
  ~StageTimer()
  {
    gStageSeconds[_Stage] +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - _Start).count();
  }

private:
  Stage _Stage;
  std::chrono::steady_clock::time_point _Start;
};

// The implementation class with each stage timed; behaviour unchanged.
class TimedExtrapole : public MoxSmaMeshExtrapoleCx2
{
public:
  explicit TimedExtrapole(MoxSobMesh* iMesh)
    : MoxSmaMeshExtrapoleCx2(iMesh, new MoxSmoMeshTopoModifOperator(iMesh))
  {
  }
  MoxSobDiag CollectBoundaryFaces(MoxListPtrMoxSobFace& oFaces) override
  {
    StageTimer timer(kCollectBoundaryFaces);
    return MoxSmaMeshExtrapoleCx2::CollectBoundaryFaces(oFaces);
  }
  MoxSobDiag ExtrapolateStep(int iStep, double iStepLength) override
  {
    StageTimer timer(kExtrapolateStep);
    return MoxSmaMeshExtrapoleCx2::ExtrapolateStep(iStep, iStepLength);
  }
  MoxSobDiag TraceBoundaryChain(MoxSobEdge* iStart, MoxListPtrMoxSobEdge& oEdges,
                                MoxListPtrMoxSobVertex& oVertices) override
  {
    StageTimer timer(kTraceBoundaryChain);
    return MoxSmaMeshExtrapoleCx2::TraceBoundaryChain(iStart, oEdges, oVertices);
  }
  MoxSobDiag ComputeMeanPlane(MoxListPtrMoxSobVertex& iVertices, MoxMathPlane& oPlane) override
  {
    StageTimer timer(kComputeMeanPlane);
    return MoxSmaMeshExtrapoleCx2::ComputeMeanPlane(iVertices, oPlane);
  }
  MoxSobDiag BridgeConcaveCorners(MoxListPtrMoxSobEdge& ioChain, unsigned char& oDone) override
  {
    StageTimer timer(kBridgeConcaveCorners);
    return MoxSmaMeshExtrapoleCx2::BridgeConcaveCorners(ioChain, oDone);
  }
  MoxSobDiag RemoveTwistedRingFaces(int iStep, MoxListPtrMoxSobFace& ioRingFaces) override
  {
    StageTimer timer(kRemoveTwistedRingFaces);
    return MoxSmaMeshExtrapoleCx2::RemoveTwistedRingFaces(iStep, ioRingFaces);
  }
  MoxSobDiag CollectBoundaryLoops(MoxListPtrMoxSobEdge& oLoops) override
  {
    StageTimer timer(kCollectBoundaryLoops);
    return MoxSmaMeshExtrapoleCx2::CollectBoundaryLoops(oLoops);
  }
  MoxSobDiag FillFaces() override
  {
    StageTimer timer(kFillFaces);
    return MoxSmaMeshExtrapoleCx2::FillFaces();
  }
  MoxSobDiag RemoveValence2Faces() override
  {
    StageTimer timer(kRemoveValence2Faces);
    return MoxSmaMeshExtrapoleCx2::RemoveValence2Faces();
  }
  MoxSobDiag RepairTwists() override
  {
    StageTimer timer(kRepairTwists);
    return MoxSmaMeshExtrapoleCx2::RepairTwists();
  }
};

void SetCounters(benchmark::State& ioState, int iN, int iDiag, const BenchMesh* iLast)
{
  ioState.counters["faces"] = double(iN) * iN;
  ioState.counters["diag"] = iDiag;
  if (iLast != nullptr)
    ioState.counters["final_faces"] = iLast->mesh.GetNbFaces();
}

// A run as a caller makes it: factory, length, Run, delete.
template <bool (*Build)(int, BenchMesh&), unsigned char Guard = 1>
void RunFull(benchmark::State& ioState)
{
  Silence();
  const int n = static_cast<int>(ioState.range(0));
  int diag = 0;
  int finalFaces = 0;
  for (auto _ : ioState) {
    ioState.PauseTiming();
    std::unique_ptr<BenchMesh> grid(new BenchMesh());
    if (!Build(n, *grid)) {
      ioState.SkipWithError("grid refused");
      break;
    }
    ioState.ResumeTiming();
    MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&grid->mesh, nullptr);
    op->SetExtrapolationLength(kLength, 1);
    op->SetCollisionGuard(Guard);
    diag = op->Run();
    delete op;
    ioState.PauseTiming();
    finalFaces = grid->mesh.GetNbFaces();
    grid.reset();
    ioState.ResumeTiming();
  }
  SetCounters(ioState, n, diag, nullptr);
  ioState.counters["final_faces"] = finalFaces;
}
}  // namespace

static void BM_OurRunFlat(benchmark::State& ioState)
{
  RunFull<BuildFlatGrid>(ioState);
}

static void BM_OurRunCurved(benchmark::State& ioState)
{
  RunFull<BuildCurvedIrregularGrid>(ioState);
}

// The same runs with the collision guard off, for the guard's cost.
static void BM_OurRunFlatNoGuard(benchmark::State& ioState)
{
  RunFull<BuildFlatGrid, 0>(ioState);
}

static void BM_OurRunCurvedNoGuard(benchmark::State& ioState)
{
  RunFull<BuildCurvedIrregularGrid, 0>(ioState);
}

// A run again, each stage timed: counters share_<stage> are the stage's part of the run.
template <bool (*Build)(int, BenchMesh&)>
void RunStages(benchmark::State& ioState)
{
  Silence();
  const int n = static_cast<int>(ioState.range(0));
  for (double& seconds : gStageSeconds)
    seconds = 0.0;
  double runSeconds = 0.0;
  int diag = 0;
  for (auto _ : ioState) {
    ioState.PauseTiming();
    std::unique_ptr<BenchMesh> grid(new BenchMesh());
    if (!Build(n, *grid)) {
      ioState.SkipWithError("grid refused");
      break;
    }
    ioState.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    TimedExtrapole* op = new TimedExtrapole(&grid->mesh);
    op->SetExtrapolationLength(kLength, 1);
    diag = op->Run();
    delete op;
    runSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ioState.PauseTiming();
    grid.reset();
    ioState.ResumeTiming();
  }
  SetCounters(ioState, n, diag, nullptr);
  for (int s = 0; s < kNbStages; ++s)
    ioState.counters[std::string("share_") + kStageNames[s]] =
      runSeconds > 0.0 ? gStageSeconds[s] / runSeconds : 0.0;
}

static void BM_OurRunCurvedStages(benchmark::State& ioState)
{
  RunStages<BuildCurvedIrregularGrid>(ioState);
}

static void BM_OurRunFlatStages(benchmark::State& ioState)
{
  RunStages<BuildFlatGrid>(ioState);
}

// The limit: the run's own counts of created vertices, edges and faces and of deleted faces
// (taken from one run first), built bare as rings round the flat grid.
static void BM_OurLimitFlat(benchmark::State& ioState)
{
  Silence();
  const int n = static_cast<int>(ioState.range(0));
  RunCounts counts;
  {
    BenchMesh grid;
    BuildFlatGrid(n, grid);
    counts = RunAndCount(grid, kLength);
  }
  if (counts.diag < 0) {
    ioState.SkipWithError("counting run failed");
    return;
  }
  for (auto _ : ioState) {
    ioState.PauseTiming();
    std::unique_ptr<BenchMesh> grid(new BenchMesh());
    BuildFlatGrid(n, *grid);
    ioState.ResumeTiming();
    if (!BuildLimitElements(*grid, counts)) {
      ioState.SkipWithError("limit elements refused");
      break;
    }
    ioState.PauseTiming();
    grid.reset();
    ioState.ResumeTiming();
  }
  ioState.counters["faces"] = double(n) * n;
  ioState.counters["run_diag"] = counts.diag;
  ioState.counters["created_vertices"] = counts.createdVertices;
  ioState.counters["created_edges"] = counts.createdEdges;
  ioState.counters["created_faces"] = counts.createdFaces;
  ioState.counters["deleted_faces"] = counts.deletedFaces;
}

BENCHMARK(BM_OurRunFlat)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(512)
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurRunCurved)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurRunFlatNoGuard)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurRunCurvedNoGuard)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurRunCurvedStages)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurRunFlatStages)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurLimitFlat)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(512)
  ->Unit(benchmark::kMillisecond);
