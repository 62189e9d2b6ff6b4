// Mesh invariants under the operations the operator uses: face creation and its refusals,
// orientation, deletion with tombstones, Update() compaction, and the vertex fan order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MeshFixtures.h"
#include "MoxSobMeshFromArrays.h"

namespace
{
// Edge list of a face given by corner indices, made through the fixture's edge map.
MoxListPtrMoxSobEdge EdgesOf(TestMesh& ioMesh, const std::vector<int>& iCorners)
{
  MoxListPtrMoxSobEdge edges;
  for (size_t i = 0; i < iCorners.size(); ++i)
    edges.Append(ioMesh.EdgeBetween(ioMesh.vertices[static_cast<size_t>(iCorners[i])],
                                    ioMesh.vertices[static_cast<size_t>(iCorners[(i + 1) % iCorners.size()])]));
  return edges;
}

MoxSobFace* Create(TestMesh& ioMesh, MoxListPtrMoxSobEdge& iEdges)
{
  MoxSobFace* face = nullptr;
  ioMesh.topo->CreateFace(iEdges, face);
  return face;
}
}  // namespace

TEST(MoxSobMesh, GridCountsAndBoundary)
{
  auto grid = MakeGrid(3, 2);
  EXPECT_EQ(grid->Integrity(), "");
  EXPECT_EQ(grid->mesh.GetNbFaces(), 6);
  EXPECT_EQ(grid->mesh.GetNbEdges(), 17);
  EXPECT_EQ(grid->mesh.GetNbVertices(), 12);
  EXPECT_EQ(grid->mesh.GetNbFreeBoundaryEdges(), 10);
  EXPECT_EQ(grid->mesh.IsClosed(), 0);
  EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
  EXPECT_EQ(MakeCube()->mesh.IsClosed(), 1);
  EXPECT_EQ(MakeCube()->Integrity(), "");
}

TEST(MoxSobMesh, FaceNumberingFollowsTheFirstEdge)
{
  // With no neighbour, the face runs its first edge in that edge's own orientation.
  TestMesh mesh;
  for (int k = 0; k < 4; ++k)
    mesh.AddVertex(k & 1, k >> 1, 0);
  MoxSobEdge* e01 = mesh.EdgeBetween(mesh.vertices[1], mesh.vertices[0]);  // runs 1 -> 0
  MoxListPtrMoxSobEdge edges;
  edges.Append(e01);
  edges.Append(mesh.EdgeBetween(mesh.vertices[0], mesh.vertices[2]));
  edges.Append(mesh.EdgeBetween(mesh.vertices[2], mesh.vertices[3]));
  edges.Append(mesh.EdgeBetween(mesh.vertices[3], mesh.vertices[1]));
  MoxSobFace* face = Create(mesh, edges);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetEdge(1), e01);
  EXPECT_EQ(CornerIds(face), (std::vector<int>{1, 0, 2, 3}));
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(face->GetEdge(i)->GetStartVertex(face), face->GetVertex(i));
    EXPECT_EQ(face->GetEdge(i)->GetEndVertex(face), face->GetVertex(i % 4 + 1));
  }
  EXPECT_EQ(mesh.Integrity(), "");

  // Given against its first edge, the face comes out reversed, the first edge still first.
  TestMesh other;
  for (int k = 0; k < 3; ++k)
    other.AddVertex(k, k * k, 0);
  MoxSobEdge* e10 = other.EdgeBetween(other.vertices[1], other.vertices[0]);  // runs 1 -> 0
  MoxListPtrMoxSobEdge cycle;
  cycle.Append(e10);
  cycle.Append(other.EdgeBetween(other.vertices[1], other.vertices[2]));  // 0-1 then 1-2: 0 -> 1 -> 2
  cycle.Append(other.EdgeBetween(other.vertices[2], other.vertices[0]));
  MoxSobFace* triangle = Create(other, cycle);
  ASSERT_NE(triangle, nullptr);
  EXPECT_EQ(triangle->GetEdge(1), e10);
  EXPECT_EQ(CornerIds(triangle), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(other.Integrity(), "");
}

