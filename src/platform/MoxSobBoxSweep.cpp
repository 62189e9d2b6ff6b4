// MoxSobBoxSweep: sorted boxes along one axis, with the few long ones in a box tree (all of them
// when they crowd on that axis); queries scan the sorted run whose low ends can reach the query
// and merge the tree's answer.
#include "MoxSobBoxSweep.h"

#include <algorithm>
#include <cmath>

void MoxSobBoxSweep::Assign(const std::vector<int>& iIds, const std::vector<MoxMathBox>& iBoxes)
{
  _Sorted.clear();
  _Unbounded.clear();
  _All.clear();
  _Long.Clear();
  _Reach = 0.0;
  _Axis = 0;
  const size_t count = std::min(iIds.size(), iBoxes.size());
  _Size = static_cast<int>(count);
  _All.assign(iIds.begin(), iIds.begin() + static_cast<long>(count));
  // Keys usually come in increasing order (faces in the order they were made).
  if (!std::is_sorted(_All.begin(), _All.end()))
    std::sort(_All.begin(), _All.end());

  // Whether each box is finite, read once.
  std::vector<char> finite(count);
  for (size_t k = 0; k < count; ++k)
    finite[k] = iBoxes[k].IsFinite() ? 1 : 0;

  // The sweep axis: the one along which the finite boxes' low corners spread most.
  MoxMathBox spread = MoxMathBox::Empty();
  for (size_t k = 0; k < count; ++k)
    if (finite[k] != 0)
      spread.Add(iBoxes[k].low[0], iBoxes[k].low[1], iBoxes[k].low[2]);
  double widest = -1.0;
  for (int a = 0; a < 3; ++a)
    if (spread.high[a] - spread.low[a] > widest) {
      widest = spread.high[a] - spread.low[a];
      _Axis = a;
    }

  // Boxes up to four times the median extent on that axis are scanned, longer ones go to the tree.
  std::vector<double> extents;
  extents.reserve(count);
  for (size_t k = 0; k < count; ++k)
    if (finite[k] != 0)
      extents.push_back(iBoxes[k].high[_Axis] - iBoxes[k].low[_Axis]);
  double limit = 0.0;
  if (!extents.empty()) {
    std::nth_element(extents.begin(), extents.begin() + static_cast<long>(extents.size() / 2), extents.end());
    limit = 4.0 * extents[extents.size() / 2];
  }
  // The scanned boxes are sorted by their low end (then key) as small records, then laid out.
  struct Order
  {
    double low;
    int id;
    size_t at;
  };
  std::vector<Order> order;
  order.reserve(count);
  std::vector<int> longIds;
  std::vector<MoxMathBox> longBoxes;
  for (size_t k = 0; k < count; ++k) {
    const MoxMathBox& box = iBoxes[k];
    if (finite[k] == 0) {
      _Unbounded.push_back(iIds[k]);
      continue;
    }
    const double extent = box.high[_Axis] - box.low[_Axis];
    if (extent > limit) {
      longIds.push_back(iIds[k]);
      longBoxes.push_back(box);
      continue;
    }
    _Reach = std::max(_Reach, extent);
    order.push_back(Order{box.low[_Axis], iIds[k], k});
  }
  std::sort(_Unbounded.begin(), _Unbounded.end());
  // Keys are distinct, so any sort gives this order; a ring's boxes come up one side of the axis
  // and back down the other, an order on which std::sort falls back to its heap sort and a merge
  // sort does not.
  std::stable_sort(order.begin(), order.end(), [](const Order& iA, const Order& iB) {
    return iA.low < iB.low || (iA.low == iB.low && iA.id < iB.id);
  });
  // A set whose boxes crowd on the sweep axis (the sides of a square ring that run across it
  // all lie at about one place on it) would make each query read a run as long as the side:
  // when the runs the boxes themselves would read hold more than kCrowded boxes each on
  // average, every box goes to the tree instead, which answers the same. (A round ring reads
  // about 15 a box at its two ends on the axis and keeps the cheaper sweep.)
  const double window = 2.0 * _Reach;
  size_t read = 0;
  for (size_t i = 0, first = 0, last = 0; i < order.size(); ++i) {
    while (order[first].low < order[i].low - window)
      ++first;
    while (last < order.size() && order[last].low <= order[i].low + window)
      ++last;
    read += last - first;
  }
  const size_t kCrowded = 64;
  if (read > kCrowded * order.size() + 64) {
    for (const Order& o : order) {
      longIds.push_back(o.id);
      longBoxes.push_back(iBoxes[o.at]);
    }
    order.clear();
    _Reach = 0.0;
  }
  _Sorted.reserve(order.size());
  for (const Order& o : order)
    _Sorted.push_back(Entry{o.low, iBoxes[o.at], o.id});
  if (!longIds.empty())
    _Long.Assign(longIds, longBoxes);
}

void MoxSobBoxSweep::Query(const MoxMathBox& iBox, std::vector<int>& oIds) const
{
  oIds.clear();
  if (!iBox.IsFinite()) {
    oIds = _All;
    return;
  }
  // A box in the run meets the query only if its low end is at most the query's high end and at
  // least the query's low end less the longest extent in the run.
  // The margin keeps the rounding of extents and of this difference from dropping a box.
  const double from = iBox.low[_Axis] - (_Reach + 1e-12 * (std::fabs(iBox.low[_Axis]) + _Reach));
  const double to = iBox.high[_Axis];
  auto it = std::lower_bound(_Sorted.begin(), _Sorted.end(), from,
                             [](const Entry& iEntry, double iValue) { return iEntry.low < iValue; });
  for (; it != _Sorted.end() && it->low <= to; ++it)
    if (it->box.Meets(iBox))
      oIds.push_back(it->id);
  oIds.insert(oIds.end(), _Unbounded.begin(), _Unbounded.end());
  if (_Long.Size() != 0) {
    _Long.Query(iBox, _LongHits);
    oIds.insert(oIds.end(), _LongHits.begin(), _LongHits.end());
  }
  std::sort(oIds.begin(), oIds.end());
}
