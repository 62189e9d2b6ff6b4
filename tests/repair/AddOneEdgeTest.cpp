// Splitting the longest edge of a hole: the face on it rebuilt as two faces, the start edge moved.
#include <gtest/gtest.h>

#include <algorithm>

#include "RepairFakes.h"
#include "RepairMeshes.h"

namespace
{
MoxListPtrMoxSobEdge TraceFrom(RepairOperator& iOp, MoxSobEdge* iEdge)
{
  MoxListPtrMoxSobEdge loop;
  MoxListPtrMoxSobVertex vertices;
  EXPECT_EQ(iOp.TraceBoundaryChain(iEdge, loop, vertices), MoxSobDiagOk);
  return loop;
}

// The loop's entries moved so that entry iFirst comes first.
MoxListPtrMoxSobEdge Rotated(const MoxListPtrMoxSobEdge& iLoop, int iFirst)
{
  MoxListPtrMoxSobEdge rotated;
  for (int i = 0; i < iLoop.Size(); ++i)
    rotated.Append(iLoop[(iFirst - 1 + i) % iLoop.Size() + 1]);
  return rotated;
}

bool Joined(const MoxSobVertex* iA, const MoxSobVertex* iB)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iA->GetEdges(edges);
  for (MoxSobEdge* edge : *edges)
    if (edge->GetOtherVertex(iA) == iB)
      return true;
  return false;
}

std::vector<int> CornerCounts(const MoxSobVertex* iVertex)
{
  MoxListPtrMoxSobFace faces;
  iVertex->GetFaces(faces);
  std::vector<int> counts;
  for (MoxSobFace* face : faces)
    counts.push_back(face->GetNbEdges());
  std::sort(counts.begin(), counts.end());
  return counts;
}
}  // namespace

struct SplitCase
{
  const char* name;
  LongEdgeFace cell;
  std::vector<int> facesAtMidpoint;  // corner counts of the faces on the new vertex
};

class AddOneEdgeSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(AddOneEdgeSplit, RebuildsTheFaceOnTheLongestEdge)
{
  auto ring = MakePentagonRing(GetParam().cell);
  RepairOperator op(*ring);
  MoxSobVertex* p0 = ring->vertices[0];
  MoxSobVertex* p1 = ring->vertices[1];
  MoxSobVertex* q1 = ring->vertices[6];
  MoxSobEdge* longest = ring->FindEdge(p0, p1);
  MoxListPtrMoxSobEdge loop = TraceFrom(op, longest);
  ASSERT_EQ(loop.Size(), 5);
  const int faces = ring->NbFaces();
  const int vertices = ring->mesh.GetNbVertices();

  MoxSobEdge* start = longest;
  ASSERT_EQ(op.AddOneEdge(loop, start), 0);
  EXPECT_EQ(start, loop[2]);
  EXPECT_EQ(ring->Integrity(), "");
  EXPECT_EQ(ring->NbFaces(), faces + 1);
  EXPECT_EQ(ring->mesh.GetNbVertices(), vertices + 1);

  MoxListPtrMoxSobVertex* all = nullptr;
  ring->mesh.GetVertices(all);
  MoxSobVertex* middle = (*all)[all->Size()];
  const double* a = p0->GetCoords();
  const double* b = p1->GetCoords();
  for (int k = 0; k < 3; ++k)
    EXPECT_DOUBLE_EQ(middle->GetCoords()[k], (a[k] + b[k]) * 0.5);
  EXPECT_EQ(CornerCounts(middle), GetParam().facesAtMidpoint);
  // The diagonal runs from the midpoint to the corner before the split edge in its face.
  EXPECT_TRUE(Joined(middle, q1));
  EXPECT_FALSE(longest->IsAlive());
  EXPECT_EQ(TraceFrom(op, start).Size(), 6);
}

INSTANTIATE_TEST_SUITE_P(
  Faces, AddOneEdgeSplit,
  ::testing::Values(SplitCase{"Quad", LongEdgeFace::Quad, {3, 4}},
                    SplitCase{"Triangle", LongEdgeFace::Triangle, {3, 3}}),
  [](const ::testing::TestParamInfo<SplitCase>& iInfo) { return iInfo.param.name; });

