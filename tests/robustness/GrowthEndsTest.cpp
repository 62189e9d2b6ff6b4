// A growth step must end: it grows the loops that exist when it is called, each once. When the
// twisted ring face removal deletes every face of a new ring, the loop it grew from is a free
// boundary again, and a loop traced from a pinched corner may leave its start edge out; neither
// may be taken a second time in the same call, or the step grows and removes rings without end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapole.h"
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

// Found by a random sweep: the folded result of a first run (a grid pair with curvature
// continuation), run again with the same length; here reduced to the 22 faces that still showed
// the fault. An earlier growth grew ever longer rings on it (the twisted ring face removal reported
// 2, 5, 9, 15, ... 8000 faces in turn, one ring of 7722 corners) and the run did not end. Every
// continuation, with and without the collision guard (which changes which rings fold).
const double kFoldedCorners[][3] = {
  {-3.6618069422721073, -17.39481188029348, 2.632470294585117},
  {-4.0177633391795275, -17.22032231432262, 5.276126348545938},
  {-6.730790693552381, -17.234699467971577, 6.0232938622857315},
  {-3.741761071140383, -14.361063478381048, 2.5984357860265743},
  {-4.151551023205618, -14.352796462772007, 5.35157384563704},
  {-6.820058748369239, -14.38998167209283, 6.025303138448573},
  {-4.147389865716772, -11.692278002928157, 5.360264475960356},
  {-6.71639676211246, -11.512144279389506, 6.0621217338895725},
  {-3.7307739429909583, -8.672620880448962, 2.7018384518448784},
  {-4.118660889833726, -8.72421597814154, 5.250700370008008},
  {-6.784736523275175, -8.736474878240843, 6.0047086496231845},
  {-5.954802577115079, -5.895931715870503, 1.2071603983533923},
  {-3.7378907807444106, -5.814167266086528, 2.586671598457386},
  {-4.045242119722022, -5.991898300588682, 5.291990238697295},
  {-6.830154040788705, -5.98585741218395, 6.0150215666071905},
  {-5.895471610740503, -3.0338093669602486, 1.186818173744241},
  {-3.717889907193944, -3.1116675744056455, 2.574339614794855},
  {-4.065073578563619, -3.0248876382071916, 5.313973543828956},
  {-6.703749168344965, -18.650104020763226, 6.011314267921092},
  {-3.715346581146896, -1.6959757889014373, 2.5546191016082926},
  {-7.066473650206469, -1.5758496336485082, 0.42782190475603044},
  {-3.9661766588274876, -18.637375101438234, 5.2573813265852385},
  {-6.676707597932117, -20.06551093969266, 5.999334653530114},
  {-7.933533903253692, -20.590062925268796, 4.458249717497533},
  {-5.841897166525055, -12.074248757211489, -0.9580354735674912},
  {-8.949341100657708, -0.07468863760683897, -0.9355697101600867},
  {-3.4289154030213, -20.302507614265078, 1.5598677782757988},
  {-3.9145882301255828, -20.054475914595297, 5.238635669327667},
  {-6.649237775412082, -21.503333383545478, 5.987165320308909},
  {-7.666266245145509, -22.417488534678146, 4.724621211225996},
  {-11.062306098105031, 1.2209441229860898, -2.3025346687134545},
  {-3.2404651117428505, -21.798852714190367, 0.4437606977101336},
  {-3.867353621588307, -21.471657241281832, 5.221088869872916},
  {-6.620382820566399, -23.013656271988786, 5.974382363289663},
  {-7.470973380598567, -24.294537232488942, 4.90211966825052},
  {-13.21246373409473, 2.3585754231532157, -3.7497719312061233},
  {-2.8409533434767544, -23.351372070057778, -1.4844629453724172},
  {-3.821957272427696, -22.888771013343106, 5.2040485743916225},
  {-6.589195532717856, -24.64605787920084, 5.960566165612457},
  {-7.291193399628671, -26.312454735704435, 5.056344744287179},
  {-15.355278832321588, 3.4514563676134555, -5.241694591640885},
  {-3.7311286012097957, -24.304435876099756, 5.1745000893983875},
  {-8.015103959442046, -7.82569705371378, 0.35091800790752825},
  {-6.139074230855584, -18.04341567477835, 0.736300514893233},
};
const int kFoldedFaces[][4] = {
  {0, 1, 4, 3}, {8, 9, 13, 12}, {14, 13, 9, 10}, {12, 13, 17, 16}, {4, 5, 7, 6}, {1, 2, 5, 4},
  {11, 12, 16, 15}, {6, 7, 10, 9}, {15, 16, 19, 20}, {2, 1, 21, 18}, {18, 21, 27, 22}, {23, 22, 28, 29},
  {27, 26, 31, 32}, {22, 27, 32, 28}, {34, 33, 38, 39}, {33, 37, 41, 38}, {31, 26, 42, 36}, {40, 41, 42, 35},
  {20, 25, 42, 15}, {34, 39, 43, 29}, {23, 29, 43, 24}, {35, 42, 25, 30},
};

TEST(GrowthEnds, AFoldedResultRunAgainEnds)
{
  std::ostream* previous = MoxLnoOutput::SetSink(nullptr);
  for (const unsigned char guard : {1, 0}) {
    for (const int continuation : {MoxSmaContinuationTangent, MoxSmaContinuationLimit, MoxSmaContinuationCurvature}) {
      const std::string what = "folded result, collision guard " + std::to_string(guard) + ", continuation " +
                               std::to_string(continuation);
      RobustMesh mesh;
      for (const auto& corner : kFoldedCorners)
        mesh.AddVertex(corner[0], corner[1], corner[2]);
      for (const auto& face : kFoldedFaces)
        ASSERT_NE(mesh.TryAddFace({face[0], face[1], face[2], face[3]}), nullptr) << what;
      mesh.Finish();
      std::unique_ptr<MoxSmaMeshExtrapole> op(MoxSmaCreateExtrapole(&mesh.mesh, mesh.topo));
      ASSERT_TRUE(op) << what;
      op->SetExtrapolationLength(7.0763154822407532, 1);
      op->SetCollisionGuard(guard);
      op->SetContinuation(continuation);
      std::packaged_task<MoxSobDiag()> task([&]() { return op->Run(); });
      std::future<MoxSobDiag> result = task.get_future();
      std::thread worker(std::move(task));
      // A run past the deadline cannot be stopped and still owns the mesh: the program ends.
      if (result.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
        std::fprintf(stderr, "The run did not end within 60 s: %s\n", what.c_str());
        std::fflush(stderr);
        std::_Exit(1);
      }
      worker.join();
      EXPECT_EQ(CheckAfterRun(mesh, result.get()), "") << what;
      EXPECT_GT(mesh.mesh.GetNbFaces(), static_cast<int>(mesh.inputFaces.size())) << what;
    }
  }
  MoxLnoOutput::SetSink(previous);
}
}  // namespace
