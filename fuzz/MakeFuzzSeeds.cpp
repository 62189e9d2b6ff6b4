// mox-fuzz-seeds OBJ_DIR RUN_DIR: writes the seed corpus of the two fuzz targets, made by the
// project itself: the random mesh families of the robustness tests (as OBJ text, and in the byte
// form of the run target with their random settings) plus a few hand-written OBJ texts that
// reach the reader's less common forms. Returns 1 when a file cannot be written.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzMeshDecoder.h"

namespace
{
bool WriteFile(const std::string& iPath, const std::string& iBytes)
{
  std::ofstream out(iPath, std::ios::binary);
  out.write(iBytes.data(), static_cast<std::streamsize>(iBytes.size()));
  return static_cast<bool>(out);
}

const char* const kObjTexts[] = {
  "# unit quad with a crease\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\nt crease 2/1/0 0 1 2.5\n",
  "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\nf 1//1 3//1 4//1\n",
  "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n",
  ("o strip\ng part\nv 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\ns off\nf 1 2 5 4\nf 2 3 6 5\n"
   "t crease 3/1/0 1 4 5 10\n"),
  "v 0 0 0 1\nv 1e-300 0 0\nv 0 1e300 0\nv 1 1 1\nf 1 2 3\nf 1 3 4\n",
  "v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nv 0 1 0\r\nf 1 2 3 4\r\n",
  "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 0.5 1\nf 1 2 5\nf 2 3 5\nf 3 4 5\nf 4 1 5\n",
};
}  // namespace

int main(int iArgc, char** iArgv)
{
  if (iArgc != 3) {
    std::fprintf(stderr, "usage: mox-fuzz-seeds OBJ_DIR RUN_DIR\n");
    return 2;
  }
  const std::string objDir = iArgv[1];
  const std::string runDir = iArgv[2];
  int nbObj = 0;
  int nbRun = 0;
  for (const char* text : kObjTexts)
    if (!WriteFile(objDir + "/hand-" + std::to_string(++nbObj) + ".obj", text))
      return 1;
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    RobustMesh mesh;
    double scale = 1.0;
    MakeRandomMesh(seed, mesh, nullptr, &scale);
    if (mesh.inputFaces.empty())
      continue;
    if (!WriteFile(objDir + "/random-" + std::to_string(seed) + ".obj", mesh.InputObj()))
      return 1;
    ++nbObj;
    RobustRandom random(seed * 2654435761u);
    const RobustRunSettings settings = MakeRandomSettings(random, scale);
    std::vector<uint8_t> bytes;
    if (!EncodeFuzzMesh(mesh, settings, bytes))
      continue;
    if (!WriteFile(runDir + "/random-" + std::to_string(seed) + ".bin", std::string(bytes.begin(), bytes.end())))
      return 1;
    ++nbRun;
  }
  std::printf("%d OBJ seeds, %d run seeds\n", nbObj, nbRun);
  return 0;
}
