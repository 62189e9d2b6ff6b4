// The hashed-cell face index against a brute-force scan: faces of a mesh of many sizes (some far
// larger than a cell, some far out, one not finite) added and removed in random order, queried
// by boxes, by segments and by query-and-insert; faces of a regular grid lying exactly on the
// cells' sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "MeshFixtures.h"
#include "MoxMathFaceIntersection.h"
#include "MoxSobFaceGrid.h"

namespace
{
using Hit = MoxSobFaceGrid::Hit;

std::vector<int> Ids(const std::vector<Hit>& iHits)
{
  std::vector<int> ids;
  for (const Hit& hit : iHits)
    ids.push_back(hit.id);
  return ids;
}

std::vector<int> Scan(const std::map<int, MoxSobFace*>& iLive, const MoxMathBox& iQuery, int iSkip = -1)
{
  std::vector<int> ids;
  for (const auto& entry : iLive) {
    const MoxMathBox box = MoxGetFaceBox(entry.second);
    if (entry.first != iSkip && (!iQuery.IsFinite() || !box.IsFinite() || box.Meets(iQuery)))
      ids.push_back(entry.first);
  }
  return ids;
}

// Triangles of their own three corners: mostly about a cell, a few long, a few far out.
std::vector<MoxSobFace*> RandomTriangles(TestMesh& ioMesh, std::mt19937& ioRandom, int iCount, bool iFlat)
{
  std::uniform_real_distribution<double> where(-20.0, 20.0);
  std::exponential_distribution<double> size(1.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<MoxSobFace*> faces;
  for (int k = 0; k < iCount; ++k) {
    double centre[3] = {where(ioRandom), where(ioRandom), iFlat ? 0.0 : where(ioRandom)};
    double extent = k % 37 == 5 ? 60.0 : size(ioRandom);
    if (k % 53 == 11)
      centre[0] = 1e12;  // beyond the cells' numbers
    const int first = static_cast<int>(ioMesh.vertices.size());
    for (int c = 0; c < 3; ++c)
      ioMesh.AddVertex(centre[0] + extent * unit(ioRandom), centre[1] + extent * unit(ioRandom),
                       iFlat ? 0.0 : centre[2] + extent * unit(ioRandom));
    if (MoxSobFace* face = ioMesh.TryAddFace({first, first + 1, first + 2}))
      faces.push_back(face);
  }
  return faces;
}

class FaceGridAgainstScan : public ::testing::TestWithParam<double>
{
};

TEST_P(FaceGridAgainstScan, QueriesMatchThroughInsertionsAndRemovals)
{
  const double cell = GetParam();
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "in a plane" : "in space");
    TestMesh mesh;
    std::mt19937 random(flat ? 3 : 4);
    const std::vector<MoxSobFace*> faces = RandomTriangles(mesh, random, 500, flat);
    const double origin[3] = {0.1, -0.2, 0.3};
    MoxSobFaceGrid grid;
    grid.SetCellSize(cell, origin);
    std::map<int, MoxSobFace*> live;
    std::uniform_int_distribution<size_t> pick(0, faces.size() - 1);
    std::uniform_int_distribution<int> action(0, 9);
    std::uniform_real_distribution<double> where(-25.0, 25.0);
    std::vector<Hit> hits;
    MoxMathFaceIntersection exact;
    for (int round = 0; round < 3000; ++round) {
      MoxSobFace* face = faces[pick(random)];
      const int what = action(random);
      if (what < 4) {
        ASSERT_TRUE(grid.InsertFace(face));
        live[face->GetId()] = face;
      } else if (what < 5) {
        // Query-and-insert: what a query would give, without the face itself.
        ASSERT_TRUE(grid.QueryAndInsertFace(face, hits));
        ASSERT_EQ(Ids(hits), Scan(live, MoxGetFaceBox(face), face->GetId())) << "round " << round;
        live[face->GetId()] = face;
      } else if (what < 7) {
        EXPECT_EQ(grid.RemoveFace(face), live.erase(face->GetId()) == 1);
      } else if (what < 9) {
        MoxMathBox query = MoxMathBox::Empty();
        query.Add(where(random), where(random), flat ? 0.0 : where(random));
        query.Grow(std::fabs(where(random)) / 5.0);
        grid.Query(query, hits);
        ASSERT_EQ(Ids(hits), Scan(live, query)) << "round " << round;
      } else {
        // A segment: every face it touches is found, and nothing whose box misses its box.
        const double from[3] = {where(random), where(random), flat ? 0.0 : where(random)};
        const double to[3] = {where(random), where(random), flat ? 0.0 : where(random)};
        grid.QuerySegment(from, to, hits);
        const std::vector<int> found = Ids(hits);
        ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
        // Without the order: the same faces.
        grid.QuerySegmentAnyOrder(from, to, hits);
        std::vector<int> anyOrder = Ids(hits);
        std::sort(anyOrder.begin(), anyOrder.end());
        ASSERT_EQ(anyOrder, found) << "round " << round;
        MoxMathBox box = MoxMathBox::Empty();
        box.Add(from[0], from[1], from[2]);
        box.Add(to[0], to[1], to[2]);
        const std::vector<int> inBox = Scan(live, box);
        ASSERT_TRUE(std::includes(inBox.begin(), inBox.end(), found.begin(), found.end())) << "round " << round;
        for (int id : inBox) {
          double share = 0.0;
          if (exact.FirstHit(from, to, live[id], share)) {
            ASSERT_TRUE(std::binary_search(found.begin(), found.end(), id)) << "round " << round << " face " << id;
          }
        }
      }
      ASSERT_EQ(grid.Size(), static_cast<int>(live.size()));
      if (round % 101 == 0) {
        ASSERT_TRUE(grid.CheckIntegrity()) << "round " << round;
      }
    }
    ASSERT_TRUE(grid.CheckIntegrity());
    // A query box that is not finite returns every face.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    grid.Query(MoxMathBox(nan, 0, 0, 1, 1, 1), hits);
    EXPECT_EQ(Ids(hits), Scan(live, MoxMathBox(nan, 0, 0, 1, 1, 1)));
  }
}

