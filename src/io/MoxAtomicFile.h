// Atomic file writing: the content goes to a new temporary file beside the target, which is then
// renamed over it, so the target is either left as it was or holds the whole new content.
#pragma once

#include <string>

// Writes iContent to iPath. On failure returns false, leaves iPath untouched, removes the
// temporary file and describes the failure in oError (may be null).
bool MoxWriteFileAtomic(const std::string& iPath, const std::string& iContent, std::string* oError);
