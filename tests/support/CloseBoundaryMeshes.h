// Meshes whose boundaries come close to each other or to the input: slots, combs, two patches
// side by side, U shapes, inner holes, notched curved patches and jittered grids with holes.
// Each is a grid of unit cells (corners (0,0) to (n,m)) with some cells left out, optionally
// lifted onto a height field and jittered; faces are counter-clockwise seen from +z.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MeshFixtures.h"

struct MaskedGridShape
{
  int n = 4, m = 4;
  // Whether cell (i, j), 0 <= i < n, 0 <= j < m, is a face; all cells when empty.
  std::function<bool(int, int)> keep;
  // Height of the point (x, y); z = 0 when empty.
  std::function<double(double, double)> height;
  // Each vertex moves by up to this much in x and y and up to iJitterZ in z, from the seed.
  double jitter = 0.0;
  double jitterZ = 0.0;
  uint32_t seed = 1;
  double offsetX = 0.0;  // added to every x
};

// The grid's faces added to an existing mesh (vertices made only where a kept cell needs them).
void AddMaskedGrid(TestMesh& ioMesh, const MaskedGridShape& iShape);
std::unique_ptr<TestMesh> MakeMaskedGrid(const MaskedGridShape& iShape);

// A 7 + w by 6 grid with a slot iWidth cells wide cut 4 cells deep from its top edge.
std::unique_ptr<TestMesh> MakeSlot(int iWidth);
// A comb: iTeeth teeth one cell wide, iGap cells apart, 4 cells long, on a back 2 cells high.
std::unique_ptr<TestMesh> MakeComb(int iTeeth, int iGap = 1);
// Two iN x iN patches side by side, iGap apart (any positive value).
std::unique_ptr<TestMesh> MakeTwoPatches(int iN, double iGap);
// A U: two arms iArm cells wide and 5 cells long, iInner cells apart, on a base 2 cells high.
std::unique_ptr<TestMesh> MakeUShape(int iArm, int iInner);
// An iN x iN grid with a centred square hole of iHole x iHole cells.
std::unique_ptr<TestMesh> MakeAnnulus(int iN, int iHole);
// The same hole at cell (iI, iJ) of an iN x iM grid.
std::unique_ptr<TestMesh> MakeHoledGrid(int iN, int iM, int iI, int iJ, int iHole);
// A curved patch (z = iAmplitude sin x cos y) iN x iM with a notch of one cell cut from the middle
// of its top edge and a iHole x iHole hole in the middle (none for 0).
std::unique_ptr<TestMesh> MakeNotchedCurvedPatch(int iN, int iM, double iAmplitude, int iHole);
// A jittered grid (heights up to +-iJitterZ) with iNbHoles one-cell holes and iNbNotches notches
// in its edges, all placed from the seed.
std::unique_ptr<TestMesh> MakeJitteredGrid(int iN, int iM, double iJitterZ, int iNbHoles, int iNbNotches,
                                           uint32_t iSeed);

// A named mesh of the set above with its typical cell size 1, for tables of cases.
struct CloseBoundaryCase
{
  std::string name;
  std::function<std::unique_ptr<TestMesh>()> make;
};
// The sweep set: about 20 meshes of every family (slots, combs, patches side by side, U shapes,
// inner holes, notched curved patches, jittered grids with holes and notches).
std::vector<CloseBoundaryCase> CloseBoundaryMeshes();
