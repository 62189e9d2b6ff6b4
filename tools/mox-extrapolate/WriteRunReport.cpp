// RunReportJson / WriteRunReport: the JSON report of one run, written through a temporary file
// beside the target. Counts are of live elements; "seconds" is the time spent in the operator.
#include "WriteRunReport.h"

#include <nlohmann/json.hpp>

#include "MoxAtomicFile.h"
#include "MoxSobDiag.h"

// Turns a filled RunSummary into JSON text, complete in memory before the file writer is called.
// The JSON keeps a diagnostic's number and name in separate fields, while this function joins them
// for messages. A diagnostic without a name is allowed in both: here the number stands alone,
// there the name is null.
std::string DiagnosticText(int iDiag)
{
  const char* name = MoxSobDiagName(iDiag);
  if (name == nullptr)
    return "diagnostic " + std::to_string(iDiag);
  return std::string(name) + " (" + std::to_string(iDiag) + ")";
}

// Any value other than 1 and 2 gives "tangent", so an unknown mode is not reported as an error.
// The names have to stay in step with those the command line accepts for --continuation.
const char* ContinuationName(int iMode)
{
  return iMode == 1 ? "limit" : iMode == 2 ? "curvature" : "tangent";
}

std::string RunReportJson(const RunSummary& iSummary)
{
  auto pair = [](int iBefore, int iAfter) { return nlohmann::json{{"before", iBefore}, {"after", iAfter}}; };
  // Either name may be null, and a JSON string cannot be built from a null pointer, hence the
  // tests where the two are used below.
  const char* name = MoxSobDiagName(iSummary.diagnostic);
  const char* growthName = MoxSobDiagName(iSummary.growthDiagnostic);
  const MoxSmaMeshExtrapole::LoopOutcomes& loops = iSummary.loopOutcomes;
  // The library's default object sorts its keys, so the order of the entries here does not set
  // their order in the report.
  nlohmann::json report = {
    {"input", iSummary.input},
    {"output", iSummary.output},
    {"diagnostic", iSummary.diagnostic},
    {"diagnostic_name", name ? nlohmann::json(name) : nlohmann::json(nullptr)},
    {"vertices", pair(iSummary.verticesBefore, iSummary.verticesAfter)},
    {"faces", pair(iSummary.facesBefore, iSummary.facesAfter)},
    {"boundary_loops", pair(iSummary.loopsBefore, iSummary.loopsAfter)},
    {"length", iSummary.lengthUsed},
    {"length_asked", iSummary.lengthAsked},
    {"default_length", iSummary.defaultLength},
    {"regular_grid_mode", iSummary.regularGridMode},
    {"twist_repair", iSummary.twistRepair},
    {"corner_bridging", iSummary.cornerBridging},
    {"collision_guard", iSummary.collisionGuard},
    {"loop_outcomes",
     {{"loops", loops.loops},
      {"full_length", loops.full},
      {"shortened", loops.shortened},
      {"stopped", loops.stopped},
      {"stopped_no_room", loops.stoppedNoRoom},
      {"stopped_ring_removed", loops.stoppedVanished},
      {"stopped_not_grown", loops.stoppedFailed},
      {"filled", loops.filled},
      {"rails_shortened", loops.railsShortened},
      {"rails_without_room", loops.railsWithoutRoom},
      {"faces_cut", loops.facesCut}}},
    {"growth_steps_completed", iSummary.growthStepsCompleted},
    {"growth_diagnostic", iSummary.growthDiagnostic},
    {"growth_diagnostic_name", growthName ? nlohmann::json(growthName) : nlohmann::json(nullptr)},
    {"seconds", iSummary.seconds},
    {"continuation", ContinuationName(iSummary.continuation)},
    {"limit_points_moved", iSummary.limitPointsMoved},
    {"limit_creases", iSummary.limitCreases},
    {"limit_crease_edges", iSummary.limitCreaseEdges},
  };
  // Without a measured shift the key is absent rather than 0, so a reader can tell that case from
  // a surface that did not move.
  if (iSummary.hasLimitShift)
    report["limit_surface_shift"] = iSummary.limitShift;
  return report.dump(2) + "\n";
}

bool WriteRunReport(const RunSummary& iSummary, const std::string& iPath, std::string* oError)
{
  return MoxWriteFileAtomic(iPath, RunReportJson(iSummary), oError);
}
