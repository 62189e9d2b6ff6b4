// The full run on the benchmark families, the same meshes as bench/families.py makes for the
// program: curved grids, wavy and flat strips 2 x N, open tubes, sphere caps and grids with many
// holes. Counters give the faces and the boundary edges, so bench/report fits the time against
// both. Each mesh is built from arrays before the timed part; the run is timed as a caller makes
// it (factory, length 5 so rings are one cell wide, Run, delete). The *NoGuard families run the
// same meshes with the collision guard off, so the guard's share shows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MoxSmaMeshExtrapole.h"
#include "MoxPlatform.h"
#include "MoxSobMeshFromArrays.h"

namespace
{
struct Family
{
  std::vector<double> coords;
  std::vector<int> sizes;
  std::vector<int> corners;
  int boundaryEdges = 0;

  int Vertex(double iX, double iY, double iZ)
  {
    coords.push_back(iX);
    coords.push_back(iY);
    coords.push_back(iZ);
    return static_cast<int>(coords.size() / 3) - 1;
  }
  void Face(std::initializer_list<int> iCorners)
  {
    sizes.push_back(static_cast<int>(iCorners.size()));
    corners.insert(corners.end(), iCorners.begin(), iCorners.end());
  }
};

// nx x ny quads on z = height(x, y), without the cells that skip(i, j) names; with splitCentre
// the centre cell becomes a triangle and a quad and its right neighbour a pentagon.
template <class Height, class Skip>
void Grid(int iNx, int iNy, Height iHeight, Skip iSkip, bool iSplitCentre, Family& oFamily)
{
  for (int j = 0; j <= iNy; ++j)
    for (int i = 0; i <= iNx; ++i)
      oFamily.Vertex(i, j, iHeight(double(i), double(j)));
  auto v = [&](int i, int j) { return j * (iNx + 1) + i; };
  const int cx = iNx / 2, cy = iNy / 2;
  const int middle = iSplitCentre ? oFamily.Vertex(cx + 1.0, cy + 0.5, iHeight(cx + 1.0, cy + 0.5)) : -1;
  int skipped = 0;
  for (int j = 0; j < iNy; ++j)
    for (int i = 0; i < iNx; ++i) {
      if (iSkip(i, j)) {
        ++skipped;
        continue;
      }
      const int a = v(i, j), b = v(i + 1, j), d = v(i + 1, j + 1), e = v(i, j + 1);
      if (iSplitCentre && i == cx && j == cy) {
        oFamily.Face({a, b, middle});
        oFamily.Face({a, middle, d, e});
      } else if (iSplitCentre && i == cx + 1 && j == cy) {
        oFamily.Face({a, b, d, e, middle});
      } else {
        oFamily.Face({a, b, d, e});
      }
    }
  oFamily.boundaryEdges = 2 * (iNx + iNy) + 4 * skipped;
}

Family Curved(int iN)
{
  Family family;
  Grid(iN, iN, [](double x, double y) { return 0.5 * std::sin(x) * std::cos(y); },
       [](int, int) { return false; }, true, family);
  return family;
}

Family WavyStrip(int iN)
{
  Family family;
  Grid(iN, 2, [](double x, double) { return 0.5 * std::sin(x / 3.0); }, [](int, int) { return false; },
       false, family);
  return family;
}

Family FlatStrip(int iN)
{
  Family family;
  Grid(iN, 2, [](double, double) { return 0.0; }, [](int, int) { return false; }, false, family);
  return family;
}

Family Holes(int iN)
{
  Family family;
  Grid(iN, iN, [](double, double) { return 0.0; },
       [iN](int i, int j) { return i % 4 == 2 && j % 4 == 2 && i < iN - 1 && j < iN - 1; }, false,
       family);
  return family;
}

// An open tube of iN quads round and 4 high, cells about one unit.
Family Tube(int iN)
{
  Family family;
  const int rows = 4;
  const double radius = iN / (2.0 * MoxPI);
  for (int r = 0; r <= rows; ++r)
    for (int k = 0; k < iN; ++k) {
      const double a = 2.0 * MoxPI * k / iN;
      family.Vertex(radius * std::cos(a), radius * std::sin(a), r);
    }
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < iN; ++k) {
      const int a = r * iN + k, b = r * iN + (k + 1) % iN;
      family.Face({a, b, b + iN, a + iN});
    }
  family.boundaryEdges = 2 * iN;
  return family;
}