TEST(AddOneEdge, FailsOnAPentagonAfterMakingTheMidpointAndItsEdges)
{
  auto ring = MakePentagonRing(LongEdgeFace::Pentagon);
  RepairOperator op(*ring);
  MoxListPtrMoxSobEdge loop = TraceFrom(op, ring->FindEdge(ring->vertices[0], ring->vertices[1]));
  const int faces = ring->NbFaces();
  const int edges = ring->mesh.GetNbEdges();
  const int vertices = ring->mesh.GetNbVertices();
  MoxSobEdge* start = loop[1];
  EXPECT_EQ(op.AddOneEdge(loop, start), 1);
  EXPECT_EQ(start, loop[2]);  // moved before the face was judged
  EXPECT_EQ(ring->NbFaces(), faces);
  EXPECT_EQ(ring->mesh.GetNbVertices(), vertices + 1);
  EXPECT_EQ(ring->mesh.GetNbEdges(), edges + 3);
  ring->mesh.Update();
  EXPECT_EQ(ring->Integrity(), "");
  EXPECT_EQ(TraceFrom(op, start).Size(), 5);
}

TEST(AddOneEdge, MovesTheStartEdgeOnlyWhenItIsSplit)
{
  // Loop entry 1 is the longest edge; each case rotates the loop and picks a start edge.
  struct Case
  {
    int firstEntry;      // entry of the traced loop that comes first after rotation
    int startEntry;      // entry of the rotated loop handed in as start edge
    int expectedEntry;   // entry of the rotated loop the start edge ends on
  };
  const Case cases[] = {
    {2, 5, 1},  // split edge last in the loop: start wraps to the first entry
    {4, 3, 4},  // split edge at entry 3: start moves to entry 4
    {1, 3, 3},  // another edge: unchanged
  };
  for (const Case& c : cases) {
    auto ring = MakePentagonRing(LongEdgeFace::Quad);
    RepairOperator op(*ring);
    MoxListPtrMoxSobEdge traced = TraceFrom(op, ring->FindEdge(ring->vertices[0], ring->vertices[1]));
    MoxListPtrMoxSobEdge loop = Rotated(traced, c.firstEntry);
    MoxSobEdge* start = loop[c.startEntry];
    ASSERT_EQ(op.AddOneEdge(loop, start), 0);
    EXPECT_EQ(start, loop[c.expectedEntry]) << "first entry " << c.firstEntry;
  }
}

TEST(AddOneEdge, SplitsTheFirstOfEquallyLongEdges)
{
  for (int first = 1; first <= 4; ++first) {
    auto grid = MakeGrid(3, 3);
    Delete(*grid, {GridFace(*grid, 3, 1, 1)});
    RepairOperator op(*grid);
    MoxListPtrMoxSobEdge traced = TraceFrom(op, grid->FindEdge(grid->vertices[5], grid->vertices[6]));
    ASSERT_EQ(traced.Size(), 4);
    MoxListPtrMoxSobEdge loop = Rotated(traced, first);
    MoxSobEdge* chosen = loop[1];
    MoxSobEdge* start = loop[4];
    ASSERT_EQ(op.AddOneEdge(loop, start), 0);
    EXPECT_FALSE(chosen->IsAlive()) << "first entry " << first;
    EXPECT_EQ(grid->Integrity(), "");
  }
}

TEST(AddOneEdge, FailsWithoutAnEdgeToSplit)
{
  auto grid = MakeGrid(1, 1);
  RepairOperator op(*grid);
  MoxListPtrMoxSobEdge empty;
  MoxSobEdge* start = nullptr;
  EXPECT_EQ(op.AddOneEdge(empty, start), 1);
  MoxListPtrMoxSobEdge nulls;
  nulls.Append(static_cast<MoxSobEdge*>(nullptr));
  EXPECT_EQ(op.AddOneEdge(nulls, start), 1);
  EXPECT_EQ(grid->NbFaces(), 1);
}
