// Removal of faces around interior valence-2 vertices: which face goes, the trace line, and the
// input faces that stay.
#include <gtest/gtest.h>

#include "RepairFakes.h"
#include "RepairMeshes.h"

namespace
{
// Quads A = (a, v, b, c) and B = (b, v, a, d) share the consecutive edges a-v and v-b; the middle
// vertex v (index 1) has only those two edges. Both shared edges record A as their first face.
std::unique_ptr<TestMesh> MakeValence2Pair()
{
  std::unique_ptr<TestMesh> pair(new TestMesh());
  pair->AddVertex(1, 0, 0);        // a
  pair->AddVertex(0.5, 0.25, 0);   // v
  pair->AddVertex(0, 1, 0);        // b
  pair->AddVertex(1, 1, 0);        // c
  pair->AddVertex(-1, -1, 0);      // d
  pair->AddFace({0, 1, 2, 3});
  pair->AddFace({2, 1, 0, 4});
  return pair;
}
}  // namespace

TEST(RemoveValence2Faces, DeletesTheSecondFaceAndReportsTheMiddleVertex)
{
  auto pair = MakeValence2Pair();
  MoxSobFace* a = LiveFaces(*pair)[0];
  MoxSobFace* b = LiveFaces(*pair)[1];
  RepairOperator op(*pair);
  DebugCapture debug;
  EXPECT_EQ(op.RemoveValence2Faces(), MoxSobDiagOk);
  EXPECT_EQ(debug.Text(), " Valence 2 Interne 0.5 0.25 0\n");
  EXPECT_TRUE(a->IsAlive());
  EXPECT_FALSE(b->IsAlive());
  EXPECT_EQ(pair->Integrity(), "");
}

TEST(RemoveValence2Faces, KeepsAnInputFaceButStillReportsIt)
{
  auto pair = MakeValence2Pair();
  MoxSobFace* b = LiveFaces(*pair)[1];
  RepairOperator op(*pair);
  op._InitialFaces.Append(b);
  DebugCapture debug;
  EXPECT_EQ(op.RemoveValence2Faces(), MoxSobDiagOk);
  EXPECT_EQ(debug.Text(), " Valence 2 Interne 0.5 0.25 0\n");
  EXPECT_TRUE(b->IsAlive());
  EXPECT_EQ(pair->NbFaces(), 2);
}

TEST(RemoveValence2Faces, LeavesOrdinaryMeshesAlone)
{
  // Grid corners have valence 2 but lie on the free boundary.
  auto grid = MakeGrid(3, 3);
  RepairOperator op(*grid);
  DebugCapture debug;
  EXPECT_EQ(op.RemoveValence2Faces(), MoxSobDiagOk);
  EXPECT_EQ(debug.Text(), "");
  EXPECT_EQ(grid->NbFaces(), 9);
}