// A sphere cap of iN sectors and 4 rings reaching 60 degrees from the pole, triangles round the
// pole, cells about one unit at the rim.
Family Cap(int iN)
{
  Family family;
  const int rings = 4;
  const double opening = MoxPI / 3.0;
  const double sphere = iN / (2.0 * MoxPI) / std::sin(opening);
  family.Vertex(0.0, 0.0, sphere);
  for (int r = 1; r <= rings; ++r) {
    const double polar = opening * r / rings;
    for (int k = 0; k < iN; ++k) {
      const double a = 2.0 * MoxPI * k / iN;
      family.Vertex(sphere * std::sin(polar) * std::cos(a), sphere * std::sin(polar) * std::sin(a),
                    sphere * std::cos(polar));
    }
  }
  auto ring = [iN](int r, int k) { return 1 + (r - 1) * iN + k % iN; };
  for (int k = 0; k < iN; ++k)
    family.Face({0, ring(1, k), ring(1, k + 1)});
  for (int r = 1; r < rings; ++r)
    for (int k = 0; k < iN; ++k)
      family.Face({ring(r, k), ring(r + 1, k), ring(r + 1, k + 1), ring(r, k + 1)});
  family.boundaryEdges = iN;
  return family;
}

std::unique_ptr<MoxSobMesh> Build(const Family& iFamily)
{
  MoxSobMeshArrays arrays;
  arrays.coords = iFamily.coords.data();
  arrays.nbVertices = static_cast<int>(iFamily.coords.size() / 3);
  arrays.faceSizes = iFamily.sizes.data();
  arrays.nbFaces = static_cast<int>(iFamily.sizes.size());
  arrays.faceCorners = iFamily.corners.data();
  return MoxSobBuildMeshFromArrays(arrays, nullptr);
}

template <Family (*Make)(int), bool kGuard = true>
void RunFamily(benchmark::State& ioState)
{
  MoxLnoOutput::SetSink(nullptr);
  const Family family = Make(static_cast<int>(ioState.range(0)));
  int diag = 0;
  int finalFaces = 0;
  for (auto _ : ioState) {
    ioState.PauseTiming();
    std::unique_ptr<MoxSobMesh> mesh = Build(family);
    if (!mesh) {
      ioState.SkipWithError("mesh refused");
      break;
    }
    ioState.ResumeTiming();
    MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(mesh.get(), nullptr);
    op->SetExtrapolationLength(5.0, 1);
    op->SetCollisionGuard(kGuard ? 1 : 0);
    diag = op->Run();
    delete op;
    ioState.PauseTiming();
    finalFaces = mesh->GetNbFaces();
    mesh.reset();
    ioState.ResumeTiming();
  }
  ioState.counters["faces"] = static_cast<double>(family.sizes.size());
  ioState.counters["boundary_edges"] = family.boundaryEdges;
  ioState.counters["diag"] = diag;
  ioState.counters["final_faces"] = finalFaces;
}
}  // namespace

static void BM_FamilyCurved(benchmark::State& ioState) { RunFamily<Curved>(ioState); }
static void BM_FamilyWavyStrip(benchmark::State& ioState) { RunFamily<WavyStrip>(ioState); }
static void BM_FamilyFlatStrip(benchmark::State& ioState) { RunFamily<FlatStrip>(ioState); }
static void BM_FamilyTube(benchmark::State& ioState) { RunFamily<Tube>(ioState); }
static void BM_FamilyCap(benchmark::State& ioState) { RunFamily<Cap>(ioState); }
static void BM_FamilyHoles(benchmark::State& ioState) { RunFamily<Holes>(ioState); }
static void BM_FamilyCurvedNoGuard(benchmark::State& ioState) { RunFamily<Curved, false>(ioState); }
static void BM_FamilyWavyStripNoGuard(benchmark::State& ioState) { RunFamily<WavyStrip, false>(ioState); }
static void BM_FamilyTubeNoGuard(benchmark::State& ioState) { RunFamily<Tube, false>(ioState); }
static void BM_FamilyCapNoGuard(benchmark::State& ioState) { RunFamily<Cap, false>(ioState); }

BENCHMARK(BM_FamilyCurved)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyWavyStrip)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyFlatStrip)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyTube)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyCap)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyHoles)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyCurvedNoGuard)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyWavyStripNoGuard)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyTubeNoGuard)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyCapNoGuard)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
