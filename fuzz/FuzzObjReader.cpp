// Fuzz target: the OBJ reader on any text. A refused text must come with a message free of
// control bytes (the input's bytes are shown escaped, never echoed raw) and a line within the text;
// an accepted one must give a mesh that passes its integrity check with finite coordinates, that
// the writer can write, and whose written text reads back to the same counts and bit-identical
// coordinates.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MoxObjReader.h"
#include "MoxObjWriter.h"
#include "MoxLnoOutput.h"
#include "MoxSobMesh.h"

namespace
{
[[noreturn]] void Fail(const std::string& iWhat)
{
  std::fprintf(stderr, "%s\n", iWhat.c_str());
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  MoxLnoOutput::SetSink(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
  const std::string text(reinterpret_cast<const char*>(iData), iSize);
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> mesh = MoxReadObjText(text, "fuzz.obj", &error);
  if (!mesh) {
    if (error.message.empty())
      Fail("refused without a message");
    for (const char c : error.message)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        Fail("a control byte in the message: " + error.ToString());
    if (error.line < 0 || static_cast<size_t>(error.line) > iSize + 1)
      Fail("the message names a line past the text: " + error.ToString());
    return 0;
  }
  std::string message;
  if (!mesh->CheckIntegrity(&message))
    Fail("integrity check failed on the read mesh: " + message);
  MoxListPtrMoxSobVertex* vertices = nullptr;
  const int nbVertices = mesh->GetVertices(vertices);
  for (int i = 1; i <= nbVertices; ++i) {
    const double* p = (*vertices)[i]->GetCoords();
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
      Fail("a non-finite coordinate was read");
  }

  std::string written;
  std::string writeError;
  if (!MoxWriteObjText(*mesh, written, &writeError))
    Fail("the writer refused a mesh the reader made: " + writeError);
  MoxObjError againError;
  std::unique_ptr<MoxSobMesh> again = MoxReadObjText(written, "written.obj", &againError);
  if (!again)
    Fail("the written text does not read back: " + againError.ToString() + "\n" + written);
  if (again->GetNbVertices() != mesh->GetNbVertices() || again->GetNbFaces() != mesh->GetNbFaces() ||
      again->GetNbEdges() != mesh->GetNbEdges())
    Fail("the written text reads back with other counts:\n" + written);
  MoxListPtrMoxSobVertex* againVertices = nullptr;
  again->GetVertices(againVertices);
  for (int i = 1; i <= nbVertices; ++i)
    if (std::memcmp((*vertices)[i]->GetCoords(), (*againVertices)[i]->GetCoords(), 3 * sizeof(double)) != 0)
      Fail("a coordinate changed through writing and reading:\n" + written);
  return 0;
}
