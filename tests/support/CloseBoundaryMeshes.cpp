// Builders of meshes with close boundaries.
#include "CloseBoundaryMeshes.h"

#include <cmath>
#include <map>
#include <random>
#include <set>

void AddMaskedGrid(TestMesh& ioMesh, const MaskedGridShape& iShape)
{
  std::mt19937 random(iShape.seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::map<std::pair<int, int>, int> index;
  auto vertex = [&](int i, int j) {
    auto found = index.find({i, j});
    if (found != index.end())
      return found->second;
    double x = i, y = j;
    const double dx = unit(random), dy = unit(random), dz = unit(random);
    x += iShape.jitter * dx;
    y += iShape.jitter * dy;
    const double z = (iShape.height ? iShape.height(x, y) : 0.0) + iShape.jitterZ * dz;
    ioMesh.AddVertex(x + iShape.offsetX, y, z);
    const int k = static_cast<int>(ioMesh.vertices.size()) - 1;
    index[{i, j}] = k;
    return k;
  };
  for (int j = 0; j < iShape.m; ++j)
    for (int i = 0; i < iShape.n; ++i)
      if (!iShape.keep || iShape.keep(i, j))
        ioMesh.AddFace({vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1)});
}

std::unique_ptr<TestMesh> MakeMaskedGrid(const MaskedGridShape& iShape)
{
  auto mesh = std::make_unique<TestMesh>();
  AddMaskedGrid(*mesh, iShape);
  return mesh;
}

std::unique_ptr<TestMesh> MakeSlot(int iWidth)
{
  MaskedGridShape shape;
  shape.n = 6 + iWidth;
  shape.m = 6;
  shape.keep = [=](int i, int j) { return !(i >= 3 && i < 3 + iWidth && j >= 2); };
  return MakeMaskedGrid(shape);
}

std::unique_ptr<TestMesh> MakeComb(int iTeeth, int iGap)
{
  MaskedGridShape shape;
  shape.n = iTeeth + (iTeeth - 1) * iGap;
  shape.m = 6;
  shape.keep = [=](int i, int j) { return j < 2 || i % (iGap + 1) == 0; };
  return MakeMaskedGrid(shape);
}

std::unique_ptr<TestMesh> MakeTwoPatches(int iN, double iGap)
{
  auto mesh = std::make_unique<TestMesh>();
  MaskedGridShape shape;
  shape.n = shape.m = iN;
  AddMaskedGrid(*mesh, shape);
  shape.offsetX = iN + iGap;
  AddMaskedGrid(*mesh, shape);
  return mesh;
}

std::unique_ptr<TestMesh> MakeUShape(int iArm, int iInner)
{
  MaskedGridShape shape;
  shape.n = 2 * iArm + iInner;
  shape.m = 7;
  shape.keep = [=](int i, int j) { return j < 2 || i < iArm || i >= iArm + iInner; };
  return MakeMaskedGrid(shape);
}

std::unique_ptr<TestMesh> MakeHoledGrid(int iN, int iM, int iI, int iJ, int iHole)
{
  MaskedGridShape shape;
  shape.n = iN;
  shape.m = iM;
  shape.keep = [=](int i, int j) { return !(i >= iI && i < iI + iHole && j >= iJ && j < iJ + iHole); };
  return MakeMaskedGrid(shape);
}

std::unique_ptr<TestMesh> MakeAnnulus(int iN, int iHole)
{
  const int at = (iN - iHole) / 2;
  return MakeHoledGrid(iN, iN, at, at, iHole);
}

std::unique_ptr<TestMesh> MakeNotchedCurvedPatch(int iN, int iM, double iAmplitude, int iHole)
{
  MaskedGridShape shape;
  shape.n = iN;
  shape.m = iM;
  const int hi = (iN - iHole) / 2, hj = (iM - iHole) / 2;
  shape.keep = [=](int i, int j) {
    if (j == iM - 1 && i == iN / 2)
      return false;
    return !(iHole > 0 && i >= hi && i < hi + iHole && j >= hj && j < hj + iHole);
  };
  shape.height = [=](double x, double y) { return iAmplitude * std::sin(x) * std::cos(y); };
  return MakeMaskedGrid(shape);
}

std::unique_ptr<TestMesh> MakeJitteredGrid(int iN, int iM, double iJitterZ, int iNbHoles, int iNbNotches,
                                           uint32_t iSeed)
{
  std::mt19937 random(iSeed);
  std::set<std::pair<int, int>> removed;
  // Holes inside, at least one cell from the rim and from each other; notches on the rim.
  for (int k = 0; k < 50 && static_cast<int>(removed.size()) < iNbHoles; ++k) {
    const int i = 1 + static_cast<int>(random() % static_cast<unsigned>(std::max(1, iN - 2)));
    const int j = 1 + static_cast<int>(random() % static_cast<unsigned>(std::max(1, iM - 2)));
    bool nearOther = false;
    for (const auto& r : removed)
      nearOther = nearOther || (std::abs(r.first - i) <= 1 && std::abs(r.second - j) <= 1);
    if (!nearOther && i < iN - 1 && j < iM - 1)
      removed.insert({i, j});
  }
  for (int k = 0; k < iNbNotches; ++k) {
    const int i = 1 + static_cast<int>(random() % static_cast<unsigned>(std::max(1, iN - 2)));
    removed.insert({i, k % 2 == 0 ? iM - 1 : 0});
  }
  MaskedGridShape shape;
  shape.n = iN;
  shape.m = iM;
  shape.keep = [removed](int i, int j) { return removed.count({i, j}) == 0; };
  shape.jitter = 0.15;
  shape.jitterZ = iJitterZ;
  shape.seed = iSeed;
  return MakeMaskedGrid(shape);
}

std::vector<CloseBoundaryCase> CloseBoundaryMeshes()
{
  std::vector<CloseBoundaryCase> cases;
  auto add = [&](const std::string& iName, std::function<std::unique_ptr<TestMesh>()> iMake) {
    cases.push_back({iName, std::move(iMake)});
  };
  for (int w : {1, 2, 3})
    add("slot " + std::to_string(w), [w] { return MakeSlot(w); });
  add("comb 4x1", [] { return MakeComb(4, 1); });
  add("comb 3x2", [] { return MakeComb(3, 2); });
  for (double gap : {0.5, 1.0, 2.0, 3.0})
    add("two patches gap " + std::to_string(gap).substr(0, 3), [gap] { return MakeTwoPatches(5, gap); });
  add("U 2/1", [] { return MakeUShape(2, 1); });
  add("U 2/3", [] { return MakeUShape(2, 3); });
  add("U 1/2", [] { return MakeUShape(1, 2); });
  add("annulus 8/2", [] { return MakeAnnulus(8, 2); });
  add("annulus 10/4", [] { return MakeAnnulus(10, 4); });
  add("annulus 12/6", [] { return MakeAnnulus(12, 6); });
  add("hole 2 near the rim", [] { return MakeHoledGrid(10, 8, 1, 3, 2); });
  add("curved notched", [] { return MakeNotchedCurvedPatch(8, 6, 0.5, 0); });
  add("curved notched hole 2", [] { return MakeNotchedCurvedPatch(8, 8, 0.5, 2); });
  add("jittered 3x9 notch", [] { return MakeJitteredGrid(9, 3, 1.4, 0, 1, 7); });
  add("jittered 8x8 holes", [] { return MakeJitteredGrid(8, 8, 0.3, 3, 2, 11); });
  return cases;
}