// A cell much smaller than the faces (most go to the tree), about their size, larger, and none
// (a size that is not positive keeps every face in the tree).
INSTANTIATE_TEST_SUITE_P(CellSizes, FaceGridAgainstScan, ::testing::Values(0.05, 1.0, 7.0, 0.0));

TEST(FaceGrid, GridFacesOnTheCellsSidesMeetTheirNeighbours)
{
  // Unit quads with cells of size 1 counted from the origin: every face's box ends exactly on
  // cell sides, and boxes that only touch there still meet.
  std::unique_ptr<TestMesh> grid = MakeGrid(6, 6);
  MoxSobFaceGrid index;
  index.SetCellSize(1.0);
  std::vector<MoxSobFace*> faces;
  MoxListPtrMoxSobFace* list = nullptr;
  grid->mesh.GetFaces(list);
  for (MoxSobFace* face : *list) {
    faces.push_back(face);
    ASSERT_TRUE(index.InsertFace(face));
  }
  ASSERT_TRUE(index.CheckIntegrity());
  std::vector<Hit> hits;
  // The face at (2, 2)-(3, 3): itself and its eight neighbours.
  index.Query(MoxGetFaceBox(faces[2 * 6 + 2]), hits);
  EXPECT_EQ(hits.size(), 9u);
  // A point on a shared corner: the four faces around it.
  index.Query(MoxMathBox(3, 3, 0, 3, 3, 0), hits);
  EXPECT_EQ(hits.size(), 4u);
  // A segment along a grid line, from outside into the grid.
  const double from[3] = {-5.0, 2.0, 0.0}, to[3] = {0.5, 2.0, 0.0};
  index.QuerySegment(from, to, hits);
  EXPECT_EQ(Ids(hits), (std::vector<int>{faces[1 * 6]->GetId(), faces[2 * 6]->GetId()}));
  // Removed faces are passed over; adding one again brings it back.
  index.RemoveFace(faces[2 * 6]);
  index.QuerySegment(from, to, hits);
  EXPECT_EQ(Ids(hits), (std::vector<int>{faces[1 * 6]->GetId()}));
  index.InsertFace(faces[2 * 6]);
  index.QuerySegment(from, to, hits);
  EXPECT_EQ(hits.size(), 2u);
  EXPECT_TRUE(index.CheckIntegrity());
}
TEST(FaceGrid, FacesOverSeveralCellsComeOnceFromEveryKindOfQuery)
{
  // Cells of size 1 from the origin. Quads of 1 to 4 cells a side, some starting on a cell side,
  // one across more cells than a face is kept in (it goes to the tree), one removed: each query
  // starts inside some faces' cell ranges and before others', and must name each face it meets
  // once. Segments: within one cell, along a cell side, diagonal over a few cells, and long
  // enough to be read piece by piece.
  TestMesh mesh;
  std::map<int, MoxSobFace*> live;
  MoxSobFaceGrid grid;
  grid.SetCellSize(1.0);
  auto quad = [&](double iX0, double iY0, double iX1, double iY1, double iZ) {
    const int first = static_cast<int>(mesh.vertices.size());
    mesh.AddVertex(iX0, iY0, iZ);
    mesh.AddVertex(iX1, iY0, iZ);
    mesh.AddVertex(iX1, iY1, iZ);
    mesh.AddVertex(iX0, iY1, iZ);
    MoxSobFace* face = mesh.TryAddFace({first, first + 1, first + 2, first + 3});
    EXPECT_NE(face, nullptr);
    return face;
  };
  const double boxes[][5] = {{0.5, 0.5, 3.5, 1.5, 0.0}, {1.0, 0.0, 2.0, 4.0, 0.0}, {2.2, 2.2, 2.8, 2.8, 0.0},
                             {0.0, 3.0, 4.0, 4.0, 0.0}, {-0.5, -0.5, 4.5, 4.5, 0.5}, {1.5, 1.5, 2.5, 2.5, 0.0},
                             {-20.0, 1.2, 20.0, 1.8, 0.0}, {3.1, 0.1, 3.9, 3.9, 0.0}};
  std::vector<Hit> hits;
  for (const auto& b : boxes) {
    MoxSobFace* face = quad(b[0], b[1], b[2], b[3], b[4]);
    ASSERT_TRUE(grid.QueryAndInsertFace(face, hits));
    EXPECT_EQ(Ids(hits), Scan(live, MoxGetFaceBox(face)));
    live[face->GetId()] = face;
  }
  MoxSobFace* gone = quad(2.0, 0.0, 3.0, 1.0, 0.0);
  ASSERT_TRUE(grid.InsertFace(gone));
  ASSERT_TRUE(grid.RemoveFace(gone));
  ASSERT_TRUE(grid.CheckIntegrity());

  const MoxMathBox queries[] = {MoxMathBox(1.2, 1.2, 0, 1.4, 1.4, 0), MoxMathBox(1.0, 1.0, 0, 3.0, 3.0, 0),
                                MoxMathBox(2.5, -1.0, -1, 2.6, 5.0, 1), MoxMathBox(-5, -5, -5, 5, 5, 5),
                                MoxMathBox(3.95, 3.95, 0.5, 9.0, 9.0, 0.5)};
  for (const MoxMathBox& query : queries) {
    grid.Query(query, hits);
    EXPECT_EQ(Ids(hits), Scan(live, query)) << query.low[0] << " " << query.low[1];
  }
  struct Segment
  {
    const char* what;
    double from[3], to[3];
  };
  const Segment segments[] = {
      {"within one cell", {2.3, 2.3, 0.0}, {2.7, 2.6, 0.0}},
      {"along a cell side", {1.0, 0.2, 0.0}, {1.0, 3.8, 0.0}},
      {"diagonal over a few cells", {0.2, 0.3, 0.0}, {2.9, 2.1, 0.0}},
      {"down through the raised face", {2.0, 2.0, 1.0}, {2.0, 2.0, -1.0}},
      {"long, piece by piece", {-30.0, 1.5, 0.0}, {30.0, 2.5, 0.0}},
      {"long and diagonal", {-10.0, -10.0, 0.0}, {14.0, 14.0, 0.0}},
  };
  MoxMathFaceIntersection exact;
  for (const Segment& s : segments) {
    SCOPED_TRACE(s.what);
    grid.QuerySegment(s.from, s.to, hits);
    const std::vector<int> found = Ids(hits);
    ASSERT_TRUE(std::adjacent_find(found.begin(), found.end(), std::greater_equal<int>()) == found.end());
    MoxMathBox box = MoxMathBox::Empty();
    box.Add(s.from[0], s.from[1], s.from[2]);
    box.Add(s.to[0], s.to[1], s.to[2]);
    const std::vector<int> inBox = Scan(live, box);
    EXPECT_TRUE(std::includes(inBox.begin(), inBox.end(), found.begin(), found.end()));
    for (const auto& entry : live) {
      double share = 0.0;
      if (exact.FirstHit(s.from, s.to, entry.second, share)) {
        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), entry.first)) << "face " << entry.first;
      }
    }
  }
}

