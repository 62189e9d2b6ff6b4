// LoadedLimitShift: the limit-surface shift of the program's report, measured by the plugin
// libMoxLimitShift (OpenSubdiv), which is loaded the first time a shift is asked for: a run
// without a report never loads OpenSubdiv. The plugin is opened in the folder the operator library
// was loaded from.
// Preconditions: those of MoxLimitShift. Failure: a negative shift, as MoxLimitShift gives when
// it cannot measure; when the plugin cannot be loaded, oError (if given) also says why.
#pragma once

#include <string>

#include "MoxLimitSurface.h"

double LoadedLimitShift(const MoxLimitMesh& iBefore, const MoxLimitMesh& iAfter, std::string* oError = nullptr);
