// The limit-surface shift as a plugin: libMoxLimitShift is loaded (dlopen) by the program only
// when its report asks for the shift, so a run without a report never loads OpenSubdiv.
// Preconditions and failure: those of MoxLimitShift (negative when it cannot be measured).
#include "MoxLimitSurface.h"

extern "C" double MoxLimitShiftOfMeshes(const MoxLimitMesh* iBefore, const MoxLimitMesh* iAfter)
{
  return MoxLimitShift(*iBefore, *iAfter);
}
