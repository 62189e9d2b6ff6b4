// The spatial face index against a brute-force scan: random boxes in space and in a plane,
// added, moved and removed in random order; boxes that only touch; boxes that are not finite;
// faces of a mesh under their ids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "BoxScan.h"
#include "MeshFixtures.h"
#include "MoxSobFaceIndex.h"

namespace
{
MoxMathBox RandomBox(std::mt19937& ioRandom, bool iFlat)
{
  std::uniform_real_distribution<double> where(-50.0, 50.0);
  std::exponential_distribution<double> size(0.5);  // mostly small, a few long ones
  MoxMathBox box;
  for (int i = 0; i < 3; ++i) {
    box.low[i] = where(ioRandom);
    box.high[i] = box.low[i] + size(ioRandom);
  }
  if (iFlat)
    box.low[2] = box.high[2] = 0.0;
  return box;
}

class FaceIndexAgainstScan : public ::testing::TestWithParam<bool>
{
};

TEST_P(FaceIndexAgainstScan, QueriesMatchThroughInsertionsMovesAndRemovals)
{
  const bool flat = GetParam();
  std::mt19937 random(flat ? 7 : 11);
  std::uniform_int_distribution<int> key(0, 799);
  std::uniform_int_distribution<int> action(0, 9);
  MoxSobFaceIndex index;
  std::map<int, MoxMathBox> entries;
  std::vector<int> ids;
  for (int round = 0; round < 4000; ++round) {
    const int id = key(random);
    const int what = action(random);
    if (what < 6) {  // add, or move when present
      const MoxMathBox box = RandomBox(random, flat);
      index.Insert(id, box);
      entries[id] = box;
    } else if (what < 9) {
      EXPECT_EQ(index.Remove(id), entries.erase(id) == 1);
    } else {
      const MoxMathBox query = RandomBox(random, flat);
      index.Query(query, ids);
      ASSERT_EQ(ids, ScanBoxes(entries, query)) << "round " << round;
    }
    ASSERT_EQ(index.Size(), static_cast<int>(entries.size()));
    if (round % 97 == 0) {
      ASSERT_TRUE(index.CheckIntegrity()) << "round " << round;
    }
  }
  ASSERT_TRUE(index.CheckIntegrity());
  // Balanced: a few hundred entries in a tree of logarithmic height.
  EXPECT_LE(index.GetHeight(), 4 * static_cast<int>(std::log2(index.Size() + 1.0)) + 2);
  for (int q = 0; q < 200; ++q) {
    MoxMathBox query = RandomBox(random, flat);
    query.Grow(q % 10);
    index.Query(query, ids);
    ASSERT_EQ(ids, ScanBoxes(entries, query));
  }
  for (auto& entry : entries)
    ASSERT_TRUE(index.Remove(entry.first));
  EXPECT_EQ(index.Size(), 0);
  EXPECT_TRUE(index.CheckIntegrity());
  index.Query(MoxMathBox(-100, -100, -100, 100, 100, 100), ids);
  EXPECT_TRUE(ids.empty());
}

INSTANTIATE_TEST_SUITE_P(SpaceAndPlane, FaceIndexAgainstScan, ::testing::Values(false, true));

TEST(FaceIndex, TouchingBoxesMeetAndSeparatedOnesDoNot)
{
  MoxSobFaceIndex index;
  index.Insert(5, MoxMathBox(0, 0, 0, 1, 1, 0));
  index.Insert(2, MoxMathBox(1, 0, 0, 2, 1, 0));   // shares the side x = 1
  index.Insert(9, MoxMathBox(2, 2, 0, 3, 3, 0));   // shares only the corner (2, 2) with nothing
  std::vector<int> ids;
  index.Query(MoxMathBox(1, 0.5, 0, 1, 0.5, 0), ids);  // a point on the shared side
  EXPECT_EQ(ids, (std::vector<int>{2, 5}));
  index.Query(MoxMathBox(2, 1, 0, 2, 1, 0), ids);       // the corner of box 2
  EXPECT_EQ(ids, (std::vector<int>{2}));
  index.Query(MoxMathBox(1.5, 1.5, 0, 1.9, 1.9, 0), ids);
  EXPECT_TRUE(ids.empty());
  index.Query(MoxMathBox(0, 0, 0.1, 3, 3, 0.2), ids);   // above the plane of all three
  EXPECT_TRUE(ids.empty());
}

TEST(FaceIndex, StaysShallowWhenBoxesComeInOrderAlongALine)
{
  // A ring's faces come in order along its loop: the worst order for an unbalanced tree.
  MoxSobFaceIndex index;
  const int count = 4096;
  for (int i = 0; i < count; ++i)
    index.Insert(i, MoxMathBox(i, 0, 0, i + 1.5, 1, 0));
  ASSERT_TRUE(index.CheckIntegrity());
  EXPECT_LE(index.GetHeight(), 2 * 12 + 2);
  std::vector<int> ids;
  index.Query(MoxMathBox(100.2, 0.5, 0, 100.2, 0.5, 0), ids);
  EXPECT_EQ(ids, (std::vector<int>{99, 100}));
  for (int i = 0; i < count; i += 2)
    index.Remove(i);
  ASSERT_TRUE(index.CheckIntegrity());
  EXPECT_LE(index.GetHeight(), 2 * 11 + 2);
  index.Query(MoxMathBox(100.2, 0.5, 0, 100.2, 0.5, 0), ids);
  EXPECT_EQ(ids, (std::vector<int>{99}));
}

TEST(FaceIndex, AssignedAtOnceAnswersAsAddedOneByOne)
{
  std::mt19937 random(5);
  std::vector<int> ids;
  std::vector<MoxMathBox> boxes;
  std::map<int, MoxMathBox> entries;
  for (int k = 0; k < 700; ++k) {
    ids.push_back(3 * k + 1);
    boxes.push_back(k % 50 == 7 ? MoxMathBox::Empty() : RandomBox(random, k % 2 == 0));
    entries[ids.back()] = boxes.back();
  }
  MoxSobFaceIndex index;
  index.Insert(99999, MoxMathBox(0, 0, 0, 1, 1, 1));  // replaced by the assignment
  index.Assign(ids, boxes);
  ASSERT_TRUE(index.CheckIntegrity());
  EXPECT_EQ(index.Size(), 700);
  EXPECT_FALSE(index.Contains(99999));
  EXPECT_LE(index.GetHeight(), 12);
  std::vector<int> found;
  for (int q = 0; q < 300; ++q) {
    const MoxMathBox query = RandomBox(random, q % 2 == 0);
    index.Query(query, found);
    ASSERT_EQ(found, ScanBoxes(entries, query));
  }
  // It stays an ordinary index: entries move and go as before.
  index.Insert(1, MoxMathBox(200, 200, 200, 201, 201, 201));
  EXPECT_TRUE(index.Remove(4));
  entries[1] = MoxMathBox(200, 200, 200, 201, 201, 201);
  entries.erase(4);
  ASSERT_TRUE(index.CheckIntegrity());
  index.Query(MoxMathBox(-60, -60, -60, 250, 250, 250), found);
  EXPECT_EQ(found, ScanBoxes(entries, MoxMathBox(-60, -60, -60, 250, 250, 250)));
  // A key given twice: the later box wins.
  index.Assign({5, 6, 5}, {MoxMathBox(0, 0, 0, 1, 1, 1), MoxMathBox(2, 2, 2, 3, 3, 3), MoxMathBox(4, 4, 4, 5, 5, 5)});
  ASSERT_TRUE(index.CheckIntegrity());
  index.Query(MoxMathBox(0.5, 0.5, 0.5, 0.5, 0.5, 0.5), found);
  EXPECT_TRUE(found.empty());
  index.Query(MoxMathBox(4.5, 4.5, 4.5, 4.5, 4.5, 4.5), found);
  EXPECT_EQ(found, (std::vector<int>{5}));
}

TEST(FaceIndex, BoxesThatAreNotFiniteMeetEveryQuery)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  MoxSobFaceIndex index;
  index.Insert(1, MoxMathBox(0, 0, 0, 1, 1, 1));
  index.Insert(2, MoxMathBox(nan, 0, 0, 1, 1, 1));
  index.Insert(3, MoxMathBox::Empty());
  index.Insert(4, MoxMathBox(10, 10, 10, 11, 11, 11));
  ASSERT_TRUE(index.CheckIntegrity());
  std::vector<int> ids;
  index.Query(MoxMathBox(20, 20, 20, 21, 21, 21), ids);
  EXPECT_EQ(ids, (std::vector<int>{2, 3}));
  index.Query(MoxMathBox(0, 0, nan, 0, 0, 0), ids);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
  // Moving an entry out of and back into the tree.
  index.Insert(2, MoxMathBox(20, 20, 20, 21, 21, 21));
  index.Insert(1, MoxMathBox::Empty());
  ASSERT_TRUE(index.CheckIntegrity());
  index.Query(MoxMathBox(20, 20, 20, 21, 21, 21), ids);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(index.Remove(3));
  EXPECT_TRUE(index.Remove(1));
  EXPECT_FALSE(index.Remove(1));
  ASSERT_TRUE(index.CheckIntegrity());
  index.Query(MoxMathBox(-1, -1, -1, 30, 30, 30), ids);
  EXPECT_EQ(ids, (std::vector<int>{2, 4}));

