// Boundary faces and the boundary-loop registry: order of faces and loops, closing null
// entries, refusals on a null edge entry, loops that pass a pinched vertex twice, and the loops
// of the shared test meshes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "BoundaryTestSupport.h"
#include "MoxObjReader.h"

namespace
{
std::vector<MoxSobFace*> MeshFaces(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.GetFaces(faces);
  return Entries(*faces);
}

// Splits a registry at its null entries; "" when it is well formed: not empty unless the mesh
// is closed, ending with a null entry, every loop a closed head-to-tail chain of free edges,
// every free-boundary edge of the mesh in exactly one loop.
std::string CheckRegistry(MoxSobMesh& iMesh, const MoxListPtrMoxSobEdge& iLoops,
                          std::vector<std::vector<MoxSobEdge*>>* oLoops = nullptr)
{
  std::vector<std::vector<MoxSobEdge*>> loops(1);
  for (MoxSobEdge* edge : iLoops) {
    if (edge == nullptr)
      loops.emplace_back();
    else
      loops.back().push_back(edge);
  }
  if (!loops.back().empty())
    return "registry does not end with a null entry";
  loops.pop_back();
  std::map<const MoxSobEdge*, int> seen;
  for (const auto& loop : loops) {
    if (loop.empty())
      return "empty loop";
    for (size_t i = 0; i < loop.size(); ++i) {
      const MoxSobEdge* edge = loop[i];
      if (edge->GetSharpness() != MoxSobFreeBoundarySharpness)
        return "edge " + std::to_string(edge->GetId()) + " is not a free-boundary edge";
      if (edge->GetEndVertex() != loop[(i + 1) % loop.size()]->GetStartVertex())
        return "loop does not run head to tail at edge " + std::to_string(edge->GetId());
      ++seen[edge];
    }
  }
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  for (const MoxSobEdge* edge : *edges)
    if (edge->GetSharpness() == MoxSobFreeBoundarySharpness && seen[edge] != 1)
      return "edge " + std::to_string(edge->GetId()) + " is registered " +
             std::to_string(seen[edge]) + " times";
  if (oLoops)
    *oLoops = loops;
  return "";
}
}  // namespace

TEST(CollectBoundary, ClosedMeshOrNoMesh)
{
  auto cube = MakeCube();
  BoundedTracer op(&cube->mesh);
  MoxListPtrMoxSobFace faces;
  MoxListPtrMoxSobEdge loops;
  faces.Append(nullptr);
  loops.Append(nullptr);
  EXPECT_EQ(op.CollectBoundaryFaces(faces), MoxSobDiagOk);
  EXPECT_EQ(op.CollectBoundaryLoops(loops), MoxSobDiagOk);
  EXPECT_EQ(faces.Size(), 0);
  EXPECT_EQ(loops.Size(), 0);
  EXPECT_EQ(op.calls, 0);

  op._Mesh = nullptr;
  faces.Append(nullptr);
  loops.Append(nullptr);
  EXPECT_EQ(op.CollectBoundaryFaces(faces), MoxSobDiagBadMesh);
  EXPECT_EQ(op.CollectBoundaryLoops(loops), MoxSobDiagBadMesh);
  EXPECT_EQ(faces.Size(), 0);
  EXPECT_EQ(loops.Size(), 0);
}

TEST(CollectBoundary, FacesOnceEachInOrderOfTheirFirstFreeEdge)
{
  struct Case
  {
    const char* what;
    std::unique_ptr<TestMesh> mesh;
    std::vector<int> faces;  // positions in the mesh's face list
  };
  Case cases[] = {
    {"single quad", MakeQuad(), {1}},
    {"strip of two: three free edges each", MakeStrip(2), {1, 2}},
    // The first free edge of face 3 (edge 3-4, created by the third face) comes before the
    // first free edge of face 2 (edge 2-5, created by the second face, right after 1-2).
    {"L shape", MakeLShape(), {1, 2, 3}},
    // Once the centre has gone, face 7 (top middle) owns the hole's edge 10-9, made with the
    // centre face and so met before any free edge of face 6 (top left).
    {"annulus", MakeGridWithoutCentre(), {1, 2, 3, 4, 5, 7, 6, 8}},
  };
  for (Case& c : cases) {
    BoundedTracer op(&c.mesh->mesh);
    MoxListPtrMoxSobFace faces;
    ASSERT_EQ(op.CollectBoundaryFaces(faces), MoxSobDiagOk) << c.what;
    const std::vector<MoxSobFace*> all = MeshFaces(c.mesh->mesh);
    std::vector<MoxSobFace*> expected;
    for (int k : c.faces)
      expected.push_back(all[static_cast<size_t>(k - 1)]);
    EXPECT_EQ(Entries(faces), expected) << c.what;
  }
}

