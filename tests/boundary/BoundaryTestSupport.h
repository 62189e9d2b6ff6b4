// Shared pieces of the boundary-analysis tests: an operator on a test mesh, a tracer that gives
// up after a bounded number of calls (so a collection that would walk for ever fails instead of
// hanging), and the small meshes whose boundary walks the tests pin.
#pragma once

#include <memory>
#include <vector>

#include "MeshFixtures.h"
#include "MoxSmaMeshExtrapoleCx2.h"

// Returned by BoundedTracer once its call budget is spent.
const MoxSobDiag kTracerBudgetSpent = 77;

class BoundedTracer : public MoxSmaMeshExtrapoleCx2
{
public:
  explicit BoundedTracer(MoxSobMesh* iMesh, int iBudget = 1000)
    : MoxSmaMeshExtrapoleCx2(iMesh, new MoxSmoMeshTopoModifOperator(iMesh)), _Budget(iBudget)
  {
  }
  MoxSobDiag TraceBoundaryChain(MoxSobEdge* iStart, MoxListPtrMoxSobEdge& oEdges,
                                MoxListPtrMoxSobVertex& oVertices) override
  {
    ++calls;
    if (calls > _Budget) {
      oEdges.RemoveAll(1);
      oVertices.RemoveAll(1);
      return kTracerBudgetSpent;
    }
    return MoxSmaMeshExtrapoleCx2::TraceBoundaryChain(iStart, oEdges, oVertices);
  }
  int calls = 0;

private:
  int _Budget;
};

// A U of five unit quads whose two arm tips meet in one vertex (index 9): the single boundary
// loop passes that vertex twice, and a walk from the bottom edge closes there, on the notch
// between the arms, without coming back to its start edge.
//
//   8 ----- 9 ----- 10
//   |  L  /   \  R  |
//   4 -- 5     6 -- 7
//   |    |     |    |
//   0 -- 1 --- 2 -- 3
inline std::unique_ptr<TestMesh> MakePinchedU()
{
  std::unique_ptr<TestMesh> u(new TestMesh());
  for (int i = 0; i <= 3; ++i)
    u->AddVertex(i, 0, 0);
  for (int i = 0; i <= 3; ++i)
    u->AddVertex(i, 1, 0);
  u->AddVertex(0, 2, 0);
  u->AddVertex(1.5, 2, 0);
  u->AddVertex(3, 2, 0);
  u->AddFace({0, 1, 5, 4});
  u->AddFace({1, 2, 6, 5});
  u->AddFace({2, 3, 7, 6});
  u->AddFace({4, 5, 9, 8});
  u->AddFace({6, 7, 10, 9});
  return u;
}

// The edges joining consecutive vertex indices of a closed cycle, in order.
inline std::vector<MoxSobEdge*> CycleEdges(const TestMesh& iMesh, const std::vector<int>& iCycle)
{
  std::vector<MoxSobEdge*> edges;
  for (size_t i = 0; i < iCycle.size(); ++i)
    edges.push_back(iMesh.FindEdge(iMesh.vertices[static_cast<size_t>(iCycle[i])],
                                   iMesh.vertices[static_cast<size_t>(iCycle[(i + 1) % iCycle.size()])]));
  return edges;
}

template <class T>
std::vector<T*> Entries(const MoxListPtr<T>& iList)
{
  return std::vector<T*>(iList.begin(), iList.end());
}
