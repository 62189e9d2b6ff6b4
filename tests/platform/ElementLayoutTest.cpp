// What the compact element layout must still answer: the mesh and creation number of elements
// beyond the first store chunk, the corners of deleted faces, creases kept per mesh, the vertex's
// ordered edge list made on first request, and Update() dropping faceless elements made before
// and after an earlier Update(); and the elements' sizes, which set a large mesh's memory.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MeshFixtures.h"
#include "MoxSobMesh.h"

namespace
{
std::vector<MoxSobVertex*> Corners(const MoxSobFace* iFace)
{
  std::vector<MoxSobVertex*> corners;
  for (int i = 1; i <= iFace->GetNbVertices(); ++i)
    corners.push_back(iFace->GetVertex(i));
  return corners;
}

MoxSobFace* FaceAt(MoxSobMesh& iMesh, int iPosition)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.GetFaces(faces);
  return (*faces)[iPosition];
}
}  // namespace

TEST(ElementLayout, MeshAndIdOfEveryElementAcrossChunksOfTwoMeshes)
{
  // 48 x 48 faces: several store chunks of every kind, the two meshes' chunks side by side.
  auto first = MakeGrid(48, 48);
  auto second = MakeGrid(48, 48);
  for (TestMesh* grid : {first.get(), second.get()}) {
    MoxSobMesh& mesh = grid->mesh;
    MoxListPtrMoxSobVertex* vertices = nullptr;
    MoxListPtrMoxSobEdge* edges = nullptr;
    MoxListPtrMoxSobFace* faces = nullptr;
    ASSERT_EQ(mesh.GetVertices(vertices), 49 * 49);
    ASSERT_EQ(mesh.GetEdges(edges), 2 * 48 * 49);
    ASSERT_EQ(mesh.GetFaces(faces), 48 * 48);
    int mismatches = 0;
    for (int i = 1; i <= vertices->Size(); ++i)
      mismatches += (*vertices)[i]->GetMesh() != &mesh || (*vertices)[i]->GetId() != i - 1;
    for (int i = 1; i <= edges->Size(); ++i)
      mismatches += (*edges)[i]->GetMesh() != &mesh || (*edges)[i]->GetId() != i - 1;
    for (int i = 1; i <= faces->Size(); ++i)
      mismatches += (*faces)[i]->GetMesh() != &mesh || (*faces)[i]->GetId() != i - 1;
    EXPECT_EQ(mismatches, 0);

    // The free-boundary index hands out the same edges as a scan, past the first chunk too.
    std::vector<MoxSobEdge*> scanned;
    for (MoxSobEdge* edge : *edges)
      if (edge->GetNbFaces() == 1)
        scanned.push_back(edge);
    std::vector<MoxSobEdge*> indexed;
    for (MoxSobEdge* edge : mesh.GetFreeBoundaryEdges())
      indexed.push_back(edge);
    EXPECT_EQ(indexed, scanned);
    EXPECT_EQ(static_cast<int>(scanned.size()), 4 * 48);
  }
  // A face refused for mixing the meshes' elements: membership is read from the element.
  MoxListPtrMoxSobEdge mixed;
  mixed.Append(first->FindEdge(first->vertices[0], first->vertices[1]));
  mixed.Append(second->FindEdge(second->vertices[1], second->vertices[50]));
  mixed.Append(first->FindEdge(first->vertices[50], first->vertices[49]));
  mixed.Append(first->FindEdge(first->vertices[0], first->vertices[49]));
  MoxSobFace* face = nullptr;
  first->topo->CreateFace(mixed, face);
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(first->Integrity(), "");
}

