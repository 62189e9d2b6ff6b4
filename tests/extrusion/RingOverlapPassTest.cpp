// The overlap pass of the twisted-ring test with one plane fit and the box index against the same
// pass with one plane fit per face: the same crossing faces in the same order, on bands of quads
// round a loop (jittered, wavy, folded), with faces that have corners of their own, faces listed
// twice, null and deleted entries, and on lists of loose faces where every face has its own plane.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <cmath>
#include <random>
#include <vector>

#include "../../src/extrusion/RingOverlapPass.h"
#include "ExtrusionTestSupport.h"

namespace {

struct BandCase
{
  const char* name;
  int faces;
  double jitter;     // random move of every outer corner, in ring widths
  double wave;       // height of a wave along the band
  int folds;         // outer corners thrown back across the band
  int looseFaces;    // quads with corners of their own, listed among the band's faces
  bool extras;       // a face listed twice, a null entry and a deleted face
};

void PrintTo(const BandCase& iCase, std::ostream* oStream)
{
  *oStream << iCase.name;
}

std::vector<MoxSobFace*> Crossing(TestOperator& ioOperator, const MoxListPtrMoxSobFace& iFaces,
                                  int iDirectUpTo, MoxSobDiag& oDiag)
{
  MoxListPtrMoxSobFace crossing;
  oDiag = MoxRingOverlapPass(ioOperator, iFaces, crossing, iDirectUpTo);
  return std::vector<MoxSobFace*>(crossing.begin(), crossing.end());
}

// A band of quads round a circle of radius 20, one unit wide: inner corner i, outer corner i.
void BuildBand(const BandCase& iCase, std::mt19937& ioRandom, TestMesh& ioMesh,
               MoxListPtrMoxSobFace& oFaces)
{
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const int n = iCase.faces;
  std::vector<MoxMathPoint> inner, outer;
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * MoxPI * i / n;
    const double z = iCase.wave * std::sin(5.0 * angle);
    inner.push_back(MoxMathPoint(20.0 * std::cos(angle), 20.0 * std::sin(angle), z));
    const double r = 21.0 + iCase.jitter * unit(ioRandom);
    const double a = angle + iCase.jitter * unit(ioRandom) / 20.0;
    outer.push_back(MoxMathPoint(r * std::cos(a), r * std::sin(a), z + iCase.jitter * unit(ioRandom)));
  }
  // Folds: an outer corner moved two cells along the band and inwards, over its neighbours.
  for (int f = 0; f < iCase.folds; ++f) {
    const int i = (f * 37 + 5) % n;
    const double angle = 2.0 * MoxPI * (i + 2.3) / n;
    outer[static_cast<size_t>(i)].x = 20.4 * std::cos(angle);
    outer[static_cast<size_t>(i)].y = 20.4 * std::sin(angle);
  }
  for (int i = 0; i < n; ++i) {
    ioMesh.AddVertex(inner[static_cast<size_t>(i)].x, inner[static_cast<size_t>(i)].y, inner[static_cast<size_t>(i)].z);
    ioMesh.AddVertex(outer[static_cast<size_t>(i)].x, outer[static_cast<size_t>(i)].y, outer[static_cast<size_t>(i)].z);
  }
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    oFaces.Append(ioMesh.AddFace({2 * i, 2 * j, 2 * j + 1, 2 * i + 1}));
  }
  for (int l = 0; l < iCase.looseFaces; ++l) {
    // A quad of its own lying on the band (so it crosses band faces) or just outside it.
    const double angle = 2.0 * MoxPI * (l * 7 + 0.5) / iCase.looseFaces;
    const double r = l % 2 == 0 ? 20.5 : 23.0;
    const int base = static_cast<int>(ioMesh.vertices.size());
    const double s = 0.3;
    const double cx = r * std::cos(angle), cy = r * std::sin(angle);
    ioMesh.AddVertex(cx - s, cy - s, 0.1 * l);
    ioMesh.AddVertex(cx + s, cy - s, 0.1 * l);
    ioMesh.AddVertex(cx + s, cy + s, 0.1 * l);
    ioMesh.AddVertex(cx - s, cy + s, 0.1 * l);
    MoxSobFace* loose = ioMesh.AddFace({base, base + 1, base + 2, base + 3});
    const int at = 1 + (l * 13) % oFaces.Size();
    MoxListPtrMoxSobFace reordered;
    for (int k = 1; k <= oFaces.Size(); ++k) {
      if (k == at)
        reordered.Append(loose);
      reordered.Append(oFaces[k]);
    }
    oFaces = reordered;
  }
  if (iCase.extras) {
    oFaces.Append(oFaces[3]);
    oFaces.Append(nullptr);
    MoxSobFace* doomed = oFaces[10];
    ioMesh.mesh.DeleteFace(doomed);
  }
}