TEST(MoxSobMesh, NewFaceRunsSharedEdgesAgainstItsNeighbours)
{
  // The second quad is given clockwise; it must come out counter-clockwise like the first.
  TestMesh mesh;
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= 2; ++i)
      mesh.AddVertex(i, j, 0);
  MoxSobFace* left = mesh.AddFace({0, 1, 4, 3});
  MoxSobFace* right = mesh.AddFace({1, 4, 5, 2});
  ASSERT_NE(right, nullptr);
  MoxSobEdge* shared = mesh.FindEdge(mesh.vertices[1], mesh.vertices[4]);
  EXPECT_NE(shared->GetStartVertex(left), shared->GetStartVertex(right));
  EXPECT_GT(NormalFace(right).z, 0.99);
  EXPECT_EQ(shared->GetSharpness(), 0);
  EXPECT_EQ(mesh.Integrity(), "");
}

TEST(MoxSobMesh, CreateFaceRefusesBadInput)
{
  auto grid = MakeGrid(2, 1);  // vertices 0..5, faces {0,1,4,3} and {1,2,5,4}
  TestMesh& mesh = *grid;
  MoxSobVertex* extra = mesh.AddVertex(5, 5, 0);
  (void)extra;  // index 6
  MoxSobVertex* far = mesh.AddVertex(6, 5, 0);  // index 7
  (void)far;

  struct Case
  {
    const char* what;
    MoxListPtrMoxSobEdge edges;
  };
  std::vector<Case> cases;
  {
    MoxListPtrMoxSobEdge two;
    two.Append(mesh.EdgeBetween(mesh.vertices[6], mesh.vertices[7]));
    two.Append(mesh.EdgeBetween(mesh.vertices[7], mesh.vertices[6]));
    cases.push_back({"fewer than three edges", two});
  }
  {
    MoxListPtrMoxSobEdge withNull = EdgesOf(mesh, {6, 7, 2});
    withNull.Set(2, nullptr);
    cases.push_back({"a null edge", withNull});
  }
  {
    // The interior edge 1-4 already has two faces.
    cases.push_back({"an edge with two faces", EdgesOf(mesh, {1, 4, 6})});
  }
  {
    MoxListPtrMoxSobEdge open = EdgesOf(mesh, {6, 7, 2});
    open.Set(3, mesh.EdgeBetween(mesh.vertices[0], mesh.vertices[3]));
    cases.push_back({"edges that do not close a cycle", open});
  }
  {
    MoxListPtrMoxSobEdge repeated = EdgesOf(mesh, {6, 7, 2});
    repeated.Append(repeated[1]);
    cases.push_back({"a repeated edge", repeated});
  }
  {
    // 6-7-2-6-3-0: six distinct edges, but vertex 6 comes twice.
    cases.push_back({"a repeated vertex", EdgesOf(mesh, {6, 7, 2, 6, 3, 0})});
  }
  {
    // Boundary edges 0-1 (runs 0->1) and 4-3 (runs 4->3): a face 0-1-6-3-4-7 runs the first
    // along its neighbour's direction and the second against it, whichever way it turns.
    cases.push_back({"neighbours demanding opposite orientations", EdgesOf(mesh, {0, 1, 6, 3, 4, 7})});
  }

  const int facesBefore = mesh.mesh.GetNbFaces();
  const int freeBefore = mesh.mesh.GetNbFreeBoundaryEdges();
  for (Case& c : cases) {
    EXPECT_EQ(Create(mesh, c.edges), nullptr) << c.what;
    EXPECT_EQ(mesh.mesh.GetNbFaces(), facesBefore) << c.what;
    EXPECT_EQ(mesh.mesh.GetNbFreeBoundaryEdges(), freeBefore) << c.what;
  }
  EXPECT_EQ(mesh.Integrity(), "");

  // A dead edge (dropped by Update after its face went) is refused too.
  MoxSobFace* doomed = mesh.AddFace({6, 7, 2});
  MoxSobEdge* e67 = mesh.FindEdge(mesh.vertices[6], mesh.vertices[7]);
  ASSERT_NE(e67, nullptr);
  mesh.mesh.DeleteFace(doomed);
  mesh.mesh.Update();
  EXPECT_FALSE(e67->IsAlive());
  MoxListPtrMoxSobEdge withDead = EdgesOf(mesh, {6, 7, 2});
  withDead.Set(1, e67);
  EXPECT_EQ(Create(mesh, withDead), nullptr);
}

