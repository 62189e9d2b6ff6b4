// A growth step must end: it grows the loops that exist when it is called, each once. When the
// twisted ring face removal deletes every face of a new ring, the loop it grew from is a free
// boundary again, and a loop traced from a pinched corner may leave its start edge out; neither
// may be taken a second time in the same call, or the step grows and removes rings without end.
#include <gtest/gtest.h>

#include "MoxLnoOutput.h"
#include "RobustMesh.h"

namespace
{
// Found by fuzzing: one sliver triangle, two corners near x = 1.9e138 and one near the origin
// (fuzz/regressions/fuzz_extrapolate/hang-ring-removed-loop-regrown.bin). Step 1 extrudes the
// loop, the removal deletes the ring's quads and caps the notch, the original three edges are
// free again, and step 1 used to pick them up again, five faces more each time.
void RunEnds(RobustMesh& ioMesh, double iLength, unsigned char iTwistRepair, unsigned char iCornerBridging,
             const std::string& iName)
{
  RobustRunSettings settings;
  settings.length = iLength;
  settings.twistRepair = iTwistRepair;
  settings.cornerBridging = iCornerBridging;
  std::ostream* previous = MoxLnoOutput::SetSink(nullptr);
  MoxSobDiag diag = MoxSobDiagOk;
  EXPECT_EQ(RunAndCheckWithin(ioMesh, settings, 60, iName, &diag), "");
  MoxLnoOutput::SetSink(previous);
}

TEST(GrowthEnds, ALoopWhoseRingWasRemovedIsNotGrownAgainInTheSameStep)
{
  RobustMesh mesh;
  mesh.AddVertex(1.9362781493191956e+138, -6.565715854785839e-201, 1.3722916096298968e-188);
  mesh.AddVertex(1.9362773235278463e+138, -6.5595351631443113e-201, -6.7734554126320514e-222);
  mesh.AddVertex(0.055394315985305073, 2.2424269006180806e-291, 4.0748538702201878e-207);
  ASSERT_NE(mesh.TryAddFace({1, 2, 0}), nullptr);
  mesh.Finish();
  RunEnds(mesh, -43.1640625, 1, 1, "sliver triangle");
}

// Found by fuzzing (fuzz/regressions/fuzz_extrapolate/hang-start-edge-left-out-of-its-chain.bin):
// two triangles and a quad meeting at a pinched corner, with a huge length. The chain traced from
// the first free edge leaves that edge out, its ring is removed again, and step 1 used to start
// from the same edge again and again.
TEST(GrowthEnds, AStartEdgeLeftOutOfItsChainIsNotTakenTwice)
{
  RobustMesh mesh;
  mesh.AddVertex(-215.28532991581918, 241.50416287761169, 0);
  mesh.AddVertex(-284.47945246849162, 310.6982854302841, 0);
  mesh.AddVertex(-249.88239119215541, 345.29534670662031, 0);
  mesh.AddVertex(-284.47946009788615, 241.50416287761169, 0);
  mesh.AddVertex(-284.47945246849162, 4.0616618919346129e-312, 6.791428238074708e+18);
  mesh.AddVertex(7.0944364297272166e-73, 4.2523887886588542e+121, 1.7011939339417347e-187);
  ASSERT_NE(mesh.TryAddFace({4, 1, 2}), nullptr);
  ASSERT_NE(mesh.TryAddFace({4, 0, 1}), nullptr);
  ASSERT_NE(mesh.TryAddFace({2, 1, 5, 0}), nullptr);
  mesh.Finish();
  RunEnds(mesh, -24931006.467446133, 1, 0, "pinched corner");
}
}  // namespace