  MoxMathBox grown = MoxMathBox::Empty();
  grown.Add(1, nan, 2);
  EXPECT_FALSE(grown.IsFinite());
}

TEST(FaceIndex, FacesUnderTheirIdsWithTheirCornerBoxes)
{
  auto grid = MakeCurvedGrid(6, 5);
  MoxListPtrMoxSobFace* faces = nullptr;
  grid->mesh.GetFaces(faces);
  MoxSobFaceIndex index;
  for (MoxSobFace* face : *faces)
    ASSERT_TRUE(index.InsertFace(face, 0.01));
  EXPECT_FALSE(index.InsertFace(nullptr));
  ASSERT_EQ(index.Size(), grid->NbFaces());

  // Around the grid's vertex (2, 3): its four faces and, through the margin, no others.
  const double* c = grid->vertices[3 * 7 + 2]->GetCoords();
  std::vector<MoxSobFaceIndex::Hit> hits;
  index.Query(MoxMathBox(c[0], c[1], c[2], c[0], c[1], c[2]), hits);
  ASSERT_EQ(hits.size(), 4u);
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_EQ(hits[i].id, hits[i].face->GetId());
    EXPECT_GT(hits[i].face->GetVertexPosition(grid->vertices[3 * 7 + 2]), 0);
    if (i > 0) {
      EXPECT_LT(hits[i - 1].id, hits[i].id);
    }
  }

  // A deleted face leaves when asked and cannot come back.
  MoxSobFace* const gone = hits[0].face;
  MoxSobFace* doomed = gone;  // DeleteFace clears the pointer it is given
  grid->mesh.DeleteFace(doomed);
  EXPECT_FALSE(index.InsertFace(gone));
  EXPECT_TRUE(index.RemoveFace(gone));
  index.Query(MoxMathBox(c[0], c[1], c[2], c[0], c[1], c[2]), hits);
  EXPECT_EQ(hits.size(), 3u);

  const MoxMathBox box = MoxGetFaceBox((*faces)[1]);
  for (int i = 0; i < 3; ++i)
    EXPECT_LE(box.low[i], box.high[i]);
  EXPECT_FALSE(MoxGetFaceBox(nullptr).IsFinite());
}
}  // namespace