TEST(MoxSobMesh, ElementCreationRefusesBadValues)
{
  TestMesh mesh;
  MoxSobVertex* vertex = nullptr;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_NE(mesh.topo->CreateVertex(nan, 0, 0, vertex), 0);
  EXPECT_EQ(vertex, nullptr);
  mesh.topo->CreateVertex(0, inf, 0, vertex);
  EXPECT_EQ(vertex, nullptr);
  mesh.topo->CreateVertex(nullptr, vertex);
  EXPECT_EQ(vertex, nullptr);
  MoxSobVertex* a = mesh.AddVertex(0, 0, 0);
  MoxSobEdge* edge = nullptr;
  mesh.topo->CreateEdge(a, a, edge);
  EXPECT_EQ(edge, nullptr);
  mesh.topo->CreateEdge(a, nullptr, edge);
  EXPECT_EQ(edge, nullptr);
}

// Two vertices are joined by one edge at most: a second edge between them, in either direction,
// is refused whether the first bounds faces, bounds none yet, or was left faceless by a
// deletion; FindEdge gives the existing one. Once Update() has dropped a faceless edge, the pair
// may be joined again.
TEST(MoxSobMesh, CreateEdgeRefusesASecondEdgeBetweenJoinedVertices)
{
  auto grid = MakeGrid(2, 1);  // faces {0,1,4,3}, {1,2,5,4}
  TestMesh& mesh = *grid;
  MoxSobVertex* const* v = mesh.vertices.data();
  struct Case
  {
    int a, b;
  };
  for (const Case& pair : {Case{0, 1}, Case{1, 0}, Case{1, 4}, Case{4, 1}, Case{5, 2}}) {
    MoxSobEdge* existing = mesh.FindEdge(v[pair.a], v[pair.b]);
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(mesh.mesh.FindEdge(v[pair.a], v[pair.b]), existing);
    MoxSobEdge* edge = reinterpret_cast<MoxSobEdge*>(1);
    EXPECT_NE(mesh.topo->CreateEdge(v[pair.a], v[pair.b], edge), 0);
    EXPECT_EQ(edge, nullptr) << pair.a << "-" << pair.b;
  }
  EXPECT_EQ(mesh.mesh.FindEdge(v[0], v[2]), nullptr);
  EXPECT_EQ(mesh.mesh.FindEdge(v[0], v[0]), nullptr);
  EXPECT_EQ(mesh.mesh.FindEdge(v[0], nullptr), nullptr);

  // A faceless diagonal, in both directions.
  MoxSobEdge* diagonal = nullptr;
  mesh.topo->CreateEdge(v[0], v[4], diagonal);
  ASSERT_NE(diagonal, nullptr);
  EXPECT_EQ(mesh.mesh.FindEdge(v[4], v[0]), diagonal);
  MoxSobEdge* again = nullptr;
  mesh.topo->CreateEdge(v[4], v[0], again);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(mesh.Integrity(), "");

  // An edge left faceless by a deletion is still there until Update() drops it.
  MoxSobFace* second = mesh.mesh.FindEdge(v[1], v[2])->GetFirstFace();
  MoxSobEdge* outer = mesh.FindEdge(v[2], v[5]);
  mesh.mesh.DeleteFace(second);
  EXPECT_EQ(mesh.mesh.FindEdge(v[5], v[2]), outer);
  mesh.topo->CreateEdge(v[5], v[2], again);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(mesh.Integrity(), "");
  mesh.mesh.Update();
  EXPECT_FALSE(outer->IsAlive());
  EXPECT_EQ(mesh.mesh.FindEdge(v[0], v[4]), nullptr);
  mesh.topo->CreateEdge(v[4], v[0], again);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(mesh.Integrity(), "");
}

