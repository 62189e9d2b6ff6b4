// The limit creases on meshes where the first ring cannot be exact: random small meshes (pinched
// corners, triangles, holes, folds, creases) in limit and curvature modes keep the input's limit
// surface wherever the run does not report a vertex the creases could not keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "MeshFixtures.h"
#include "MoxLimitSurface.h"
#include "MoxSmaMeshExtrapole.h"
#include "RobustMesh.h"

namespace
{
struct CreasedRun
{
  bool farOut = false;  // far from the origin for its size: evaluation rounding exceeds the bound
  MoxSobDiag diag = -1;
  double shift = -1.0;
  int moved = -1;
  int creaseEdges = -1;
};

CreasedRun RunCreased(MoxSobMesh& ioMesh, const RobustRunSettings& iSettings)
{
  DebugCapture quiet;
  const MoxLimitMesh before = MoxLimitMeshOf(ioMesh);
  CreasedRun run;
  double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, far = 0.0;
  for (size_t i = 0; i < before.coords.size(); ++i) {
    low[i % 3] = std::min(low[i % 3], before.coords[i]);
    high[i % 3] = std::max(high[i % 3], before.coords[i]);
    far = std::max(far, std::fabs(before.coords[i]));
  }
  const double diagonal = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                                    (high[2] - low[2]) * (high[2] - low[2]));
  run.farOut = !(far < 1e6 * diagonal);
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&ioMesh, nullptr);
  op->SetExtrapolationLength(iSettings.length, iSettings.twistRepair);
  op->SetCornerBridging(iSettings.cornerBridging);
  op->SetCollisionGuard(iSettings.collisionGuard);
  op->SetContinuation(iSettings.continuation);
  run.diag = op->Run();
  run.moved = op->GetLimitPointsMoved();
  run.creaseEdges = op->GetLimitCreaseEdges();
  delete op;
  ioMesh.Update();
  run.shift = MoxLimitShift(before, MoxLimitMeshOf(ioMesh));
  return run;
}
}  // namespace

TEST(LimitCreases, RandomMeshesKeepTheirSurfaceUnlessReported)
{
  int evaluated = 0, creased = 0;
  for (uint32_t seed = 1; seed <= 240; ++seed) {
    RobustMesh mesh;
    std::string kind;
    double scale = 1.0;
    MakeRandomMesh(seed, mesh, &kind, &scale);
    if (mesh.inputFaces.empty() || mesh.mesh.IsClosed() != 0)
      continue;
    RobustRandom random(seed * 2654435761u);
    RobustRunSettings settings = MakeRandomSettings(random, scale);
    settings.continuation = seed % 2 == 0 ? MoxSmaContinuationLimit : MoxSmaContinuationCurvature;
    const CreasedRun run = RunCreased(mesh.mesh, settings);
    // OpenSubdiv refuses some of these inputs (non-manifold vertices it cannot take); a mesh far
    // from the origin for its size (coordinates near 1e6, cells of 1e-6) is evaluated no closer
    // than its coordinates' rounding.
    if (run.shift < 0.0 || run.farOut)
      continue;
    ++evaluated;
    creased += run.creaseEdges > 0 ? 1 : 0;
    if (run.moved == 0) {
      EXPECT_LE(run.shift, 1e-7) << "seed " << seed << " (" << kind << ", " << DescribeSettings(settings) << ")";
    }
  }
  EXPECT_GT(evaluated, 100);
  EXPECT_GT(creased, 50);
}

