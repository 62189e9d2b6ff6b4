// Small meshes with holes for the repair tests.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "MeshFixtures.h"

// Face (i, j) of MakeGrid(iN, iM), looked up before any face was deleted.
inline MoxSobFace* GridFace(TestMesh& iGrid, int iN, int iI, int iJ)
{
  return LiveFaces(iGrid)[static_cast<size_t>(iJ * iN + iI)];
}

inline void Delete(TestMesh& iMesh, std::vector<MoxSobFace*> iFaces)
{
  for (MoxSobFace* face : iFaces)
    iMesh.mesh.DeleteFace(face);
  iMesh.mesh.Update();
}

// A grid of iN x iN unit cells, each split into two triangles along its rising diagonal.
inline std::unique_ptr<TestMesh> MakeTriangleGrid(int iN)
{
  std::unique_ptr<TestMesh> grid(new TestMesh());
  for (int j = 0; j <= iN; ++j)
    for (int i = 0; i <= iN; ++i)
      grid->AddVertex(i, j, 0.0);
  for (int j = 0; j < iN; ++j)
    for (int i = 0; i < iN; ++i) {
      const int a = j * (iN + 1) + i;
      grid->AddFace({a, a + 1, a + iN + 2});
      grid->AddFace({a, a + iN + 2, a + iN + 1});
    }
  return grid;
}

// What borders the longest edge of the pentagon hole of MakePentagonRing.
enum class LongEdgeFace
{
  Quad,
  Triangle,
  Pentagon
};

// Five faces around a pentagonal hole: inner corners p0..p4 (indices 0..4) at radius 1 and
// angles 0, 90, 162, 234, 306 degrees, so p0-p1 is the hole's longest edge; outer corners q0..q4
// (indices 5..9) at radius 3. Cell k joins p_k, q_k, q_k+1, p_k+1; cell 0 is a quad, two
// triangles (p0 q0 q1, p0 q1 p1) or a pentagon with an extra rim corner (index 10) at 45 degrees.
inline std::unique_ptr<TestMesh> MakePentagonRing(LongEdgeFace iCell0)
{
  std::unique_ptr<TestMesh> ring(new TestMesh());
  const double angles[5] = {0.0, 90.0, 162.0, 234.0, 306.0};
  for (double radius : {1.0, 3.0})
    for (double degrees : angles) {
      const double a = degrees * MoxPI / 180.0;
      ring->AddVertex(radius * std::cos(a), radius * std::sin(a), 0.0);
    }
  if (iCell0 == LongEdgeFace::Quad)
    ring->AddFace({0, 5, 6, 1});
  else if (iCell0 == LongEdgeFace::Triangle) {
    ring->AddFace({0, 5, 6});
    ring->AddFace({0, 6, 1});
  } else {
    const double a45 = MoxPI / 4.0;
    ring->AddVertex(3.0 * std::cos(a45), 3.0 * std::sin(a45), 0.0);
    ring->AddFace({0, 5, 10, 6, 1});
  }
  for (int k = 1; k < 5; ++k)
    ring->AddFace({k, 5 + k, 5 + (k + 1) % 5, (k + 1) % 5});
  return ring;
}
