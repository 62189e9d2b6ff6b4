// The twisted ring face removal on a hand-made ring around a strip: a ring without crossings, a
// ring with exactly two crossing faces, crossings the confirmation does not uphold, and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <memory>
#include <set>

#include "ExtrusionTestSupport.h"
#include "MoxSmaMeshExtrapole.h"

namespace {

// A strip of four unit squares (y in [-1, 0]) with a ring of ten quads around it, one unit wide.
// The ring's outer vertex over (2, 0) is placed at iMoved; at (2, 1) the ring is regular, at
// (2.5, -0.3, 0) the two top faces beside it fold over each other and cross. iExtraCorners more
// corners on the outer edge of the first ring face make it larger than any fixed outline buffer.
struct RingFixture
{
  explicit RingFixture(const MoxMathPoint& iMoved, int iExtraCorners = 0) : mesh(new TestMesh())
  {
    TestMesh& m = *mesh;
    for (int k = 0; k <= 4; ++k)  // 0..4: strip bottom
      m.AddVertex(k, -1, 0);
    for (int k = 0; k <= 4; ++k)  // 5..9: strip top
      m.AddVertex(k, 0, 0);
    for (int k = 0; k <= 4; ++k)  // 10..14: ring outside the bottom
      m.AddVertex(k == 0 ? -1 : (k == 4 ? 5 : k), -2, 0);
    for (int k = 0; k <= 4; ++k) {  // 15..19: ring outside the top
      if (k == 2)
        m.AddVertex(iMoved.x, iMoved.y, iMoved.z);
      else
        m.AddVertex(k == 0 ? -1 : (k == 4 ? 5 : k), 1, 0);
    }
    for (int k = 0; k < 4; ++k)
      m.AddFace({k, k + 1, k + 6, k + 5});
    // The ring in loop order: bottom left to right, right side, top right to left, left side.
    std::vector<int> first = {1, 0, 10};
    for (int i = 1; i <= iExtraCorners; ++i) {
      m.AddVertex(-1.0 + 2.0 * i / (iExtraCorners + 1), -2, 0);
      first.push_back(static_cast<int>(m.vertices.size()) - 1);
    }
    first.push_back(11);
    Ring(m.AddFace(first));
    for (int k = 1; k < 4; ++k)
      Ring(m.AddFace({k + 1, k, k + 10, k + 11}));
    Ring(m.AddFace({4, 14, 19, 9}));
    for (int k = 3; k >= 0; --k)
      Ring(m.AddFace({k + 5, k + 6, k + 16, k + 15}));
    Ring(m.AddFace({0, 5, 15, 10}));
  }
  void Ring(MoxSobFace* iFace)
  {
    ring.push_back(iFace);
    ringList.Append(iFace);
  }
  std::unique_ptr<TestMesh> mesh;
  std::vector<MoxSobFace*> ring;
  MoxListPtrMoxSobFace ringList;
};

const MoxMathPoint kRegular(2, 1, 0);
const MoxMathPoint kFolded(2.5, -0.3, 0);
// Lifted so that the two faces cross seen along the ring's plane, but not along their own.
const MoxMathPoint kFoldedLifted(2.2, -0.1, 0.75);

TEST(RemoveTwistedRingFaces, RingWithoutCrossingsIsLeftAlone)
{
  RingFixture f(kRegular);
  TestOperator op(*f.mesh);
  DebugCapture capture;
  EXPECT_EQ(op.RemoveTwistedRingFaces(1, f.ringList), MoxSobDiagOk);
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(op.planeFits, 10);  // one plane per face
  EXPECT_EQ(f.mesh->NbFaces(), 14);
  ASSERT_EQ(f.ringList.Size(), 10);
  EXPECT_EQ(f.ringList[1], f.ring[0]);
  EXPECT_EQ(op.edgesAsked + op.facesAsked, 0);
}

TEST(RemoveTwistedRingFaces, TwoCrossingFacesAreDeletedAndTheNotchCapped)
{
  struct Case
  {
    int step;
    bool capsInLastRing;
  };
  for (const Case c : {Case{1, false}, Case{5, false}, Case{6, true}}) {
    SCOPED_TRACE(c.step);
    RingFixture f(kFolded);
    TestOperator op(*f.mesh);
    MoxSobFace* top1 = f.ring[7];  // the two top faces at the moved vertex
    MoxSobFace* top2 = f.ring[6];
    DebugCapture capture;

    ASSERT_EQ(op.RemoveTwistedRingFaces(c.step, f.ringList), MoxSobDiagOk);
    EXPECT_EQ(capture.Text(), "Nombre de faces Twistees : 2\n");
    EXPECT_EQ(op.planeFits, 12);  // ten faces, then the two suspects
    EXPECT_FALSE(top1->IsAlive());
    EXPECT_FALSE(top2->IsAlive());
    for (size_t i = 0; i < f.ring.size(); ++i)
      EXPECT_EQ(f.ring[i]->IsAlive(), i != 6 && i != 7) << i;

    // One notch of four edges (two side edges of the neighbours, two strip edges): one closing
    // edge and a fan of five triangles.
    const MoxListPtrMoxSobFace& caps = c.capsInLastRing ? op._LastRingFaces : op._CapFaces;
    EXPECT_EQ((c.capsInLastRing ? op._CapFaces : op._LastRingFaces).Size(), 0);
    ASSERT_EQ(caps.Size(), 5);
    EXPECT_EQ(op.edgesAsked, 1 + 5);
    EXPECT_EQ(op.verticesAsked, 1);
    EXPECT_EQ(f.mesh->NbFaces(), 14 - 2 + 5);
    EXPECT_EQ(f.mesh->Integrity(), "");
    EXPECT_EQ(CountBoundaryLoops(f.mesh->mesh), 1);

    // The new list: the first face of each edge of the repaired outer loop, in chain order; the
    // closing edge brings one cap triangle.
    ASSERT_EQ(f.ringList.Size(), 9);
    std::set<MoxSobFace*> listed;
    int capsListed = 0;
    for (int i = 1; i <= f.ringList.Size(); ++i) {
      MoxSobFace* face = f.ringList[i];
      ASSERT_NE(face, nullptr);
      EXPECT_TRUE(face->IsAlive());
      listed.insert(face);
      capsListed += caps.Locate(face, 1) != 0 ? 1 : 0;
    }
    EXPECT_EQ(capsListed, 1);
    EXPECT_EQ(listed.size(), 9u);
    MoxSobEdge* previousFree = nullptr;
    for (int i = 1; i <= f.ringList.Size(); ++i) {
      MoxSobFace* face = f.ringList[i];
      MoxSobEdge* free = nullptr;
      for (int k = 1; k <= face->GetNbEdges(); ++k)
        if (face->GetEdge(k)->GetSharpness() == MoxSobFreeBoundarySharpness)
          free = face->GetEdge(k);
      ASSERT_NE(free, nullptr);
      if (previousFree != nullptr) {
        EXPECT_EQ(previousFree->GetEndVertex(nullptr), free->GetStartVertex(nullptr)) << i;
      }
      previousFree = free;
    }

    // The list still naming the deleted faces finds nothing more: they are passed over.
    MoxListPtrMoxSobFace stale;
    for (MoxSobFace* face : f.ring)
      stale.Append(face);
    capture.Clear();
    EXPECT_EQ(op.RemoveTwistedRingFaces(c.step, stale), MoxSobDiagOk);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(f.mesh->NbFaces(), 17);
  }
}

TEST(RemoveTwistedRingFaces, FacesWithManyCornersAreCompared)
{
  for (const bool folded : {false, true}) {
    SCOPED_TRACE(folded);
    RingFixture f(folded ? kFolded : kRegular, 20);
    ASSERT_EQ(f.ring[0]->GetNbEdges(), 24);
    TestOperator op(*f.mesh);
    DebugCapture capture;
    EXPECT_EQ(op.RemoveTwistedRingFaces(1, f.ringList), MoxSobDiagOk);
    EXPECT_EQ(capture.Text(), folded ? "Nombre de faces Twistees : 2\n" : "");
    EXPECT_TRUE(f.ring[0]->IsAlive());
    EXPECT_EQ(op._CapFaces.Size(), folded ? 5 : 0);
    EXPECT_EQ(f.mesh->Integrity(), "");
  }
}

TEST(RemoveTwistedRingFaces, FacesApartInSpaceDoNotCount)
{
  // The two faces cross seen along the ring's plane but not along their own: one lies above the
  // other, so the first pass finds nothing and the confirmation does not run.
  RingFixture f(kFoldedLifted);
  TestOperator op(*f.mesh);
  DebugCapture capture;
  EXPECT_EQ(op.RemoveTwistedRingFaces(1, f.ringList), MoxSobDiagOk);
  EXPECT_EQ(op.planeFits, 10);
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(f.mesh->NbFaces(), 14);
  EXPECT_EQ(f.ringList.Size(), 10);
  EXPECT_EQ(op._CapFaces.Size(), 0);
  EXPECT_EQ(op.edgesAsked + op.facesAsked, 0);
}

TEST(RemoveTwistedRingFaces, FailuresBeforeAndAfterTheDeletion)
{
  {
    SCOPED_TRACE("plane fit fails in the confirmation");
    RingFixture f(kFolded);
    TestOperator op(*f.mesh);
    op.failPlaneFitAt = 11;
    DebugCapture capture;
    EXPECT_EQ(op.RemoveTwistedRingFaces(1, f.ringList), MoxSobDiagFailed);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(f.mesh->NbFaces(), 14);
  }
  {
    SCOPED_TRACE("closing edge refused");
    RingFixture f(kFolded);
    TestOperator op(*f.mesh);
    op.failEdgeAt = 1;
    DebugCapture capture;
    EXPECT_EQ(op.RemoveTwistedRingFaces(1, f.ringList), MoxSobDiagNullElement);
    EXPECT_EQ(f.mesh->NbFaces(), 12);
    EXPECT_EQ(op._CapFaces.Size(), 0);
    EXPECT_EQ(f.ringList.Size(), 10);
    EXPECT_EQ(f.mesh->Integrity(), "");
  }
  {
    SCOPED_TRACE("nothing to work on");
    RingFixture f(kFolded);
    TestOperator op(*f.mesh);
    MoxListPtrMoxSobFace empty;
    EXPECT_EQ(op.RemoveTwistedRingFaces(1, empty), MoxSobDiagOk);
    MoxListPtrMoxSobFace strip;  // a first face without free edge
    MoxListPtrMoxSobFace* faces = nullptr;
    f.mesh->mesh.GetFaces(faces);
    strip.Append((*faces)[2]);
    strip.Append(f.ringList);
    EXPECT_EQ(op.RemoveTwistedRingFaces(1, strip), MoxSobDiagOk);
    EXPECT_EQ(op.planeFits, 0);
    EXPECT_EQ(f.mesh->NbFaces(), 14);
  }
}

// A jittered patch of 9 x 3 cells with one notch on its long side, corners up to 1.4 above or
// below its plane: seen along the plane of the whole first ring, many ring faces seem to cross
// faces a few places further on that lie far above or below them.
std::unique_ptr<TestMesh> MakeRoughNotchedPatch()
{
  auto noise = [](int i, int j, int k) {
    const double x = std::sin(12.9898 * i + 78.233 * j + 37.719 * k) * 43758.5453;
    return x - std::floor(x);
  };
  std::unique_ptr<TestMesh> patch(new TestMesh());
  for (int j = 0; j <= 3; ++j)
    for (int i = 0; i <= 9; ++i)
      patch->AddVertex(i + 0.3 * (noise(i, j, 2) - 0.5), j + 0.3 * (noise(i, j, 3) - 0.5),
                       2.8 * (noise(i, j, 1) - 0.5));
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 9; ++i)
      if (i != 4 || j != 0)
        patch->AddFace({j * 10 + i, j * 10 + i + 1, (j + 1) * 10 + i + 1, (j + 1) * 10 + i});
  return patch;
}

TEST(RemoveTwistedRingFaces, RoughPatchKeepsItsFirstRing)
{
  auto patch = MakeRoughNotchedPatch();
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&patch->mesh, nullptr);
  op->SetExtrapolationLength(2.5, 0);
  DebugCapture capture;
  EXPECT_EQ(op->Run(), MoxSobDiagOk);
  delete op;
  // The first removal takes a few faces of the first ring (of 30); it took 12 when the whole
  // ring was seen along one plane.
  const std::string text = capture.Text();
  const std::string count = "Nombre de faces Twistees : ";
  const size_t at = text.find(count);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_LE(std::atoi(text.c_str() + at + count.size()), 4) << text;
  EXPECT_EQ(patch->Integrity(), "");
}

}  // namespace