class RingOverlapBands : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(RingOverlapBands, IndexedPassFindsWhatThePassPerFaceFinds)
{
  const BandCase& c = GetParam();
  std::mt19937 random(1234);
  TestMesh mesh;
  MoxListPtrMoxSobFace faces;
  BuildBand(c, random, mesh, faces);
  TestOperator op(mesh);
  MoxSobDiag direct = MoxSobDiagOk, indexed = MoxSobDiagOk;
  const std::vector<MoxSobFace*> expected = Crossing(op, faces, INT_MAX, direct);
  const int directFits = op.planeFits;
  op.planeFits = 0;
  const std::vector<MoxSobFace*> found = Crossing(op, faces, 0, indexed);
  EXPECT_EQ(direct, MoxSobDiagOk);
  EXPECT_EQ(indexed, MoxSobDiagOk);
  EXPECT_EQ(found, expected);
  if (c.folds > 0 || c.looseFaces > 0) {
    EXPECT_FALSE(expected.empty());
  } else {
    EXPECT_TRUE(expected.empty());
  }
  // One fit for the list where the per-face pass fits one per face.
  EXPECT_GE(directFits, c.faces - 1);
  EXPECT_LE(op.planeFits, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, RingOverlapBands,
    ::testing::Values(BandCase{"flat", 120, 0.0, 0.0, 0, 0, false},
                      BandCase{"jittered", 150, 0.3, 0.0, 0, 0, false},
                      BandCase{"wavy_rough", 160, 0.45, 3.0, 0, 0, false},
                      BandCase{"folded", 140, 0.2, 1.0, 3, 0, false},
                      BandCase{"loose_faces", 100, 0.1, 0.5, 1, 6, false},
                      BandCase{"listed_twice_null_deleted", 90, 0.2, 0.5, 2, 2, true}),
    [](const ::testing::TestParamInfo<BandCase>& iInfo) { return std::string(iInfo.param.name); });

TEST(RingOverlapPass, LooseFacesEachWithAPlaneOfTheirOwn)
{
  // Quads scattered over a tilted, bumpy patch, overlapping here and there: no two share a
  // corner, so every face's plane leaves out its own corners.
  std::mt19937 random(99);
  std::uniform_real_distribution<double> where(0.0, 7.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  TestMesh mesh;
  MoxListPtrMoxSobFace faces;
  for (int f = 0; f < 40; ++f) {
    const double x = where(random), y = where(random);
    const int base = static_cast<int>(mesh.vertices.size());
    for (int k = 0; k < 4; ++k) {
      const double px = x + (k == 1 || k == 2 ? 1.0 : 0.0) + 0.2 * unit(random);
      const double py = y + (k >= 2 ? 1.0 : 0.0) + 0.2 * unit(random);
      mesh.AddVertex(px, py, 0.3 * px + 1.5 * std::sin(py) + 0.05 * unit(random));
    }
    faces.Append(mesh.AddFace({base, base + 1, base + 2, base + 3}));
  }
  TestOperator op(mesh);
  MoxSobDiag direct = MoxSobDiagOk, indexed = MoxSobDiagOk;
  const std::vector<MoxSobFace*> expected = Crossing(op, faces, INT_MAX, direct);
  const std::vector<MoxSobFace*> found = Crossing(op, faces, 0, indexed);
  EXPECT_EQ(indexed, direct);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(found, expected);
}

TEST(RingOverlapPass, AFaceAloneHasNoPlaneToBeComparedOn)
{
  // The other faces give no corner: the plane fit fails, in both passes, and nothing is listed.
  auto quad = MakeQuad();
  MoxListPtrMoxSobFace* all = nullptr;
  quad->mesh.GetFaces(all);
  MoxListPtrMoxSobFace faces;
  faces.Append((*all)[1]);
  TestOperator op(*quad);
  for (const int directUpTo : {INT_MAX, 0}) {
    MoxListPtrMoxSobFace crossing;
    crossing.Append((*all)[1]);
    EXPECT_EQ(MoxRingOverlapPass(op, faces, crossing, directUpTo), MoxSobDiagFailed);
    EXPECT_EQ(crossing.Size(), 0);
  }
}

}  // namespace
