// The collision guard in whole runs: on meshes whose boundaries come close to each other (with
// tangent rails, corner bridging, and the limit and curvature continuations), no face of the
// result intersects another, the result is manifold, survives the file round trip,
// keeps every input face and covers the input's boundary; fronts stop near the middle of their
// gap; holes whose fronts close in are filled alike wherever they sit; where no ring would meet
// anything the guard changes nothing; the loop outcomes say what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <map>
#include <utility>

#include "CloseBoundaryMeshes.h"
#include "MoxObjWriter.h"
#include "MoxSmaMeshExtrapole.h"
#include "ResultChecks.h"

namespace
{
struct Outcome
{
  MoxSobDiag diag = MoxSobDiagOk;
  MoxSmaMeshExtrapole::LoopOutcomes loops;
  ResultCheck check;
};

Outcome RunOn(TestMesh& ioMesh, double iLength, unsigned char iGuard = 1, unsigned char iBridging = 0,
              int iContinuation = MoxSmaContinuationTangent)
{
  DebugCapture quiet;
  const InputRecord input = RecordInput(ioMesh.mesh);
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&ioMesh.mesh, ioMesh.topo);
  Outcome outcome;
  if (op == nullptr) {
    ADD_FAILURE() << "no operator";
    return outcome;
  }
  op->SetExtrapolationLength(iLength, 1);
  op->SetCornerBridging(iBridging);
  op->SetCollisionGuard(iGuard);
  op->SetContinuation(iContinuation);
  outcome.diag = op->Run();
  outcome.loops = op->GetLoopOutcomes();
  delete op;
  outcome.check = CheckResult(ioMesh.mesh, input);
  return outcome;
}

std::string ObjText(TestMesh& iMesh)
{
  std::string text, error;
  EXPECT_TRUE(MoxWriteObjText(iMesh.mesh, text, &error)) << error;
  return text;
}

// A fault that is not the guard's: on rough or curved patches the twisted-ring removal can take a
// whole first ring over an edge (it judges a ring in one projection plane).
bool FirstRingMayGo(const std::string& iName)
{
  return iName.rfind("curved", 0) == 0 || iName.rfind("jittered", 0) == 0;
}

TEST(CollisionGuard, CloseBoundariesGiveCleanResults)
{
  for (const CloseBoundaryCase& c : CloseBoundaryMeshes()) {
    for (double length : {0.5, 2.0, 4.0}) {
      // Tangent rails with and without corner bridging; the limit and curvature continuations.
      for (const auto& [bridging, continuation] : {std::pair<unsigned char, int>{0, MoxSmaContinuationTangent},
                                                   {1, MoxSmaContinuationTangent},
                                                   {0, MoxSmaContinuationLimit},
                                                   {0, MoxSmaContinuationCurvature}}) {
        SCOPED_TRACE(c.name + " at length " + std::to_string(length) + (bridging ? " with bridging" : "") +
                     ", continuation " + std::to_string(continuation));
        std::unique_ptr<TestMesh> mesh = c.make();
        const Outcome outcome = RunOn(*mesh, length, 1, bridging, continuation);
        EXPECT_EQ(outcome.diag, MoxSobDiagOk);
        EXPECT_TRUE(outcome.check.Clean()) << outcome.check.Describe();
        // An input boundary edge stays open only where its front had no room or was cut back.
        if (outcome.loops.railsWithoutRoom == 0 && outcome.loops.facesCut == 0 && !FirstRingMayGo(c.name)) {
          EXPECT_EQ(outcome.check.uncoveredInputEdges, 0) << outcome.check.Describe();
        }
        const auto& loops = outcome.loops;
        EXPECT_EQ(loops.full + loops.shortened + loops.stopped + loops.filled, loops.loops);
      }
    }
  }
}

