// Added faces that no longer hang on the input by an edge are removed at the end of a run; input
// faces never are.
#include <gtest/gtest.h>

#include "MeshFixtures.h"
#include "MoxObjReader.h"
#include "MoxSmaMeshExtrapoleCx2.h"

TEST(RemoveDetachedFaces, DropsPiecesJoinedByAVertexOrNothing)
{
  // The input listed as the head of the face list (as a run takes it), or in another order.
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "input in reverse order" : "input as the head of the face list");
    auto grid = MakeGrid(2, 1);  // input: vertices 0..5
    MoxSmaMeshExtrapoleCx2 op(&grid->mesh, grid->topo);
    grid->topo->AddRef();
    MoxListPtrMoxSobFace* faces = nullptr;
    grid->mesh.GetFaces(faces);
    for (int i = 1; i <= faces->Size(); ++i)
      op._InitialFaces.Append((*faces)[reversed ? faces->Size() + 1 - i : i]);

    // Added: a quad on the edge 2-5 (kept), a triangle touching corner 0 only, and a far quad.
    grid->AddVertex(3, 0, 0);  // 6
    grid->AddVertex(3, 1, 0);  // 7
    MoxSobFace* kept = grid->AddFace({2, 6, 7, 5});
    grid->AddVertex(-1, -1, 0);  // 8
    grid->AddVertex(0, -1, 0);   // 9
    MoxSobFace* byVertex = grid->AddFace({0, 8, 9});
    grid->AddVertex(10, 10, 0);  // 10
    grid->AddVertex(11, 10, 0);  // 11
    grid->AddVertex(11, 11, 0);  // 12
    grid->AddVertex(10, 11, 0);  // 13
    MoxSobFace* far = grid->AddFace({10, 11, 12, 13});
    ASSERT_EQ(grid->Integrity(), "");

    EXPECT_EQ(op.RemoveDetachedFaces(), 0);
    EXPECT_TRUE(kept->IsAlive());
    EXPECT_FALSE(byVertex->IsAlive());
    EXPECT_FALSE(far->IsAlive());
    for (MoxSobFace* face : op._InitialFaces)
      EXPECT_TRUE(face->IsAlive());
    EXPECT_EQ(grid->mesh.GetNbFaces(), 3);
    EXPECT_EQ(grid->Integrity(), "");

    // Without input faces nothing is judged detached.
    MoxSmaMeshExtrapoleCx2 empty(&grid->mesh, grid->topo);
    grid->topo->AddRef();
    EXPECT_EQ(empty.RemoveDetachedFaces(), 0);
    EXPECT_EQ(grid->mesh.GetNbFaces(), 3);
  }
}

TEST(RemoveDetachedFaces, TheHelmetKeepsOneRimAfterItsTwistRepair)
{
  MOX_READ_TEST_MESH_OR_SKIP(mesh, "opensubdiv/catmark_helmet.obj");
  DebugCapture quiet;
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(mesh.get(), nullptr);
  ASSERT_EQ(op->Run(), 0);
  delete op;
  EXPECT_EQ(CountBoundaryLoops(*mesh), 1);
  std::string message;
  EXPECT_TRUE(mesh->CheckIntegrity(&message)) << message;
}
