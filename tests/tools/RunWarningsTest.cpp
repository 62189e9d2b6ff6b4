// The warnings the program prints (and the Python module raises) for a run, from its summary:
// which warnings a run gets, in which order, and what each says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunSummary.h"

namespace
{
// A run of one loop grown at full length through six steps, adding faces.
RunSummary CleanRun()
{
  // The values agree with each other: the single loop is also the single full one, and faces were
  // added. The first case expects no warning from them, so whatever another case gets comes from
  // its own change.
  RunSummary summary;
  summary.facesBefore = 16;
  summary.facesAfter = 116;
  summary.loopsBefore = 1;
  summary.lengthUsed = 2.0;
  summary.growthStepsCompleted = 6;
  summary.loopOutcomes.loops = 1;
  summary.loopOutcomes.full = 1;
  return summary;
}

// Joins the warnings into one string, a tagged line for each, so a single comparison checks their
// number, order, kind and wording. No warnings give an empty string.
std::string Texts(const std::vector<RunWarning>& iWarnings)
{
  std::string text;
  for (const RunWarning& warning : iWarnings)
    text += std::string(warning.growth ? "[growth] " : "[limit] ") + warning.text + "\n";
  return text;
}

struct WarningCase
{
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*change)(RunSummary&);
  // A std::string because some expected texts are built at run time with DiagnosticText.
  std::string expected;
};

TEST(RunWarnings, SayWhatTheRunDidShortOfItsWork)
{
  const WarningCase cases[] = {
    {"a clean run", [](RunSummary&) {}, ""},
    {"a loop without room, growth ended at step 3",
     [](RunSummary& s) {
       // The full count stays at 1 from CleanRun, so 1 full and 1 stopped make up the 2 loops.
       // With 3 steps completed, the text names step 4 as the one that failed.
       s.loopOutcomes.loops = 2;
       s.loopOutcomes.stopped = 1;
       s.loopOutcomes.stoppedNoRoom = 1;
       s.growthStepsCompleted = 3;
       s.growthDiagnostic = 40;
     },
     "[growth] 2 boundary loops: 1 at full length, 0 shortened by the collision guard, 1 stopped early (1 without "
     "room), 0 filled; growth stopped after step 3 of 6 (step 4 failed with " +
       DiagnosticText(40) + ")\n"},
    {"nothing added without a length",
     [](RunSummary& s) {
       // Equal face counts are what "nothing added" means here, and the zero length selects the
       // reason. Setting the counts equal while keeping the length and all six steps gives the
       // "removed again" text of a later case instead.
       s.facesAfter = s.facesBefore;
       s.lengthUsed = 0.0;
     },
     "[growth] nothing was added: no length (none given and none found from the mesh)\n"},
    {"nothing added, the first step failed",
     [](RunSummary& s) {
       s.facesAfter = s.facesBefore;
       s.growthStepsCompleted = 0;
       // Moves the only loop from full to stopped so the counts still add up to 1. This case
       // expects two warnings, the loop line before the "nothing was added" line.
       s.loopOutcomes.full = 0;
       s.loopOutcomes.stopped = 1;
       s.loopOutcomes.stoppedFailed = 1;
     },
     "[growth] 1 boundary loop: 0 at full length, 0 shortened by the collision guard, 1 stopped early (1 ring not "
     "made), 0 filled; growth stopped after step 0 of 6 (step 1 failed with " +
       DiagnosticText(0) + ")\n[growth] nothing was added: the first growth step failed\n"},
    {"nothing added, every face removed again",
     [](RunSummary& s) { s.facesAfter = s.facesBefore; },
     "[growth] nothing was added: every face the growth added was removed again (twisted, folded or detached)\n"},
    {"limit points moved, creases on",
     [](RunSummary& s) {
       s.continuation = MoxSmaContinuationLimit;
       s.limitPointsMoved = 2;
     },
     "[limit] 2 boundary vertex(es) where the limit creases cannot keep the input's limit surface (a front stopped "
     "there, or a corner wrapped by one face); the surface may move there\n"},
    {"limit points moved, creases off",
     [](RunSummary& s) {
       s.continuation = MoxSmaContinuationLimit;
       // The same count of moved points as in the case before, but with creases off the warning
       // speaks of first-ring points instead of boundary vertices.
       s.limitCreases = false;
       s.limitPointsMoved = 2;
     },
     "[limit] 2 first-ring point(s) could not be placed where they keep the input's limit surface (rails shortened "
     "or faces repaired); the surface may move there\n"},
    {"the limit-shift plugin could not be loaded",
     [](RunSummary& s) { s.limitShiftProblem = "libMoxLimitShift.so: cannot open shared object file"; },
     "[limit] the report has no limit-surface shift: libMoxLimitShift.so: cannot open shared object file\n"},
  };
  for (const WarningCase& c : cases) {
    // Each case starts from a fresh summary, so one case's changes cannot reach the next.
    RunSummary summary = CleanRun();
    c.change(summary);
    EXPECT_EQ(Texts(RunWarnings(summary)), c.expected) << c.name;
  }
}
}  // namespace