TEST(CollisionGuard, ChangesNothingWhereNoRingWouldMeetAnything)
{
  const std::vector<CloseBoundaryCase> far = {
    {"grid", [] { return MakeGrid(4, 3); }},
    {"curved grid", [] { return MakeCurvedGrid(6, 5); }},
    {"L shape", [] { return MakeLShape(); }},
    {"tube", [] { return MakeTube(8, 2); }},
    {"two patches far apart", [] { return MakeTwoPatches(3, 10.0); }},
    {"large hole", [] { return MakeAnnulus(12, 6); }},
  };
  for (const CloseBoundaryCase& c : far) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TestMesh> on = c.make();
    std::unique_ptr<TestMesh> off = c.make();
    const Outcome withGuard = RunOn(*on, 1.0, 1);
    const Outcome without = RunOn(*off, 1.0, 0);
    EXPECT_EQ(ObjText(*on), ObjText(*off));
    EXPECT_EQ(withGuard.diag, without.diag);
    EXPECT_EQ(withGuard.loops.full, withGuard.loops.loops);
    EXPECT_EQ(withGuard.loops.railsShortened + withGuard.loops.railsWithoutRoom + withGuard.loops.facesCut, 0);
  }
}

// The added vertices between two walls at x = iLeft and x = iRight, above y = iAbove: their x
// range on either side of the middle.
void FrontsBetween(TestMesh& iMesh, int iNbInput, double iLeft, double iRight, double iAbove, double& oLeftMax,
                   double& oRightMin)
{
  oLeftMax = iLeft;
  oRightMin = iRight;
  MoxListPtrMoxSobVertex* vertices = nullptr;
  iMesh.mesh.GetVertices(vertices);
  const double middle = 0.5 * (iLeft + iRight);
  for (int i = iNbInput + 1; i <= vertices->Size(); ++i) {
    const MoxSobVertex* v = (*vertices)[i];
    if (v == nullptr)
      continue;
    const double* p = v->GetCoords();
    if (p[0] <= iLeft || p[0] >= iRight || p[1] <= iAbove)
      continue;
    if (p[0] < middle)
      oLeftMax = std::max(oLeftMax, p[0]);
    else
      oRightMin = std::min(oRightMin, p[0]);
  }
}

// Runs at iLength and expects a clean result with iShortened loops shortened, whose added
// vertices between the walls at x = iLeft and x = iRight, above y = iAbove, come within 0.3 of
// the middle from either side without crossing. Returns the run's outcome for further checks.
Outcome ExpectFrontsMeetInTheMiddle(TestMesh& ioMesh, double iLength, int iShortened, double iLeft,
                                    double iRight, double iAbove)
{
  const int nbInput = ioMesh.mesh.GetNbVertices();
  const Outcome outcome = RunOn(ioMesh, iLength);
  EXPECT_TRUE(outcome.check.Clean()) << outcome.check.Describe();
  EXPECT_EQ(outcome.check.uncoveredInputEdges, 0);
  EXPECT_EQ(outcome.loops.shortened, iShortened);
  double leftMax = 0.0, rightMin = 0.0;
  FrontsBetween(ioMesh, nbInput, iLeft, iRight, iAbove, leftMax, rightMin);
  EXPECT_GT(leftMax, iLeft + 0.3);
  EXPECT_LT(rightMin, iRight - 0.3);
  EXPECT_LT(leftMax, rightMin);
  return outcome;
}

TEST(CollisionGuard, FrontsMeetNearTheMiddleOfTheirGap)
{
  {
    SCOPED_TRACE("slot one cell wide at length 2");
    auto slot = MakeSlot(1);
    ExpectFrontsMeetInTheMiddle(*slot, 2.0, 1, 3.0, 4.0, 2.5);
  }
  {
    SCOPED_TRACE("two 5 x 5 patches one unit apart at length 1");
    auto patches = MakeTwoPatches(5, 1.0);
    const Outcome outcome = ExpectFrontsMeetInTheMiddle(*patches, 1.0, 2, 5.0, 6.0, 0.5);
    EXPECT_EQ(outcome.loops.loops, 2);
  }
}

