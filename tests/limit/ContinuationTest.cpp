// The continuation modes measured on the limit surface: how far the input's own surface moves
// (tangent, limit, curvature), how closely the added region follows a cylinder or a sphere, and
// creases carried out to the new rim.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "MeshFixtures.h"
#include "MoxLimitSurface.h"
#include "MoxObjReader.h"
#include "MoxSmaMeshExtrapole.h"
#include "SurfaceFixtures.h"

namespace
{
struct Outcome
{
  MoxSobDiag diag = -1;
  double shift = -1.0;  // over the input's faces, relative to its bounding diagonal
  int moved = -1;       // first-ring points reported as not kept
  int creaseEdges = -1; // old boundary edges creased
};

Outcome Extrapolate(MoxSobMesh& ioMesh, int iMode, double iLength, bool iCornerBridging = false,
                    bool iLimitCreases = true)
{
  DebugCapture quiet;
  const MoxLimitMesh before = MoxLimitMeshOf(ioMesh);
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&ioMesh, nullptr);
  op->SetExtrapolationLength(iLength, 1);
  op->SetCornerBridging(iCornerBridging ? 1 : 0);
  op->SetContinuation(iMode);
  op->SetLimitCreases(iLimitCreases ? 1 : 0);
  Outcome outcome;
  outcome.diag = op->Run();
  outcome.moved = op->GetLimitPointsMoved();
  outcome.creaseEdges = op->GetLimitCreaseEdges();
  delete op;
  ioMesh.Update();
  outcome.shift = MoxLimitShift(before, MoxLimitMeshOf(ioMesh));
  return outcome;
}

const char* const kModeNames[] = {"tangent", "limit", "curvature"};

// Largest distance of the limit surface over the faces the run added from a surface given by
// its signed distance function, relative to iLength.
double AddedRegionError(MoxSobMesh& iMesh, int iNbInputFaces, const std::function<double(const double*)>& iDistance,
                        double iLength)
{
  const MoxLimitMesh mesh = MoxLimitMeshOf(iMesh);
  std::vector<double> points;
  std::vector<int> counts;
  EXPECT_TRUE(MoxEvaluateLimitPoints(mesh, static_cast<int>(mesh.faceSizes.size()), 3, points, counts));
  size_t first = 0;
  for (int f = 0; f < iNbInputFaces; ++f)
    first += static_cast<size_t>(counts[static_cast<size_t>(f)]);
  double largest = 0.0;
  for (size_t p = first; p < points.size() / 3; ++p)
    largest = std::max(largest, std::fabs(iDistance(&points[3 * p])));
  return largest / iLength;
}
}  // namespace

TEST(Continuation, UnknownModesMeanTangent)
{
  auto grid = MakeGrid(2, 2);
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&grid->mesh, nullptr);
  EXPECT_EQ(op->GetContinuation(), MoxSmaContinuationTangent);
  op->SetContinuation(MoxSmaContinuationCurvature);
  EXPECT_EQ(op->GetContinuation(), MoxSmaContinuationCurvature);
  op->SetContinuation(7);
  EXPECT_EQ(op->GetContinuation(), MoxSmaContinuationTangent);
  delete op;
}

// Regular boundaries: the first ring at the phantom and corner points leaves the limit surface
// over the input where it was (the rounding of double evaluation), in both modes; tangent rails
// move it visibly.
TEST(Continuation, RegularBoundariesKeepTheLimitSurface)
{
  struct Case
  {
    const char* name;
    std::function<std::unique_ptr<TestMesh>()> make;
    double length;
  };
  const Case cases[] = {
    {"flat grid 12 x 8", [] { return MakeGrid(12, 8); }, 2.0},
    {"cylinder patch", [] { return MakeCylinderPatch(6, 4, 3.0, 0.5); }, 1.5},
    {"saddle", [] { return MakeSaddle(8, 0.5, 0.3); }, 1.0},
    {"sphere cap", [] { return MakeSphereCap(8, 3.0, 0.3); }, 1.5},
  };
  for (const Case& c : cases)
    for (int mode = 0; mode < 3; ++mode) {
      auto mesh = c.make();
      const Outcome outcome = Extrapolate(mesh->mesh, mode, c.length);
      const std::string label = std::string(c.name) + ", " + kModeNames[mode];
      EXPECT_EQ(outcome.diag, 0) << label;
      EXPECT_EQ(mesh->Integrity(), "") << label;
      if (mode == MoxSmaContinuationTangent) {
        EXPECT_GT(outcome.shift, 1e-3) << label;
      } else {
        EXPECT_GE(outcome.shift, 0.0) << label;
        EXPECT_LE(outcome.shift, 1e-7) << label;
        EXPECT_EQ(outcome.moved, 0) << label;
      }
      // Exact first rings need no crease; tangent mode never adds one.
      EXPECT_EQ(outcome.creaseEdges, 0) << label;
    }
}

