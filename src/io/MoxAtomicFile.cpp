// MoxAtomicFileWriter, MoxWriteFileAtomic and the output checks that come before them. A regular
// target is replaced through a temporary file made by mkstemp in the target's own folder (a fresh
// name, created exclusively, so no existing file or link is followed), filled piece by piece,
// flushed to disk and renamed onto the target; the new file takes the mode of the file it
// replaces, or 0666 less the umask. A symbolic link is followed first, so the link stays and its
// target gets the new content. Devices and pipes are opened and written through, never replaced.
// On any failure, and when a writer is discarded before its commit, the temporary file is removed
// and a regular target is not touched; with the signal handlers installed, so is it when SIGINT,
// SIGTERM or SIGHUP ends the process during the write. The handlers know one temporary file: the
// one opened last.
#include "MoxAtomicFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Pieces from this size on are handed to the disk as soon as they are written.
constexpr size_t kEarlyWriteBackBytes = size_t(64) << 10;

// The temporary file being written, for the signal handler. Only used once the handlers are in.
char gTemporaryPath[PATH_MAX];
volatile sig_atomic_t gTemporaryRegistered = 0;
bool gHandlersInstalled = false;
void (*gPauseHook)(const char*) = nullptr;

void RemoveTemporaryAndReraise(int iSignal)
{
  if (gTemporaryRegistered)
    unlink(gTemporaryPath);
  // The handler was reset to the default on entry (SA_RESETHAND); the raised signal is delivered
  // when the handler returns and ends the process as the signal would have.
  raise(iSignal);
}

// Blocks the cleaned signals while a temporary file is created or removed and registered, so the
// handler never sees a half-registered name.
class SignalBlock
{
public:
  SignalBlock()
  {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCleanedSignals)
      sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, &_Previous);
  }
  ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &_Previous, nullptr); }

private:
  sigset_t _Previous;
};

std::string FolderOf(const std::string& iPath)
{
  const size_t slash = iPath.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return iPath.substr(0, slash);
}

std::string BaseNameOf(const std::string& iPath)
{
  const size_t slash = iPath.find_last_of('/');
  return slash == std::string::npos ? iPath : iPath.substr(slash + 1);
}