// Added faces whose centroid lies in the box [iX0, iX1] x [iY0, iY1].
int FacesInside(TestMesh& iMesh, int iNbInput, double iX0, double iY0, double iX1, double iY1)
{
  int n = 0;
  std::vector<MoxSobFace*> faces = LiveFaces(iMesh);
  for (size_t k = static_cast<size_t>(iNbInput); k < faces.size(); ++k) {
    double c[2] = {0.0, 0.0};
    for (int i = 1; i <= faces[k]->GetNbVertices(); ++i) {
      c[0] += faces[k]->GetVertex(i)->GetCoords()[0] / faces[k]->GetNbVertices();
      c[1] += faces[k]->GetVertex(i)->GetCoords()[1] / faces[k]->GetNbVertices();
    }
    n += (c[0] > iX0 && c[0] < iX1 && c[1] > iY0 && c[1] < iY1) ? 1 : 0;
  }
  return n;
}

TEST(CollisionGuard, HolesWhoseFrontsCloseInAreFilledAlikeWhereverTheySit)
{
  struct HoleCase
  {
    const char* name;
    int n, m, i, j, hole;
    double length;
  };
  const std::vector<HoleCase> cases = {
    {"2 x 2 in the middle", 8, 8, 3, 3, 2, 4.0},  {"2 x 2 near a corner", 9, 7, 1, 1, 2, 4.0},
    {"2 x 2 near an edge", 12, 6, 6, 1, 2, 4.0},  {"4 x 4 in the middle", 10, 10, 3, 3, 4, 4.0},
    {"4 x 4 off centre", 14, 9, 2, 4, 4, 4.0},
  };
  std::map<int, int> facesInHole;
  for (const HoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = MakeHoledGrid(c.n, c.m, c.i, c.j, c.hole);
    const int nbInput = mesh->NbFaces();
    const Outcome outcome = RunOn(*mesh, c.length);
    EXPECT_TRUE(outcome.check.Clean()) << outcome.check.Describe();
    EXPECT_EQ(outcome.check.uncoveredInputEdges, 0);
    EXPECT_EQ(outcome.loops.loops, 2);
    EXPECT_EQ(outcome.loops.filled, 1);
    EXPECT_EQ(CountBoundaryLoops(mesh->mesh), 1);
    const int inside = FacesInside(*mesh, nbInput, c.i, c.j, c.i + c.hole, c.j + c.hole);
    auto known = facesInHole.find(c.hole);
    if (known == facesInHole.end())
      facesInHole[c.hole] = inside;
    else
      EXPECT_EQ(inside, known->second) << "the same hole is treated differently";
  }
}

TEST(CollisionGuard, CornerTrianglesAreJudgedToo)
{
  // An L whose inner corner (1, 1) gets a corner triangle over (2, 1), (1, 1), (1, 2), and a
  // small upright quad of a second piece standing in that triangle's place: the triangle's own
  // test sees only the faces around the corner, on their plane.
  for (const double length : {0.5, 2.0}) {
    auto shape = MakeLShape();
    const int a = static_cast<int>(shape->vertices.size());
    shape->AddVertex(1.2, 1.4, -0.1);
    shape->AddVertex(1.4, 1.2, -0.1);
    shape->AddVertex(1.4, 1.2, 0.1);
    shape->AddVertex(1.2, 1.4, 0.1);
    shape->AddFace({a, a + 1, a + 2, a + 3});
    shape->mesh.SetNonRegular(1);  // grids are never bridged
    const Outcome outcome = RunOn(*shape, length, 1, 1);
    EXPECT_EQ(outcome.check.intersectingPairs, 0) << "length " << length << ": " << outcome.check.Describe();
    EXPECT_EQ(outcome.check.lostInputFaces, 0);
  }
}

