// The mesh's free-boundary index against a plain scan of its edge list, Update()'s in-place
// compaction, the valence counted without ordering fans, and the list's KeepFrom.
#include <gtest/gtest.h>

#include <vector>

#include "MeshFixtures.h"
#include "MoxSobMesh.h"

namespace
{
// Free-boundary edges as a scan of the edge list from position 1 finds them.
std::vector<MoxSobEdge*> ScannedFreeEdges(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  std::vector<MoxSobEdge*> result;
  for (MoxSobEdge* edge : *edges)
    if (edge->GetSharpness() == MoxSobFreeBoundarySharpness)
      result.push_back(edge);
  return result;
}

std::vector<MoxSobEdge*> IndexedFreeEdges(MoxSobMesh& iMesh)
{
  std::vector<MoxSobEdge*> result;
  for (MoxSobEdge* edge : iMesh.GetFreeBoundaryEdges())
    result.push_back(edge);
  return result;
}

MoxSobFace* FaceAt(MoxSobMesh& iMesh, int iPosition)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.GetFaces(faces);
  return (*faces)[iPosition];
}
}  // namespace

TEST(FreeBoundaryIndex, FollowsTheEdgeListThroughDeletionsUpdatesAndNewFaces)
{
  // 40 x 3 quads: more than 64 edges per row of words, holes in the middle and at the rim.
  auto grid = MakeGrid(40, 3);
  const int n = 40;
  auto check = [&](const char* iWhen) {
    EXPECT_EQ(IndexedFreeEdges(grid->mesh), ScannedFreeEdges(grid->mesh)) << iWhen;
    EXPECT_EQ(static_cast<int>(IndexedFreeEdges(grid->mesh).size()), grid->mesh.GetNbFreeBoundaryEdges())
        << iWhen;
    EXPECT_EQ(grid->Integrity(), "") << iWhen;
  };
  check("fresh grid");

  // Interior faces (a hole), a rim face and the last face deleted; the hole closed again by new
  // faces over its edges, still in the mesh until Update().
  for (int position : {n + 5, n + 6, 2 * n + 30, 1, 3 * n}) {
    MoxSobFace* face = FaceAt(grid->mesh, position);
    grid->mesh.DeleteFace(face);
  }
  check("after deletions");
  const int row = n + 1;
  grid->AddFace({row + 4, row + 5, 2 * row + 5, 2 * row + 4});
  grid->AddFace({row + 5, row + 6, 2 * row + 6, 2 * row + 5});
  check("after refilling the hole");
  grid->mesh.Update();
  check("after Update");
  MoxSobFace* face = FaceAt(grid->mesh, 2);
  grid->mesh.DeleteFace(face);
  grid->mesh.Update();
  check("after a second Update");

  // The searches from a given creation number.
  const std::vector<MoxSobEdge*> all = IndexedFreeEdges(grid->mesh);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(grid->mesh.GetFirstFreeBoundaryEdge(-5), all.front());
  EXPECT_EQ(grid->mesh.GetFirstFreeBoundaryEdge(all.back()->GetId() + 1), nullptr);
  EXPECT_EQ(grid->mesh.GetFirstFreeBoundaryEdge(1 << 30), nullptr);
  EXPECT_EQ(grid->mesh.GetFirstFreeBoundaryEdge(all[1]->GetId()), all[1]);
}

TEST(FreeBoundaryIndex, ClosedAndEmptyMeshesHaveNone)
{
  auto cube = MakeCube();
  EXPECT_EQ(cube->mesh.GetFirstFreeBoundaryEdge(0), nullptr);
  MoxSobMesh empty;
  EXPECT_EQ(empty.GetFirstFreeBoundaryEdge(0), nullptr);
  EXPECT_EQ(empty.GetLastEdgeIdBeforeNullEntry(), kMoxSobNoNullEntry);

  // Deleting one face opens the cube: its four edges, in edge-list order.
  MoxSobFace* face = FaceAt(cube->mesh, 3);
  cube->mesh.DeleteFace(face);
  EXPECT_EQ(IndexedFreeEdges(cube->mesh), ScannedFreeEdges(cube->mesh));
  EXPECT_EQ(IndexedFreeEdges(cube->mesh).size(), 4u);
  EXPECT_EQ(cube->Integrity(), "");
}

TEST(FreeBoundaryIndex, LastEdgeBeforeANullEntry)
{
  auto grid = MakeGrid(2, 1);
  MoxListPtrMoxSobEdge* edges = nullptr;
  const int n = grid->mesh.GetEdges(edges);
  EXPECT_EQ(grid->mesh.GetLastEdgeIdBeforeNullEntry(), kMoxSobNoNullEntry);
  struct Case
  {
    int position;
    int expected;  // position of the edge whose id is expected, 0 for -1
  };
  for (const Case& c : {Case{1, 0}, Case{4, 3}, Case{n, n - 1}}) {
    MoxSobEdge* hidden = (*edges)[c.position];
    const int expected = c.expected == 0 ? -1 : (*edges)[c.expected]->GetId();
    edges->Set(c.position, nullptr);
    EXPECT_EQ(grid->mesh.GetLastEdgeIdBeforeNullEntry(), expected) << c.position;
    edges->Set(c.position, hidden);
  }
}

