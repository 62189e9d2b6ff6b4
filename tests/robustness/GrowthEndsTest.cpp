// A growth step must end. When the twisted ring face removal deletes every face of a new ring,
// the loop it grew from is a free boundary again; the step must not take that loop a second
// time in the same call, or it grows and removes rings without end.
#include <gtest/gtest.h>

#include "MoxLnoOutput.h"
#include "RobustMesh.h"

namespace
{
// Found by fuzzing: one sliver triangle, two corners near x = 1.9e138 and one near the origin
// (fuzz/regressions/fuzz_extrapolate/hang-ring-removed-loop-regrown.bin). Step 1 extrudes the
// loop, the removal deletes the ring's quads and caps the notch, the original three edges are
// free again, and step 1 used to pick them up again, five faces more each time.
TEST(GrowthEnds, ALoopWhoseRingWasRemovedIsNotGrownAgainInTheSameStep)
{
  RobustMesh mesh;
  mesh.AddVertex(1.9362781493191956e+138, -6.565715854785839e-201, 1.3722916096298968e-188);
  mesh.AddVertex(1.9362773235278463e+138, -6.5595351631443113e-201, -6.7734554126320514e-222);
  mesh.AddVertex(0.055394315985305073, 2.2424269006180806e-291, 4.0748538702201878e-207);
  ASSERT_NE(mesh.TryAddFace({1, 2, 0}), nullptr);
  mesh.Finish();
  RobustRunSettings settings;
  settings.length = -43.1640625;
  settings.twistRepair = 1;
  settings.cornerBridging = 1;
  std::ostream* previous = MoxLnoOutput::SetSink(nullptr);
  MoxSobDiag diag = MoxSobDiagOk;
  EXPECT_EQ(RunAndCheckWithin(mesh, settings, 60, "sliver triangle", &diag), "");
  MoxLnoOutput::SetSink(previous);
}
}  // namespace