TEST(CollisionGuard, PiecesWithoutARimInTheWayAreWatched)
{
  // A 4 x 4 grid and, in the way of its rings, a closed box (no rim of its own) of the grid's
  // cell size standing across the grid's plane, beside an edge or beyond a corner.
  struct Case
  {
    const char* name;
    double x0, y0, z0, x1, y1, z1;
  } cases[] = {
    {"box across the plane", 5.0, 1.5, -0.5, 6.0, 2.5, 0.5},
    {"box beyond a corner", 4.5, 4.5, -0.5, 5.5, 5.5, 0.5},
  };
  for (const Case& c : cases) {
    auto mesh = MakeGrid(4, 4);
    const double low[3] = {c.x0, c.y0, c.z0}, high[3] = {c.x1, c.y1, c.z1};
    AddBox(*mesh, low, high);
    const Outcome outcome = RunOn(*mesh, 3.0);
    EXPECT_EQ(outcome.check.intersectingPairs, 0) << c.name << ": " << outcome.check.Describe();
    EXPECT_EQ(outcome.check.lostInputFaces, 0) << c.name;
    EXPECT_GT(outcome.loops.shortened, 0) << c.name;
  }
}

// The faces of a mesh by the positions of their corners, each from its smallest corner on, in
// one order: equal for two meshes of the same faces whatever the order of their vertices.
std::vector<std::vector<std::array<double, 3>>> FacesByPosition(TestMesh& iMesh)
{
  std::vector<std::vector<std::array<double, 3>>> faces;
  for (const MoxSobFace* face : LiveFaces(iMesh)) {
    std::vector<std::array<double, 3>> corners;
    for (int i = 1; i <= face->GetNbVertices(); ++i) {
      const double* p = face->GetVertex(i)->GetCoords();
      corners.push_back({p[0], p[1], p[2]});
    }
    std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
    faces.push_back(corners);
  }
  std::sort(faces.begin(), faces.end());
  return faces;
}

TEST(CollisionGuard, FarFacesAreWatchedWhateverTheVertexOrder)
{
  // A 24 x 24 grid (many blocks of vertices) with three things in the way of its rings that have
  // no rim near them: a closed box standing across its plane beside its right edge, the middle
  // of a large upright sheet below its bottom edge, and a flap of the grid's own surface folded
  // back over its left edge. Built with the vertices in their order and shuffled (every block
  // then spans the whole mesh): the same faces, none crossing another.
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<int>> faces;
  auto grid = [&](int iN, int iM, const std::function<std::array<double, 3>(int, int)>& iAt) {
    const int first = static_cast<int>(points.size());
    for (int j = 0; j <= iM; ++j)
      for (int i = 0; i <= iN; ++i)
        points.push_back(iAt(i, j));
    for (int j = 0; j < iM; ++j)
      for (int i = 0; i < iN; ++i) {
        const int a = first + j * (iN + 1) + i;
        faces.push_back({a, a + 1, a + iN + 2, a + iN + 1});
      }
  };
  grid(24, 24, [](int i, int j) { return std::array<double, 3>{double(i), double(j), 0.0}; });
  // The fold: from x = -0.6 at height 0.6, back over the grid to x = 6.
  grid(6, 24, [](int i, int j) { return std::array<double, 3>{-0.6 + 1.1 * i, double(j), 0.6}; });
  grid(30, 10, [](int i, int j) { return std::array<double, 3>{-3.0 + i, -2.5, -5.0 + j}; });
  const int box = static_cast<int>(points.size());
  for (int k = 0; k < 8; ++k)
    points.push_back({(k & 1) ? 26.0 : 25.0, (k & 2) ? 13.0 : 11.0, (k & 4) ? 0.5 : -0.5});
  for (const auto& quad : kBoxQuads)
    faces.push_back({box + quad[0], box + quad[1], box + quad[2], box + quad[3]});
  std::vector<int> order(points.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<int> shuffled = order;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));

  std::vector<std::vector<std::array<double, 3>>> results[2];
  int k = 0;
  for (const std::vector<int>* place : {&order, &shuffled}) {
    SCOPED_TRACE(k == 0 ? "vertices in order" : "vertices shuffled");
    // Vertex v is made place[v]-th.
    std::vector<int> made(points.size());
    for (size_t v = 0; v < points.size(); ++v)
      made[static_cast<size_t>((*place)[v])] = static_cast<int>(v);
    TestMesh mesh;
    for (const int v : made)
      mesh.AddVertex(points[static_cast<size_t>(v)][0], points[static_cast<size_t>(v)][1], points[static_cast<size_t>(v)][2]);
    for (const std::vector<int>& face : faces) {
      std::vector<int> corners;
      for (const int v : face)
        corners.push_back((*place)[static_cast<size_t>(v)]);
      mesh.AddFace(corners);
    }
    const Outcome outcome = RunOn(mesh, 3.0);
    EXPECT_EQ(outcome.check.intersectingPairs, 0) << outcome.check.Describe();
    EXPECT_EQ(outcome.check.lostInputFaces, 0);
    EXPECT_GT(outcome.loops.shortened, 0);
    results[k++] = FacesByPosition(mesh);
  }
  EXPECT_EQ(results[0].size(), results[1].size());
  EXPECT_TRUE(results[0] == results[1]);
}

