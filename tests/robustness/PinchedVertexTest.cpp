// A vertex where two closed fans meet (two cones sharing their apex): the mesh accepts it, lists
// its edges fan by fan, and its integrity check must accept that order, before and after a run.
#include <gtest/gtest.h>

#include <cmath>

#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapole.h"
#include "RobustMesh.h"

namespace
{
// Two cones of iSectors triangles each, apex at the origin, one opening up and one down.
void MakeDoubleCone(RobustMesh& ioMesh, int iSectors)
{
  const int apex = ioMesh.AddVertex(0.0, 0.0, 0.0);
  for (int cone = 0; cone < 2; ++cone) {
    const double z = cone == 0 ? 1.0 : -1.0;
    const int rim = static_cast<int>(ioMesh.vertices.size());
    for (int s = 0; s < iSectors; ++s) {
      const double angle = 2.0 * MoxPI * s / iSectors;
      ioMesh.AddVertex(std::cos(angle), std::sin(angle), z);
    }
    for (int s = 0; s < iSectors; ++s)
      ASSERT_NE(ioMesh.TryAddFace({apex, rim + s, rim + (s + 1) % iSectors}), nullptr);
  }
  ioMesh.Finish();
}

TEST(PinchedVertex, TwoClosedFansPassTheIntegrityCheckAndSurviveARun)
{
  RobustMesh mesh;
  MakeDoubleCone(mesh, 5);
  std::string message;
  EXPECT_TRUE(mesh.mesh.CheckIntegrity(&message)) << message;
  EXPECT_EQ(mesh.vertices[0]->GetValence(), 10);

  std::ostream* previous = MoxLnoOutput::SetSink(nullptr);
  RobustRunSettings settings;
  settings.length = 0.5;
  MoxSobDiag diag = MoxSobDiagOk;
  EXPECT_EQ(RunAndCheck(mesh, settings, &diag), "");
  MoxLnoOutput::SetSink(previous);
}

TEST(PinchedVertex, AClosedFanBesideAnOpenOneKeepsItsOrder)
{
  RobustMesh mesh;
  MakeDoubleCone(mesh, 4);
  // Opening the second cone turns its fan into an open one; the first stays closed.
  MoxSobFace* face = mesh.inputFaces.back();
  mesh.mesh.DeleteFace(face);
  mesh.Finish();
  std::string message;
  EXPECT_TRUE(mesh.mesh.CheckIntegrity(&message)) << message;
}
}  // namespace
