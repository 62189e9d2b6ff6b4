// Curved fixture meshes with known surfaces, and the boundary fan.
#include "SurfaceFixtures.h"

#include <cmath>
#include <map>
#include <tuple>

namespace
{
// Quads over a (iN + 1) x (iM + 1) lattice of vertex indices from iFirst, row by row.
void AddLatticeFaces(TestMesh& ioMesh, int iFirst, int iN, int iM)
{
  for (int j = 0; j < iM; ++j)
    for (int i = 0; i < iN; ++i) {
      const int a = iFirst + j * (iN + 1) + i;
      ioMesh.AddFace({a, a + 1, a + iN + 2, a + iN + 1});
    }
}
}  // namespace

std::unique_ptr<TestMesh> MakeCylinderPatch(int iAround, int iAlong, double iRadius, double iSpacing)
{
  std::unique_ptr<TestMesh> mesh(new TestMesh());
  const double step = iSpacing / iRadius;
  for (int j = 0; j <= iAlong; ++j)
    for (int i = 0; i <= iAround; ++i) {
      const double angle = (i - 0.5 * iAround) * step;
      mesh->AddVertex(iRadius * std::cos(angle), iRadius * std::sin(angle), (j - 0.5 * iAlong) * iSpacing);
    }
  // Around is +y at x > 0, along is +z: counter-clockwise seen from outside (+x).
  AddLatticeFaces(*mesh, 0, iAround, iAlong);
  return mesh;
}

std::unique_ptr<TestMesh> MakeSphereCap(int iN, double iRadius, double iSpacing)
{
  std::unique_ptr<TestMesh> mesh(new TestMesh());
  for (int j = 0; j <= iN; ++j)
    for (int i = 0; i <= iN; ++i) {
      const double x = (i - 0.5 * iN) * iSpacing, y = (j - 0.5 * iN) * iSpacing;
      const double scale = iRadius / std::sqrt(x * x + y * y + iRadius * iRadius);
      mesh->AddVertex(x * scale, y * scale, iRadius * scale);
    }
  AddLatticeFaces(*mesh, 0, iN, iN);
  return mesh;
}

std::unique_ptr<TestMesh> MakeSaddle(int iN, double iSpacing, double iAmplitude)
{
  std::unique_ptr<TestMesh> mesh(new TestMesh());
  for (int j = 0; j <= iN; ++j)
    for (int i = 0; i <= iN; ++i) {
      const double x = (i - 0.5 * iN) * iSpacing, y = (j - 0.5 * iN) * iSpacing;
      mesh->AddVertex(x, y, iAmplitude * (x * x - y * y));
    }
  AddLatticeFaces(*mesh, 0, iN, iN);
  return mesh;
}

std::unique_ptr<TestMesh> MakeBoundaryFan(int iSectors, int iSize, double iSpread, double iBend)
{
  std::unique_ptr<TestMesh> mesh(new TestMesh());
  const double step = iSpread / iSectors;
  // Sector s spans spokes s and s + 1; its lattice point (i, j) sits at i along spoke s and j
  // along spoke s + 1. Points on a spoke are shared with the sector on its other side.
  std::map<std::tuple<int, int, int>, int> index;
  auto vertex = [&](int iSector, int iI, int iJ) {
    std::tuple<int, int, int> key(iSector, iI, iJ);
    if (iI == 0 && iJ == 0)
      key = std::make_tuple(-1, 0, 0);
    else if (iJ == 0)
      key = std::make_tuple(iSector, iI, -1);
    else if (iI == 0)
      key = std::make_tuple(iSector + 1, iJ, -1);
    const auto found = index.find(key);
    if (found != index.end())
      return found->second;
    const double x = iI * std::cos(iSector * step) + iJ * std::cos((iSector + 1) * step);
    const double y = iI * std::sin(iSector * step) + iJ * std::sin((iSector + 1) * step);
    mesh->AddVertex(x, y, iBend * (x * x + y * y));
    const int id = static_cast<int>(mesh->vertices.size()) - 1;
    index.emplace(key, id);
    return id;
  };
  vertex(0, 0, 0);
  for (int s = 0; s < iSectors; ++s)
    for (int i = 0; i < iSize; ++i)
      for (int j = 0; j < iSize; ++j)
        mesh->AddFace({vertex(s, i, j), vertex(s, i + 1, j), vertex(s, i + 1, j + 1), vertex(s, i, j + 1)});
  return mesh;
}
