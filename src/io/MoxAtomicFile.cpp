// MoxWriteFileAtomic: writes a whole file through a temporary file in the target's folder.
// The temporary file is made by mkstemp (a fresh name, created exclusively, so no existing file
// or link is followed), filled, flushed to disk and renamed onto the target. The new file takes
// the mode of the file it replaces, or the usual mode for a new file (0666 less the umask).
// On any failure the temporary file is removed and the target is not touched.
#include "MoxAtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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

}  // namespace

bool MoxWriteFileAtomic(const std::string& iPath, const std::string& iContent, std::string* oError)
{
  if (iPath.empty() || iPath.back() == '/')
    return Fail(oError, "cannot write '" + iPath + "'", EISDIR);
  struct stat existing;
  mode_t mode = NewFileMode();
  if (stat(iPath.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode))
      return Fail(oError, "cannot write '" + iPath + "'", EISDIR);
    mode = existing.st_mode & 07777;
  }

  // The temporary name stays within the file-name length limit, however long the target's name.
  std::string pattern = FolderOf(iPath) + "/." + BaseNameOf(iPath).substr(0, 128) + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0)
    return Fail(oError, "cannot create a temporary file beside '" + iPath + "'", errno);
  const std::string tempPath(name.data());

  auto abandon = [&](const std::string& iWhat) {
    const int saved = errno;
    close(fd);
    unlink(tempPath.c_str());
    return Fail(oError, iWhat, saved);
  };

  const char* data = iContent.data();
  size_t left = iContent.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return abandon("cannot write '" + tempPath + "'");
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (fchmod(fd, mode) != 0)
    return abandon("cannot set the mode of '" + tempPath + "'");
  if (fsync(fd) != 0)
    return abandon("cannot flush '" + tempPath + "'");
  if (close(fd) != 0) {
    const int saved = errno;
    unlink(tempPath.c_str());
    return Fail(oError, "cannot close '" + tempPath + "'", saved);
  }
  if (rename(tempPath.c_str(), iPath.c_str()) != 0) {
    const int saved = errno;
    unlink(tempPath.c_str());
    return Fail(oError, "cannot replace '" + iPath + "'", saved);
  }
  return true;
}
