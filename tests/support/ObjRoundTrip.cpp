// ObjRoundTripFault: write, read back, write again; the two texts must be the same but for the
// order of their crease tags and the order of the two vertices in each.
#include "ObjRoundTrip.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "MoxObjReader.h"
#include "MoxObjWriter.h"
#include "MoxSobMesh.h"

namespace
{
const char kCreaseTag[] = "t crease ";

// A crease tag with its two vertex indices in increasing order ("t crease 2/1/0 A B VALUE").
std::string CanonicalCrease(const std::string& iLine)
{
  std::istringstream in(iLine.substr(sizeof(kCreaseTag) - 1));
  std::string counts, value;
  long a = 0, b = 0;
  if (!(in >> counts >> a >> b >> value))
    return iLine;
  return kCreaseTag + counts + " " + std::to_string(std::min(a, b)) + " " + std::to_string(std::max(a, b)) + " " +
         value;
}

// The text with its crease tags made canonical and sorted, after every other line.
std::string CreasesAsASet(const std::string& iText)
{
  std::istringstream in(iText);
  std::string line, rest;
  std::vector<std::string> creases;
  while (std::getline(in, line)) {
    if (line.rfind(kCreaseTag, 0) == 0)
      creases.push_back(CanonicalCrease(line));
    else
      rest += line + "\n";
  }
  std::sort(creases.begin(), creases.end());
  for (const std::string& crease : creases)
    rest += crease + "\n";
  return rest;
}
}  // namespace

std::string ObjRoundTripFault(MoxSobMesh& iMesh)
{
  if (iMesh.GetNbFaces() == 0)
    return "";  // nothing to write: the program refuses a mesh without faces before any run
  std::string first, second, error;
  if (!MoxWriteObjText(iMesh, first, &error))
    return "the writer refused the result: " + error;
  MoxObjError readError;
  std::unique_ptr<MoxSobMesh> back = MoxReadObjText(first, "result.obj", &readError);
  if (!back)
    return "the written result does not read back: " + readError.ToString();
  if (back->GetNbFaces() != iMesh.GetNbFaces())
    return "the result reads back with " + std::to_string(back->GetNbFaces()) + " faces instead of " +
           std::to_string(iMesh.GetNbFaces());
  if (!MoxWriteObjText(*back, second, &error))
    return "the result read back cannot be written again: " + error;
  if (CreasesAsASet(first) != CreasesAsASet(second))
    return "the result read back writes out differently";
  return "";
}