// A boundary vertex with other than two faces has no exact rule. By position alone the stencil
// keeps the surface much closer than tangent rails do (measured: a fifth of the shift with 3
// faces, a third with 5); with the limit creases the surface over the input stays where it was.
TEST(Continuation, ExtraordinaryBoundaryVerticesMoveTheSurfaceLittle)
{
  for (int sectors : {3, 5}) {
    double shift[3], creased[3];
    for (int mode = 0; mode < 3; ++mode) {
      auto fan = MakeBoundaryFan(sectors, 3, 0.8 * MoxPI, 0.05);
      const Outcome outcome = Extrapolate(fan->mesh, mode, 1.5, false, false);
      EXPECT_EQ(outcome.diag, 0);
      EXPECT_EQ(outcome.creaseEdges, 0);
      shift[mode] = outcome.shift;
      auto again = MakeBoundaryFan(sectors, 3, 0.8 * MoxPI, 0.05);
      const Outcome withCreases = Extrapolate(again->mesh, mode, 1.5);
      EXPECT_EQ(withCreases.diag, 0);
      EXPECT_EQ(again->Integrity(), "");
      EXPECT_EQ(withCreases.creaseEdges > 0, mode != MoxSmaContinuationTangent) << sectors << ", " << mode;
      creased[mode] = withCreases.shift;
    }
    EXPECT_GT(shift[0], 1e-3) << sectors;
    EXPECT_EQ(creased[0], shift[0]) << sectors;
    EXPECT_LE(shift[1], 0.4 * shift[0]) << sectors;
    EXPECT_LE(shift[2], 0.4 * shift[0]) << sectors;
    EXPECT_GE(creased[1], 0.0) << sectors;
    EXPECT_LE(creased[1], 1e-7) << sectors;
    EXPECT_GE(creased[2], 0.0) << sectors;
    EXPECT_LE(creased[2], 1e-7) << sectors;
  }
}

// The creases reach one exact vertex beyond every vertex whose rule is not exact: the limit near a
// crease end depends on that end's own one-ring, outer quads included. One edge shorter at each
// end, the surface over the input moves again.
TEST(Continuation, LimitCreasesEndWhereTheFirstRingIsExact)
{
  auto fan = MakeBoundaryFan(3, 3, 0.8 * MoxPI, 0.05);
  const MoxLimitMesh before = MoxLimitMeshOf(fan->mesh);
  const Outcome outcome = Extrapolate(fan->mesh, MoxSmaContinuationLimit, 1.5);
  ASSERT_EQ(outcome.diag, 0);
  ASSERT_LE(outcome.shift, 1e-7);
  MoxLimitMesh after = MoxLimitMeshOf(fan->mesh);
  // The ends: vertices on exactly one infinitely sharp edge.
  std::map<int, int> sharpEdges;
  for (size_t c = 0; c < after.creaseValues.size(); ++c)
    if (after.creaseValues[c] >= 10.0f) {
      ++sharpEdges[after.creaseVertices[2 * c]];
      ++sharpEdges[after.creaseVertices[2 * c + 1]];
    }
  MoxLimitMesh shorter = after;
  int ends = 0;
  for (size_t c = 0; c < after.creaseValues.size(); ++c)
    if (after.creaseValues[c] >= 10.0f &&
        (sharpEdges[after.creaseVertices[2 * c]] == 1 || sharpEdges[after.creaseVertices[2 * c + 1]] == 1)) {
      shorter.creaseValues[c] = 0.0f;
      ++ends;
    }
  ASSERT_EQ(ends, 2);
  EXPECT_GT(MoxLimitShift(before, shorter), 1e-4);
}

