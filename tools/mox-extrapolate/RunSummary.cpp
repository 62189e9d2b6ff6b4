// BeginRunSummary / EndRunSummary: the settings handed to the operator and the figures of a run,
// in one place so that every report of a run carries the same fields.
#include "RunSummary.h"

#include <cmath>

#include "CountFreeBoundaryLoops.h"
#ifdef MOX_HAVE_LIMIT_SURFACE
#include "MoxLimitSurface.h"
#endif
#ifdef MOX_LIMIT_SHIFT_PLUGIN
#include "LoadedLimitShift.h"
#endif
#include "MoxSmaMeshExtrapole.h"
#include "MoxSobMesh.h"

// Brackets one run of the operator: the first half passes the settings on and records the mesh as
// it stands, the second reads the outcome back and records the mesh again, both into the same
// RunSummary. The caller runs the operator between the two and must still hold it for the second.
// The input's control mesh travels from one half to the other in the snapshot, since the run
// changes the mesh itself. The text functions then need only the recorded figures, not the mesh or
// the operator.
struct RunLimitSnapshot
{
#ifdef MOX_HAVE_LIMIT_SURFACE
  MoxLimitMesh before;
#endif
};

void BeginRunSummary(MoxSobMesh& iMesh, MoxSmaMeshExtrapole& iOp, const RunSettings& iSettings,
                     RunSummary& ioSummary, std::shared_ptr<RunLimitSnapshot>* oSnapshot)
{
  // The copy has to be made before the run, because afterwards the same mesh object holds the
  // result. A null oSnapshot skips it, and EndRunSummary given a null snapshot measures no shift.
  if (oSnapshot != nullptr) {
    *oSnapshot = std::make_shared<RunLimitSnapshot>();
#ifdef MOX_HAVE_LIMIT_SURFACE
    (*oSnapshot)->before = MoxLimitMeshOf(iMesh);
#endif
  }
  iOp.SetContinuation(iSettings.continuation);
  // Holds the requested mode only until EndRunSummary, which replaces it with the mode the
  // operator reports after the run. The crease setting is recorded only there.
  ioSummary.continuation = iSettings.continuation;
  iOp.SetExtrapolationLength(iSettings.length, iSettings.twistRepair ? 1 : 0);
  iOp.SetCornerBridging(iSettings.cornerBridging ? 1 : 0);
  iOp.SetCollisionGuard(iSettings.collisionGuard ? 1 : 0);
  iOp.SetLimitCreases(iSettings.limitCreases ? 1 : 0);
  ioSummary.lengthAsked = iSettings.length;
  // The threshold is a fraction of the mesh's bounding-box diagonal, so this is asked while the
  // mesh is still the input; a grown mesh could give another answer.
  ioSummary.defaultLength = MoxSmaAsksForDefaultLength(iSettings.length, iMesh);
  ioSummary.twistRepair = iSettings.twistRepair;
  ioSummary.cornerBridging = iSettings.cornerBridging;
  ioSummary.collisionGuard = iSettings.collisionGuard;
  ioSummary.verticesBefore = iMesh.GetNbVertices();
  ioSummary.facesBefore = iMesh.GetNbFaces();
  ioSummary.loopsBefore = CountFreeBoundaryLoops(iMesh);
}

void EndRunSummary(MoxSobMesh& iMesh, const MoxSmaMeshExtrapole& iOp, MoxSobDiag iDiag, double iSeconds,
                   RunSummary& ioSummary, const RunLimitSnapshot* iSnapshot)
{
  ioSummary.continuation = iOp.GetContinuation();
  ioSummary.limitPointsMoved = iOp.GetLimitPointsMoved();
  ioSummary.limitCreases = iOp.GetLimitCreases() != 0;
  ioSummary.limitCreaseEdges = iOp.GetLimitCreaseEdges();
  ioSummary.diagnostic = iDiag;
  ioSummary.seconds = iSeconds;
  ioSummary.lengthUsed = std::fabs(iOp.GetExtrapolationLength());  // the run uses the absolute value
  ioSummary.growthStepsCompleted = iOp.GetGrowthStepsCompleted();
  ioSummary.growthDiagnostic = iOp.GetGrowthDiag();
  ioSummary.regularGridMode = iOp.GetRegularMeshMode() != 0;
  ioSummary.loopOutcomes = iOp.GetLoopOutcomes();
  // The counts below and the mesh handed to the shift measurement are read after this update, so
  // it has to stay ahead of them.
  iMesh.Update();
  ioSummary.verticesAfter = iMesh.GetNbVertices();
  ioSummary.facesAfter = iMesh.GetNbFaces();
  ioSummary.loopsAfter = CountFreeBoundaryLoops(iMesh);
  // Stays false without a snapshot or in a build without the limit surface; limitShift means
  // something only when this is true.
  ioSummary.hasLimitShift = false;
#ifdef MOX_HAVE_LIMIT_SURFACE
  // The run keeps the input's vertices and faces first and in order, so the input's faces are
  // the first faces of the result.
  if (iSnapshot != nullptr) {
#ifdef MOX_LIMIT_SHIFT_PLUGIN
    const double shift = LoadedLimitShift(iSnapshot->before, MoxLimitMeshOf(iMesh), &ioSummary.limitShiftProblem);
#else
    const double shift = MoxLimitShift(iSnapshot->before, MoxLimitMeshOf(iMesh));
#endif
    // A negative shift stands for "not measured": -1.0 becomes false with 0.0, while a measured
    // 0.0 becomes true with 0.0, so the flag is what tells the two apart.
    ioSummary.hasLimitShift = shift >= 0.0;
    ioSummary.limitShift = ioSummary.hasLimitShift ? shift : 0.0;
  }
#else
  (void)iSnapshot;
#endif
}

