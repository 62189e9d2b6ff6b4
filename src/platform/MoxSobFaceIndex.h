// MoxSobFaceIndex: a spatial index of axis-aligned boxes in space, one per key, for finding the
// faces (or any other items) whose boxes meet a query box without reading them all. Kept as a
// balanced tree of bounding boxes: adding, moving and removing an entry cost O(log n), a query
// O(log n + hits). Keys are a caller's choice (a face's id, a position in a list).
//
// Usage:
//   MoxSobFaceIndex index;
//   for (MoxSobFace* face : ringFaces) index.InsertFace(face);        // key = face->GetId()
//   std::vector<MoxSobFaceIndex::Hit> hits;
//   index.Query(MoxGetFaceBox(newFace, margin), hits);                // keys in increasing order
//   for (const auto& hit : hits) if (hit.id != newFace->GetId()) ... // skip the face itself
//   index.RemoveFace(deletedFace);
// A flat use (boxes in a plane) leaves the third extent at zero: low[2] == high[2] == 0.
//
// Boxes are closed: boxes that only touch meet. A box with a coordinate that is not finite (a
// not-a-number corner, an empty box) meets every box, so a query never misses it; a query box
// that is not finite returns every entry. The index reads no mesh: an entry's box is what it was
// given, and a caller that moves or deletes a face updates or removes its entry.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

class MoxSobFace;

// An axis-aligned box: low[i] <= high[i] on each axis for a box that holds a point.
struct MoxMathBox
{
  double low[3] = {0.0, 0.0, 0.0};
  double high[3] = {0.0, 0.0, 0.0};

  MoxMathBox() = default;
  MoxMathBox(double iLowX, double iLowY, double iLowZ, double iHighX, double iHighY, double iHighZ)
    : low{iLowX, iLowY, iLowZ}, high{iHighX, iHighY, iHighZ}
  {
  }
  // The box that holds nothing yet; Add() makes it the box of the points added.
  static MoxMathBox Empty()
  {
    const double inf = std::numeric_limits<double>::infinity();
    return MoxMathBox(inf, inf, inf, -inf, -inf, -inf);
  }
  void Add(double iX, double iY, double iZ)
  {
    const double p[3] = {iX, iY, iZ};
    for (int i = 0; i < 3; ++i) {
      // A coordinate that is not a number makes the box not finite.
      if (std::isnan(p[i])) {
        low[i] = high[i] = p[i];
        continue;
      }
      low[i] = std::min(low[i], p[i]);
      high[i] = std::max(high[i], p[i]);
    }
  }
  void Add(const MoxMathBox& iOther)
  {
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], iOther.low[i]);
      high[i] = std::max(high[i], iOther.high[i]);
    }
  }
  // Grows the box by iMargin on every side.
  void Grow(double iMargin)
  {
    for (int i = 0; i < 3; ++i) {
      low[i] -= iMargin;
      high[i] += iMargin;
    }
  }
  // False when the boxes are certainly apart; a coordinate that is not a number never parts them.
  bool Meets(const MoxMathBox& iOther) const
  {
    return !(high[0] < iOther.low[0] || iOther.high[0] < low[0] || high[1] < iOther.low[1] ||
             iOther.high[1] < low[1] || high[2] < iOther.low[2] || iOther.high[2] < low[2]);
  }
  // True when every coordinate is finite and the box holds a point.
  bool IsFinite() const
  {
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(low[i]) || !std::isfinite(high[i]) || !(low[i] <= high[i]))
        return false;
    return true;
  }
};

// Narrows [ioT0, ioT1], shares of the segment iFrom + t iD, to its part inside the box [iLow,
// iHigh]; false when no part of it lies inside (or a share is not a number).
inline bool MoxClipSegmentToBox(const double iFrom[3], const double iD[3], const double iLow[3], const double iHigh[3],
                                double& ioT0, double& ioT1)
{
  for (int a = 0; a < 3; ++a) {
    if (iD[a] == 0.0) {
      if (iFrom[a] < iLow[a] || iFrom[a] > iHigh[a])
        return false;
      continue;
    }
    double ta = (iLow[a] - iFrom[a]) / iD[a];
    double tb = (iHigh[a] - iFrom[a]) / iD[a];
    if (ta > tb)
      std::swap(ta, tb);
    ioT0 = std::max(ioT0, ta);
    ioT1 = std::min(ioT1, tb);
  }
  return ioT0 <= ioT1;
}

// The box of a face's corners grown by iMargin; the empty box for a null face or one without corners.
MoxMathBox MoxGetFaceBox(const MoxSobFace* iFace, double iMargin = 0.0);

class MoxSobFaceIndex
{
public:
  struct Hit
  {
    int id;
    MoxSobFace* face;  // what the entry was given; null for an entry without a face
  };

  MoxSobFaceIndex() = default;

  // Replaces the whole content by the given entries (keys must differ), built as one balanced
  // tree in O(n log n): cheaper than adding them one by one when the set is known at once.
  void Assign(const std::vector<int>& iIds, const std::vector<MoxMathBox>& iBoxes);
  // Adds the entry iId with iBox, or moves it there when iId is already present; iFace is what
  // queries hand back with the key.
  void Insert(int iId, const MoxMathBox& iBox, MoxSobFace* iFace = nullptr);
  // Adds (or moves) a face under its id with the box of its corners grown by iMargin. Refuses
  // (false, nothing changed) a null or deleted face.
  bool InsertFace(MoxSobFace* iFace, double iMargin = 0.0);
  // Removes an entry; false when there is none.
  bool Remove(int iId);
  bool RemoveFace(const MoxSobFace* iFace);
  bool Contains(int iId) const { return _NodeOf.count(iId) != 0; }
  int Size() const { return static_cast<int>(_NodeOf.size()); }
  void Clear();

  // The entries whose box meets iBox, in increasing key order (oHits is cleared first).
  void Query(const MoxMathBox& iBox, std::vector<Hit>& oHits) const;
  void Query(const MoxMathBox& iBox, std::vector<int>& oIds) const;

  // Checks the tree: every inner box holds its children's, heights and parents are consistent,
  // every key reaches its own entry. For tests; linear in the size.
  bool CheckIntegrity() const;
  // Height of the tree (0 for one entry or none); for tests and benchmarks.
  int GetHeight() const { return _Root < 0 ? 0 : _Nodes[static_cast<size_t>(_Root)].height; }

private:
  struct Node
  {
    MoxMathBox box;
    int parent = -1;
    int child1 = -1;  // -1 for a leaf
    int child2 = -1;  // for an entry kept outside the tree (box not finite): its place there
    int height = 0;   // 0 for a leaf, -1 for a free node
    int id = -1;
    MoxSobFace* face = nullptr;
  };

  int Allocate();
  void Free(int iNode);
  void InsertLeaf(int iLeaf);
  void RemoveLeaf(int iLeaf);
  int Balance(int iNode);
  void Refit(int iNode);
  void Collect(const MoxMathBox& iBox, std::vector<int>& oLeaves) const;
  int BuildRange(int* iLeaves, int iCount, int iParent);

  std::vector<Node> _Nodes;
  std::vector<int> _FreeNodes;
  std::vector<int> _Unbounded;  // entries whose box is not finite; they meet every query
  std::unordered_map<int, int> _NodeOf;
  int _Root = -1;
  // Scratch of the queries, kept so that a query allocates nothing once warm.
  mutable std::vector<int> _Stack;
  mutable std::vector<int> _Leaves;
};