TEST(FaceGrid, SegmentsFromBeyondWhatTheCellsHoldFindEveryFaceTheyTouch)
{
  // A segment is read only where it lies within the box of what the cells hold: segments that
  // come from far off, graze that box's sides or corners, or end exactly on them still find
  // every face they touch (and nothing outside their own box).
  std::unique_ptr<TestMesh> grid = MakeGrid(6, 6);
  MoxSobFaceGrid index;
  index.SetCellSize(1.0);
  std::map<int, MoxSobFace*> live;
  MoxListPtrMoxSobFace* list = nullptr;
  grid->mesh.GetFaces(list);
  for (MoxSobFace* face : *list) {
    ASSERT_TRUE(index.InsertFace(face));
    live[face->GetId()] = face;
  }
  struct Case
  {
    const char* what;
    double from[3], to[3];
    size_t touched;  // faces the segment touches
  };
  const Case cases[] = {
      {"along the top side from far off", {-1000.0, 6.0, 0.0}, {1000.0, 6.0, 0.0}, 6},
      {"along the left side, ending on its corner", {0.0, -50.0, 0.0}, {0.0, 0.0, 0.0}, 1},
      {"through the corner only", {-10.0, -10.0, 0.0}, {0.0, 0.0, 0.0}, 1},
      {"past the corner", {-10.0, -9.0, 0.0}, {-0.5, 0.5, 0.0}, 0},
      {"down onto the grid from above", {2.5, 2.5, 3000.0}, {2.5, 2.5, 0.0}, 1},
      {"a hair above the grid", {-3.0, 2.5, 1e-9}, {9.0, 2.5, 1e-9}, 0},
      {"across the whole grid from afar", {-3000.0, 2.5, 0.0}, {3000.0, 3.5, 0.0}, 7},
      {"out of the grid", {5.5, 5.5, 0.0}, {5000.0, 5000.0, 0.0}, 1},
      {"beyond it", {7.0, 0.0, 0.0}, {900.0, 0.0, 0.0}, 0},
  };
  std::vector<Hit> hits;
  MoxMathFaceIntersection exact;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    index.QuerySegment(c.from, c.to, hits);
    const std::vector<int> found = Ids(hits);
    MoxMathBox box = MoxMathBox::Empty();
    box.Add(c.from[0], c.from[1], c.from[2]);
    box.Add(c.to[0], c.to[1], c.to[2]);
    const std::vector<int> inBox = Scan(live, box);
    EXPECT_TRUE(std::includes(inBox.begin(), inBox.end(), found.begin(), found.end()));
    size_t touched = 0;
    for (const auto& entry : live) {
      double share = 0.0;
      if (exact.FirstHit(c.from, c.to, entry.second, share)) {
        ++touched;
        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), entry.first)) << "face " << entry.first;
      }
    }
    EXPECT_EQ(touched, c.touched);
  }
}

