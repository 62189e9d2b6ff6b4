// The sorted box sweep against a brute-force scan: sets of boxes of one size with a few long ones,
// boxes that only touch, boxes and queries that are not finite, degenerate sets (one point, all
// boxes in a line on the sweep axis), and rounding at the edge of the scanned run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "BoxScan.h"
#include "MoxSobBoxSweep.h"

namespace
{
MoxSobBoxSweep Build(const std::map<int, MoxMathBox>& iEntries)
{
  std::vector<int> ids;
  std::vector<MoxMathBox> boxes;
  for (const auto& entry : iEntries) {
    ids.push_back(entry.first);
    boxes.push_back(entry.second);
  }
  MoxSobBoxSweep sweep;
  sweep.Assign(ids, boxes);
  return sweep;
}

void ExpectSameAnswers(const std::map<int, MoxMathBox>& iEntries, const std::vector<MoxMathBox>& iQueries)
{
  const MoxSobBoxSweep sweep = Build(iEntries);
  EXPECT_EQ(sweep.Size(), static_cast<int>(iEntries.size()));
  std::vector<int> found;
  for (const MoxMathBox& query : iQueries) {
    sweep.Query(query, found);
    ASSERT_EQ(found, ScanBoxes(iEntries, query));
  }
}

// Random boxes about one unit long strung along a band (a ring seen from above), every tenth
// one of the given length, with random queries of about the same size.
TEST(MoxSobBoxSweep, MatchesAScanOnBandsWithLongBoxes)
{
  for (const double longLength : {1.0, 30.0, 500.0}) {
    for (const bool flat : {false, true}) {
      std::mt19937 random(flat ? 3 : 5);
      std::uniform_real_distribution<double> along(-200.0, 200.0), across(-2.0, 2.0), size(0.0, 1.5);
      std::map<int, MoxMathBox> entries;
      for (int k = 0; k < 600; ++k) {
        MoxMathBox box;
        const double x = along(random), y = across(random);
        box.low[0] = x;
        box.low[1] = y;
        box.low[2] = flat ? 0.0 : across(random);
        box.high[0] = x + (k % 10 == 0 ? longLength : size(random));
        box.high[1] = y + size(random);
        box.high[2] = flat ? 0.0 : box.low[2] + size(random);
        entries[3 * k + 1] = box;  // keys with gaps, not in the order of the boxes
      }
      std::vector<MoxMathBox> queries;
      for (int q = 0; q < 400; ++q) {
        MoxMathBox box;
        for (int a = 0; a < 3; ++a) {
          box.low[a] = a == 0 ? along(random) : across(random);
          box.high[a] = box.low[a] + size(random);
        }
        queries.push_back(box);
      }
      for (const auto& entry : entries)  // each box against itself, and so boxes that touch
        queries.push_back(entry.second);
      ExpectSameAnswers(entries, queries);
    }
  }
}

// The boxes of a square ring's faces: the sides across the sweep axis crowd at two places on it,
// so the set is answered by the tree, with the same answers.
TEST(MoxSobBoxSweep, MatchesAScanOnASquareRing)
{
  std::map<int, MoxMathBox> entries;
  const int side = 300;
  int key = 0;
  for (int k = 0; k < side; ++k)
    for (int s = 0; s < 4; ++s) {
      const double t = k, far = side;
      const double x = s == 0 ? t : s == 1 ? far : s == 2 ? far - t : 0.0;
      const double y = s == 0 ? 0.0 : s == 1 ? t : s == 2 ? far : far - t;
      MoxMathBox box;
      box.low[0] = x - 0.6;
      box.low[1] = y - 0.6;
      box.low[2] = 0.1 * std::sin(t);
      box.high[0] = x + 0.6;
      box.high[1] = y + 0.6;
      box.high[2] = box.low[2] + 0.3;
      entries[key += 2] = box;
    }
  std::vector<MoxMathBox> queries;
  for (const auto& entry : entries)
    queries.push_back(entry.second);
  ExpectSameAnswers(entries, queries);
}

TEST(MoxSobBoxSweep, BoxesAndQueriesThatAreNotFinite)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::map<int, MoxMathBox> entries;
  for (int k = 0; k < 50; ++k)
    entries[k] = MoxMathBox(k, 0, 0, k + 1.0, 1, 1);
  entries[60] = MoxMathBox(nan, 0, 0, 1, 1, 1);
  entries[61] = MoxMathBox::Empty();
  entries[62] = MoxMathBox(-inf, 0, 0, 2, 1, 1);
  const std::vector<MoxMathBox> queries = {MoxMathBox(10.5, 0.5, 0.5, 11, 0.6, 0.6), MoxMathBox(nan, 0, 0, 1, 1, 1),
                                           MoxMathBox::Empty(), MoxMathBox(1000, 0, 0, 1001, 1, 1),
                                           MoxMathBox(-inf, -inf, -inf, inf, inf, inf)};
  ExpectSameAnswers(entries, queries);
}

TEST(MoxSobBoxSweep, DegenerateSets)
{
  // No entry; one point; every box the same point; boxes of zero extent on the sweep axis with
  // one long box (the median extent is zero, so every box with length goes to the tree).
  ExpectSameAnswers({}, {MoxMathBox(0, 0, 0, 1, 1, 1)});
  ExpectSameAnswers({{4, MoxMathBox(1, 2, 3, 1, 2, 3)}}, {MoxMathBox(1, 2, 3, 1, 2, 3), MoxMathBox(0, 0, 0, 0.9, 9, 9)});
  std::map<int, MoxMathBox> same, lines;
  for (int k = 0; k < 20; ++k) {
    same[k] = MoxMathBox(1, 1, 1, 1, 1, 1);
    lines[k] = MoxMathBox(k, 0, 0, k, 1, 0);
  }
  lines[100] = MoxMathBox(-5, 0, 0, 50, 0, 0);
  ExpectSameAnswers(same, {MoxMathBox(1, 1, 1, 1, 1, 1), MoxMathBox(1.0000001, 1, 1, 2, 2, 2)});
  ExpectSameAnswers(lines, {MoxMathBox(3, 0.5, 0, 3, 0.5, 0), MoxMathBox(2.5, 0, 0, 2.75, 0, 0),
                            MoxMathBox(60, 0, 0, 61, 0, 0)});
}

// Far from the origin, where a box's extent and the start of the scanned run are rounded: boxes
// that end exactly where the query starts are still found.
TEST(MoxSobBoxSweep, RoundingAtTheStartOfTheScannedRun)
{
  std::mt19937 random(17);
  std::uniform_real_distribution<double> where(1e7, 1e7 + 100.0), size(0.0, 0.37);
  std::map<int, MoxMathBox> entries;
  std::vector<MoxMathBox> queries;
  for (int k = 0; k < 300; ++k) {
    const double x = where(random);
    const double high = x + size(random);
    entries[k] = MoxMathBox(x, 0, 0, high, 1, 1);
    queries.push_back(MoxMathBox(high, 0, 0, high + 0.001, 1, 1));  // touches box k's far end only
  }
  ExpectSameAnswers(entries, queries);
}
}  // namespace