std::string LoopOutcomesText(const MoxSmaMeshExtrapole::LoopOutcomes& iOutcomes)
{
  std::string text = std::to_string(iOutcomes.loops) + (iOutcomes.loops == 1 ? " boundary loop: " : " boundary loops: ") +
                     std::to_string(iOutcomes.full) + " at full length, " + std::to_string(iOutcomes.shortened) +
                     " shortened by the collision guard, " + std::to_string(iOutcomes.stopped) + " stopped early";
  std::string reasons;
  // Zero counts are left out, and a comma goes before each reason but the first: 1, 0 and 2 give "
  // (1 without room, 2 ring not made)". With three zeros the parentheses go too.
  auto reason = [&](int iCount, const char* iWhy) {
    if (iCount > 0)
      reasons += (reasons.empty() ? "" : ", ") + std::to_string(iCount) + " " + iWhy;
  };
  reason(iOutcomes.stoppedNoRoom, "without room");
  reason(iOutcomes.stoppedVanished, "ring removed whole");
  reason(iOutcomes.stoppedFailed, "ring not made");
  if (!reasons.empty())
    text += " (" + reasons + ")";
  return text + ", " + std::to_string(iOutcomes.filled) + " filled";
}

// The tests run one after another on the finished summary, so one run can give up to four
// warnings, those on growth first, or an empty list. The flag in each entry is true for growth and
// false for the limit surface.
std::vector<RunWarning> RunWarnings(const RunSummary& iSummary)
{
  std::vector<RunWarning> warnings;
  const MoxSmaMeshExtrapole::LoopOutcomes& loops = iSummary.loopOutcomes;
  // Either condition is enough. With 4 steps completed the text adds "growth stopped after step 4
  // of 6 (step 5 failed with ...)"; with all 6 done and a loop short of full length, only the loop
  // outcomes are given.
  if (loops.full != loops.loops || iSummary.growthStepsCompleted < 6) {
    std::string text = LoopOutcomesText(loops);
    if (iSummary.growthStepsCompleted < 6)
      text += "; growth stopped after step " + std::to_string(iSummary.growthStepsCompleted) + " of 6 (step " +
              std::to_string(iSummary.growthStepsCompleted + 1) + " failed with " +
              DiagnosticText(iSummary.growthDiagnostic) + ")";
    warnings.push_back({true, text});
  }
  // The same reasons, in the same order, as the run gives on its debug stream.
  if (iSummary.facesAfter == iSummary.facesBefore && iSummary.loopsBefore > 0)
    warnings.push_back({true, std::string("nothing was added: ") +
                                (!(std::fabs(iSummary.lengthUsed) > 0.0) ? "no length (none given and none found from the mesh)"
                                 : iSummary.growthStepsCompleted == 0
                                   ? "the first growth step failed"
                                   : "every face the growth added was removed again (twisted, folded or detached)")});
  // With the limit creases the count is of boundary vertices the creases could not keep.
  const bool creased = iSummary.limitCreases && iSummary.continuation != MoxSmaContinuationTangent;
  // The setting alone is not enough, since it can be on in tangent mode. The flag picks one of two
  // wordings for the same count, so at most one of them is given.
  if (iSummary.limitPointsMoved > 0 && creased)
    warnings.push_back({false, std::to_string(iSummary.limitPointsMoved) +
                                 " boundary vertex(es) where the limit creases cannot keep the input's limit surface "
                                 "(a front stopped there, or a corner wrapped by one face); the surface may move there"});
  else if (iSummary.limitPointsMoved > 0)
    warnings.push_back({false, std::to_string(iSummary.limitPointsMoved) +
                                 " first-ring point(s) could not be placed where they keep the input's limit surface "
                                 "(rails shortened or faces repaired); the surface may move there"});
  // Filled only when the plugin cannot be loaded; a shift that comes back negative for another
  // reason adds no warning.
  if (!iSummary.limitShiftProblem.empty())
    warnings.push_back({false, "the report has no limit-surface shift: " + iSummary.limitShiftProblem});
  return warnings;
}
