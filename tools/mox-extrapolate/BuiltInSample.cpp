// BuiltInSampleObj: the OBJ text of the built-in sample mesh, made from a formula so that the
// program needs no file to show what it does: a curved rectangular patch of quads with one
// boundary loop and one crease.
#include "BuiltInSample.h"

#include <charconv>
#include <cmath>

namespace {

void AppendNumber(std::string& ioText, double iValue)
{
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), iValue);
  ioText.append(buffer, result.ptr);
}

}  // namespace

std::string BuiltInSampleObj()
{
  const int nx = 10;
  const int ny = 7;
  std::string text = "# mox-extrapolate built-in sample: a curved open patch\n";
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const double x = 0.4 * i;
      const double y = 0.4 * j;
      const double z = 0.45 * std::sin(0.8 * x) * std::cos(0.7 * y - 0.6) + 0.04 * x * y;
      text += "v ";
      AppendNumber(text, x);
      text += ' ';
      AppendNumber(text, y);
      text += ' ';
      AppendNumber(text, z);
      text += '\n';
    }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i + 1;
      text += "f " + std::to_string(a) + ' ' + std::to_string(a + 1) + ' ' + std::to_string(a + nx + 2) + ' ' +
              std::to_string(a + nx + 1) + '\n';
    }
  // A crease across the middle row of the patch (0-based vertex indices).
  const int row = ny / 2;
  text += "t crease 2/1/0 " + std::to_string(row * (nx + 1) + 4) + ' ' + std::to_string(row * (nx + 1) + 5) + " 2\n";
  return text;
}
