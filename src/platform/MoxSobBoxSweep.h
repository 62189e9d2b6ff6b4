// MoxSobBoxSweep: a fixed set of axis-aligned boxes, built once and queried many times, for sets
// of boxes of about one size (the faces of one ring). The boxes are sorted along the axis on
// which they spread most; a query reads only the boxes whose low end lies within one box size
// of the query's range on that axis. Boxes much longer on that axis than most (more than four
// times the median) are kept in a MoxSobFaceIndex instead, so a few long boxes cost nothing to
// the others. A set whose boxes crowd on that axis (runs of more than 64 boxes a query on
// average, as along the sides of a square ring across it) goes to the MoxSobFaceIndex whole, so
// a query stays about O(log n + hits) for any set.
// Answers are exactly those of MoxSobFaceIndex built from the same entries: the keys of the boxes
// that meet the query box (boxes closed; a box that is not finite meets every query, a query box
// that is not finite returns every key), in increasing key order, each once.
// Usage: Assign(keys, boxes) once (keys must differ), then Query(box, keys) as often as needed.
// Building costs one sort, O(n log n); a query allocates nothing once its output is warm.
#pragma once

#include <vector>

#include "MoxSobFaceIndex.h"

class MoxSobBoxSweep
{
public:
  // Replaces the whole content by the given entries (keys must differ; extra entries of the
  // longer vector are ignored).
  void Assign(const std::vector<int>& iIds, const std::vector<MoxMathBox>& iBoxes);
  // The keys of the entries whose box meets iBox, in increasing order (oIds is cleared first).
  void Query(const MoxMathBox& iBox, std::vector<int>& oIds) const;
  int Size() const { return _Size; }

private:
  struct Entry
  {
    double low;   // on the sweep axis
    MoxMathBox box;
    int id;
  };
  std::vector<Entry> _Sorted;    // by low on the sweep axis, then by key
  std::vector<int> _Unbounded;   // keys of boxes that are not finite
  std::vector<int> _All;         // every key in increasing order, for a query that is not finite
  MoxSobFaceIndex _Long;         // boxes too long on the sweep axis for the scan
  int _Axis = 0;
  double _Reach = 0.0;           // the longest extent on the sweep axis of a box in _Sorted
  int _Size = 0;
  mutable std::vector<int> _LongHits;  // scratch of the queries
};
