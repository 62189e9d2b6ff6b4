// MoxSobFaceGrid: a spatial index of faces in hashed cubic cells of one size, for a set that grows
// one face at a time where the faces are of a known size (the rings of a growth): adding and
// removing a face and a query cost O(1) for faces and query boxes of a few cells, whatever the
// number of faces. Answers are those of MoxSobFaceIndex: the faces whose boxes meet a query box
// (boxes closed; a face whose box is not finite meets every query, a query box that is not finite
// returns every face), in increasing id order, each once.
// A face is kept in every cell its box meets. Faces whose boxes span many cells (or lie too far
// out for the cell numbers) are kept in a box tree instead, so nothing is ever lost and a set of
// faces much larger than the cells still costs O(log n) a query. Removed faces are marked, not
// unlinked from their cells; queries pass them over.
// Usage: SetCellSize(about twice the faces' size) before the first face; InsertFace, RemoveFace,
// Query, QuerySegment (the faces whose boxes meet the segment itself, found along it).
// Failure: a cell size that is not positive and finite keeps every face in the tree.
#pragma once

#include <cstdint>
#include <vector>

#include "MoxSobFaceIndex.h"

class MoxSobFaceGrid
{
public:
  using Hit = MoxSobFaceIndex::Hit;

  // Empties the grid and sets the size of its cells, and the point they are counted from.
  void SetCellSize(double iSize, const double iOrigin[3] = nullptr);
  double GetCellSize() const { return _Size; }
  void Clear();

  // Adds a face under its id with the box of its corners (or moves it there). Refuses a null or
  // deleted face, or one without a creation number (a negative id) (false).
  bool InsertFace(MoxSobFace* iFace);
  // Query(box of iFace) without iFace itself, then InsertFace(iFace), in one pass over its cells.
  // False (oHits empty, nothing added) for a null or deleted face.
  bool QueryAndInsertFace(MoxSobFace* iFace, std::vector<Hit>& oHits);
  // The same with the face's box given (it must be MoxGetFaceBox(iFace)): a caller that has
  // worked it out already saves reading the corners again.
  bool QueryAndInsertFace(MoxSobFace* iFace, const MoxMathBox& iBox, std::vector<Hit>& oHits);
  bool RemoveFace(const MoxSobFace* iFace);
  bool Contains(int iId) const { return Find(iId) >= 0; }
  int Size() const { return _NbLive; }

  // The faces whose box meets iBox, in increasing id order (oHits is cleared first).
  void Query(const MoxMathBox& iBox, std::vector<Hit>& oHits) const;
  // The faces whose box meets the segment iFrom -> iTo (and possibly a few more around it whose
  // boxes meet the segment's box), in increasing id order: every face the segment touches is
  // among them. A segment whose box lies over a few cells is read by its box; a longer one
  // along its length, so that it costs its length in cells, not its box's volume.
  void QuerySegment(const double iFrom[3], const double iTo[3], std::vector<Hit>& oHits) const;
  // The same faces in no particular order, for a caller whose result does not depend on it
  // (the nearest hit of a rail): the sort is left out.
  void QuerySegmentAnyOrder(const double iFrom[3], const double iTo[3], std::vector<Hit>& oHits) const;

  // Checks that every live face is found in each cell its box meets, or in the tree, and that
  // the id table and the cell table agree. For tests; linear in the size.
  bool CheckIntegrity() const;

private:
  struct Entry
  {
    MoxMathBox box;
    MoxSobFace* face = nullptr;
    int id = -1;
    // The first cell of its range on each axis (kept in cells only): a query over several cells
    // takes the face in the first cell both ranges share, so that each face comes once.
    int32_t cell[3] = {0, 0, 0};
    bool live = false;
    bool inTree = false;
  };
  struct Link
  {
    int entry;
    int next;
  };
  // Cell numbers of a box on each axis, clamped to the grid's range; false when the box has a
  // coordinate that is not a number.
  bool CellRange(const MoxMathBox& iBox, int64_t oLow[3], int64_t oHigh[3]) const;
  // Adds a new entry for a live face with its box (its earlier entry, if any, goes); true when it
  // is kept in cells (oLow and oHigh its cell range, its links not made yet), false when it went
  // to the tree.
  bool AddEntry(MoxSobFace* iFace, const MoxMathBox& iBox, int64_t oLow[3], int64_t oHigh[3]);
  void StartStamps() const;
  static uint64_t Key(int64_t iX, int64_t iY, int64_t iZ);
  int Find(int iId) const;
  // Points the id at an entry; returns the entry it pointed at (-1: none).
  int SetIdSlot(int iId, int iEntry);
  int CellHead(uint64_t iKey) const;
  int& CellHeadSlot(uint64_t iKey);
  void GrowCells();
  // Adds to oHits the live faces of the cells in the range whose boxes meet iBox and iAlso (when
  // given), each once: by the first cell the face's range shares with the range, or, with
  // iStamped, by a stamp (for pieces of a segment, whose ranges overlap).
  void CollectCells(const int64_t iLow[3], const int64_t iHigh[3], const MoxMathBox& iBox, const MoxMathBox* iAlso,
                    bool iStamped, std::vector<Hit>& oHits) const;
  // The same for the cell range of iBox (ioLow, ioHigh; clamped here to the grid's bounds), or a
  // scan of the entries when that range holds more cells than one query reads.
  void CollectBox(const MoxMathBox& iBox, int64_t ioLow[3], int64_t ioHigh[3], const MoxMathBox* iAlso,
                  bool iStamped, std::vector<Hit>& oHits) const;
  // Adds the tree's faces that meet iTreeBox and puts the hits in id order (unless iSorted is false).
  void Finish(const MoxMathBox* iTreeBox, std::vector<Hit>& oHits, bool iSorted = true) const;
  void SegmentHits(const double iFrom[3], const double iTo[3], bool iSorted, std::vector<Hit>& oHits) const;

  double _Size = 0.0;
  double _Inverse = 0.0;  // 1 / _Size: cell numbers are read by one product per coordinate
  double _Origin[3] = {0.0, 0.0, 0.0};
  std::vector<Entry> _Entries;
  std::vector<Link> _Links;
  // Open-addressing table: cell key -> first link (-1: none).
  std::vector<uint64_t> _CellKeys;
  std::vector<int> _CellHeads;
  int _NbCells = 0;
  // The cell CellHead read last and its first link (~0: none); forgotten when a cell changes.
  mutable uint64_t _LastKey = ~uint64_t(0);
  mutable int _LastHead = -1;
  // Face ids (the mesh's creation numbers, dense from 0) -> entry, in pages of kIdPage ids
  // made where ids are met: consecutive faces of a ring share a page, and the page table is
  // 4 bytes per kIdPage ids the mesh has made.
  static constexpr int kIdPageBits = 4;
  static constexpr int kIdPage = 1 << kIdPageBits;
  std::vector<int> _IdPageOf;  // page -> its first slot in _IdPages, -1: none yet
  std::vector<int> _IdPages;   // -1: no entry
  int _NbLive = 0;
  // The box of every face kept in cells (never shrinks): cells outside it are not read.
  MoxMathBox _Bounds = MoxMathBox::Empty();
  // Its cell range (the cells' ranges of those faces, joined: the rounding is monotone).
  int64_t _BoundsLow[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
  int64_t _BoundsHigh[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
  MoxSobFaceIndex _Tree;
  // Scratch of the queries: stamps of the entries a segment's pieces have taken.
  mutable std::vector<uint32_t> _Seen;
  mutable uint32_t _Stamp = 0;
  mutable std::vector<Hit> _TreeHits;
};
