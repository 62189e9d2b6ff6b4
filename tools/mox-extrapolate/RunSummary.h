// What a run of the extrapolation operator asked for and did, gathered the same way for every
// caller that reports on a run (the program's --report, the Python module's report).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MoxSmaMeshExtrapole.h"
#include "MoxSobDiag.h"
#include "WriteRunReport.h"

class MoxSobMesh;

// The operator's settings as a caller gives them.
struct RunSettings
{
  double length = 0.0;  // 0: computed from the mesh; a negative value acts by its absolute value
  bool twistRepair = true;
  bool cornerBridging = false;
  int continuation = 0;  // a MoxSmaContinuation value
  bool collisionGuard = true;
  bool limitCreases = true;  // limit and curvature: crease the old boundary where needed
};

// The input's control mesh kept for measuring the limit-surface shift (empty without OpenSubdiv).
struct RunLimitSnapshot;

// Before a run: hands the settings to the operator and records them and the mesh's counts.
// With OpenSubdiv, also keeps the input for the limit-surface shift that EndRunSummary measures.
void BeginRunSummary(MoxSobMesh& iMesh, MoxSmaMeshExtrapole& iOp, const RunSettings& iSettings,
                     RunSummary& ioSummary, std::shared_ptr<RunLimitSnapshot>* oSnapshot = nullptr);
// After a run (before the operator is destroyed): records the run's result and what the operator
// reports of it, updates the mesh and records its counts.
void EndRunSummary(MoxSobMesh& iMesh, const MoxSmaMeshExtrapole& iOp, MoxSobDiag iDiag, double iSeconds,
                   RunSummary& ioSummary, const RunLimitSnapshot* iSnapshot = nullptr);
// The loop outcomes of a run in one line: "3 boundary loops: 1 at full length, 1 shortened by the
// collision guard, 1 stopped early (1 without room), 0 filled".
std::string LoopOutcomesText(const MoxSmaMeshExtrapole::LoopOutcomes& iOutcomes);

// A warning a run deserves: about the growth (a loop short of its full length, the growth ended
// early, nothing added) or about the limit surface. text has no prefix and no line end.
struct RunWarning
{
  bool growth = true;
  std::string text;
};
// The warnings of a run, in the order the program prints them.
std::vector<RunWarning> RunWarnings(const RunSummary& iSummary);
