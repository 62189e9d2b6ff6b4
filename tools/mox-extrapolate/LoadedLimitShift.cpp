// LoadedLimitShift: loads libMoxLimitShift once (kept loaded to the end of the process) and calls
// its MoxLimitShiftOfMeshes.
#include "LoadedLimitShift.h"

#include <dlfcn.h>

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
    void* handle = dlopen("libMoxLimitShift.so", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      loaded.problem = why != nullptr ? why : "libMoxLimitShift.so could not be loaded";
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