// The shared public meshes with open boundaries. With the limit creases the input's surface stays
// where it was on every mesh unless the run reports boundary vertices the creases cannot keep (a
// front stopped by the collision guard at the vertex), and the mean shift is far below tangent's.
// By position alone (no creases) the surface stays only where every boundary vertex is regular
// and nothing moved a first-ring point.
TEST(Continuation, PublicMeshesKeepTheirSurfaceCloser)
{
  if (TestDataPath("opensubdiv/catmark_helmet.obj").empty())
    GTEST_SKIP() << "shared test data not found";
  const char* const names[] = {
    "catmark_chaikin2", "catmark_edgecorner", "catmark_edgeonly", "catmark_flap", "catmark_flap2",
    "catmark_fvar_bound3", "catmark_gregory_test0", "catmark_gregory_test3", "catmark_helmet",
    "catmark_hole_test2", "catmark_hole_test4", "catmark_nonman_verts", "catmark_nonquads",
    "catmark_pole8", "catmark_quadstrips", "catmark_square_hedit0", "catmark_tent",
    "catmark_xord_boundary", "loop_saddle_edgeonly"};
  const std::set<std::string> regular = {"catmark_chaikin2", "catmark_edgecorner", "catmark_edgeonly",
                                         "catmark_flap", "catmark_flap2", "catmark_fvar_bound3",
                                         "catmark_gregory_test0", "catmark_hole_test2", "catmark_pole8",
                                         "catmark_square_hedit0", "catmark_tent"};
  double sum[3] = {0.0, 0.0, 0.0};
  int counted = 0, exact = 0;
  for (const char* name : names) {
    const std::string path = TestDataPath(std::string("opensubdiv/") + name + ".obj");
    ASSERT_FALSE(path.empty()) << name;
    ++counted;
    auto read = [&] {
      MoxObjError error;
      std::unique_ptr<MoxSobMesh> mesh = MoxReadObjFile(path, &error);
      EXPECT_TRUE(mesh) << error.ToString();
      return mesh;
    };
    for (int mode = 0; mode < 3; ++mode) {
      std::unique_ptr<MoxSobMesh> mesh = read();
      ASSERT_TRUE(mesh);
      const Outcome outcome = Extrapolate(*mesh, mode, 0.0);
      ASSERT_GE(outcome.shift, 0.0) << name << ", " << kModeNames[mode];
      sum[mode] += outcome.shift;
      if (mode == MoxSmaContinuationTangent) {
        EXPECT_EQ(outcome.creaseEdges, 0) << name;
      } else if (outcome.moved == 0) {
        EXPECT_LE(outcome.shift, 1e-7) << name << ", " << kModeNames[mode];
      }
    }
    if (regular.count(name) != 0) {
      std::unique_ptr<MoxSobMesh> mesh = read();
      ASSERT_TRUE(mesh);
      const Outcome positions = Extrapolate(*mesh, MoxSmaContinuationLimit, 0.0, false, false);
      EXPECT_EQ(positions.creaseEdges, 0) << name;
      if (positions.moved == 0) {
        EXPECT_LE(positions.shift, 1e-7) << name;
      }
      if (positions.shift <= 1e-7)
        ++exact;
    }
  }
  const double tangent = sum[0] / counted, limit = sum[1] / counted, curvature = sum[2] / counted;
  RecordProperty("mean_shift_tangent", std::to_string(tangent));
  RecordProperty("mean_shift_limit", std::to_string(limit));
  RecordProperty("mean_shift_curvature", std::to_string(curvature));
  // Not exact by position alone: catmark_fvar_bound3, a cone whose first ring folds at its obtuse
  // corners (taken back, grown with tangent rails, reported), and the meshes of several patches
  // whose rings the collision guard cuts where they meet (reported).
  EXPECT_GE(exact, 8);
  EXPECT_LE(limit, 0.1 * tangent);
  EXPECT_LE(curvature, 0.1 * tangent);
}

