// The fan cap of a loop: counts, centre, triangle order, and its failures.
#include <gtest/gtest.h>

#include "ExtrusionTestSupport.h"

namespace {

// A 3 x 3 grid with its middle face deleted: the hole's loop is a unit square around (1.5, 1.5).
struct GridWithHole
{
  // The initialiser order matters: op is built on *grid, so grid must stay declared ahead of op.
  GridWithHole() : grid(MakeGrid(3, 3)), op(*grid)
  {
    MoxListPtrMoxSobFace* faces = nullptr;
    grid->mesh.GetFaces(faces);
    MoxSobFace* middle = nullptr;
    // The middle face is found by the average of its corners. Quarters of small integers are exact
    // in binary, e.g. 1/4 + 2/4 + 2/4 + 1/4 = 1.5, so the test with == needs no tolerance.
    for (MoxSobFace* face : *faces) {
      double x = 0, y = 0;
      for (int i = 1; i <= 4; ++i) {
        x += face->GetVertex(i)->GetCoords()[0] / 4;
        y += face->GetVertex(i)->GetCoords()[1] / 4;
      }
      if (x == 1.5 && y == 1.5)
        middle = face;
    }
    // Taken while the middle face still exists. The edge also bounds a neighbouring face, so it
    // outlives the deletion and becomes a free edge from which the hole's loop can be traced.
    MoxSobEdge* holeEdge = middle->GetEdge(1);
    grid->mesh.DeleteFace(middle);
    grid->mesh.Update();
    loop = LoopFrom(op, holeEdge);
  }
  std::unique_ptr<TestMesh> grid;
  TestOperator op;
  MoxListPtrMoxSobEdge loop;
};

TEST(CapLoopWithFan, FillsTheLoopWithOneTrianglePerEdgeAroundTheCentroid)
{
  GridWithHole h;
  ASSERT_EQ(h.loop.Size(), 4);
  const int vertices = h.grid->mesh.GetNbVertices();
  const int edges = h.grid->mesh.GetNbEdges();
  MoxListPtrMoxSobFace faces;
  faces.Append(static_cast<MoxSobFace*>(nullptr));  // emptied first

  ASSERT_EQ(h.op.CapLoopWithFan(h.loop, faces), 0);
  EXPECT_EQ(h.grid->mesh.GetNbVertices(), vertices + 1);
  // One new edge per loop corner, running to the centre; each is shared by two neighbouring
  // triangles, and the loop's own edges are reused.
  EXPECT_EQ(h.grid->mesh.GetNbEdges(), edges + 4);
  ASSERT_EQ(faces.Size(), 4);
  // Eight quads around the hole plus four triangles.
  EXPECT_EQ(h.grid->mesh.GetNbFaces(), 12);
  EXPECT_EQ(CountBoundaryLoops(h.grid->mesh), 1);  // only the outer rim is left
  EXPECT_EQ(h.grid->Integrity(), "");

  // Triangle i stands on loop edge i; the centre is the common third corner.
  MoxSobVertex* centre = nullptr;
  for (int i = 1; i <= 4; ++i) {
    MoxSobFace* triangle = faces[i];
    ASSERT_EQ(triangle->GetNbEdges(), 3);
    EXPECT_NE(triangle->GetEdgePosition(h.loop[i]), 0) << "triangle " << i;
    for (int k = 1; k <= 3; ++k) {
      MoxSobVertex* corner = triangle->GetVertex(k);
      if (corner != h.loop[i]->GetStartVertex(nullptr) && corner != h.loop[i]->GetEndVertex(nullptr)) {
        // The first corner found off the loop edge is taken as the centre, and the other triangles
        // must then agree with it.
        if (centre == nullptr)
          centre = corner;
        EXPECT_EQ(corner, centre);
      }
    }
  }
  ASSERT_NE(centre, nullptr);
  EXPECT_DOUBLE_EQ(centre->GetCoords()[0], 1.5);
  EXPECT_DOUBLE_EQ(centre->GetCoords()[1], 1.5);
  EXPECT_DOUBLE_EQ(centre->GetCoords()[2], 0.0);
  // The last triangle closes the fan: it joins the corners of edge 4 and edge 1.
  MoxSobFace* last = faces[4];
  EXPECT_NE(last->GetVertexPosition(h.loop[4]->GetStartVertex(nullptr)), 0);
  EXPECT_NE(last->GetVertexPosition(h.loop[1]->GetStartVertex(nullptr)), 0);
  EXPECT_NE(faces[1]->GetVertexPosition(h.loop[1]->GetStartVertex(nullptr)), 0);
}

TEST(CapLoopWithFan, RefusesBadInputBeforeCreatingAnything)
{
  GridWithHole h;
  const int vertices = h.grid->mesh.GetNbVertices();
  const int edges = h.grid->mesh.GetNbEdges();
  MoxListPtrMoxSobFace faces;

  MoxListPtrMoxSobEdge empty;
  faces.Append(static_cast<MoxSobFace*>(nullptr));  // emptied even on failure
  EXPECT_EQ(h.op.CapLoopWithFan(empty, faces), 1);
  EXPECT_EQ(faces.Size(), 0);

  MoxListPtrMoxSobEdge withNull(h.loop);
  // The null is third, behind two valid edges, so the zero counts below also show that the list is
  // checked before the first creation.
  withNull.Set(3, nullptr);
  EXPECT_EQ(h.op.CapLoopWithFan(withNull, faces), 1);

  MoxSobMesh* mesh = h.op._Mesh;
  h.op._Mesh = nullptr;
  EXPECT_EQ(h.op.CapLoopWithFan(h.loop, faces), 1);
  h.op._Mesh = mesh;

  // Refused requests are counted too, so a zero sum means that nothing was even attempted.
  EXPECT_EQ(h.op.verticesAsked + h.op.edgesAsked + h.op.facesAsked, 0);
  EXPECT_EQ(h.grid->mesh.GetNbVertices(), vertices);
  EXPECT_EQ(h.grid->mesh.GetNbEdges(), edges);
  EXPECT_EQ(faces.Size(), 0);
}

TEST(CapLoopWithFan, ARefusedCreationStopsWithWhatWasMade)
{
  // Each round needs a fresh fixture because a failed call leaves its partial fan in the mesh.
  // With k = 3, two triangles are listed and three were asked for.
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    GridWithHole h;
    h.op.failFaceAt = k;
    MoxListPtrMoxSobFace faces;
    EXPECT_EQ(h.op.CapLoopWithFan(h.loop, faces), 1);
    EXPECT_EQ(faces.Size(), k - 1);
    EXPECT_EQ(h.op.facesAsked, k);
    EXPECT_EQ(h.grid->Integrity(), "");
  }
  {
    GridWithHole h;
    h.op.failVertexAt = 1;
    MoxListPtrMoxSobFace faces;
    EXPECT_EQ(h.op.CapLoopWithFan(h.loop, faces), 1);
    // The centre is made before any edge.
    EXPECT_EQ(h.op.edgesAsked, 0);
  }
  {
    GridWithHole h;
    h.op.failEdgeAt = 3;
    MoxListPtrMoxSobFace faces;
    EXPECT_EQ(h.op.CapLoopWithFan(h.loop, faces), 1);
    // The third edge is refused before any triangle is asked for, so faces stays empty.
    EXPECT_EQ(h.op.facesAsked, 0);
    EXPECT_EQ(faces.Size(), 0);
  }
}

}  // namespace
