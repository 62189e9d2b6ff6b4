// A length so large that the rings leave the range of doubles: the loop stops where it stands
// (the other loops, if any, would grow on), and whatever the repair then removes, the user's own
// boundary is never covered.
#include <gtest/gtest.h>

#include "MeshFixtures.h"
#include "MoxSmaMeshExtrapole.h"

TEST(FullRun, AnOverflowingLengthNeverClosesTheInputBoundary)
{
  TestMesh mesh;
  mesh.AddVertex(0, 0, 0);
  mesh.AddVertex(1, 0, 0);
  mesh.AddVertex(0, 1, 0);
  MoxSobFace* input = mesh.AddFace({0, 1, 2});
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&mesh.mesh, nullptr);
  op->SetExtrapolationLength(1e300, 1);
  DebugCapture quiet;
  op->Run();
  EXPECT_EQ(op->GetLoopOutcomes().loops, 1);
  EXPECT_EQ(op->GetLoopOutcomes().stopped, 1);
  delete op;
  EXPECT_TRUE(input->IsAlive());
  EXPECT_EQ(mesh.mesh.IsClosed(), 0);
  EXPECT_EQ(mesh.Integrity(), "");
}
