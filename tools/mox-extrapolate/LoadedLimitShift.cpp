// LoadedLimitShift: loads libMoxLimitShift once (kept loaded to the end of the process) and calls
// its MoxLimitShiftOfMeshes. The plugin is opened by its full name in the folder the operator
// library was loaded from (dladdr), not through the caller's run path, which an interposed
// dlopen (a sanitizer's) does not see; only when that folder cannot be told is the bare name
// looked up.
#include "LoadedLimitShift.h"

#include <dlfcn.h>

#include "MoxSmaMeshExtrapole.h"

namespace
{
using ShiftFunction = double (*)(const MoxLimitMesh*, const MoxLimitMesh*);

struct Plugin
{
  ShiftFunction shift = nullptr;
  std::string problem;
};

const Plugin& LoadPlugin()
{
  static const Plugin plugin = [] {
    Plugin loaded;
    const std::string name = "libMoxLimitShift.so";
    std::string path = name;
    Dl_info where;
    if (dladdr(reinterpret_cast<void*>(&MoxSmaCreateExtrapole), &where) != 0 && where.dli_fname != nullptr) {
      const std::string library = where.dli_fname;
      const size_t slash = library.rfind('/');
      if (slash != std::string::npos)
        path = library.substr(0, slash + 1) + name;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      loaded.problem = why != nullptr ? why : path + " could not be loaded";
      return loaded;
    }
    loaded.shift = reinterpret_cast<ShiftFunction>(dlsym(handle, "MoxLimitShiftOfMeshes"));
    if (loaded.shift == nullptr) {
      const char* why = dlerror();
      loaded.problem = why != nullptr ? why : "libMoxLimitShift.so has no MoxLimitShiftOfMeshes";
    }
    return loaded;
  }();
  return plugin;
}
}  // namespace

double LoadedLimitShift(const MoxLimitMesh& iBefore, const MoxLimitMesh& iAfter, std::string* oError)
{
  const Plugin& plugin = LoadPlugin();
  if (plugin.shift == nullptr) {
    if (oError != nullptr)
      *oError = plugin.problem;
    return -1.0;
  }
  return plugin.shift(&iBefore, &iAfter);
}
