// Added fans that meet the others at a vertex only are removed at the end of a run, the smallest
// first; a vertex keeps the fans the input's own faces form there, and input faces never go.
#include <gtest/gtest.h>

#include <vector>

#include "MeshFixtures.h"
#include "MoxSmaMeshExtrapoleCx2.h"

TEST(RemovePinchedFans, DeletesTheSmallestAddedFansAtAPinch)
{
  struct Face
  {
    std::vector<int> corners;
    bool kept;
  };
  struct Case
  {
    const char* name;
    std::vector<Face> input;  // besides the 2 x 1 grid (vertices 0..5)
    std::vector<Face> added;  // a strip of two quads on the grid's right side comes first
  };
  // Vertices beyond the grid: 6 (3,0), 7 (3,1), 8 (4,0), 9 (4,1), 10 (-1,-1), 11 (0,-1),
  // 12 (3.5,2), 13 (2.5,2), 14 (2,-1), 15 (3,-1).
  const Case cases[] = {
    {"a triangle on an input corner only", {}, {{{0, 10, 11}, false}}},
    {"a triangle on the strip's corner only", {}, {{{7, 12, 13}, false}}},
    {"an input pinched by itself", {{{2, 14, 15}, true}}, {}},
    {"a triangle on the corner of an input pinched by itself", {{{2, 14, 15}, true}}, {{{0, 10, 11}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto grid = MakeGrid(2, 1);
    const double extra[][2] = {{3, 0}, {3, 1}, {4, 0}, {4, 1}, {-1, -1}, {0, -1}, {3.5, 2}, {2.5, 2}, {2, -1}, {3, -1}};
    for (const auto& p : extra)
      grid->AddVertex(p[0], p[1], 0.0);
    std::vector<MoxSobFace*> inputFaces;
    for (const Face& face : c.input)
      inputFaces.push_back(grid->AddFace(face.corners));
    MoxSmaMeshExtrapoleCx2 op(&grid->mesh, grid->topo);
    grid->topo->AddRef();
    MoxListPtrMoxSobFace* faces = nullptr;
    grid->mesh.GetFaces(faces);
    op._InitialFaces.Append(*faces);
    const int nbInput = grid->mesh.GetNbFaces();

    std::vector<Face> added = {{{5, 2, 6, 7}, true}, {{6, 8, 9, 7}, true}};
    added.insert(added.end(), c.added.begin(), c.added.end());
    std::vector<MoxSobFace*> addedFaces;
    for (const Face& face : added)
      addedFaces.push_back(grid->AddFace(face.corners));
    for (MoxSobFace* face : addedFaces)
      ASSERT_NE(face, nullptr);
    ASSERT_EQ(grid->Integrity(), "");

    int nbDeleted = -1;
    EXPECT_EQ(op.RemovePinchedFans(&nbDeleted), 0);
    int nbGone = 0;
    for (size_t i = 0; i < added.size(); ++i) {
      EXPECT_EQ(addedFaces[i]->IsAlive(), added[i].kept) << "added face " << i;
      nbGone += added[i].kept ? 0 : 1;
    }
    EXPECT_EQ(nbDeleted, nbGone);
    for (MoxSobFace* face : op._InitialFaces)
      EXPECT_TRUE(face->IsAlive());
    EXPECT_EQ(grid->mesh.GetNbFaces(), nbInput + static_cast<int>(added.size()) - nbGone);
    EXPECT_EQ(grid->Integrity(), "");
  }
}
