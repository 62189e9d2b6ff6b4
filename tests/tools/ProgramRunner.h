// Runs the built mox-extrapolate in a folder of its own and collects what it printed, and reads
// back what it wrote.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MeshFixtures.h"  // ReadWhole

class MoxSobMesh;

struct ProgramResult
{
  int exitCode = -1;  // -1 when the program could not be started or did not exit normally
  std::string out;
  std::string err;
};

// A fresh folder under the build tree, removed with its content at the end.
class ScratchFolder
{
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Path(const std::string& iName) const { return path + "/" + iName; }
  std::vector<std::string> Entries() const;  // sorted names
  void Write(const std::string& iName, const std::string& iContent) const;

  std::string path;
};

// Runs the program with iArguments in iFolder (no shell is involved); iProgram: another copy of
// it to run instead of the built one.
ProgramResult RunProgram(const std::vector<std::string>& iArguments, const std::string& iFolder,
                         const std::string& iProgram = std::string());

// The program started in the background, its standard output and error going to files.
struct StartedProgram
{
  int pid = -1;
  std::string outName;
  std::string errName;
};
// Starts the program like RunProgram, with iEnvironment ("NAME=VALUE") added to its environment.
StartedProgram StartProgram(const std::vector<std::string>& iArguments, const std::string& iFolder,
                            const std::vector<std::string>& iEnvironment = {},
                            const std::string& iProgram = std::string());
// Waits for a started program and collects its output; oSignal (may be null) gets the signal
// that ended it, or 0.
ProgramResult WaitProgram(StartedProgram& ioProgram, int* oSignal = nullptr);
// "" when the output keeps the input: the input's vertices first with equal coordinates, and its
// faces first with the same corners.
std::string InputKeptFault(MoxSobMesh& iInput, MoxSobMesh& iOutput);
// Number of free-boundary edges of the input that are still free in the output (the input's
// vertices come first in the output, so they are matched by position).
int InputBoundaryEdgesStillFree(MoxSobMesh& iInput, MoxSobMesh& iOutput);
