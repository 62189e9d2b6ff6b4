// Boundary walks: loops come back in walking order from their start edge, the cyclic order of a
// vertex's edges is read with wrap-around at both ends, bad boundaries are refused with empty
// outputs, and a walk that closes on a vertex met after its start keeps only the closed part.
//
// Not reached here: an edge whose two ends are one vertex, an edge with a null end and a vertex
// without an edge list. The mesh refuses to make the first two and every vertex hands out its
// own list; edges and vertices are made only by the mesh and their accessors are not virtual,
// so no test double can stand in for them.
#include <gtest/gtest.h>

#include "BoundaryTestSupport.h"

namespace
{
struct Trace
{
  MoxSobDiag diag;
  std::vector<MoxSobEdge*> edges;
  std::vector<MoxSobVertex*> vertices;
};

Trace TraceFrom(MoxSobMesh& iMesh, MoxSobEdge* iStart)
{
  BoundedTracer op(&iMesh);
  MoxListPtrMoxSobEdge edges;
  MoxListPtrMoxSobVertex vertices;
  // Stale content must not survive the call.
  edges.Append(nullptr);
  vertices.Append(nullptr);
  const MoxSobDiag diag = op.TraceBoundaryChain(iStart, edges, vertices);
  return {diag, Entries(edges), Entries(vertices)};
}

std::vector<MoxSobVertex*> VerticesOf(const TestMesh& iMesh, const std::vector<int>& iIndices)
{
  std::vector<MoxSobVertex*> vertices;
  for (int index : iIndices)
    vertices.push_back(iMesh.vertices[static_cast<size_t>(index)]);
  return vertices;
}

MoxSobFace* FirstFace(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.GetFaces(faces);
  return (*faces)[1];
}
}  // namespace

TEST(TraceBoundaryChain, QuadLoopStartsAtAnyOfItsEdges)
{
  auto quad = MakeQuad();
  MoxSobFace* face = FirstFace(quad->mesh);
  for (int start = 1; start <= 4; ++start) {
    const Trace trace = TraceFrom(quad->mesh, face->GetEdge(start));
    ASSERT_EQ(trace.diag, MoxSobDiagOk) << "start " << start;
    ASSERT_EQ(trace.edges.size(), 4u);
    ASSERT_EQ(trace.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      const int k = (start - 1 + i) % 4 + 1;
      EXPECT_EQ(trace.edges[static_cast<size_t>(i)], face->GetEdge(k)) << "start " << start;
      EXPECT_EQ(trace.vertices[static_cast<size_t>(i)], face->GetVertex(k)) << "start " << start;
    }
  }
}

TEST(TraceBoundaryChain, NullStartEmptiesTheOutputs)
{
  auto quad = MakeQuad();
  const Trace trace = TraceFrom(quad->mesh, nullptr);
  EXPECT_EQ(trace.diag, MoxSobDiagNullElement);
  EXPECT_TRUE(trace.edges.empty());
  EXPECT_TRUE(trace.vertices.empty());
}