// Curvature continuation: the added region's limit surface stays on the input's own cylinder or
// sphere; tangent rails leave it.
TEST(Continuation, CurvatureFollowsTheCylinderAndTheSphere)
{
  const double length = 1.5, radius = 3.0;
  auto cylinder = [&](const double* iP) { return std::sqrt(iP[0] * iP[0] + iP[1] * iP[1]) - radius; };
  auto sphere = [&](const double* iP) { return std::sqrt(iP[0] * iP[0] + iP[1] * iP[1] + iP[2] * iP[2]) - radius; };
  struct Case
  {
    const char* name;
    std::function<std::unique_ptr<TestMesh>()> make;
    std::function<double(const double*)> distance;
  };
  const Case cases[] = {
    {"cylinder", [&] { return MakeCylinderPatch(10, 6, radius, 0.3); }, cylinder},
    {"sphere", [&] { return MakeSphereCap(8, radius, 0.3); }, sphere},
  };
  for (const Case& c : cases) {
    double error[3];
    for (int mode = 0; mode < 3; ++mode) {
      auto mesh = c.make();
      const int nbInput = mesh->NbFaces();
      ASSERT_EQ(Extrapolate(mesh->mesh, mode, length).diag, 0);
      error[mode] = AddedRegionError(mesh->mesh, nbInput, c.distance, length);
    }
    RecordProperty(std::string(c.name) + "_tangent", std::to_string(error[0]));
    RecordProperty(std::string(c.name) + "_curvature", std::to_string(error[2]));
    EXPECT_LE(error[2], 0.02) << c.name << ", tangent " << error[0] << ", curvature " << error[2];
    EXPECT_GT(error[0], 0.1) << c.name;
  }
}

TEST(Continuation, AFlatInputStaysExactlyFlat)
{
  for (int mode = 1; mode < 3; ++mode) {
    auto disc = MakeDisc(7, 2.0, 0.8);  // concave corners and a curved outline
    ASSERT_EQ(Extrapolate(disc->mesh, mode, 1.0).diag, 0);
    auto grid = MakeGrid(5, 4);
    ASSERT_EQ(Extrapolate(grid->mesh, mode, 2.0).diag, 0);
    for (TestMesh* mesh : {disc.get(), grid.get()})
      for (MoxSobFace* face : LiveFaces(*mesh))
        for (int i = 1; i <= face->GetNbVertices(); ++i)
          EXPECT_EQ(face->GetVertex(i)->GetCoords()[2], 0.0) << kModeNames[mode];
  }
}

// Where a rail cannot keep its point (a concave corner whose rails converge and are shortened so
// the ring does not fold), the run says so and the surface moves there.
// With the limit creases the old boundary is creased there instead, the input's corners stay
// corners, and the surface over the input is kept.
TEST(Continuation, PointsThatCannotBeKeptAreReported)
{
  for (bool bridging : {false, true}) {
    auto plate = MakeLShape();
    const Outcome outcome = Extrapolate(plate->mesh, MoxSmaContinuationLimit, 1.0, bridging, false);
    EXPECT_EQ(outcome.diag, 0);
    EXPECT_EQ(plate->Integrity(), "");
    EXPECT_GT(outcome.moved, 0) << bridging;
    EXPECT_GT(outcome.shift, 0.0) << bridging;
    EXPECT_EQ(outcome.creaseEdges, 0) << bridging;
    auto creased = MakeLShape();
    const Outcome kept = Extrapolate(creased->mesh, MoxSmaContinuationLimit, 1.0, bridging);
    EXPECT_EQ(kept.diag, 0);
    EXPECT_EQ(creased->Integrity(), "");
    EXPECT_EQ(kept.moved, 0) << bridging;
    EXPECT_GT(kept.creaseEdges, 0) << bridging;
    EXPECT_GE(kept.shift, 0.0) << bridging;
    EXPECT_LE(kept.shift, 1e-7) << bridging;
  }
}

