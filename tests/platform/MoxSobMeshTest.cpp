// Mesh invariants under the operations the operator uses.
#include <gtest/gtest.h>

#include "MeshFixtures.h"

TEST(MoxSobMesh, GridIsConsistent)
{
  auto grid = MakeGrid(3, 2);
  EXPECT_EQ(grid->Integrity(), "");
  EXPECT_EQ(grid->mesh.GetNbFaces(), 6);
  EXPECT_EQ(grid->mesh.GetNbEdges(), 17);
  EXPECT_EQ(grid->mesh.GetNbFreeBoundaryEdges(), 10);
  EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
}
