// The sweep over meshes with close boundaries (slots, combs, patches side by side, U shapes,
// inner holes, notched curved patches, jittered grids with holes), each at lengths of 0.5, 2 and
// 4 cell sizes: one line per run with the defects found, and the totals. A measurement, not a
// check: run it with --gtest_also_run_disabled_tests (MOX_SWEEP_GUARD=0 turns the guard off).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CloseBoundaryMeshes.h"
#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapole.h"
#include "ResultChecks.h"

namespace
{
TEST(CloseBoundarySweep, DISABLED_DefectsPerRun)
{
  std::ostream* previous = MoxLnoOutput::SetSink(nullptr);
  const char* guardSetting = std::getenv("MOX_SWEEP_GUARD");
  const unsigned char guard = guardSetting != nullptr && std::string(guardSetting) == "0" ? 0 : 1;
  int nbRuns = 0, nbClean = 0, nbPairs = 0, nbWithPairs = 0, nbUncovered = 0, nbNonZero = 0;
  for (const CloseBoundaryCase& c : CloseBoundaryMeshes()) {
    for (double length : {0.5, 2.0, 4.0}) {
      std::unique_ptr<TestMesh> mesh = c.make();
      const InputRecord input = RecordInput(mesh->mesh);
      MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&mesh->mesh, mesh->topo);
      ASSERT_NE(op, nullptr);
      op->SetExtrapolationLength(length, 1);
      op->SetCollisionGuard(guard);
      const MoxSobDiag diag = op->Run();
      const int steps = op->GetGrowthStepsCompleted();
      const MoxSmaMeshExtrapole::LoopOutcomes loops = op->GetLoopOutcomes();
      delete op;
      const ResultCheck check = CheckResult(mesh->mesh, input);
      ++nbRuns;
      nbClean += check.Clean() ? 1 : 0;
      nbPairs += check.intersectingPairs;
      nbWithPairs += check.intersectingPairs > 0 ? 1 : 0;
      nbUncovered += check.uncoveredInputEdges;
      nbNonZero += diag != 0 ? 1 : 0;
      std::printf("%-24s L=%-4.1f diag %2d steps %d faces %4d -> %4d, loops %d: %d full %d shortened %d stopped "
                  "(%d/%d/%d) %d filled: %s%s\n",
                  c.name.c_str(), length, diag, steps, input.nbFaces, mesh->NbFaces(), loops.loops, loops.full,
                  loops.shortened, loops.stopped, loops.stoppedNoRoom, loops.stoppedVanished, loops.stoppedFailed,
                  loops.filled, check.Describe().c_str(), check.Clean() ? "" : "  [DEFECT]");
    }
  }
  std::printf("runs %d, free of defects %d, runs with intersecting pairs %d, intersecting pairs %d, "
              "uncovered input boundary edges %d, non-zero diagnostics %d\n",
              nbRuns, nbClean, nbWithPairs, nbPairs, nbUncovered, nbNonZero);
  MoxLnoOutput::SetSink(previous);
}
}  // namespace
