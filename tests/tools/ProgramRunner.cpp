// Helpers of the program's tests: a scratch folder, running the program by fork and exec, and
// comparisons between an input mesh and the program's output.
#include "ProgramRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MoxSobMesh.h"

// Gives a test a scratch folder, runs a program in it, and compares the mesh it was given with the
// mesh it produced. StartProgram forks a child whose output goes to two temporary files, and
// WaitProgram then collects the exit state, reads those files and deletes them; RunProgram is the
// two in a row. The comparisons share no pointers between the two meshes: they number the vertices
// of each by position and match vertices, faces and edges through those numbers.
ScratchFolder::ScratchFolder()
{
  std::string pattern = std::string(MOX_BINARY_DIR) + "/tools-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp replaces the X's in place, hence the writable, null-terminated copy. A failure leaves
  // the path empty, which the destructor takes as nothing to remove.
  path = mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

ScratchFolder::~ScratchFolder()
{
  if (path.empty())
    return;
  // With an error code remove_all reports a failure there instead of throwing, which a destructor
  // must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> ScratchFolder::Entries() const
{
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.push_back(entry->d_name);
    closedir(dir);
  }
  // readdir gives no particular order, so sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void ScratchFolder::Write(const std::string& iName, const std::string& iContent) const
{
  std::ofstream out(Path(iName), std::ios::binary);
  out << iContent;
}

StartedProgram StartProgram(const std::vector<std::string>& iArguments, const std::string& iFolder,
                            const std::vector<std::string>& iEnvironment, const std::string& iProgram)
{
  StartedProgram started;
  char outName[] = "/tmp/mox-program-out-XXXXXX";
  char errName[] = "/tmp/mox-program-err-XXXXXX";
  const int outFd = mkstemp(outName);
  const int errFd = mkstemp(errName);
  if (outFd < 0 || errFd < 0)
    return started;
  // The names are set only once both files exist, so WaitProgram can test outName alone.
  started.outName = outName;
  started.errName = errName;
  std::vector<std::string> arguments;
  arguments.push_back(iProgram.empty() ? std::string(MOX_EXTRAPOLATE_PROGRAM) : iProgram);
  arguments.insert(arguments.end(), iArguments.begin(), iArguments.end());
  std::vector<char*> argv;
  // These pointers refer to the strings in arguments, which must not be changed or resized before
  // execv.
  for (std::string& argument : arguments)
    argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  std::vector<std::string> environment = iEnvironment;
  const pid_t child = fork();
  if (child == 0) {
    // As from an interactive shell: the signals a test sends are not ignored, whatever the
    // test runner's own settings.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
      std::signal(signal, SIG_DFL);
    // putenv keeps the pointer rather than a copy, so the strings must live until execv. Running
    // in the child, it leaves the test runner's environment alone.
    for (std::string& variable : environment)
      putenv(&variable[0]);
    // A relative program path is looked up from iFolder, since execv comes after this. A failure
    // here or in execv reaches the caller as exit code 127; _exit skips the test runner's exit
    // handlers and buffered output.
    if (chdir(iFolder.c_str()) != 0)
      _exit(127);
    dup2(outFd, 1);
    dup2(errFd, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(outFd);
  close(errFd);
  started.pid = child;
  return started;
}

ProgramResult WaitProgram(StartedProgram& ioProgram, int* oSignal)
{
  ProgramResult result;
  int status = 0;
  if (oSignal)
    *oSignal = 0;
  // The check on pid matters: waitpid with -1 would wait for any child of the test runner. A
  // program ended by a signal keeps exitCode at -1.
  if (ioProgram.pid > 0 && waitpid(ioProgram.pid, &status, 0) == ioProgram.pid) {
    if (WIFEXITED(status))
      result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && oSignal)
      *oSignal = WTERMSIG(status);
  }
  ioProgram.pid = -1;
  if (!ioProgram.outName.empty()) {
    result.out = ReadWhole(ioProgram.outName);
    result.err = ReadWhole(ioProgram.errName);
    unlink(ioProgram.outName.c_str());
    unlink(ioProgram.errName.c_str());
  }
  return result;
}

ProgramResult RunProgram(const std::vector<std::string>& iArguments, const std::string& iFolder,
                         const std::string& iProgram)
{
  StartedProgram started = StartProgram(iArguments, iFolder, {}, iProgram);
  return WaitProgram(started);
}

namespace {

// Positions of the vertices that belong to a face, in vertex-list order: the numbering the mesh
// keeps once Update() dropped the vertices without faces.
std::map<const MoxSobVertex*, int> FacePositions(MoxSobMesh& iMesh, std::vector<const MoxSobVertex*>* oOrder = nullptr)
{
  MoxListPtrMoxSobVertex* vertices = nullptr;
  iMesh.GetVertices(vertices);
  std::map<const MoxSobVertex*, int> position;
  for (const MoxSobVertex* vertex : *vertices) {
    MoxListPtrMoxSobFace* faces = nullptr;
    if (vertex->GetFaces(faces) == 0)
      continue;
    // Vertices without faces use up no number: for a list A, B, C where B has no face, A gets 0
    // and C gets 1.
    const int next = static_cast<int>(position.size());
    position[vertex] = next;
    if (oOrder)
      oOrder->push_back(vertex);
  }
  return position;
}

// Describes each face by the positions of its corners, in the face's own order, so that faces of
// two meshes can be compared.
std::vector<std::vector<int>> Corners(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.GetFaces(faces);
  std::map<const MoxSobVertex*, int> position = FacePositions(iMesh);
  std::vector<std::vector<int>> corners;
  for (MoxSobFace* face : *faces) {
    if (face == nullptr)
      continue;
    corners.emplace_back();
    for (int i = 1; i <= face->GetNbVertices(); ++i)
      corners.back().push_back(position[face->GetVertex(i)]);
  }
  return corners;
}

}  // namespace

std::string InputKeptFault(MoxSobMesh& iInput, MoxSobMesh& iOutput)
{
  std::vector<const MoxSobVertex*> in, out;
  FacePositions(iInput, &in);
  FacePositions(iOutput, &out);
  if (out.size() < in.size())
    return "the output has fewer vertices than the input";
  // Compares bytes, so there is no tolerance and even 0.0 against -0.0 counts as moved. Vertices
  // the output has beyond the input's are accepted.
  for (size_t i = 0; i < in.size(); ++i)
    if (std::memcmp(in[i]->GetCoords(), out[i]->GetCoords(), 3 * sizeof(double)) != 0)
      return "vertex " + std::to_string(i + 1) + " moved";
  const std::vector<std::vector<int>> before = Corners(iInput);
  const std::vector<std::vector<int>> after = Corners(iOutput);
  if (after.size() < before.size())
    return "the output has fewer faces than the input";
  // The corner order counts too: a face 0 1 2 3 that comes back as 1 2 3 0 is reported as changed.
  for (size_t f = 0; f < before.size(); ++f)
    if (before[f] != after[f])
      return "face " + std::to_string(f + 1) + " changed";
  return "";
}

// The result means something only when the output keeps the input's vertices first, which
// InputKeptFault checks.
int InputBoundaryEdgesStillFree(MoxSobMesh& iInput, MoxSobMesh& iOutput)
{
  MoxListPtrMoxSobEdge* inEdges = nullptr;
  MoxListPtrMoxSobEdge* outEdges = nullptr;
  iInput.GetEdges(inEdges);
  iOutput.GetEdges(outEdges);
  std::map<const MoxSobVertex*, int> inPosition = FacePositions(iInput);
  std::map<const MoxSobVertex*, int> outPosition = FacePositions(iOutput);
  std::map<std::pair<int, int>, const MoxSobEdge*> outByEnds;
  for (const MoxSobEdge* edge : *outEdges) {
    int a = outPosition[edge->GetStartVertex()], b = outPosition[edge->GetEndVertex()];
    // The smaller position goes first, so an edge from 7 to 3 and one from 3 to 7 share the key
    // {3, 7}.
    outByEnds[{std::min(a, b), std::max(a, b)}] = edge;
  }
  int stillFree = 0;
  for (const MoxSobEdge* edge : *inEdges) {
    if (edge->GetNbFaces() != 1)
      continue;
    int a = inPosition[edge->GetStartVertex()], b = inPosition[edge->GetEndVertex()];
    auto found = outByEnds.find({std::min(a, b), std::max(a, b)});
    // An input boundary edge with no counterpart in the output also counts as still free.
    if (found == outByEnds.end() || found->second->GetNbFaces() == 1)
      ++stillFree;
  }
  return stillFree;
}
