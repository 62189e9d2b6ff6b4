// What a run of the extrapolation operator asked for and did, gathered the same way for every
// caller that reports on a run (the program's --report, the Python module's report).
#pragma once

#include "MoxSobDiag.h"
#include "WriteRunReport.h"

class MoxSobMesh;
class MoxSmaMeshExtrapole;

// The operator's settings as a caller gives them.
struct RunSettings
{
  double length = 0.0;  // 0: computed from the mesh; a negative value acts by its absolute value
  bool twistRepair = true;
  bool cornerBridging = false;
};

// Before a run: hands the settings to the operator and records them and the mesh's counts.
void BeginRunSummary(MoxSobMesh& iMesh, MoxSmaMeshExtrapole& iOp, const RunSettings& iSettings,
                     RunSummary& ioSummary);
// After a run (before the operator is destroyed): records the run's result and what the operator
// reports of it, updates the mesh and records its counts.
void EndRunSummary(MoxSobMesh& iMesh, const MoxSmaMeshExtrapole& iOp, MoxSobDiag iDiag, double iSeconds,
                   RunSummary& ioSummary);
