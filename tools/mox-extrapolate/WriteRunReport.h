// The JSON report of a run (--report).
#pragma once

#include <string>

#include "MoxSmaMeshExtrapole.h"

struct RunSummary
{
  std::string input;   // the input file, or "(built-in sample)"
  std::string output;  // the OBJ written
  int diagnostic = 0;
  int verticesBefore = 0, verticesAfter = 0;
  int facesBefore = 0, facesAfter = 0;
  int loopsBefore = 0, loopsAfter = 0;
  double lengthAsked = 0.0;  // as given on the command line (0 without --length)
  double lengthUsed = 0.0;   // the length in force after the run
  bool defaultLength = false;
  bool regularGridMode = false;
  bool twistRepair = true;
  bool cornerBridging = false;
  bool collisionGuard = true;
  MoxSmaMeshExtrapole::LoopOutcomes loopOutcomes;  // what the growth did with each boundary loop
  int growthStepsCompleted = 0;
  int growthDiagnostic = 0;
  double seconds = 0.0;
  int continuation = 0;      // a MoxSmaContinuation value
  int limitPointsMoved = 0;  // first-ring points the run could not keep at their limit-keeping place
  bool limitCreases = true;  // the limit-creases setting
  int limitCreaseEdges = 0;  // old boundary edges the run made infinitely sharp creases
  // Largest shift of the limit surface over the input's faces, relative to the input's bounding
  // diagonal; only when the program was built with OpenSubdiv and the surfaces could be evaluated.
  bool hasLimitShift = false;
  double limitShift = 0.0;
  // Why the shift could not be measured at all, when the measuring plugin could not be loaded.
  std::string limitShiftProblem;
};

// "tangent", "limit" or "curvature".
const char* ContinuationName(int iMode);

// "MoxSobDiagFailed (40)", or "diagnostic 57" for a value the platform does not name.
std::string DiagnosticText(int iDiag);
// The report as JSON text.
std::string RunReportJson(const RunSummary& iSummary);
// Writes the report to iPath atomically; false with oError on failure.
bool WriteRunReport(const RunSummary& iSummary, const std::string& iPath, std::string* oError);