// A face of many corners: FindEdge looks at the two edges at one end only.
TEST(MoxSobMesh, FindEdgeOnAFaceOfManyCorners)
{
  TestMesh mesh;
  const int n = 40;
  std::vector<int> corners;
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * MoxPI * i / n;
    mesh.AddVertex(std::cos(angle), std::sin(angle), 0.0);
    corners.push_back(i);
  }
  mesh.AddFace(corners);
  for (int i = 0; i < n; ++i) {
    EXPECT_NE(mesh.mesh.FindEdge(mesh.vertices[i], mesh.vertices[(i + 1) % n]), nullptr);
    EXPECT_EQ(mesh.mesh.FindEdge(mesh.vertices[i], mesh.vertices[(i + 2) % n]), nullptr);
  }
}

// A face of many corners answers positions from its mesh's table and its edge list's index:
// the same answers as a scan, also once the face is deleted.
TEST(MoxSobMesh, PositionsOnAFaceOfManyCorners)
{
  TestMesh mesh;
  const int n = 3 * kMoxSobManyCorners;
  std::vector<int> corners;
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * MoxPI * i / n;
    mesh.AddVertex(std::cos(angle), std::sin(angle), 0.0);
    corners.push_back(i);
  }
  MoxSobFace* face = mesh.AddFace(corners);
  MoxSobVertex* outside = mesh.AddVertex(5.0, 5.0, 0.0);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(face->GetVertexPosition(face->GetVertex(i)), i);
      EXPECT_EQ(face->GetEdgePosition(face->GetEdge(i)), i);
      EXPECT_EQ(face->GetNextEdge(face->GetEdge(i)), face->GetEdge(i == n ? 1 : i + 1));
      EXPECT_EQ(face->GetPreviousEdge(face->GetEdge(i)), face->GetEdge(i == 1 ? n : i - 1));
    }
    EXPECT_EQ(face->GetVertexPosition(outside), 0);
    MoxSobFace* doomed = face;
    mesh.mesh.DeleteFace(doomed);  // the second pass reads the deleted face
  }
}

TEST(MoxSobMesh, DeletionFreesEdgesInTheRemainingFaceDirection)
{
  auto strip = MakeStrip(2);  // faces {0,1,4,3}, {1,2,5,4}
  TestMesh& mesh = *strip;
  MoxListPtrMoxSobFace* faces = nullptr;
  mesh.mesh.GetFaces(faces);
  MoxSobFace* left = (*faces)[1];
  MoxSobFace* right = (*faces)[2];
  MoxSobEdge* shared = mesh.FindEdge(mesh.vertices[1], mesh.vertices[4]);
  ASSERT_EQ(shared->GetFirstFace(), left);
  ASSERT_EQ(shared->GetSecondFace(), right);

  MoxSobFace* handle = left;
  EXPECT_EQ(mesh.mesh.DeleteFace(handle), 0);
  EXPECT_EQ(handle, nullptr);
  EXPECT_FALSE(left->IsAlive());
  EXPECT_EQ(mesh.mesh.GetNbFaces(), 1);
  EXPECT_EQ(faces->Size(), 2);
  EXPECT_EQ((*faces)[1], nullptr);  // tombstone until Update()
  // The second face moved up and the shared edge took its direction.
  EXPECT_EQ(shared->GetFirstFace(), right);
  EXPECT_EQ(shared->GetSecondFace(), nullptr);
  EXPECT_EQ(shared->GetSharpness(), MoxSobFreeBoundarySharpness);
  EXPECT_EQ(shared->GetStartVertex(nullptr), shared->GetStartVertex(right));
  EXPECT_EQ(mesh.Integrity(), "");
  EXPECT_EQ(mesh.mesh.GetNbFreeBoundaryEdges(), 4);

  // Deleting a dead face again is harmless; the edges of the deleted face stay until Update().
  MoxSobFace* stale = left;
  EXPECT_EQ(mesh.mesh.DeleteFace(stale), 0);
  EXPECT_EQ(mesh.mesh.GetNbEdges(), 7);
  EXPECT_EQ(mesh.mesh.GetNbVertices(), 6);
  mesh.mesh.Update();
  EXPECT_EQ(faces->Size(), 1);
  EXPECT_EQ((*faces)[1], right);
  EXPECT_EQ(mesh.mesh.GetNbEdges(), 4);
  EXPECT_EQ(mesh.mesh.GetNbVertices(), 4);
  EXPECT_FALSE(mesh.vertices[0]->IsAlive());
  EXPECT_TRUE(mesh.vertices[1]->IsAlive());
  EXPECT_EQ(mesh.Integrity(), "");
}

