// The operator's factory, defaults, settings, marker and the topology operator's reference.
#include <gtest/gtest.h>

#include <functional>

#include "MeshFixtures.h"
#include "MoxSmaMeshExtrapole.h"
#include "MoxSmaMeshExtrapoleCx2.h"

TEST(MoxSmaCreateExtrapole, NullMeshGivesNullAndLeavesTheTopologyOperatorAlone)
{
  TestMesh mesh;
  EXPECT_EQ(MoxSmaCreateExtrapole(nullptr, mesh.topo), nullptr);
  EXPECT_EQ(mesh.topo->GetRefCount(), 1);
  EXPECT_EQ(MoxSmaCreateExtrapole(nullptr, nullptr), nullptr);
}

TEST(MoxSmaCreateExtrapole, TakesOneReferenceAndGivesItBackOnce)
{
  TestMesh mesh;
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&mesh.mesh, mesh.topo);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(mesh.topo->GetRefCount(), 2);
  EXPECT_EQ(op->GetTopoOperator(), mesh.topo);
  {
    // A copy holds a reference of its own.
    MoxSmaMeshExtrapoleCx2 copy(*dynamic_cast<MoxSmaMeshExtrapoleCx2*>(op));
    EXPECT_EQ(mesh.topo->GetRefCount(), 3);
  }
  EXPECT_EQ(mesh.topo->GetRefCount(), 2);
  delete op;
  EXPECT_EQ(mesh.topo->GetRefCount(), 1);
}

TEST(MoxSmaCreateExtrapole, MakesItsOwnTopologyOperatorWhenGivenNone)
{
  TestMesh mesh;
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&mesh.mesh, nullptr);
  ASSERT_NE(op, nullptr);
  ASSERT_NE(op->GetTopoOperator(), nullptr);
  EXPECT_NE(op->GetTopoOperator(), mesh.topo);
  EXPECT_EQ(op->GetTopoOperator()->GetMesh(), &mesh.mesh);
  EXPECT_EQ(op->GetTopoOperator()->GetRefCount(), 1);
  delete op;  // releases (and so deletes) that operator; leak checkers see the rest
}

// What a run does without settings and with them: by default the length comes from the mesh and
// the twisted-face repair ends the run; the last length set is used as given and the repair can
// be left out; corner bridging changes what grows at concave corners.
TEST(MoxSmaMeshExtrapole, DefaultsAndSettersAsTheRunUsesThem)
{
  struct Outcome
  {
    double length;
    bool repaired;
    int faces;
  };
  auto run = [](const std::function<void(MoxSmaMeshExtrapole&)>& iSettings) {
    auto star = MakeDisc(8, 1.0, 0.6);  // flat, concave corners, not a grid
    MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&star->mesh, nullptr);
    EXPECT_EQ(op->GetExtrapolationLength(), 0.0);
    EXPECT_EQ(op->GetGrowthStepsCompleted(), 0);
    iSettings(*op);
    DebugCapture debug;
    EXPECT_EQ(op->Run(), MoxSobDiagOk);
    const Outcome outcome{op->GetExtrapolationLength(), debug.Text().find("Time for Twists Analysis") != std::string::npos,
                          star->mesh.GetNbFaces()};
    EXPECT_EQ(op->GetGrowthStepsCompleted(), 6);
    delete op;
    return outcome;
  };
  const Outcome defaults = run([](MoxSmaMeshExtrapole&) {});
  EXPECT_GT(defaults.length, 0.0);
  EXPECT_TRUE(defaults.repaired);

  const Outcome set = run([](MoxSmaMeshExtrapole& ioOp) {
    ioOp.SetExtrapolationLength(-20.0, 1);
    ioOp.SetExtrapolationLength(0.5, 0);  // the last call wins
  });
  EXPECT_EQ(set.length, 0.5);
  EXPECT_FALSE(set.repaired);

  const Outcome bridged = run([](MoxSmaMeshExtrapole& ioOp) {
    ioOp.SetExtrapolationLength(0.5, 0);
    ioOp.SetCornerBridging(1);
  });
  EXPECT_EQ(bridged.length, 0.5);
  EXPECT_NE(bridged.faces, set.faces);
}

TEST(MoxSmaMeshExtrapole, MarkerAnswersOne)
{
  EXPECT_EQ(ORBELAN_KPXQ_INTERNAL_MoxSmaMeshExtrapolation(), 1);
  EXPECT_EQ(ORBELAN_KPXQ_INTERNAL_MoxSmaMeshExtrapolation(), 1);
}