TEST(ElementLayout, DeletedFacesKeepTheirCornersInOrder)
{
  // Faces of every kind of corner derivation: a grid quad run along its edges' orientation,
  // one made against its first edge (reversed), a triangle, and neighbours deleted together so
  // that the edges between them end with no face at all and are dropped by Update().
  TestMesh mesh;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i)
      mesh.AddVertex(i, k, 0);
  mesh.AddVertex(3, 0, 0);
  MoxSobFace* quad = mesh.AddFace({0, 1, 4, 3});
  MoxSobFace* neighbour = mesh.AddFace({1, 2, 5, 4});
  MoxSobFace* triangle = mesh.AddFace({2, 9, 5});
  // Given as the cycle 6 -> 7 -> 4 -> 3, which runs edge 4-3 as the quad does: made reversed.
  MoxListPtrMoxSobEdge against;
  against.Append(mesh.EdgeBetween(mesh.vertices[7], mesh.vertices[6]));
  against.Append(mesh.EdgeBetween(mesh.vertices[7], mesh.vertices[4]));
  against.Append(mesh.EdgeBetween(mesh.vertices[4], mesh.vertices[3]));
  against.Append(mesh.EdgeBetween(mesh.vertices[3], mesh.vertices[6]));
  MoxSobFace* reversed = nullptr;
  mesh.topo->CreateFace(against, reversed);
  ASSERT_NE(reversed, nullptr);
  ASSERT_EQ(mesh.Integrity(), "");

  std::vector<MoxSobFace*> faces = {quad, neighbour, triangle, reversed};
  std::vector<std::vector<MoxSobVertex*>> before;
  for (MoxSobFace* face : faces)
    before.push_back(Corners(face));
  EXPECT_EQ(before[3], (std::vector<MoxSobVertex*>{mesh.vertices[7], mesh.vertices[6],
                                                   mesh.vertices[3], mesh.vertices[4]}));

  for (MoxSobFace* face : faces) {
    MoxSobFace* handle = face;
    mesh.mesh.DeleteFace(handle);
  }
  for (size_t k = 0; k < faces.size(); ++k) {
    EXPECT_FALSE(faces[k]->IsAlive());
    EXPECT_EQ(Corners(faces[k]), before[k]) << "face " << k;
    for (int i = 1; i <= faces[k]->GetNbVertices(); ++i)
      EXPECT_EQ(faces[k]->GetVertexPosition(before[k][static_cast<size_t>(i - 1)]), i);
    EXPECT_EQ(faces[k]->GetVertexPosition(mesh.vertices[8]), 0);
  }
  mesh.mesh.Update();
  EXPECT_EQ(mesh.mesh.GetNbEdges(), 0);
  for (size_t k = 0; k < faces.size(); ++k)
    EXPECT_EQ(Corners(faces[k]), before[k]) << "face " << k << " after Update";
  EXPECT_EQ(mesh.Integrity(), "");
}

TEST(ElementLayout, CreasesFollowTheirEdgeAndStayWithTheirMesh)
{
  auto strip = MakeStrip(2);  // faces {0,1,4,3}, {1,2,5,4}
  auto other = MakeStrip(2);  // the same creation numbers in another mesh
  MoxSobEdge* inner = strip->FindEdge(strip->vertices[1], strip->vertices[4]);
  MoxSobEdge* twin = other->FindEdge(other->vertices[1], other->vertices[4]);
  ASSERT_EQ(inner->GetId(), twin->GetId());

  struct Case
  {
    double set;
    double crease;
    short sharpness;
  };
  const Case cases[] = {{2.5, 2.5, 3}, {0.0, 0.0, 0}, {-4.0, 0.0, 0}, {5000.0, 5000.0, 998},
                        {1.25, 1.25, 1}};
  for (const Case& c : cases) {
    inner->SetCrease(c.set);
    EXPECT_EQ(inner->GetCrease(), c.crease) << "set " << c.set;
    EXPECT_EQ(inner->GetSharpness(), c.sharpness) << "set " << c.set;
    EXPECT_EQ(twin->GetCrease(), 0.0);
    EXPECT_EQ(twin->GetSharpness(), 0);
  }
  twin->SetCrease(7.0);
  EXPECT_EQ(inner->GetCrease(), 1.25);

  // Free-boundary while one face is gone, the crease again once a face is back.
  MoxSobFace* right = FaceAt(strip->mesh, 2);
  strip->mesh.DeleteFace(right);
  EXPECT_EQ(inner->GetSharpness(), MoxSobFreeBoundarySharpness);
  EXPECT_EQ(inner->GetCrease(), 1.25);
  strip->AddFace({1, 2, 5, 4});
  EXPECT_EQ(inner->GetSharpness(), 1);
  EXPECT_EQ(strip->Integrity(), "");
  EXPECT_EQ(other->Integrity(), "");
}