TEST(MoxSobMesh, UpdateKeepsCreationOrder)
{
  auto grid = MakeGrid(3, 1);
  TestMesh& mesh = *grid;
  MoxListPtrMoxSobFace* faces = nullptr;
  mesh.mesh.GetFaces(faces);
  MoxSobFace* second = (*faces)[2];
  MoxSobFace* first = (*faces)[1];
  MoxSobFace* third = (*faces)[3];
  MoxSobFace* handle = second;
  mesh.mesh.DeleteFace(handle);
  mesh.mesh.Update();
  ASSERT_EQ(faces->Size(), 2);
  EXPECT_EQ((*faces)[1], first);
  EXPECT_EQ((*faces)[2], third);
  MoxListPtrMoxSobEdge* edges = nullptr;
  mesh.mesh.GetEdges(edges);
  for (int i = 2; i <= edges->Size(); ++i)
    EXPECT_LT((*edges)[i - 1]->GetId(), (*edges)[i]->GetId());
  // A new face reuses no memory: ids keep growing, old pointers stay dead.
  MoxSobFace* again = mesh.AddFace({1, 2, 6, 5});
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, second);
  EXPECT_FALSE(second->IsAlive());
  EXPECT_EQ((*faces)[3], again);
  EXPECT_EQ(mesh.Integrity(), "");
}