// A crease line that meets the boundary runs on across every ring to the new rim, with its
// sharpness, in every mode.
TEST(Continuation, CreasesMeetingTheBoundaryReachTheRim)
{
  for (int mode = 0; mode < 3; ++mode) {
    auto grid = MakeGrid(4, 4);
    // The column x = 2 from y = 0 to y = 4, creased 2.5.
    for (int j = 0; j < 4; ++j)
      grid->FindEdge(grid->vertices[size_t(5 * j + 2)], grid->vertices[size_t(5 * j + 7)])->SetCrease(2.5);
    ASSERT_EQ(Extrapolate(grid->mesh, mode, 2.0).diag, 0);
    // From each end of the crease, follow creased edges outwards to a free-boundary vertex.
    for (int end : {2, 22}) {
      const MoxSobVertex* at = grid->vertices[size_t(end)];
      const MoxSobVertex* from = grid->vertices[size_t(end == 2 ? 7 : 17)];
      int rails = 0;
      for (bool moved = true; moved;) {
        moved = false;
        MoxListPtrMoxSobEdge* edges = nullptr;
        at->GetEdges(edges);
        for (int i = 1; edges != nullptr && i <= edges->Size() && !moved; ++i) {
          const MoxSobEdge* edge = (*edges)[i];
          const MoxSobVertex* other = edge->GetOtherVertex(at);
          if (other != from && edge->GetCrease() == 2.5) {
            from = at;
            at = other;
            ++rails;
            moved = true;
          }
        }
      }
      EXPECT_EQ(rails, 5) << kModeNames[mode] << ", end " << end;
    }
  }
}

// A crease tag on a boundary edge does nothing to the input's surface (the boundary is sharp), but
// between two faces it would: the limit creases make such an edge infinitely sharp.
TEST(Continuation, CreaseTagsOnTheBoundaryAreMadeInfinitelySharp)
{
  for (int mode = 1; mode < 3; ++mode) {
    auto grid = MakeGrid(4, 3);
    grid->FindEdge(grid->vertices[0], grid->vertices[1])->SetCrease(0.5);
    grid->FindEdge(grid->vertices[2], grid->vertices[3])->SetCrease(2.0);
    grid->FindEdge(grid->vertices[4], grid->vertices[9])->SetCrease(1.0);
    const Outcome outcome = Extrapolate(grid->mesh, mode, 1.0);
    EXPECT_EQ(outcome.diag, 0);
    EXPECT_EQ(outcome.moved, 0);
    EXPECT_GT(outcome.creaseEdges, 0);
    EXPECT_GE(outcome.shift, 0.0);
    EXPECT_LE(outcome.shift, 1e-7) << kModeNames[mode];
    EXPECT_EQ(grid->FindEdge(grid->vertices[0], grid->vertices[1])->GetCrease(), 10.0);
  }
}

// A first ring that folds (the phantom points of a steep cone's rim run down and cross) is taken
// back and the loop grows with tangent rails: the extension is sound, its points are reported;
// with the limit creases the old boundary is creased and the surface over the cone is kept.
TEST(Continuation, AFoldingFirstRingGivesWayToTangentRails)
{
  for (int run = 0; run < 4; ++run) {
    const int mode = 1 + run % 2;
    const bool creases = run >= 2;
    TestMesh cone;
    cone.AddVertex(0.0, 0.0, 1.0);
    for (int i = 0; i < 12; ++i) {
      const double angle = MoxPI * i / 6.0, radius = i % 2 == 0 ? 1.0 : 0.9;
      cone.AddVertex(radius * std::cos(angle), radius * std::sin(angle), 0.0);
    }
    for (int s = 0; s < 6; ++s)
      cone.AddFace({0, 1 + 2 * s, 2 + 2 * s, 1 + (2 * s + 2) % 12});
    const Outcome outcome = Extrapolate(cone.mesh, mode, 0.5, false, creases);
    EXPECT_EQ(outcome.diag, 0);
    EXPECT_EQ(cone.Integrity(), "");
    EXPECT_EQ(CountBoundaryLoops(cone.mesh), 1);
    EXPECT_GT(cone.NbFaces(), 6 * 10);
    if (creases) {
      EXPECT_EQ(outcome.moved, 0);
      EXPECT_EQ(outcome.creaseEdges, 12);
      EXPECT_GE(outcome.shift, 0.0);
      EXPECT_LE(outcome.shift, 1e-7);
    } else {
      EXPECT_GT(outcome.moved, 0);
    }
  }
}
