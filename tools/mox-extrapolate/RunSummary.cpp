// BeginRunSummary / EndRunSummary: the settings handed to the operator and the figures of a run,
// in one place so that every report of a run carries the same fields.
#include "RunSummary.h"

#include <cmath>

#include "CountFreeBoundaryLoops.h"
#include "MoxSmaMeshExtrapole.h"
#include "MoxSobMesh.h"

void BeginRunSummary(MoxSobMesh& iMesh, MoxSmaMeshExtrapole& iOp, const RunSettings& iSettings,
                     RunSummary& ioSummary)
{
  iOp.SetExtrapolationLength(iSettings.length, iSettings.twistRepair ? 1 : 0);
  iOp.SetCornerBridging(iSettings.cornerBridging ? 1 : 0);
  ioSummary.lengthAsked = iSettings.length;
  ioSummary.defaultLength = std::fabs(iSettings.length) < 0.001;
  ioSummary.twistRepair = iSettings.twistRepair;
  ioSummary.cornerBridging = iSettings.cornerBridging;
  ioSummary.verticesBefore = iMesh.GetNbVertices();
  ioSummary.facesBefore = iMesh.GetNbFaces();
  ioSummary.loopsBefore = CountFreeBoundaryLoops(iMesh);
}

void EndRunSummary(MoxSobMesh& iMesh, const MoxSmaMeshExtrapole& iOp, MoxSobDiag iDiag, double iSeconds,
                   RunSummary& ioSummary)
{
  ioSummary.diagnostic = iDiag;
  ioSummary.seconds = iSeconds;
  ioSummary.lengthUsed = std::fabs(iOp.GetExtrapolationLength());  // the run uses the absolute value
  ioSummary.growthStepsCompleted = iOp.GetGrowthStepsCompleted();
  ioSummary.growthDiagnostic = iOp.GetGrowthDiag();
  ioSummary.regularGridMode = iOp.GetRegularMeshMode() != 0;
  iMesh.Update();
  ioSummary.verticesAfter = iMesh.GetNbVertices();
  ioSummary.facesAfter = iMesh.GetNbFaces();
  ioSummary.loopsAfter = CountFreeBoundaryLoops(iMesh);
}
