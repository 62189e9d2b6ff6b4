// Rings grown again and again around a concave corner must never fold: along a concave stretch
// shorter than the rings are wide, the rails are shortened instead of crossing.
#include <gtest/gtest.h>

#include "CompanionTestSupport.h"

namespace
{
// Faces turned over (facing -z) or reported by the twist analysis. A flat dart next to the
// corner is fine: the concave stretch is used up, but nothing folds.
std::string FoldedFaces(MoxSobMesh& iMesh)
{
  std::string folded;
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.GetFaces(faces);
  for (MoxSobFace* face : *faces)
    if (face != nullptr && !(NormalFace(face).z > 0.0))
      folded += "face " + std::to_string(face->GetId()) + " is turned over\n";
  MoxSmoTwistAnalysis analysis(MoxGetDefaultTolerance(), &iMesh, 4);
  analysis.Run();
  MoxListPtrMoxSobFace twisted;
  analysis.GetTwistedFaces(twisted);
  for (MoxSobFace* face : twisted)
    folded += "face " + std::to_string(face->GetId()) + " is twisted\n";
  return folded;
}

void GrowRings(TestMesh& ioMesh, int iRings, double iWidth, short iRegular)
{
  for (int ring = 1; ring <= iRings; ++ring) {
    std::vector<MoxListPtrMoxSobEdge> loops = BoundaryLoops(ioMesh.mesh);
    ASSERT_EQ(loops.size(), 1u);
    MoxSmoXtrudeNEdgesOperator* op = MoxSmoCreateXtrudeNEdgesOperator(&ioMesh.mesh, nullptr);
    op->SetEdges(loops[0]);
    op->SetLength(iWidth);
    op->SetRegularFlag(iRegular);
    ASSERT_EQ(op->Run(), 0) << "ring " << ring;
    delete op;
    ASSERT_EQ(ioMesh.Integrity(), "") << "ring " << ring;
    ASSERT_EQ(FoldedFaces(ioMesh.mesh), "") << "ring " << ring;
  }
}
}  // namespace

TEST(XtrudeConcaveRings, AnLShapeGrowsFiveWideRingsWithoutFolding)
{
  for (short regular : {0, 1}) {
    SCOPED_TRACE(regular ? "regular rails" : "tangent rails");
    auto shape = MakeLShape();  // the concave corner's sides are one unit long
    GrowRings(*shape, 5, 0.4, regular);
  }
}

TEST(XtrudeConcaveRings, ConvexGridRingsKeepTheirFullWidth)
{
  // No concave stretch: the regular rings of a grid stay exactly one length wide.
  auto grid = MakeGrid(2, 2);
  GrowRings(*grid, 3, 0.5, 1);
  double minX = 1e9;
  MoxListPtrMoxSobVertex* vertices = nullptr;
  grid->mesh.GetVertices(vertices);
  for (MoxSobVertex* vertex : *vertices)
    minX = std::min(minX, vertex->GetCoords()[0]);
  EXPECT_DOUBLE_EQ(minX, -1.5);
  EXPECT_EQ(grid->mesh.GetNbFaces(), 8 * 8);
}
