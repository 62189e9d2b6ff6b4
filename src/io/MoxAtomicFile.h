// Safe output files: a regular file (or a name that does not exist yet) is written to a new
// temporary file beside it and renamed over it, so it is either left as it was or holds the whole
// new content; a symbolic link is followed to its target, which is written the same way; a target
// that is not a regular file (a device, a pipe) is written through; "-" is standard output.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// What an output path names, resolved before anything is written.
struct MoxOutputTarget
{
  std::string path;            // as given
  std::string resolved;        // the file that gets written once links are followed ("-" for standard output)
  bool standardOutput = false; // "-": written to file descriptor 1
  bool exists = false;
  bool regular = false;        // an existing regular file
  dev_t device = 0;            // identity of an existing target
  ino_t inode = 0;
  dev_t special = 0;           // the device number of a device file
};

// Resolves iPath as an output: follows symbolic links (a dangling one names the file to create)
// and identifies the target. False with oError (may be null) when the path cannot name a file.
bool MoxResolveOutputTarget(const std::string& iPath, MoxOutputTarget& oTarget, std::string* oError);
// Resolves iPath and checks that writing it can succeed before anything is written: the target
// is not a folder, a target that is not a regular file can be opened for writing, the folder of a
// regular or new file exists and is writable, standard output is open. False with oError otherwise.
bool MoxCheckOutputTarget(const std::string& iPath, MoxOutputTarget& oTarget, std::string* oError);
// True when two resolved targets are the same file: the same device and inode when both exist,
// else the same resolved path.
bool MoxSameOutputTarget(const MoxOutputTarget& iA, const MoxOutputTarget& iB);
// True when the target is the null device, which any number of outputs may share.
bool MoxIsNullDevice(const MoxOutputTarget& iTarget);

// An output file written in pieces, as described at the top: Open resolves the path and opens the
// temporary file beside a regular or new target (or the device, or standard output), Write adds
// bytes, Commit flushes the temporary file to disk and renames it onto the target. A failed Write
// or Commit, Discard, or destruction before Commit removes the temporary file and leaves a regular
// target untouched; bytes written through to a device or standard output stay written. Errors
// name the path and the system's reason, as MoxWriteFileAtomic's do.
class MoxAtomicFileWriter
{
public:
  MoxAtomicFileWriter() = default;
  ~MoxAtomicFileWriter() { Discard(); }
  MoxAtomicFileWriter(const MoxAtomicFileWriter&) = delete;
  MoxAtomicFileWriter& operator=(const MoxAtomicFileWriter&) = delete;

  bool Open(const std::string& iPath, std::string* oError);
  bool Write(const char* iData, size_t iSize, std::string* oError);
  bool Commit(std::string* oError);
  void Discard();
  // True when bytes reach the target only at Commit (a regular or new file); false when they are
  // written through (a device, a pipe, standard output).
  bool ReplacesTarget() const { return !_TempPath.empty(); }

private:
  bool Abandon(const std::string& iWhat, int iErrno, std::string* oError);

  std::string _Path;      // as given
  std::string _Resolved;  // the target once links are followed
  std::string _TempPath;  // the temporary file; empty when written through
  int _Fd = -1;
  bool _OwnFd = false;    // false for standard output
  bool _Paused = false;   // the test seam's hook has been called
  size_t _Written = 0;
  unsigned _Mode = 0;     // the mode the new file takes
};

// Writes iSize bytes at iData to iPath as described at the top. On failure returns false, leaves a
// regular target untouched, removes the temporary file and describes the failure, naming iPath and
// the system's reason, in oError (may be null).
bool MoxWriteFileAtomic(const std::string& iPath, const char* iData, size_t iSize, std::string* oError);
inline bool MoxWriteFileAtomic(const std::string& iPath, const std::string& iContent, std::string* oError)
{
  return MoxWriteFileAtomic(iPath, iContent.data(), iContent.size(), oError);
}

// Installs handlers of SIGINT, SIGTERM and SIGHUP that remove the temporary file being written, if
// any, and then end the process by the same signal. A signal the process ignores stays ignored.
// For programs: a library caller keeps its own handlers by not calling this.
void MoxRemoveTemporaryFileOnSignals();

// Test seam: called with the temporary file's path once part of the content is in it, before the
// rest is written (MoxWriteFileAtomic: half of it; MoxAtomicFileWriter: before the second piece,
// or before the flush when everything came in one piece). Null (the default) for none.
void MoxSetAtomicWritePauseHook(void (*iHook)(const char* iTemporaryPath));