TEST(FaceGrid, TinyCellsFarFromTheOriginAnswerLikeAScan)
{
  // Cells of 0.05 counted from 1e13, around coordinates of 1e13: a segment's pieces, grown by the rounding margin of
  // such coordinates, would each span millions of cells (a run hung there). The answers still
  // hold every face the segment touches and nothing beyond the segment's box.
  TestMesh mesh;
  std::vector<MoxSobFace*> faces;
  for (int k = 0; k < 20; ++k) {
    const double x = 1e13 + 0.05 * k;
    const int first = static_cast<int>(mesh.vertices.size());
    mesh.AddVertex(x, 0.0, 0.0);
    mesh.AddVertex(x + 0.05, 0.0, 0.0);
    mesh.AddVertex(x, 0.05, 0.0);
    faces.push_back(mesh.TryAddFace({first, first + 1, first + 2}));
    ASSERT_NE(faces.back(), nullptr);
  }
  MoxSobFaceGrid grid;
  const double origin[3] = {1e13, 0.0, 0.0};
  grid.SetCellSize(0.05, origin);
  std::map<int, MoxSobFace*> live;
  for (MoxSobFace* face : faces) {
    ASSERT_TRUE(grid.InsertFace(face));
    live[face->GetId()] = face;
  }
  std::vector<Hit> hits;
  const double from[3] = {1e13 - 0.05, 0.01, 0.0}, to[3] = {1e13 + 1.1, 0.01, 0.0};
  grid.QuerySegment(from, to, hits);
  MoxMathBox box = MoxMathBox::Empty();
  box.Add(from[0], from[1], from[2]);
  box.Add(to[0], to[1], to[2]);
  EXPECT_EQ(Ids(hits), Scan(live, box));
  grid.Query(box, hits);
  EXPECT_EQ(Ids(hits), Scan(live, box));
  EXPECT_TRUE(grid.CheckIntegrity());
}
}  // namespace