TEST(CollectBoundary, RegistryHoldsEachLoopFromItsFirstFreeEdge)
{
  struct Case
  {
    const char* what;
    std::unique_ptr<TestMesh> mesh;
    std::vector<std::vector<int>> loops;  // vertex cycles, in registry order
  };
  Case cases[] = {
    {"single quad", MakeQuad(), {{0, 1, 3, 2}}},
    {"strip of two", MakeStrip(2), {{0, 1, 2, 5, 4, 3}}},
    {"annulus: outer loop first, from edge 0-1", MakeGridWithoutCentre(),
     {{0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4}, {6, 5, 9, 10}}},
    {"two loops touching at a vertex", MakeBowTie(), {{0, 1, 2, 3}, {2, 4, 5, 6}}},
  };
  for (Case& c : cases) {
    BoundedTracer op(&c.mesh->mesh);
    MoxListPtrMoxSobEdge loops;
    ASSERT_EQ(op.CollectBoundaryLoops(loops), MoxSobDiagOk) << c.what;
    std::vector<MoxSobEdge*> expected;
    for (const auto& cycle : c.loops) {
      for (MoxSobEdge* edge : CycleEdges(*c.mesh, cycle))
        expected.push_back(edge);
      expected.push_back(nullptr);
    }
    EXPECT_EQ(Entries(loops), expected) << c.what;
    EXPECT_EQ(CheckRegistry(c.mesh->mesh, loops), "") << c.what;
  }
}

TEST(CollectBoundary, NullEdgeEntryStopsAfterTheLoopsAheadOfIt)
{
  // Annulus edge list: 0-1, 1-5, 5-4, 4-0, 1-2, 2-6, 6-5, ...; the hole's first edge is 6-5 at
  // position 7. A null at position 6 hides it; a null appended at the end hides nothing.
  struct Case
  {
    const char* what;
    int position;  // 0: appended at the end
    int loops;
    int faces;
  };
  const Case cases[] = {
    {"null ahead of the hole's first edge", 6, 1, 2},
    {"null after every edge", 0, 2, 8},
  };
  for (const Case& c : cases) {
    auto annulus = MakeGridWithoutCentre();
    MoxListPtrMoxSobEdge* edges = nullptr;
    annulus->mesh.GetEdges(edges);
    MoxSobEdge* hidden = nullptr;
    if (c.position > 0) {
      hidden = (*edges)[c.position];
      edges->Set(c.position, nullptr);
    } else {
      edges->Append(nullptr);
    }

    BoundedTracer op(&annulus->mesh);
    MoxListPtrMoxSobEdge loops;
    MoxListPtrMoxSobFace faces;
    EXPECT_EQ(op.CollectBoundaryLoops(loops), MoxSobDiagNullElement) << c.what;
    EXPECT_EQ(op.CollectBoundaryFaces(faces), MoxSobDiagNullElement) << c.what;
    int nulls = 0;
    for (MoxSobEdge* edge : loops)
      nulls += edge == nullptr;
    EXPECT_EQ(nulls, c.loops) << c.what;
    EXPECT_EQ(loops[loops.Size()], nullptr) << c.what;
    EXPECT_EQ(faces.Size(), c.faces) << c.what;

    if (c.position > 0)
      edges->Set(c.position, hidden);
    else
      edges->RemovePosition(edges->Size());
    EXPECT_EQ(annulus->Integrity(), "") << c.what;
  }
}

TEST(CollectBoundary, LoopThroughAPinchedVertexTwiceIsRegisteredOnceAndTheCollectionEnds)
{
  // The walk from the first free edge 0-1 closes on the notch 9-6-5 without coming back to 0-1;
  // the rest of the loop is found from edge 9-8, which leaves the pinch vertex.
  auto u = MakePinchedU();
  BoundedTracer op(&u->mesh, 100);
  MoxListPtrMoxSobEdge loops;
  ASSERT_EQ(op.CollectBoundaryLoops(loops), MoxSobDiagOk);
  std::vector<MoxSobEdge*> expected = CycleEdges(*u, {9, 6, 5});
  expected.push_back(nullptr);
  for (MoxSobEdge* edge : CycleEdges(*u, {9, 8, 4, 0, 1, 2, 3, 7, 10}))
    expected.push_back(edge);
  expected.push_back(nullptr);
  EXPECT_EQ(Entries(loops), expected);
  EXPECT_EQ(CheckRegistry(u->mesh, loops), "");
}

TEST(CollectBoundary, TestMeshLoopsCoverEveryFreeEdgeOnce)
{
  for (const char* name : {"catmark_quadstrips", "catmark_nonman_verts", "catmark_edgecorner"}) {
    MOX_READ_TEST_MESH_OR_SKIP(mesh, std::string("opensubdiv/") + name + ".obj");
    BoundedTracer op(mesh.get(), 10000);
    MoxListPtrMoxSobEdge loops;
    MoxListPtrMoxSobFace faces;
    ASSERT_EQ(op.CollectBoundaryLoops(loops), MoxSobDiagOk) << name;
    ASSERT_EQ(op.CollectBoundaryFaces(faces), MoxSobDiagOk) << name;
    EXPECT_EQ(CheckRegistry(*mesh, loops), "") << name;
    std::set<MoxSobFace*> owners;
    MoxListPtrMoxSobEdge* edges = nullptr;
    mesh->GetEdges(edges);
    for (MoxSobEdge* edge : *edges)
      if (edge->GetSharpness() == MoxSobFreeBoundarySharpness)
        owners.insert(edge->GetFirstFace());
    EXPECT_EQ(std::set<MoxSobFace*>(faces.begin(), faces.end()), owners) << name;
    EXPECT_EQ(static_cast<int>(owners.size()), faces.Size()) << name;
  }
}
