// Fuzz target: the whole extrapolation run on a mesh decoded from the input bytes, with the
// settings the bytes choose. After the run the mesh must pass its integrity check, keep every
// input face, hold only finite coordinates, and the run must return a named diagnostic; the result,
// updated as the program writes it, must then read back with the project's own reader and write
// out to the same text (unless the input had no face, which no file the program reads can give).
// Any breach aborts with the case as OBJ text. Hangs are caught by libFuzzer's -timeout.
#include <cstdio>
#include <cstdlib>

#include "FuzzMeshDecoder.h"
#include "MoxLnoOutput.h"
#include "MoxSobMesh.h"
#include "ObjRoundTrip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  MoxLnoOutput::SetSink(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
  RobustMesh mesh;
  RobustRunSettings settings;
  DecodeFuzzMesh(iData, iSize, mesh, settings);
  std::string failure = CheckAfterRun(mesh, MoxSobDiagOk);
  if (!failure.empty()) {
    std::fprintf(stderr, "The input mesh itself is broken: %s\nInput:\n%s", failure.c_str(), mesh.InputObj().c_str());
    std::abort();
  }
  MoxSobDiag diag = MoxSobDiagOk;
  failure = RunAndCheck(mesh, settings, &diag);
  if (!failure.empty()) {
    std::fprintf(stderr, "After the run (%s, diagnostic %d): %s\nInput:\n%s", DescribeSettings(settings).c_str(),
                 diag, failure.c_str(), mesh.InputObj().c_str());
    std::abort();
  }
  // An input without faces is no file the program could have read; every other result is written.
  if (mesh.inputFaces.empty())
    return 0;
  mesh.mesh.Update();
  failure = ObjRoundTripFault(mesh.mesh);
  if (!failure.empty()) {
    std::fprintf(stderr, "After the run (%s, diagnostic %d), the file round trip failed: %s\nInput:\n%s",
                 DescribeSettings(settings).c_str(), diag, failure.c_str(), mesh.InputObj().c_str());
    std::abort();
  }
  return 0;
}
