// mox-fuzz-seeds OBJ_DIR RUN_DIR [MESH_DIR]: writes the seed corpus of the two fuzz targets, made
// by the project itself: the random mesh families of the robustness tests (as OBJ text, and in
// the byte form of the run target with their random settings) plus hand-written OBJ texts that
// reach the reader's less common forms and its extremes: indices at the ends of the 64-bit range
// and past them, huge and tiny exponents, lines ended by a lone carriage return, NUL bytes and
// very long lines. With MESH_DIR, every OBJ mesh there of at most 64 vertices becomes run seeds
// too: with the default length under each setting of the two switches, and with the options that
// the folder's README.md gives for it ("| name.obj | `--length L --corner-bridging` | ...").
// Returns 1 when a file cannot be written.
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzMeshDecoder.h"
#include "MoxObjReader.h"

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
  // Extreme tokens: the most negative and largest 64-bit indices and their neighbours, numbers
  // at the ends of the double range, lone CR line ends, control bytes.
  "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 -9223372036854775808\n",
  "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 -9223372036854775807 4\nf 9223372036854775807 1 2\n",
  "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9223372036854775808\nf -9223372036854775809 1 2\n",
  "v -0 1.7976931348623157e308 4.9e-324\nv 1e-400 -1.7976931348623157e308 0\nv 0 1 2.2250738585072014e-308\n"
  "f 1 2 3\nt crease 2/1/0 -9223372036854775808 9223372036854775807 1e308\n",
  "v 0 0 0\rv 1 0 0\rv 1 1 0\rv 0 1 0\rf 1 2 3 4\rt crease 2/1/0 0 1 2\r",
  "v 0 0 0\r\rv 1 0 0\n\rv 1 1 0\x01\nv 0 1 0\x1b[2J\nf 1 2 3 4\x9b\n",
};

const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Lines with extreme tokens, each after a triangle's three vertices.
const char* const kExtremeLines[] = {
  "f -9223372036854775808 2 3\n",
  "f 1 -9223372036854775808 -1\n",
  "f 9223372036854775807 2 3\n",
  "f -9223372036854775807 2 3\n",
  "f 9223372036854775808 2 3\n",
  "f -9223372036854775809 2 3\n",
  "f 18446744073709551616 2 3\n",
  "f 1/-9223372036854775808 2/1 3/1\n",
  "f 1//9223372036854775807 2//1 3//1\n",
  "f 1 2 3\nt crease 2/1/0 -9223372036854775808 0 1\n",
  "f 1 2 3\nt crease 2/1/0 0 9223372036854775807 1\n",
  "f 1 2 3\nt crease 9223372036854775807/1/0 0 1 1\n",
  "f 1 2 3\nt crease 2/1/0 0 1 1e308\n",
  "f 1 2 3\nt crease 2/1/0 0 1 -1e-400\n",
  "v 1e308 -1e308 1.7976931348623157e308\nf 1 2 4\n",
  "v 1e309 0 0\nf 1 2 4\n",
  "v 1e-400 4.9e-324 -2.2250738585072014e-308\nf 1 2 4\n",
  "v 1e99999999999999999999 0 0\nf 1 2 4\n",
  "v 1e-99999999999999999999 0 0\nf 1 2 4\n",
  "v 0x1p1023 0 0\nf 1 2 4\n",
  "v 1e+-5 0 0\nf 1 2 4\n",
  "v -0 -0e0 +0.e-0\nf 1 2 4\n",
  "v inf nan -infinity\nf 1 2 4\n",
  "f 1 2 3\r",
  "f 1 2 3\rf 3 2 1\r",
  "\r\r\r",
};

// A text with NUL bytes in it, whole.
template <size_t N>
std::string Bytes(const char (&iText)[N])
{
  return std::string(iText, N - 1);
}

