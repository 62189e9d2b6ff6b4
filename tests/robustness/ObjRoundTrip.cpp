// ObjRoundTripFault: write, read, write again and compare the two texts byte for byte.
#include "ObjRoundTrip.h"

#include <memory>

#include "MoxObjReader.h"
#include "MoxObjWriter.h"
#include "MoxSobMesh.h"

// Stops at the first stage that fails and returns that stage's message, so reading and rewriting
// only happen on output the stage before produced.
std::string ObjRoundTripFault(MoxSobMesh& iMesh)
{
  std::string first, second, error;
  if (!MoxWriteObjText(iMesh, first, &error))
    return "the writer refused the result: " + error;
  MoxObjError readError;
  std::unique_ptr<MoxSobMesh> back = MoxReadObjText(first, "result.obj", &readError);
  if (!back)
    return "the written result does not read back: " + readError.ToString();
  if (!MoxWriteObjText(*back, second, &error))
    return "the result read back cannot be written again: " + error;
  // The texts are compared with each other, not with iMesh, so rounding in the first write passes
  // when the second reproduces it.
  if (first != second)
    return "the result read back writes out differently";
  return "";
}
