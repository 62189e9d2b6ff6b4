// Names of the platform's diagnostics, for messages and reports.
#include "MoxSobDiag.h"

// Returns string literals, so the caller never frees them. MoxSobDiag is a plain int, so the
// compiler cannot warn when a new constant lacks its case here.
const char* MoxSobDiagName(MoxSobDiag iDiag)
{
  switch (iDiag) {
    case MoxSobDiagOk: return "MoxSobDiagOk";
    case MoxSobDiagFailed: return "MoxSobDiagFailed";
    case MoxSobDiagOperatorNotCreated: return "MoxSobDiagOperatorNotCreated";
    case MoxSobDiagBadMesh: return "MoxSobDiagBadMesh";
    case MoxSobDiagFaceNotCreated: return "MoxSobDiagFaceNotCreated";
    case MoxSobDiagNullElement: return "MoxSobDiagNullElement";
    case MoxSobDiagNullVertex: return "MoxSobDiagNullVertex";
    case MoxSobDiagNoEdgeList: return "MoxSobDiagNoEdgeList";
    case MoxSobDiagBadBoundary: return "MoxSobDiagBadBoundary";
    // Numbers in the gaps, such as 46 or 50, end here.
    default: return nullptr;
  }
}