// The texts with extremes: the lines above, lone carriage returns, NUL bytes, very long lines.
std::vector<std::string> ExtremeTexts()
{
  std::vector<std::string> texts;
  for (const char* line : kExtremeLines)
    texts.push_back(std::string(kTriangle) + line);
  texts.push_back("v 0 0 0\rv 1 0 0\rv 1 1 0\rv 0 1 0\rf 1 2 3 4\rt crease 2/1/0 0 1 2\r");
  texts.push_back("v 0 0 0\r\nv 1 0 0\rv 0 1 0\n\rf 1 2 3");
  texts.push_back("# a lone carriage return, then nothing\r");
  texts.push_back(Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\0\n"));
  texts.push_back(Bytes("v 0 0 0\0 1\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
  texts.push_back(Bytes("v 0 0 0\nv 1\0 0 0\nv 0 1 0\nf 1 2\0 3\n"));
  texts.push_back(Bytes("\0\0\0\0"));
  texts.push_back(Bytes("f\0 1 2 3\n") + kTriangle);
  texts.push_back(std::string(kTriangle) + "# " + std::string(9000, 'c') + "\nf 1 2 3\n");
  texts.push_back(std::string(kTriangle) + "v 0." + std::string(6000, '0') + "1 " + std::string(3000, '9') +
                  " 1\nf 1 2 4\n");
  texts.push_back(std::string(kTriangle) + std::string(8000, ' ') + "f 1 2 3" + std::string(8000, '\t') + "\n");
  std::string fan;  // one face of 1200 corners
  std::string face = "f";
  for (int i = 0; i < 1200; ++i) {
    fan += "v " + std::to_string(i % 97) + " " + std::to_string(i / 97) + " 0\n";
    face += " " + std::to_string(i + 1);
  }
  texts.push_back(fan + face + "\n");
  std::string extremes = "f";
  for (int i = 0; i < 400; ++i)
    extremes += " -9223372036854775808";
  texts.push_back(std::string(kTriangle) + extremes + "\n");
  return texts;
}
std::string ReadWhole(const std::string& iPath)
{
  std::ifstream in(iPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The mesh read by the project's reader, rebuilt face by face as the run target's decoder does.
bool LoadRobustMesh(const std::string& iPath, RobustMesh& oMesh)
{
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> read = MoxReadObjFile(iPath, &error);
  if (!read)
    return false;
  MoxListPtrMoxSobVertex* vertices = nullptr;
  read->GetVertices(vertices);
  std::map<const MoxSobVertex*, int> index;
  for (const MoxSobVertex* vertex : *vertices) {
    if (vertex == nullptr)
      continue;
    const double* p = vertex->GetCoords();
    index[vertex] = oMesh.AddVertex(p[0], p[1], p[2]);
  }
  MoxListPtrMoxSobFace* faces = nullptr;
  read->GetFaces(faces);
  for (const MoxSobFace* face : *faces) {
    if (face == nullptr)
      continue;
    std::vector<int> corners;
    for (int i = 1; i <= face->GetNbVertices(); ++i)
      corners.push_back(index[face->GetVertex(i)]);
    oMesh.TryAddFace(corners);
  }
  return !oMesh.inputFaces.empty();
}

// The settings a README line gives for the file, when it names one.
bool SettingsFromReadme(const std::string& iReadme, const std::string& iName, RobustRunSettings& oSettings)
{
  std::istringstream lines(iReadme);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("| " + iName + " |", 0) != 0)
      continue;
    const size_t options = line.find('|', 2);
    const size_t end = line.find('|', options + 1);
    const std::string text = line.substr(options, end - options);
    oSettings = RobustRunSettings();
    oSettings.twistRepair = text.find("--no-twist-repair") == std::string::npos ? 1 : 0;
    oSettings.cornerBridging = text.find("--corner-bridging") != std::string::npos ? 1 : 0;
    const size_t length = text.find("--length ");
    if (length != std::string::npos)
      oSettings.length = std::strtod(text.c_str() + length + 9, nullptr);
    return true;
  }
  return false;
}

// Run seeds from the small meshes of a folder; returns how many were written, -1 on a write error.
int WriteMeshFolderSeeds(const std::string& iFolder, const std::string& iRunDir)
{
  std::vector<std::string> names;
  if (DIR* dir = opendir(iFolder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".obj") == 0)
        names.push_back(name);
    }
    closedir(dir);
  }
  const std::string readme = ReadWhole(iFolder + "/README.md");
  int written = 0;
  for (const std::string& name : names) {
    RobustMesh mesh;
    if (!LoadRobustMesh(iFolder + "/" + name, mesh))
      continue;
    std::vector<RobustRunSettings> variants;
    for (int twist = 0; twist <= 1; ++twist)
      for (int bridging = 0; bridging <= 1; ++bridging) {
        RobustRunSettings settings;
        settings.twistRepair = static_cast<unsigned char>(twist);
        settings.cornerBridging = static_cast<unsigned char>(bridging);
        variants.push_back(settings);
      }
    RobustRunSettings given;
    if (SettingsFromReadme(readme, name, given))
      variants.push_back(given);
    for (size_t k = 0; k < variants.size(); ++k) {
      std::vector<uint8_t> bytes;
      if (!EncodeFuzzMesh(mesh, variants[k], bytes))
        break;  // more vertices than the byte form holds
      const std::string stem = name.substr(0, name.size() - 4);
      if (!WriteFile(iRunDir + "/mesh-" + stem + "-" + std::to_string(k + 1) + ".bin",
                     std::string(bytes.begin(), bytes.end())))
        return -1;
      ++written;
    }
  }
  return written;
}
}  // namespace

int main(int iArgc, char** iArgv)
{
  if (iArgc != 3 && iArgc != 4) {
    std::fprintf(stderr, "usage: mox-fuzz-seeds OBJ_DIR RUN_DIR [MESH_DIR]\n");
    return 2;
  }
  const std::string objDir = iArgv[1];
  const std::string runDir = iArgv[2];
  int nbObj = 0;
  int nbRun = 0;
  for (const char* text : kObjTexts)
    if (!WriteFile(objDir + "/hand-" + std::to_string(++nbObj) + ".obj", text))
      return 1;
  for (const std::string& text : ExtremeTexts())
    if (!WriteFile(objDir + "/extreme-" + std::to_string(++nbObj) + ".obj", text))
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
  if (iArgc == 4) {
    const int fromMeshes = WriteMeshFolderSeeds(iArgv[3], runDir);
    if (fromMeshes < 0)
      return 1;
    nbRun += fromMeshes;
  }
  std::printf("%d OBJ seeds, %d run seeds\n", nbObj, nbRun);
  return 0;
}
