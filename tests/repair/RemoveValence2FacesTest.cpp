// Removal of faces around interior valence-2 vertices: which face goes, the trace line, and the
// input faces that stay.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

namespace
{
// The routine's rule read literally: every entry of the edge list judged in turn, the second
// faces of the qualifying edges deleted afterwards (no input faces here).
void RemoveValence2ByEveryEdge(TestMesh& ioMesh)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  ioMesh.mesh.GetEdges(edges);
  MoxListPtrMoxSobFace doomed;
  for (MoxSobEdge* e : *edges) {
    if (e == nullptr || e->GetFirstFace() == nullptr || e->GetSecondFace() == nullptr)
      continue;
    MoxSobFace* a = e->GetFirstFace();
    MoxSobFace* b = e->GetSecondFace();
    const MoxSobEdge* x = a->GetNextEdge(e);
    if (x == nullptr || x->GetFirstFace() == nullptr)
      continue;
    if (!((x->GetFirstFace() == a && x->GetSecondFace() == b) || (x->GetSecondFace() == a && x->GetFirstFace() == b)))
      continue;
    doomed.Append(b);
    for (const MoxSobVertex* end : {e->GetStartVertex(nullptr), e->GetEndVertex(nullptr)})
      if (end->GetValence() == 2)
        MoxLnoOutput::GetOut() << " Valence 2 Interne " << end->GetCoords()[0] << " " << end->GetCoords()[1] << " "
                               << end->GetCoords()[2] << "\n";
  }
  doomed.RemoveDuplicates(nullptr);
  for (MoxSobFace* face : doomed) {
    MoxSobFace* gone = face;
    ioMesh.mesh.DeleteFace(gone);
  }
  ioMesh.mesh.Update();
}

std::vector<int> LiveFaceIds(TestMesh& iMesh)
{
  std::vector<int> ids;
  for (MoxSobFace* face : LiveFaces(iMesh))
    ids.push_back(face->GetId());
  return ids;
}
}  // namespace

// The routine reads only the vertices where two faces close a fan of their own, yet finds what
// a reading of every edge finds, in the same order.
TEST(RemoveValence2Faces, FindsWhatAReadingOfEveryEdgeFinds)
{
  struct Case
  {
    const char* name;
    std::function<std::unique_ptr<TestMesh>()> make;
  };
  const std::vector<Case> cases = {
    {"the pair", [] { return MakeValence2Pair(); }},
    {"the pair, the second face given turned",
     [] {
       std::unique_ptr<TestMesh> pair(new TestMesh());
       pair->AddVertex(1, 0, 0);
       pair->AddVertex(0.5, 0.25, 0);
       pair->AddVertex(0, 1, 0);
       pair->AddVertex(1, 1, 0);
       pair->AddVertex(-1, -1, 0);
       pair->AddFace({0, 1, 2, 3});
       pair->AddFace({0, 1, 2, 4});
       return pair;
     }},
    // A triangle at the middle vertex alone: valence 4 there, so no line, but the pair still goes.
    {"the pair at a pinched vertex",
     [] {
       auto pair = MakeValence2Pair();
       pair->AddVertex(0.5, -1, 0);
       pair->AddVertex(0, -1, 0);
       pair->AddFace({1, 5, 6});
       return pair;
     }},
    {"two pairs",
     [] {
       auto pair = MakeValence2Pair();
       pair->AddVertex(11, 0, 0);
       pair->AddVertex(10.5, 0.25, 0);
       pair->AddVertex(10, 1, 0);
       pair->AddVertex(11, 1, 0);
       pair->AddVertex(9, -1, 0);
       pair->AddFace({7, 6, 5, 9});
       pair->AddFace({5, 6, 7, 8});
       return pair;
     }},
    {"a null entry in the edge list",
     [] {
       auto pair = MakeValence2Pair();
       MoxListPtrMoxSobEdge* edges = nullptr;
       pair->mesh.GetEdges(edges);
       edges->Set(1, nullptr);
       return pair;
     }},
    {"a grid", [] { return MakeGrid(3, 3); }},
  };
  for (const Case& c : cases) {
    auto literal = c.make();
    auto routine = c.make();
    std::string expected;
    {
      DebugCapture debug;
      RemoveValence2ByEveryEdge(*literal);
      expected = debug.Text();
    }
    RepairOperator op(*routine);
    DebugCapture debug;
    EXPECT_EQ(op.RemoveValence2Faces(), MoxSobDiagOk) << c.name;
    EXPECT_EQ(debug.Text(), expected) << c.name;
    EXPECT_EQ(LiveFaceIds(*routine), LiveFaceIds(*literal)) << c.name;
  }
}
