// The run never rebuilds a face of the input mesh: the odd-loop edge insertion of the hole
// filling splits only edges of faces the run added; and whole runs on cases the random meshes
// and the fuzzer found keep every input face.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "RobustMesh.h"

namespace
{
// The free-boundary loop through iStart, head to tail.
MoxListPtrMoxSobEdge FreeLoop(MoxSobMesh& iMesh, MoxSobEdge* iStart)
{
  MoxListPtrMoxSobEdge loop;
  MoxListPtrMoxSobEdge* edges = nullptr;
  const int n = iMesh.GetEdges(edges);
  MoxSobEdge* edge = iStart;
  do {
    loop.Append(edge);
    MoxSobEdge* next = nullptr;
    for (int i = 1; i <= n && next == nullptr; ++i) {
      MoxSobEdge* candidate = (*edges)[i];
      if (candidate->GetNbFaces() == 1 && candidate->GetStartVertex(nullptr) == edge->GetEndVertex(nullptr))
        next = candidate;
    }
    edge = next;
  } while (edge != nullptr && edge != iStart && loop.Size() <= n);
  return loop;
}

// Two quads side by side: a unit square (0,0)-(1,1) and a wide one (1,0)-(3,1).
struct Strip
{
  RobustMesh mesh;
  MoxSobFace* square;
  MoxSobFace* wide;
  Strip()
  {
    for (double x : {0.0, 1.0, 3.0})
      mesh.AddVertex(x, 0.0, 0.0);
    for (double x : {0.0, 1.0, 3.0})
      mesh.AddVertex(x, 1.0, 0.0);
    square = mesh.TryAddFace({0, 1, 4, 3});
    wide = mesh.TryAddFace({1, 2, 5, 4});
    mesh.Finish();
  }
};

MoxSobEdge* EdgeOf(MoxSobFace* iFace, int iPosition)
{
  return iFace->GetEdge(iPosition);
}

TEST(OddLoopEdgeInsertion, SplitsTheLongestEdgeOfAnAddedFaceOnly)
{
  Strip strip;
  MoxSmaMeshExtrapoleCx2 op(&strip.mesh.mesh, strip.mesh.topo);
  strip.mesh.topo->AddRef();
  op._InitialFaces.Append(strip.wide);  // the wide face plays the input mesh
  MoxListPtrMoxSobEdge loop = FreeLoop(strip.mesh.mesh, EdgeOf(strip.square, 1));
  ASSERT_EQ(loop.Size(), 6);
  MoxSobEdge* start = loop[1];
  const int nbVertices = strip.mesh.mesh.GetNbVertices();

  EXPECT_EQ(op.AddOneEdge(loop, start), 0);
  EXPECT_TRUE(strip.wide->IsAlive());
  EXPECT_FALSE(strip.square->IsAlive());
  EXPECT_EQ(strip.mesh.mesh.GetNbVertices(), nbVertices + 1);
  // The new vertex halves an edge of the unit square, not one of the longer edges of the wide one.
  MoxListPtrMoxSobVertex* vertices = nullptr;
  const int n = strip.mesh.mesh.GetVertices(vertices);
  const double* m = (*vertices)[n]->GetCoords();
  EXPECT_TRUE((m[0] == 0.5 && (m[1] == 0.0 || m[1] == 1.0)) || (m[0] == 0.0 && m[1] == 0.5))
      << m[0] << " " << m[1];
  std::string message;
  EXPECT_TRUE(strip.mesh.mesh.CheckIntegrity(&message)) << message;
}

TEST(OddLoopEdgeInsertion, FailsWithoutChangeWhenEveryEdgeIsOnAnInputFace)
{
  Strip strip;
  MoxSmaMeshExtrapoleCx2 op(&strip.mesh.mesh, strip.mesh.topo);
  strip.mesh.topo->AddRef();
  op._InitialFaces.Append(strip.square);
  op._InitialFaces.Append(strip.wide);
  MoxListPtrMoxSobEdge loop = FreeLoop(strip.mesh.mesh, EdgeOf(strip.square, 1));
  MoxSobEdge* start = loop[1];
  const int nbVertices = strip.mesh.mesh.GetNbVertices();
  const int nbEdges = strip.mesh.mesh.GetNbEdges();

  EXPECT_EQ(op.AddOneEdge(loop, start), 1);
  EXPECT_TRUE(strip.square->IsAlive());
  EXPECT_TRUE(strip.wide->IsAlive());
  EXPECT_EQ(start, loop[1]);
  EXPECT_EQ(strip.mesh.mesh.GetNbVertices(), nbVertices);
  EXPECT_EQ(strip.mesh.mesh.GetNbEdges(), nbEdges);
}

// Whole runs on inputs that once lost a face: vertices, faces (0-based corners), settings.
struct FoundCase
{
  const char* name;
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<int>> faces;
  double length;
  unsigned char twistRepair;
  unsigned char cornerBridging;
};

void PrintTo(const FoundCase& iCase, std::ostream* oStream)
{
  *oStream << iCase.name;
}

class FoundCases : public ::testing::TestWithParam<FoundCase>
{
};

TEST_P(FoundCases, KeepEveryInputFace)
{
  const FoundCase& found = GetParam();
  RobustMesh mesh;
  for (const auto& p : found.points)
    mesh.AddVertex(p[0], p[1], p[2]);
  for (const auto& corners : found.faces)
    ASSERT_NE(mesh.TryAddFace(corners), nullptr);
  mesh.Finish();
  RobustRunSettings settings;
  settings.length = found.length;
  settings.twistRepair = found.twistRepair;
  settings.cornerBridging = found.cornerBridging;
  std::ostream* previous = MoxLnoOutput::SetSink(nullptr);
  MoxSobDiag diag = MoxSobDiagOk;
  EXPECT_EQ(RunAndCheckWithin(mesh, settings, 60, found.name, &diag), "");
  MoxLnoOutput::SetSink(previous);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FoundCases,
    ::testing::Values(
        // Two triangles folded along their shared edge: a cap hole beside them was split on
        // an input edge.
        FoundCase{"FoldedTriangles",
                  {{302.63857693665125, -339.90759794594908, 24.837647458533127},
                   {277.80092947811812, -290.23230302888282, -24.837647458533127},
                   {277.80092947811812, -339.90759794594908, 0},
                   {277.80092947811812, -315.06995048741595, 24.837647458533127}},
                  {{2, 0, 1}, {0, 2, 3}},
                  33.488490340566351, 0, 0}),
    [](const ::testing::TestParamInfo<FoundCase>& iInfo) { return std::string(iInfo.param.name); });
}  // namespace