// The walk from edge 0-1 of a two-quad strip reads the edge list of vertex 1 (valence 3) or of
// the corner vertex 0 as each case rearranges it: 'i' the incoming free edge, 'o' the outgoing
// free edge, 'x' the interior edge 1-4, '0' a null entry.
TEST(TraceBoundaryChain, ReadsTheVertexEdgeOrderCyclically)
{
  struct Case
  {
    const char* what;
    int vertex;
    const char* order;
    MoxSobDiag diag;
  };
  const Case cases[] = {
    {"platform order: interior, outgoing, incoming", 1, "xoi", MoxSobDiagOk},
    {"incoming at position 1: the edge before it is the last", 1, "ixo", MoxSobDiagOk},
    {"incoming at position n: the edge after it is the first", 1, "oxi", MoxSobDiagOk},
    {"valence-2 corner, incoming first", 0, "io", MoxSobDiagOk},
    {"valence-2 corner, incoming last", 0, "oi", MoxSobDiagOk},
    {"interior edges on both sides", 1, "xix", MoxSobDiagBadBoundary},
    {"incoming edge missing from the list", 1, "xo", MoxSobDiagBadBoundary},
    {"null before the incoming edge: the edge after is not tried", 1, "x0i", MoxSobDiagNullElement},
    {"interior before, null after", 1, "0xi", MoxSobDiagNullElement},
  };
  for (const Case& c : cases) {
    auto strip = MakeStrip(2);  // vertices 0..2 at y = 0, 3..5 at y = 1
    TestMesh& m = *strip;
    MoxSobVertex* vertex = m.vertices[static_cast<size_t>(c.vertex)];
    MoxSobEdge* in = nullptr;
    MoxSobEdge* out = nullptr;
    MoxSobEdge* interior = m.FindEdge(m.vertices[1], m.vertices[4]);
    if (c.vertex == 1) {
      in = m.FindEdge(m.vertices[0], m.vertices[1]);
      out = m.FindEdge(m.vertices[1], m.vertices[2]);
    } else {
      in = m.FindEdge(m.vertices[3], m.vertices[0]);
      out = m.FindEdge(m.vertices[0], m.vertices[1]);
    }
    MoxListPtrMoxSobEdge* list = nullptr;
    vertex->GetEdges(list);
    list->RemoveAll(1);
    for (const char* k = c.order; *k; ++k)
      list->Append(*k == 'i' ? in : *k == 'o' ? out : *k == 'x' ? interior : nullptr);

    const Trace trace = TraceFrom(m.mesh, in);
    EXPECT_EQ(trace.diag, c.diag) << c.what;
    if (c.diag == MoxSobDiagOk) {
      ASSERT_EQ(trace.edges.size(), 6u) << c.what;
      EXPECT_EQ(trace.edges[0], in) << c.what;
      EXPECT_EQ(trace.edges[1], out) << c.what;
    } else {
      EXPECT_TRUE(trace.edges.empty()) << c.what;
      EXPECT_TRUE(trace.vertices.empty()) << c.what;
    }
  }
}

TEST(TraceBoundaryChain, LoopsTouchingAtAVertexComeOutSeparately)
{
  auto tie = MakeBowTie();
  ASSERT_EQ(tie->Integrity(), "");
  const Trace first = TraceFrom(tie->mesh, tie->FindEdge(tie->vertices[0], tie->vertices[1]));
  ASSERT_EQ(first.diag, MoxSobDiagOk);
  EXPECT_EQ(first.edges, CycleEdges(*tie, {0, 1, 2, 3}));
  EXPECT_EQ(first.vertices, VerticesOf(*tie, {0, 1, 2, 3}));
  const Trace second = TraceFrom(tie->mesh, tie->FindEdge(tie->vertices[2], tie->vertices[4]));
  ASSERT_EQ(second.diag, MoxSobDiagOk);
  EXPECT_EQ(second.edges, CycleEdges(*tie, {2, 4, 5, 6}));
}

TEST(TraceBoundaryChain, WalkClosingAfterItsStartKeepsOnlyTheClosedPart)
{
  // From the bottom edge the walk meets the pinch vertex 9, goes round the notch 9-6-5 and
  // comes back to 9 before it is back at vertex 0.
  auto u = MakePinchedU();
  ASSERT_EQ(u->Integrity(), "");
  const Trace trace = TraceFrom(u->mesh, u->FindEdge(u->vertices[0], u->vertices[1]));
  ASSERT_EQ(trace.diag, MoxSobDiagOk);
  EXPECT_EQ(trace.edges, CycleEdges(*u, {9, 6, 5}));
  EXPECT_EQ(trace.vertices, VerticesOf(*u, {0, 1, 2, 3, 7, 10, 9, 6, 5}));

  // From an edge leaving the pinch vertex the walk closes at its start: the rest of the loop.
  const Trace rest = TraceFrom(u->mesh, u->FindEdge(u->vertices[9], u->vertices[8]));
  ASSERT_EQ(rest.diag, MoxSobDiagOk);
  EXPECT_EQ(rest.edges, CycleEdges(*u, {9, 8, 4, 0, 1, 2, 3, 7, 10}));
}