TEST(ElementLayout, VertexEdgeListIsMadeOnceAndKeptUpToDate)
{
  auto grid = MakeGrid(2, 1);
  MoxSobVertex* middle = grid->vertices[1];  // (1, 0): two faces
  EXPECT_EQ(middle->GetValence(), 3);
  MoxListPtrMoxSobEdge* edges = nullptr;
  ASSERT_EQ(middle->GetEdges(edges), 3);
  MoxListPtrMoxSobEdge* again = nullptr;
  middle->GetEdges(again);
  EXPECT_EQ(again, edges);

  // A face more below the vertex: the same list, brought up to date when asked for again.
  grid->AddVertex(1, -1, 0);
  grid->AddVertex(2, -1, 0);
  grid->AddFace({6, 7, 2, 1});
  EXPECT_EQ(middle->GetValence(), 4);
  ASSERT_EQ(middle->GetEdges(again), 4);
  EXPECT_EQ(again, edges);
  EXPECT_EQ(edges->Size(), 4);
  EXPECT_EQ(grid->Integrity(), "");
}

TEST(ElementLayout, UpdateDropsFacelessElementsMadeBeforeAndAfterAnEarlierUpdate)
{
  auto grid = MakeGrid(1, 1);
  MoxSobVertex* loose = nullptr;
  grid->topo->CreateVertex(5, 5, 0, loose);
  MoxSobEdge* spoke = nullptr;
  grid->topo->CreateEdge(grid->vertices[0], grid->vertices[3], spoke);  // a diagonal, no face
  ASSERT_NE(loose, nullptr);
  ASSERT_NE(spoke, nullptr);
  grid->mesh.Update();
  EXPECT_FALSE(loose->IsAlive());
  EXPECT_FALSE(spoke->IsAlive());
  EXPECT_EQ(grid->mesh.GetNbVertices(), 4);
  EXPECT_EQ(grid->mesh.GetNbEdges(), 4);
  // A dropped edge stays readable.
  EXPECT_EQ(spoke->GetStartVertex(), grid->vertices[0]);
  EXPECT_EQ(spoke->GetEndVertex(), grid->vertices[3]);

  MoxSobEdge* late = nullptr;
  grid->topo->CreateEdge(grid->vertices[1], grid->vertices[2], late);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(grid->mesh.GetNbEdges(), 5);
  grid->mesh.Update();
  EXPECT_FALSE(late->IsAlive());
  EXPECT_EQ(grid->mesh.GetNbEdges(), 4);
  EXPECT_EQ(grid->mesh.GetNbVertices(), 4);
  EXPECT_EQ(grid->Integrity(), "");
}

TEST(ElementLayout, ElementsKeepTheirSize)
{
  // A quad grid takes about one vertex, two edges and one face per face, plus a list entry for
  // each: 200 bytes per face with these sizes.
  EXPECT_LE(sizeof(MoxSobVertex), 64u);
  EXPECT_LE(sizeof(MoxSobEdge), 32u);
  EXPECT_LE(sizeof(MoxSobFace), 40u);
}

TEST(ElementLayout, VertexFlagsAndEdgeListSurviveAGrowingFan)
{
  // A fan of 24 triangles round one vertex: its face list moves to the heap and grows while
  // its ordered edge list and its liveness, kept beside that list, must stay.
  TestMesh mesh;
  mesh.AddVertex(0, 0, 0);
  const int n = 24;
  for (int k = 0; k < n; ++k)
    mesh.AddVertex(std::cos(2 * M_PI * k / n), std::sin(2 * M_PI * k / n), 0);
  MoxSobVertex* centre = mesh.vertices[0];
  MoxListPtrMoxSobEdge* edges = nullptr;
  for (int k = 0; k < n - 1; ++k) {
    mesh.AddFace({0, 1 + k, 2 + k});
    ASSERT_EQ(centre->GetEdges(edges), k + 2);
    ASSERT_TRUE(centre->IsAlive());
  }
  mesh.AddFace({0, n, 1});
  EXPECT_EQ(centre->GetValence(), n);
  EXPECT_EQ(centre->GetEdges(edges), n);
  EXPECT_EQ(mesh.Integrity(), "");
  MoxListPtrMoxSobFace* faces = nullptr;
  mesh.mesh.GetFaces(faces);
  for (int i = faces->Size(); i >= 1; --i) {
    MoxSobFace* face = (*faces)[i];
    mesh.mesh.DeleteFace(face);
  }
  mesh.mesh.Update();
  EXPECT_FALSE(centre->IsAlive());
  EXPECT_EQ(mesh.mesh.GetNbVertices(), 0);
  EXPECT_EQ(mesh.Integrity(), "");
}