mode_t NewFileMode()
{
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

bool Fail(std::string* oError, const std::string& iWhat, int iErrno)
{
  if (oError)
    *oError = iWhat + ": " + std::strerror(iErrno);
  return false;
}

std::string CannotWrite(const std::string& iPath)
{
  return iPath == "-" ? std::string("cannot write to standard output") : "cannot write '" + iPath + "'";
}

void Identify(const struct stat& iInfo, MoxOutputTarget& oTarget)
{
  oTarget.exists = true;
  oTarget.regular = S_ISREG(iInfo.st_mode);
  oTarget.device = iInfo.st_dev;
  oTarget.inode = iInfo.st_ino;
  oTarget.special = (S_ISCHR(iInfo.st_mode) || S_ISBLK(iInfo.st_mode)) ? iInfo.st_rdev : 0;
}

bool IsFolder(const MoxOutputTarget& iTarget)
{
  struct stat info;
  return iTarget.exists && !iTarget.regular && !iTarget.standardOutput && stat(iTarget.path.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode);
}

// True when the target is what file descriptor 1 is open on.
bool IsStandardOutput(const MoxOutputTarget& iTarget)
{
  struct stat out;
  return iTarget.exists && fstat(1, &out) == 0 && out.st_dev == iTarget.device && out.st_ino == iTarget.inode;
}

bool WriteAll(int iFd, const char* iData, size_t iSize)
{
  while (iSize > 0) {
    const ssize_t written = write(iFd, iData, iSize);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    iData += written;
    iSize -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool MoxResolveOutputTarget(const std::string& iPath, MoxOutputTarget& oTarget, std::string* oError)
{
  oTarget = MoxOutputTarget();
  oTarget.path = iPath;
  if (iPath == "-") {
    oTarget.standardOutput = true;
    oTarget.resolved = "-";
    struct stat out;
    if (fstat(1, &out) == 0)
      Identify(out, oTarget);
    return true;
  }
  if (iPath.empty())
    return Fail(oError, "cannot write ''", ENOENT);

  struct stat info;
  if (stat(iPath.c_str(), &info) == 0) {
    Identify(info, oTarget);
    oTarget.resolved = iPath;
    if (oTarget.regular) {
      char* real = realpath(iPath.c_str(), nullptr);
      if (real == nullptr)
        return Fail(oError, CannotWrite(iPath), errno);
      oTarget.resolved = real;
      std::free(real);
    }
    return true;
  }
  if (errno != ENOENT)
    return Fail(oError, CannotWrite(iPath), errno);

  // Nothing there, or a link to nothing: the file to create is at the end of the links.
  std::string current = iPath;
  for (int hops = 0;; ++hops) {
    struct stat link;
    if (lstat(current.c_str(), &link) != 0) {
      if (errno == ENOENT)
        break;
      return Fail(oError, CannotWrite(iPath), errno);
    }
    if (!S_ISLNK(link.st_mode))
      return Fail(oError, CannotWrite(iPath) + " (it changed while being resolved)", EAGAIN);
    if (hops == 40)
      return Fail(oError, CannotWrite(iPath), ELOOP);
    std::vector<char> target(static_cast<size_t>(link.st_size > 0 ? link.st_size : PATH_MAX) + 1);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0)
      return Fail(oError, CannotWrite(iPath), errno);
    if (static_cast<size_t>(length) >= target.size())
      return Fail(oError, CannotWrite(iPath), ENAMETOOLONG);
    const std::string next(target.data(), static_cast<size_t>(length));
    current = (!next.empty() && next[0] == '/') ? next : FolderOf(current) + "/" + next;
  }
  const std::string folder = FolderOf(current);
  char* real = realpath(folder.c_str(), nullptr);
  if (real == nullptr)
    return Fail(oError, CannotWrite(iPath) + ", folder '" + folder + "'", errno);
  const std::string realFolder = real;
  std::free(real);
  oTarget.resolved = (realFolder == "/" ? std::string() : realFolder) + "/" + BaseNameOf(current);
  return true;
}

bool MoxCheckOutputTarget(const std::string& iPath, MoxOutputTarget& oTarget, std::string* oError)
{
  if (!MoxResolveOutputTarget(iPath, oTarget, oError))
    return false;
  if (oTarget.standardOutput) {
    if (fcntl(1, F_GETFL) < 0)
      return Fail(oError, CannotWrite(iPath), errno);
    return true;
  }
  if (IsFolder(oTarget) || iPath.back() == '/')
    return Fail(oError, CannotWrite(iPath), EISDIR);
  if (oTarget.exists && !oTarget.regular) {
    if (access(iPath.c_str(), W_OK) != 0)
      return Fail(oError, CannotWrite(iPath), errno);
    return true;
  }
  const std::string folder = FolderOf(oTarget.resolved);
  struct stat info;
  if (stat(folder.c_str(), &info) != 0)
    return Fail(oError, CannotWrite(iPath) + ", folder '" + folder + "'", errno);
  if (!S_ISDIR(info.st_mode))
    return Fail(oError, CannotWrite(iPath) + ", folder '" + folder + "'", ENOTDIR);
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return Fail(oError, CannotWrite(iPath) + ", folder '" + folder + "'", errno);
  return true;
}

bool MoxSameOutputTarget(const MoxOutputTarget& iA, const MoxOutputTarget& iB)
{
  if (iA.exists && iB.exists)
    return iA.device == iB.device && iA.inode == iB.inode;
  if (iA.exists != iB.exists)
    return false;
  return iA.resolved == iB.resolved;
}

bool MoxIsNullDevice(const MoxOutputTarget& iTarget)
{
  struct stat null;
  return iTarget.exists && iTarget.special != 0 && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         null.st_rdev == iTarget.special;
}

bool MoxAtomicFileWriter::Open(const std::string& iPath, std::string* oError)
{
  Discard();
  _Path = iPath;
  _Written = 0;
  _Paused = false;
  if (!iPath.empty() && iPath.back() == '/')
    return Fail(oError, CannotWrite(iPath), EISDIR);
  MoxOutputTarget target;
  if (!MoxResolveOutputTarget(iPath, target, oError))
    return false;
  _Resolved = target.resolved;
  if (target.standardOutput) {
    _Fd = 1;
    _OwnFd = false;
    return true;
  }
  if (IsFolder(target))
    return Fail(oError, CannotWrite(iPath), EISDIR);

  if (target.exists && !target.regular) {
    // A device or a pipe: opened as it is (never created, never truncated) and written through.
    if (IsStandardOutput(target)) {
      _Fd = 1;
      _OwnFd = false;
      return true;
    }
    const int fd = open(iPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
      return Fail(oError, CannotWrite(iPath), errno);
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISREG(info.st_mode)) {
      // Replaced by a regular file since it was resolved: writing into it would not be atomic.
      close(fd);
      return Fail(oError, CannotWrite(iPath) + " (it changed while being written)", EAGAIN);
    }
    _Fd = fd;
    _OwnFd = true;
    return true;
  }

  // A regular file or a new one: through a temporary file beside the resolved target.
  struct stat existing;
  mode_t mode = NewFileMode();
  if (target.exists && stat(target.resolved.c_str(), &existing) == 0)
    mode = existing.st_mode & 07777;
  _Mode = mode;

  // The temporary name stays within the file-name length limit, however long the target's name.
  const std::string pattern =
    FolderOf(target.resolved) + "/." + BaseNameOf(target.resolved).substr(0, 128) + ".tmp-XXXXXX";
  if (pattern.size() >= sizeof(gTemporaryPath))
    return Fail(oError, "cannot create a temporary file beside '" + iPath + "'", ENAMETOOLONG);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = -1;
  {
    SignalBlock block;
    fd = mkstemp(name.data());
    if (fd >= 0 && gHandlersInstalled) {
      std::memcpy(gTemporaryPath, name.data(), name.size());
      gTemporaryRegistered = 1;
    }
  }
  if (fd < 0)
    return Fail(oError, "cannot create a temporary file beside '" + iPath + "'", errno);
  _Fd = fd;
  _OwnFd = true;
  _TempPath = name.data();
  return true;
}

bool MoxAtomicFileWriter::Abandon(const std::string& iWhat, int iErrno, std::string* oError)
{
  Discard();
  return Fail(oError, iWhat, iErrno);
}

bool MoxAtomicFileWriter::Write(const char* iData, size_t iSize, std::string* oError)
{
  if (_Fd < 0)
    return Fail(oError, CannotWrite(_Path), EBADF);
  if (!_Paused && _Written > 0 && ReplacesTarget() && gPauseHook != nullptr) {
    _Paused = true;
    gPauseHook(_TempPath.c_str());
  }
  if (!WriteAll(_Fd, iData, iSize))
    return Abandon(CannotWrite(_Path), errno, oError);
#ifdef __linux__
  // The disk starts writing a large piece while the next one is made, so the flush at the commit
  // waits for less (a small file is flushed at once anyway). Only a hint: a failure here shows
  // again at the flush.
  if (ReplacesTarget() && iSize >= kEarlyWriteBackBytes)
    sync_file_range(_Fd, static_cast<off_t>(_Written), static_cast<off_t>(iSize), SYNC_FILE_RANGE_WRITE);
#endif
  _Written += iSize;
  return true;
}

bool MoxAtomicFileWriter::Commit(std::string* oError)
{
  if (_Fd < 0)
    return Fail(oError, CannotWrite(_Path), EBADF);
  if (!ReplacesTarget()) {
    const int fd = _Fd;
    const bool own = _OwnFd;
    _Fd = -1;
    if (own && close(fd) != 0)
      return Fail(oError, CannotWrite(_Path), errno);
    return true;
  }
  if (!_Paused && gPauseHook != nullptr) {
    _Paused = true;
    gPauseHook(_TempPath.c_str());
  }
  if (fchmod(_Fd, static_cast<mode_t>(_Mode)) != 0)
    return Abandon("cannot set the mode of '" + _TempPath + "'", errno, oError);
  if (fsync(_Fd) != 0)
    return Abandon("cannot flush '" + _TempPath + "'", errno, oError);
  const int fd = _Fd;
  _Fd = -1;
  if (close(fd) != 0) {
    const int saved = errno;
    const std::string what = "cannot close '" + _TempPath + "'";
    Discard();
    return Fail(oError, what, saved);
  }
  SignalBlock block;
  const bool renamed = rename(_TempPath.c_str(), _Resolved.c_str()) == 0;
  const int saved = errno;
  if (!renamed)
    unlink(_TempPath.c_str());
  if (gTemporaryRegistered && _TempPath == gTemporaryPath)
    gTemporaryRegistered = 0;
  _TempPath.clear();
  if (!renamed)
    return Fail(oError, "cannot replace '" + _Path + "'", saved);
  return true;
}

void MoxAtomicFileWriter::Discard()
{
  const int saved = errno;
  if (_Fd >= 0 && _OwnFd)
    close(_Fd);
  _Fd = -1;
  if (!_TempPath.empty()) {
    SignalBlock block;
    unlink(_TempPath.c_str());
    if (gTemporaryRegistered && _TempPath == gTemporaryPath)
      gTemporaryRegistered = 0;
    _TempPath.clear();
  }
  errno = saved;
}

bool MoxWriteFileAtomic(const std::string& iPath, const char* iData, size_t iSize, std::string* oError)
{
  MoxAtomicFileWriter file;
  if (!file.Open(iPath, oError))
    return false;
  const size_t half = iSize / 2;
  return file.Write(iData, half, oError) && file.Write(iData + half, iSize - half, oError) && file.Commit(oError);
}

void MoxRemoveTemporaryFileOnSignals()
{
  if (gHandlersInstalled)
    return;
  for (int signal : kCleanedSignals) {
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
      continue;  // an ignored signal (nohup, a background job) stays ignored
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = RemoveTemporaryAndReraise;
    sigemptyset(&action.sa_mask);
    for (int other : kCleanedSignals)
      sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
  gHandlersInstalled = true;
}

void MoxSetAtomicWritePauseHook(void (*iHook)(const char* iTemporaryPath))
{
  gPauseHook = iHook;
}