TEST(MoxSobMesh, VertexBlockBoxesHoldTheirBlocksVertices)
{
  // 150 vertices: three blocks (64, 64, 22). Each box is its block's, dropped vertices included;
  // a refused vertex opens no block.
  auto grid = MakeGrid(14, 9);
  TestMesh& mesh = *grid;
  MoxSobVertex* refused = nullptr;
  const double nan = std::nan("");
  EXPECT_NE(mesh.topo->CreateVertex(nan, 0.0, 0.0, refused), MoxSobDiagOk);
  auto expectTight = [&mesh](int iNbMade) {
    ASSERT_EQ(mesh.mesh.GetNbMadeVertices(), iNbMade);
    for (int block = 0; block * kMoxSobVertexBlock < iNbMade; ++block) {
      const MoxSobVertexBlockBox& box = mesh.mesh.GetVertexBlockBox(block);
      double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
      for (int id = block * kMoxSobVertexBlock; id < std::min(iNbMade, (block + 1) * kMoxSobVertexBlock); ++id)
        for (int k = 0; k < 3; ++k) {
          low[k] = std::min(low[k], mesh.mesh.GetMadeVertex(id)->GetCoords()[k]);
          high[k] = std::max(high[k], mesh.mesh.GetMadeVertex(id)->GetCoords()[k]);
        }
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(box.low[k], MoxSobFloatBelow(low[k])) << "block " << block;
        EXPECT_EQ(box.high[k], MoxSobFloatAbove(high[k])) << "block " << block;
      }
    }
    EXPECT_EQ(mesh.Integrity(), "");
  };
  expectTight(150);
  // The corner face goes and its outer corner is dropped: the boxes keep it.
  MoxListPtrMoxSobFace* faces = nullptr;
  mesh.mesh.GetFaces(faces);
  MoxSobFace* corner = (*faces)[1];
  mesh.mesh.DeleteFace(corner);
  mesh.mesh.Update();
  EXPECT_FALSE(mesh.vertices[0]->IsAlive());
  expectTight(150);
  // Vertices made later grow the last block's box, then open a fourth block; coordinates that
  // no float holds are rounded outwards.
  mesh.AddVertex(-5.1, 40.1, 1e300);
  expectTight(151);
  for (int i = 0; i < 42; ++i)
    mesh.AddVertex(100.0 + i, -3.0, -1.0 * i);
  expectTight(193);
  EXPECT_LT(static_cast<double>(mesh.mesh.GetVertexBlockBox(2).low[0]), -5.1);
  EXPECT_GT(static_cast<double>(mesh.mesh.GetVertexBlockBox(2).high[1]), 40.1);
  EXPECT_EQ(mesh.mesh.GetVertexBlockBox(2).high[2], std::numeric_limits<float>::infinity());
  EXPECT_EQ(MoxSobFloatBelow(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(MoxSobFloatBelow(1e300), std::numeric_limits<float>::max());
}

TEST(MoxSobMesh, SharpnessIs999ExactlyOnFreeBoundaryEdges)
{
  auto strip = MakeStrip(2);
  MoxSobEdge* inner = strip->FindEdge(strip->vertices[1], strip->vertices[4]);
  MoxSobEdge* outer = strip->FindEdge(strip->vertices[0], strip->vertices[1]);
  inner->SetCrease(2.0);
  outer->SetCrease(3.0);
  EXPECT_EQ(inner->GetSharpness(), 2);
  EXPECT_EQ(outer->GetSharpness(), MoxSobFreeBoundarySharpness);
  EXPECT_DOUBLE_EQ(outer->GetCrease(), 3.0);
  inner->SetCrease(5000.0);
  EXPECT_LT(inner->GetSharpness(), MoxSobFreeBoundarySharpness);
}

// Fan order: each boundary fan ends with its outgoing then its incoming free-boundary edge.
TEST(MoxSobVertexFanOrder, BoundaryVertexOfAGrid)
{
  auto grid = MakeGrid(2, 2);
  MoxSobVertex* middleBottom = grid->vertices[1];  // (1, 0): valence 3
  MoxListPtrMoxSobEdge* edges = nullptr;
  ASSERT_EQ(middleBottom->GetEdges(edges), 3);
  EXPECT_EQ(middleBottom->GetValence(), 3);
  MoxSobEdge* outgoing = (*edges)[2];
  MoxSobEdge* incoming = (*edges)[3];
  EXPECT_EQ(outgoing, grid->FindEdge(grid->vertices[1], grid->vertices[2]));
  EXPECT_EQ(incoming, grid->FindEdge(grid->vertices[0], grid->vertices[1]));
  EXPECT_EQ(outgoing->GetStartVertex(nullptr), middleBottom);
  EXPECT_EQ(incoming->GetEndVertex(nullptr), middleBottom);
  EXPECT_EQ((*edges)[1], grid->FindEdge(grid->vertices[1], grid->vertices[4]));

  // The corner (0, 0) has valence 2: outgoing, then incoming.
  MoxSobVertex* corner = grid->vertices[0];
  ASSERT_EQ(corner->GetEdges(edges), 2);
  EXPECT_EQ((*edges)[1]->GetStartVertex(nullptr), corner);
  EXPECT_EQ((*edges)[2]->GetEndVertex(nullptr), corner);
}

TEST(MoxSobVertexFanOrder, InteriorVertexIsOneCycle)
{
  auto grid = MakeGrid(2, 2);
  MoxSobVertex* centre = grid->vertices[4];
  MoxListPtrMoxSobEdge* edges = nullptr;
  ASSERT_EQ(centre->GetEdges(edges), 4);
  for (int i = 1; i <= 4; ++i) {
    const MoxSobEdge* a = (*edges)[i];
    const MoxSobEdge* b = (*edges)[i % 4 + 1];
    const bool share = a->GetFirstFace() == b->GetFirstFace() || a->GetFirstFace() == b->GetSecondFace() ||
                       a->GetSecondFace() == b->GetFirstFace() || a->GetSecondFace() == b->GetSecondFace();
    EXPECT_TRUE(share) << "edges " << i << " and " << i % 4 + 1;
  }
}

TEST(MoxSobVertexFanOrder, PinchedVertexKeepsItsFansApart)
{
  // Two triangles touching at vertex 0 only: two fans, each outgoing-then-incoming.
  TestMesh mesh;
  mesh.AddVertex(0, 0, 0);
  mesh.AddVertex(1, 0, 0);
  mesh.AddVertex(1, 1, 0);
  mesh.AddVertex(-1, 0, 0);
  mesh.AddVertex(-1, -1, 0);
  mesh.AddFace({0, 1, 2});
  mesh.AddFace({0, 3, 4});
  EXPECT_EQ(mesh.Integrity(), "");
  MoxListPtrMoxSobEdge* edges = nullptr;
  ASSERT_EQ(mesh.vertices[0]->GetEdges(edges), 4);
  for (int fan = 0; fan < 2; ++fan) {
    const MoxSobEdge* out = (*edges)[2 * fan + 1];
    const MoxSobEdge* in = (*edges)[2 * fan + 2];
    EXPECT_EQ(out->GetStartVertex(nullptr), mesh.vertices[0]);
    EXPECT_EQ(in->GetEndVertex(nullptr), mesh.vertices[0]);
    EXPECT_EQ(out->GetFirstFace(), in->GetFirstFace());
  }
  EXPECT_EQ(CountBoundaryLoops(mesh.mesh), 2);
}

TEST(MoxSobVertexFanOrder, OrderFollowsDeletionsBeforeUpdate)
{
  auto grid = MakeGrid(2, 2);
  MoxSobVertex* centre = grid->vertices[4];
  MoxListPtrMoxSobFace* faces = nullptr;
  grid->mesh.GetFaces(faces);
  MoxSobFace* handle = (*faces)[1];  // the face at (0,0)-(1,1)
  grid->mesh.DeleteFace(handle);
  // The centre is now a boundary vertex of one fan of three faces.
  MoxListPtrMoxSobEdge* edges = nullptr;
  ASSERT_EQ(centre->GetEdges(edges), 4);
  EXPECT_EQ((*edges)[3]->GetStartVertex(nullptr), centre);
  EXPECT_EQ((*edges)[3]->GetSharpness(), MoxSobFreeBoundarySharpness);
  EXPECT_EQ((*edges)[4]->GetEndVertex(nullptr), centre);
  EXPECT_EQ((*edges)[4]->GetSharpness(), MoxSobFreeBoundarySharpness);
  EXPECT_EQ(grid->Integrity(), "");
  EXPECT_EQ(CountBoundaryLoops(grid->mesh), 1);
}

namespace
{
// The live vertices where two faces share both their edges there, found by reading every
// vertex's faces pairwise, by creation number.
std::vector<MoxSobVertex*> ScannedTwoFaceFans(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobVertex* vertices = nullptr;
  iMesh.GetVertices(vertices);
  std::vector<MoxSobVertex*> found;
  for (MoxSobVertex* vertex : *vertices) {
    MoxListPtrMoxSobFace* faces = nullptr;
    const int n = vertex->GetFaces(faces);
    auto edgesAt = [&](const MoxSobFace* iFace) {
      const int p = iFace->GetVertexPosition(vertex);
      return std::make_pair(iFace->GetEdge(p), iFace->GetEdge(p == 1 ? iFace->GetNbEdges() : p - 1));
    };
    bool closes = false;
    for (int i = 1; i <= n && !closes; ++i)
      for (int j = i + 1; j <= n && !closes; ++j) {
        const auto a = edgesAt((*faces)[i]);
        const auto b = edgesAt((*faces)[j]);
        closes = (a.first == b.first && a.second == b.second) || (a.first == b.second && a.second == b.first);
      }
    if (closes)
      found.push_back(vertex);
  }
  return found;
}
}  // namespace

// The mesh's list of vertices where two faces close a fan of their own follows faces made in
// either direction, on a pinched vertex, deleted, made again, and meshes built from arrays.
TEST(MoxSobMesh, TwoFaceFanVerticesAgreeWithAScan)
{
  // A = (a, v, b, c) and B over a-v and v-b; a triangle at v alone makes v pinched.
  TestMesh mesh;
  const double corners[][3] = {{1, 0, 0}, {0.5, 0.25, 0}, {0, 1, 0}, {1, 1, 0}, {-1, -1, 0},
                               {0.5, -1, 0}, {0, -1, 0}};
  for (const auto& c : corners)
    mesh.AddVertex(c[0], c[1], c[2]);
  auto check = [&](const char* iWhen) {
    EXPECT_EQ(mesh.mesh.GetTwoFaceFanVertices(), ScannedTwoFaceFans(mesh.mesh)) << iWhen;
    EXPECT_EQ(mesh.Integrity(), "") << iWhen;
  };
  MoxSobFace* a = mesh.AddFace({0, 1, 2, 3});
  check("one face");
  MoxSobFace* b = mesh.AddFace({2, 1, 0, 4});
  check("the pair");
  mesh.AddFace({1, 5, 6});
  check("a triangle at the middle vertex");
  mesh.mesh.DeleteFace(b);
  check("the second face deleted");
  // Given in the first face's own direction, the face is turned against it. (The fixture keeps
  // its edges by their ends, so faces are made again before Update() drops their edges.)
  b = mesh.AddFace({0, 1, 2, 4});
  check("the second face made again, turned");
  mesh.mesh.Update();
  check("after Update");
  mesh.mesh.DeleteFace(a);
  check("the first face deleted");
  mesh.AddFace({3, 2, 1, 0});
  check("the first face made again, given turned");
  mesh.mesh.Update();
  check("after a second Update");
  mesh.AddVertex(3, 0, 0);  // made now: Update() drops a vertex without a face
  mesh.AddVertex(3, 1, 0);
  mesh.AddFace({3, 2, 8, 7});
  check("a face beside the pair");

  // A mesh built from arrays notes its pairs as it is made, wherever the middle vertex comes
  // among the second face's corners (the last rotation puts it at corner 0, where the note
  // wraps round the face).
  const double coords[] = {1, 0, 0, 0.5, 0.25, 0, 0, 1, 0, 1, 1, 0, -1, -1, 0, 2, 0, 0, 2, 1, 0};
  const int second[] = {2, 1, 0, 4};
  for (int turn = 0; turn < 4; ++turn) {
    const int sizes[] = {4, 4, 4};
    int cornersOf[] = {0, 1, 2, 3, 0, 0, 0, 0, 0, 3, 6, 5};
    for (int k = 0; k < 4; ++k)
      cornersOf[4 + k] = second[(k + turn) % 4];
    MoxSobMeshArrays arrays;
    arrays.coords = coords;
    arrays.nbVertices = 7;
    arrays.faceSizes = sizes;
    arrays.nbFaces = 3;
    arrays.faceCorners = cornersOf;
    std::unique_ptr<MoxSobMesh> built = MoxSobBuildMeshFromArrays(arrays, nullptr);
    ASSERT_TRUE(built) << turn;
    EXPECT_EQ(built->GetTwoFaceFanVertices(), ScannedTwoFaceFans(*built)) << turn;
    ASSERT_EQ(built->GetTwoFaceFanVertices().size(), 1u) << turn;
    EXPECT_EQ(built->GetTwoFaceFanVertices()[0]->GetId(), 1) << turn;
    std::string why;
    EXPECT_TRUE(built->CheckIntegrity(&why)) << turn << ": " << why;
  }
}
