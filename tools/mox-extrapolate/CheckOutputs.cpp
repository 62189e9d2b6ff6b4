// CheckOutputs: resolves every output, then compares each with the input and with the others.
// Fails at the first problem with a message naming the option and the path; nothing has been
// written at that point.
#include "CheckOutputs.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "MoxAtomicFile.h"

namespace {

std::string Shown(const std::string& iPath)
{
  return iPath == "-" ? std::string("standard output") : "'" + iPath + "'";
}

bool IsStandardOutput(const MoxOutputTarget& iTarget)
{
  if (iTarget.standardOutput)
    return true;
  struct stat out;
  return iTarget.exists && fstat(1, &out) == 0 && out.st_dev == iTarget.device && out.st_ino == iTarget.inode;
}

int gPauseSeconds = 0;

void PauseHalfway(const char*)
{
  for (int second = 0; second < gPauseSeconds; ++second)
    sleep(1);
}

}  // namespace

std::string CheckOutputs(const std::string& iInput, const std::vector<ProgramOutput>& iOutputs,
                         bool* oToStandardOutput)
{
  if (oToStandardOutput)
    *oToStandardOutput = false;
  std::vector<MoxOutputTarget> targets(iOutputs.size());
  for (size_t i = 0; i < iOutputs.size(); ++i) {
    std::string error;
    if (!MoxCheckOutputTarget(iOutputs[i].path, targets[i], &error))
      return iOutputs[i].option + ": " + error + "; nothing written";
    if (oToStandardOutput && IsStandardOutput(targets[i]))
      *oToStandardOutput = true;
  }

  // Only a regular input can be overwritten; reading from a device or a pipe while writing to
  // the same one is the caller's business.
  MoxOutputTarget input;
  if (!iInput.empty() && MoxResolveOutputTarget(iInput, input, nullptr) && input.regular) {
    for (size_t i = 0; i < iOutputs.size(); ++i)
      if (MoxSameOutputTarget(targets[i], input))
        return iOutputs[i].option + " " + Shown(iOutputs[i].path) + " is the input file; nothing written";
  }
  for (size_t i = 0; i < iOutputs.size(); ++i)
    for (size_t j = i + 1; j < iOutputs.size(); ++j)
      if (MoxSameOutputTarget(targets[i], targets[j]) && !MoxIsNullDevice(targets[i]))
        return iOutputs[i].option + " " + Shown(iOutputs[i].path) + " and " + iOutputs[j].option + " " +
               Shown(iOutputs[j].path) + " are the same file; nothing written";
  return "";
}

std::string RefuseOptionNameAsValue(const std::string& iValue)
{
  if (iValue.size() > 1 && iValue[0] == '-')
    return "'" + iValue + "' is an option name, not a file name (for a file of that name write ./" + iValue + ")";
  return "";
}

void InstallWriteSafety()
{
  MoxRemoveTemporaryFileOnSignals();
  if (const char* pause = std::getenv("MOX_EXTRAPOLATE_TEST_PAUSE_WRITE")) {
    gPauseSeconds = std::atoi(pause) > 0 ? std::atoi(pause) : 20;
    MoxSetAtomicWritePauseHook(PauseHalfway);
  }
}