// A 12 x 12 grid shifted by iShift on each axis, with a closed box (no rim of its own) standing
// across its plane beside its right edge, and, with iFarPiece, a closed tetrahedron very far away
// (the input's vertices then span far more cells than they could fill).
std::unique_ptr<TestMesh> GridWithClosedPieces(double iShift, bool iFarPiece)
{
  auto mesh = std::make_unique<TestMesh>();
  for (int j = 0; j <= 12; ++j)
    for (int i = 0; i <= 12; ++i)
      mesh->AddVertex(i + iShift, j + iShift, iShift);
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 12; ++i)
      mesh->AddFace({j * 13 + i, j * 13 + i + 1, (j + 1) * 13 + i + 1, (j + 1) * 13 + i});
  const double low[3] = {13.0 + iShift, 5.0 + iShift, -0.5 + iShift}, high[3] = {14.0 + iShift, 7.0 + iShift, 0.5 + iShift};
  AddBox(*mesh, low, high);
  if (iFarPiece) {
    const int tip = static_cast<int>(mesh->vertices.size());
    mesh->AddVertex(1e5, 1e5, 1e5);
    mesh->AddVertex(1e5 + 1, 1e5, 1e5);
    mesh->AddVertex(1e5, 1e5 + 1, 1e5);
    mesh->AddVertex(1e5, 1e5, 1e5 + 1);
    for (const std::vector<int>& triangle : std::vector<std::vector<int>>{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}})
      mesh->AddFace({tip + triangle[0], tip + triangle[1], tip + triangle[2]});
  }
  return mesh;
}

TEST(CollisionGuard, ClosedPiecesAreWatchedWhereverTheInputLies)
{
  // The box is met whether the input's vertices span few cells (each remembered), far more than
  // they fill (a far piece: cells remembered by hash), or cells of negative numbers.
  std::vector<std::vector<std::array<double, 3>>> results[3];
  const struct
  {
    const char* name;
    double shift;
    bool farPiece;
  } cases[] = {{"near the origin", 0.0, false}, {"with a far piece", 0.0, true}, {"at negative cells", -40.0, false}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(cases[k].name);
    auto mesh = GridWithClosedPieces(cases[k].shift, cases[k].farPiece);
    const Outcome outcome = RunOn(*mesh, 3.0);
    EXPECT_EQ(outcome.check.intersectingPairs, 0) << outcome.check.Describe();
    EXPECT_EQ(outcome.check.lostInputFaces, 0);
    EXPECT_GT(outcome.loops.shortened, 0);
    results[k] = FacesByPosition(*mesh);
  }
  // The far piece changes nothing near the grid: its own four faces are all it adds.
  EXPECT_EQ(results[1].size(), results[0].size() + 4);
  EXPECT_TRUE(std::includes(results[1].begin(), results[1].end(), results[0].begin(), results[0].end()));
}

TEST(CollisionGuard, OffLetsRingsGrowThroughEachOther)
{
  auto slot = MakeSlot(1);
  const Outcome outcome = RunOn(*slot, 2.0, 0);
  EXPECT_GT(outcome.check.intersectingPairs, 0);
  EXPECT_EQ(outcome.loops.full, 1);
}
}  // namespace