// The range stops where a scan of the edge list meets a null entry, says so, and resumes at a
// creation number.
TEST(FreeBoundaryIndex, RangeStopsAtANullEntry)
{
  auto grid = MakeGrid(3, 2);
  MoxListPtrMoxSobEdge* edges = nullptr;
  const int n = grid->mesh.GetEdges(edges);
  const std::vector<MoxSobEdge*> all = ScannedFreeEdges(grid->mesh);
  {
    const MoxSobFreeBoundaryEdges range = grid->mesh.GetFreeBoundaryEdges();
    EXPECT_FALSE(range.StopsAtNullEntry());
    EXPECT_EQ(range.EndDiag(), MoxSobDiagOk);
    std::vector<MoxSobEdge*> from;
    for (MoxSobEdge* edge : range.From(all[2]->GetId()))
      from.push_back(edge);
    EXPECT_EQ(from, std::vector<MoxSobEdge*>(all.begin() + 2, all.end()));
  }
  for (int position : {1, n / 2, n}) {
    MoxSobEdge* hidden = (*edges)[position];
    edges->Set(position, nullptr);
    std::vector<MoxSobEdge*> ahead;
    for (int i = 1; i < position; ++i)
      if ((*edges)[i]->GetSharpness() == MoxSobFreeBoundarySharpness)
        ahead.push_back((*edges)[i]);
    const MoxSobFreeBoundaryEdges range = grid->mesh.GetFreeBoundaryEdges();
    std::vector<MoxSobEdge*> walked;
    for (MoxSobEdge* edge : range)
      walked.push_back(edge);
    EXPECT_EQ(walked, ahead) << position;
    EXPECT_TRUE(range.StopsAtNullEntry());
    EXPECT_EQ(range.EndDiag(), MoxSobDiagNullElement);
    edges->Set(position, hidden);
  }
}

TEST(FreeBoundaryIndex, UpdateKeepsTheOrderOfWhatStays)
{
  auto grid = MakeGrid(6, 6);
  MoxListPtrMoxSobFace* faces = nullptr;
  grid->mesh.GetFaces(faces);
  std::vector<MoxSobFace*> expected;
  for (int i = 1; i <= faces->Size(); ++i)
    if (i % 5 != 2 && i != 36)
      expected.push_back((*faces)[i]);
  for (int i = 1; i <= faces->Size(); ++i)
    if (i % 5 == 2 || i == 36) {
      MoxSobFace* face = (*faces)[i];
      grid->mesh.DeleteFace(face);
    }
  grid->mesh.Update();
  grid->mesh.GetFaces(faces);
  EXPECT_EQ(std::vector<MoxSobFace*>(faces->begin(), faces->end()), expected);
  EXPECT_EQ(faces->Locate(expected.back(), 1), static_cast<int>(expected.size()));
  EXPECT_EQ(grid->Integrity(), "");

  // A second round deletes only late faces: earlier ones keep their places.
  MoxSobFace* last = (*faces)[faces->Size()];
  grid->mesh.DeleteFace(last);
  grid->mesh.Update();
  expected.pop_back();
  grid->mesh.GetFaces(faces);
  EXPECT_EQ(std::vector<MoxSobFace*>(faces->begin(), faces->end()), expected);
  EXPECT_EQ(grid->Integrity(), "");
}

TEST(FreeBoundaryIndex, ValenceCountedWithoutOrderingMatchesTheOrderedList)
{
  // A bow tie: two quads sharing vertex 2 only (two fans there), beside a 2 x 2 grid's
  // corner, rim and centre vertices.
  auto bowTie = MakeBowTie();
  auto grid = MakeGrid(2, 2);
  struct Case
  {
    TestMesh* mesh;
    int vertex;
    int valence;
  };
  for (const Case& c : {Case{bowTie.get(), 2, 4}, Case{bowTie.get(), 0, 2}, Case{grid.get(), 0, 2},
                        Case{grid.get(), 1, 3}, Case{grid.get(), 4, 4}}) {
    // Asked first while the fan order is still to be made, then from the ordered list.
    const MoxSobVertex* vertex = c.mesh->vertices[static_cast<size_t>(c.vertex)];
    EXPECT_EQ(vertex->GetValence(), c.valence) << c.vertex;
    MoxListPtrMoxSobEdge* edges = nullptr;
    EXPECT_EQ(vertex->GetEdges(edges), c.valence) << c.vertex;
    EXPECT_EQ(vertex->GetValence(), c.valence) << c.vertex;
  }
}

TEST(MoxListPtr, KeepFromDropsOnlyFromThePositionOn)
{
  std::vector<int> values(40);
  MoxListPtr<int> list;
  for (int& value : values) {
    value = static_cast<int>(&value - values.data());
    list.Append(&value);
  }
  ASSERT_EQ(list.Locate(&values[30], 1), 31);  // the index is built
  std::vector<int> positions;
  // Odd values go from position 11 on; the even ones before it stay with the odd ones.
  list.KeepFrom(11, [&](int* iValue, int iPosition) {
    if (*iValue % 2 != 0)
      return false;
    positions.push_back(iPosition);
    return true;
  });
  ASSERT_EQ(list.Size(), 10 + 15);
  EXPECT_EQ(list[10], &values[9]);
  EXPECT_EQ(list[11], &values[10]);
  EXPECT_EQ(list[25], &values[38]);
  EXPECT_EQ(positions.front(), 11);
  EXPECT_EQ(positions.back(), 25);
  EXPECT_EQ(list.Locate(&values[30], 1), 21);
  EXPECT_EQ(list.Locate(&values[31], 1), 0);
  EXPECT_EQ(list.Locate(&values[9], 1), 10);

  list.KeepFrom(26, [](int*, int) { return false; });  // beyond the end: nothing changes
  EXPECT_EQ(list.Size(), 25);
}
