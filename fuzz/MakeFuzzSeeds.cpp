// mox-fuzz-seeds OBJ_DIR RUN_DIR: writes the seed corpus of the two fuzz targets, made by the
// project itself: the random mesh families of the robustness tests (as OBJ text, and in the byte
// form of the run target with their random settings) plus hand-written OBJ texts that reach the
// reader's less common forms and its extremes: indices at the ends of the 64-bit range and past
// them, huge and tiny exponents, lines ended by a lone carriage return, NUL bytes and very long
// lines. Returns 1 when a file cannot be written.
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
  std::printf("%d OBJ seeds, %d run seeds\n", nbObj, nbRun);
  return 0;
}
