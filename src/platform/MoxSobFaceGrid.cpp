// MoxSobFaceGrid: hashed cells of one size. Cell numbers are floor((x - origin) * (1 / size)) on
// each axis; the same rounding for faces and queries keeps it exact: two boxes that meet at a
// point both reach that point's cell (the rounded map is monotone). A query over several cells
// takes a face only in the first cell the face's range and its own share, so each face comes
// once without marks (a segment read piece by piece, whose pieces' ranges overlap, marks them). Tables are open-addressing arrays (a power of two, at most half full), so
// adding a face allocates only when a table doubles.
#include "MoxSobFaceGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "MoxSobFace.h"
#include "MoxSobVertex.h"

namespace
{
// Cells are numbered in [-kRange, kRange) on each axis: 21 bits each in a key.
constexpr int64_t kRange = int64_t(1) << 20;
// A face whose box meets more cells than this is kept in the tree.
constexpr int64_t kMaxCellsPerFace = 64;
// A query box over more cells than this reads every face instead.
constexpr int64_t kMaxCellsPerQuery = 4096;
// A segment longer than this many cells is queried by its box.
constexpr double kMaxPieces = 4096.0;
// A segment's part within the cells' bounds over at most this many cells is read as one box.
constexpr int64_t kFewCells = 8;
constexpr uint64_t kNoCell = ~uint64_t(0);

// floor(iValue) of a value within the cells' numbers, without a library call: the conversion
// cuts towards zero, so a negative value with a fraction is one above its floor.
int64_t Floor(double iValue)
{
  const int64_t cut = static_cast<int64_t>(iValue);
  return static_cast<double>(cut) > iValue ? cut - 1 : cut;
}

// Mixes every bit of the key into the low bits (the cell numbers sit in separate bit fields).
size_t HashInt(uint64_t iKey, size_t iMask)
{
  iKey ^= iKey >> 33;
  iKey *= 0xff51afd7ed558ccdull;
  iKey ^= iKey >> 33;
  return static_cast<size_t>(iKey) & iMask;
}
}  // namespace

void MoxSobFaceGrid::SetCellSize(double iSize, const double iOrigin[3])
{
  Clear();
  _Size = iSize > 0.0 && std::isfinite(iSize) ? iSize : 0.0;
  _Inverse = _Size > 0.0 ? 1.0 / _Size : 0.0;
  for (int i = 0; i < 3; ++i)
    _Origin[i] = iOrigin != nullptr && std::isfinite(iOrigin[i]) ? iOrigin[i] : 0.0;
}

void MoxSobFaceGrid::Clear()
{
  _Entries.clear();
  _Links.clear();
  _CellKeys.clear();
  _CellHeads.clear();
  _LastKey = kNoCell;
  _NbCells = 0;
  _IdPageOf.clear();
  _IdPages.clear();

  _NbLive = 0;
  _Bounds = MoxMathBox::Empty();
  for (int i = 0; i < 3; ++i) {
    _BoundsLow[i] = std::numeric_limits<int64_t>::max();
    _BoundsHigh[i] = std::numeric_limits<int64_t>::min();
  }
  _Tree.Clear();
  _Seen.clear();
  _Stamp = 0;
}

// The helpers below are inline: the library is built position-independent, where an exported
// function of this file would be called through the symbol table instead of being folded in.
inline uint64_t MoxSobFaceGrid::Key(int64_t iX, int64_t iY, int64_t iZ)
{
  return (static_cast<uint64_t>(iX + kRange) << 42) | (static_cast<uint64_t>(iY + kRange) << 21) |
         static_cast<uint64_t>(iZ + kRange);
}

inline bool MoxSobFaceGrid::CellRange(const MoxMathBox& iBox, int64_t oLow[3], int64_t oHigh[3]) const
{
  const double limit = static_cast<double>(kRange);
  for (int i = 0; i < 3; ++i) {
    const double low = (iBox.low[i] - _Origin[i]) * _Inverse;
    const double high = (iBox.high[i] - _Origin[i]) * _Inverse;
    if (std::isnan(low) || std::isnan(high))
      return false;
    oLow[i] = Floor(std::clamp(low, -limit, limit - 1.0));
    oHigh[i] = Floor(std::clamp(high, -limit, limit - 1.0));
  }
  return true;
}

int MoxSobFaceGrid::Find(int iId) const
{
  const size_t page = static_cast<size_t>(iId) >> kIdPageBits;
  if (iId < 0 || page >= _IdPageOf.size() || _IdPageOf[page] < 0)
    return -1;
  const int entry = _IdPages[static_cast<size_t>(_IdPageOf[page]) + (static_cast<size_t>(iId) & (kIdPage - 1))];
  return entry >= 0 && _Entries[static_cast<size_t>(entry)].live ? entry : -1;
}

inline int MoxSobFaceGrid::SetIdSlot(int iId, int iEntry)
{
  const size_t page = static_cast<size_t>(iId) >> kIdPageBits;
  if (page >= _IdPageOf.size())
    _IdPageOf.resize(std::max(page + 1, 2 * _IdPageOf.size()), -1);
  if (_IdPageOf[page] < 0) {
    _IdPageOf[page] = static_cast<int>(_IdPages.size());
    _IdPages.resize(_IdPages.size() + kIdPage, -1);
  }
  int& slot = _IdPages[static_cast<size_t>(_IdPageOf[page]) + (static_cast<size_t>(iId) & (kIdPage - 1))];
  const int previous = slot;
  slot = iEntry;
  return previous;
}

inline int MoxSobFaceGrid::CellHead(uint64_t iKey) const
{
  // Neighbouring rails and faces read the same cell one after the other: the last cell read is
  // remembered until a cell's list changes.
  if (iKey == _LastKey)
    return _LastHead;
  if (_CellKeys.empty())
    return -1;
  const size_t mask = _CellKeys.size() - 1;
  const uint64_t* keys = _CellKeys.data();
  size_t slot = HashInt(iKey, mask);
  while (keys[slot] != iKey && keys[slot] != kNoCell)
    slot = (slot + 1) & mask;
  _LastKey = iKey;
  _LastHead = keys[slot] == iKey ? _CellHeads[slot] : -1;
  return _LastHead;
}

void MoxSobFaceGrid::GrowCells()
{
  const size_t size = std::max<size_t>(256, 2 * _CellKeys.size());
  std::vector<uint64_t> keys(size, kNoCell);
  std::vector<int> heads(size, -1);
  const size_t mask = size - 1;
  for (size_t old = 0; old < _CellKeys.size(); ++old) {
    if (_CellKeys[old] == kNoCell)
      continue;
    size_t slot = HashInt(_CellKeys[old], mask);
    while (keys[slot] != kNoCell)
      slot = (slot + 1) & mask;
    keys[slot] = _CellKeys[old];
    heads[slot] = _CellHeads[old];
  }
  _CellKeys.swap(keys);
  _CellHeads.swap(heads);
}

inline int& MoxSobFaceGrid::CellHeadSlot(uint64_t iKey)
{
  _LastKey = kNoCell;
  if (2 * (_NbCells + 1) > static_cast<int>(_CellKeys.size()))
    GrowCells();
  const size_t mask = _CellKeys.size() - 1;
  uint64_t* keys = _CellKeys.data();
  size_t slot = HashInt(iKey, mask);
  while (keys[slot] != kNoCell && keys[slot] != iKey)
    slot = (slot + 1) & mask;
  if (keys[slot] == kNoCell) {
    keys[slot] = iKey;
    _CellHeads[slot] = -1;
    ++_NbCells;
  }
  return _CellHeads[slot];
}

__attribute__((always_inline)) inline bool MoxSobFaceGrid::AddEntry(MoxSobFace* iFace, const MoxMathBox& iBox,
                                                                    int64_t oLow[3], int64_t oHigh[3])
{
  const int index = static_cast<int>(_Entries.size());
  _Entries.emplace_back();
  Entry& entry = _Entries.back();
  entry.box = iBox;
  entry.face = iFace;
  entry.id = iFace->GetId();
  entry.live = true;
  ++_NbLive;
  // The face's earlier entry, if it is held already, goes (one look-up of the id for both).
  const int previous = SetIdSlot(entry.id, index);
  if (previous >= 0 && _Entries[static_cast<size_t>(previous)].live) {
    Entry& old = _Entries[static_cast<size_t>(previous)];
    old.live = false;
    --_NbLive;
    if (old.inTree)
      _Tree.Remove(old.id);
  }

  // Kept in cells when its box holds a point and lies within the cells' numbers away from the
  // edge of their range on every axis (a box not finite fails too): faces at the edge are kept
  // in the tree, so clamped queries stay exact.
  const double limit = static_cast<double>(kRange);
  bool inCells = _Size > 0.0;
  int64_t count = 1;
  for (int i = 0; i < 3 && inCells; ++i) {
    const double low = (iBox.low[i] - _Origin[i]) * _Inverse;
    const double high = (iBox.high[i] - _Origin[i]) * _Inverse;
    inCells = iBox.low[i] <= iBox.high[i] && low >= 1.0 - limit && high < limit - 1.0;
    if (inCells) {
      oLow[i] = Floor(low);
      oHigh[i] = Floor(high);
      count *= oHigh[i] - oLow[i] + 1;
    }
  }
  if (!inCells || count > kMaxCellsPerFace) {
    entry.inTree = true;
    _Tree.Insert(entry.id, entry.box, iFace);
    return false;
  }
  for (int i = 0; i < 3; ++i)
    entry.cell[i] = static_cast<int32_t>(oLow[i]);
  // A box within the bounds leaves them and their cells as they are (most faces of a ring lie
  // within what the rings before them reach on every axis but one side).
  const MoxMathBox& b = _Bounds;
  if (!(iBox.low[0] >= b.low[0] && iBox.low[1] >= b.low[1] && iBox.low[2] >= b.low[2] && iBox.high[0] <= b.high[0] &&
        iBox.high[1] <= b.high[1] && iBox.high[2] <= b.high[2])) {
    _Bounds.Add(iBox);
    for (int i = 0; i < 3; ++i) {
      _BoundsLow[i] = std::min(_BoundsLow[i], oLow[i]);
      _BoundsHigh[i] = std::max(_BoundsHigh[i], oHigh[i]);
    }
  }
  return true;
}

bool MoxSobFaceGrid::InsertFace(MoxSobFace* iFace)
{
  if (iFace == nullptr || !iFace->IsAlive() || iFace->GetId() < 0)
    return false;
  int64_t low[3], high[3];
  if (!AddEntry(iFace, MoxGetFaceBox(iFace), low, high))
    return true;
  const int index = static_cast<int>(_Entries.size()) - 1;
  for (int64_t x = low[0]; x <= high[0]; ++x)
    for (int64_t y = low[1]; y <= high[1]; ++y)
      for (int64_t z = low[2]; z <= high[2]; ++z) {
        int& head = CellHeadSlot(Key(x, y, z));
        _Links.push_back(Link{index, head});
        head = static_cast<int>(_Links.size()) - 1;
      }
  return true;
}

bool MoxSobFaceGrid::QueryAndInsertFace(MoxSobFace* iFace, std::vector<Hit>& oHits)
{
  return QueryAndInsertFace(iFace, MoxGetFaceBox(iFace), oHits);
}

bool MoxSobFaceGrid::QueryAndInsertFace(MoxSobFace* iFace, const MoxMathBox& iBox, std::vector<Hit>& oHits)
{
  oHits.clear();
  if (iFace == nullptr || !iFace->IsAlive() || iFace->GetId() < 0)
    return false;
  int64_t low[3], high[3];
  if (!AddEntry(iFace, iBox, low, high)) {
    // In the tree: an ordinary query, without the face itself.
    const int id = iFace->GetId();
    Query(_Entries.back().box, oHits);
    oHits.erase(std::remove_if(oHits.begin(), oHits.end(), [id](const Hit& iHit) { return iHit.id == id; }),
                oHits.end());
    return true;
  }
  const int index = static_cast<int>(_Entries.size()) - 1;
  const MoxMathBox box = _Entries.back().box;
  // The face's new entry is linked to each cell after that cell is read, so it never meets itself;
  // its earlier entry, if any, is no longer live.
  const bool oneCell = low[0] == high[0] && low[1] == high[1] && low[2] == high[2];
  for (int64_t x = low[0]; x <= high[0]; ++x)
    for (int64_t y = low[1]; y <= high[1]; ++y)
      for (int64_t z = low[2]; z <= high[2]; ++z) {
        int& head = CellHeadSlot(Key(x, y, z));
        for (int link = head; link >= 0;) {
          const Link& at = _Links[static_cast<size_t>(link)];
          const Entry& entry = _Entries[static_cast<size_t>(at.entry)];
          link = at.next;
          if (!entry.live || !entry.box.Meets(box))
            continue;
          // Over several cells, a face is taken in the first cell its range shares with the
          // query's: on each axis, the later of the two ranges' first cells.
          if (oneCell || ((x == low[0] || x == entry.cell[0]) && (y == low[1] || y == entry.cell[1]) &&
                          (z == low[2] || z == entry.cell[2])))
            oHits.push_back(Hit{entry.id, entry.face});
        }
        _Links.push_back(Link{index, head});
        head = static_cast<int>(_Links.size()) - 1;
      }
  Finish(&box, oHits);
  return true;
}

bool MoxSobFaceGrid::RemoveFace(const MoxSobFace* iFace)
{
  if (iFace == nullptr)
    return false;
  const int index = Find(iFace->GetId());
  if (index < 0)
    return false;
  Entry& entry = _Entries[static_cast<size_t>(index)];
  entry.live = false;
  --_NbLive;
  if (entry.inTree)
    _Tree.Remove(entry.id);
  return true;
}

inline void MoxSobFaceGrid::CollectCells(const int64_t iLow[3], const int64_t iHigh[3], const MoxMathBox& iBox,
                                         const MoxMathBox* iAlso, bool iStamped, std::vector<Hit>& oHits) const
{
  const bool oneCell = iLow[0] == iHigh[0] && iLow[1] == iHigh[1] && iLow[2] == iHigh[2];
  for (int64_t x = iLow[0]; x <= iHigh[0]; ++x)
    for (int64_t y = iLow[1]; y <= iHigh[1]; ++y)
      for (int64_t z = iLow[2]; z <= iHigh[2]; ++z)
        for (int link = CellHead(Key(x, y, z)); link >= 0;) {
          const Link& at = _Links[static_cast<size_t>(link)];
          const int index = at.entry;
          const Entry& entry = _Entries[static_cast<size_t>(index)];
          link = at.next;
          if (!entry.live || !entry.box.Meets(iBox) || (iAlso != nullptr && !entry.box.Meets(*iAlso)))
            continue;
          if (iStamped) {
            // Marked once taken only: a segment's pieces read the same face against other boxes.
            if (_Seen[static_cast<size_t>(index)] == _Stamp)
              continue;
            _Seen[static_cast<size_t>(index)] = _Stamp;
          } else if (!oneCell && !((x == iLow[0] || x == entry.cell[0]) && (y == iLow[1] || y == entry.cell[1]) &&
                                   (z == iLow[2] || z == entry.cell[2]))) {
            continue;  // taken in the first cell its range shares with this one
          }
          oHits.push_back(Hit{entry.id, entry.face});
        }
}

void MoxSobFaceGrid::Finish(const MoxMathBox* iTreeBox, std::vector<Hit>& oHits, bool iSorted) const
{
  if (iTreeBox != nullptr && _Tree.Size() > 0) {
    _Tree.Query(*iTreeBox, _TreeHits);
    oHits.insert(oHits.end(), _TreeHits.begin(), _TreeHits.end());
  }
  if (!iSorted)
    return;
  const auto before = [](const Hit& iA, const Hit& iB) { return iA.id < iB.id; };
  if (oHits.size() > 16) {
    std::sort(oHits.begin(), oHits.end(), before);
    return;
  }
  // A face's query meets a few faces, sorted in place. A cell lists its faces latest first, and
  // faces are mostly added in the order they are made: reversed, the hits are nearly in order.
  std::reverse(oHits.begin(), oHits.end());
  for (size_t i = 1; i < oHits.size(); ++i) {
    const Hit hit = oHits[i];
    size_t j = i;
    for (; j > 0 && hit.id < oHits[j - 1].id; --j)
      oHits[j] = oHits[j - 1];
    oHits[j] = hit;
  }
}

void MoxSobFaceGrid::StartStamps() const
{
  if (_Seen.size() < _Entries.size())
    _Seen.resize(std::max(_Entries.size(), 2 * _Seen.size()), 0);
  if (++_Stamp == 0) {
    std::fill(_Seen.begin(), _Seen.end(), 0);
    _Stamp = 1;
  }
}

inline void MoxSobFaceGrid::CollectBox(const MoxMathBox& iBox, int64_t ioLow[3], int64_t ioHigh[3],
                                       const MoxMathBox* iAlso, bool iStamped, std::vector<Hit>& oHits) const
{
  // Only the cells within the bounds of what the cells hold; a box over more cells than a query
  // may read is answered by a scan of the entries instead (a huge box, or one far wider than the
  // cells, must not cost its number of cells).
  int64_t count = 1;
  for (int i = 0; i < 3; ++i) {
    ioLow[i] = std::max(ioLow[i], _BoundsLow[i]);
    ioHigh[i] = std::min(ioHigh[i], _BoundsHigh[i]);
    if (ioLow[i] > ioHigh[i])
      return;
    const int64_t span = ioHigh[i] - ioLow[i] + 1;
    count = span > kMaxCellsPerQuery ? kMaxCellsPerQuery + 1 : std::min(count * span, kMaxCellsPerQuery + 1);
  }
  if (count > kMaxCellsPerQuery) {
    for (size_t index = 0; index < _Entries.size(); ++index) {
      const Entry& entry = _Entries[index];
      if (!entry.live || entry.inTree || !entry.box.Meets(iBox) || (iAlso != nullptr && !entry.box.Meets(*iAlso)))
        continue;
      if (iStamped) {
        if (_Seen[index] == _Stamp)
          continue;
        _Seen[index] = _Stamp;
      }
      oHits.push_back(Hit{entry.id, entry.face});
    }
  } else {
    CollectCells(ioLow, ioHigh, iBox, iAlso, iStamped, oHits);
  }
}

void MoxSobFaceGrid::Query(const MoxMathBox& iBox, std::vector<Hit>& oHits) const
{
  oHits.clear();
  int64_t low[3], high[3];
  const bool finite = iBox.IsFinite();
  if (finite && !iBox.Meets(_Bounds)) {
    // Nothing in the cells.
  } else if (!finite || !CellRange(iBox, low, high)) {
    for (const Entry& entry : _Entries)
      if (entry.live && !entry.inTree)
        oHits.push_back(Hit{entry.id, entry.face});
  } else {
    CollectBox(iBox, low, high, nullptr, false, oHits);
  }
  Finish(&iBox, oHits);
}

void MoxSobFaceGrid::QuerySegment(const double iFrom[3], const double iTo[3], std::vector<Hit>& oHits) const
{
  SegmentHits(iFrom, iTo, true, oHits);
}

void MoxSobFaceGrid::QuerySegmentAnyOrder(const double iFrom[3], const double iTo[3], std::vector<Hit>& oHits) const
{
  SegmentHits(iFrom, iTo, false, oHits);
}

void MoxSobFaceGrid::SegmentHits(const double iFrom[3], const double iTo[3], bool iSorted,
                                 std::vector<Hit>& oHits) const
{
  // The segment's box, read once (a rail is queried for every vertex of a ring).
  MoxMathBox whole;
  double d[3];
  bool finite = true;
  for (int i = 0; i < 3; ++i) {
    const double a = iFrom[i], b = iTo[i];
    finite = finite && std::isfinite(a) && std::isfinite(b);
    whole.low[i] = b < a ? b : a;
    whole.high[i] = a < b ? b : a;
    d[i] = b - a;
  }
  if (!(_Size > 0.0) || !finite) {
    if (!finite) {
      whole = MoxMathBox::Empty();
      whole.Add(iFrom[0], iFrom[1], iFrom[2]);
      whole.Add(iTo[0], iTo[1], iTo[2]);
    }
    Query(whole, oHits);
    return;
  }
  oHits.clear();
  // Every face the segment touches has a point of the segment, so of its box, in its own box:
  // a segment whose box lies over few of the cells that hold faces (most rails) is answered as
  // a box query, without clipping it.
  int64_t low[3], high[3];
  CellRange(whole, low, high);
  int64_t cells = 1;
  for (int i = 0; i < 3; ++i) {
    low[i] = std::max(low[i], _BoundsLow[i]);
    high[i] = std::min(high[i], _BoundsHigh[i]);
    if (low[i] > high[i]) {
      Finish(&whole, oHits, iSorted);
      return;
    }
    cells *= high[i] - low[i] + 1;
  }
  if (cells <= kFewCells) {
    CollectCells(low, high, whole, nullptr, false, oHits);
    Finish(&whole, oHits, iSorted);
    return;
  }
  // Pieces at most one cell long on every axis, each read through its box grown by far more
  // than the rounding of its ends, so the boxes together hold the whole segment. Where that
  // margin is wider than a cell (coordinates far from the origin for the cells' size) the pieces
  // would each read many cells: the segment's box is read once instead.
  double scale = _Size;
  for (int i = 0; i < 3; ++i)
    scale = std::max({scale, std::fabs(iFrom[i]), std::fabs(iTo[i])});
  const double margin = 1e-12 * scale;
  if (!(margin <= _Size)) {
    Query(whole, oHits);
    return;
  }
  // Only the part of the segment within the bounds of what the cells hold, grown by the margin,
  // can meet a face kept in cells: the pieces cover that part, [t0, t1] of the segment. The clip
  // is rounded far below the margin, so no point of the segment inside the bounds is left out.
  double t0 = 0.0, t1 = 1.0;
  MoxMathBox bounds = _Bounds;
  bounds.Grow(margin);
  const bool anyInCells = _BoundsLow[0] <= _BoundsHigh[0];
  if (!anyInCells || !MoxClipSegmentToBox(iFrom, d, bounds.low, bounds.high, t0, t1)) {
    Finish(&whole, oHits, iSorted);
    return;
  }
  double pieces = 0.0;
  for (int i = 0; i < 3; ++i)
    pieces = std::max(pieces, std::fabs(d[i]) * (t1 - t0) / _Size);
  if (!(pieces <= kMaxPieces)) {
    Query(whole, oHits);
    return;
  }
  auto at = [&](double iT, double oPoint[3]) {
    for (int i = 0; i < 3; ++i)
      oPoint[i] = iT == 0.0 ? iFrom[i] : iT == 1.0 ? iTo[i] : iFrom[i] + d[i] * iT;
  };
  // The points of the clipped part lie between its ends on every axis (a point of the segment
  // is rounded monotonically in its share): the box of the ends, grown by the margin, holds
  // every piece's box. A face is taken when its box meets that box and the segment's own.
  double start[3], end[3];
  at(t0, start);
  at(t1, end);
  MoxMathBox part;
  for (int i = 0; i < 3; ++i) {
    part.low[i] = (end[i] < start[i] ? end[i] : start[i]) - margin;
    part.high[i] = (start[i] < end[i] ? end[i] : start[i]) + margin;
  }
  if (!part.Meets(_Bounds) || !CellRange(part, low, high)) {
    Finish(&whole, oHits, iSorted);
    return;
  }
  // Most rails are clipped to a cell or two: their part's cells are read as one box. A longer
  // part is read piece by piece, so that it costs its length in cells, not its box's volume.
  cells = 1;
  for (int i = 0; i < 3; ++i)
    cells *= std::min(high[i], _BoundsHigh[i]) - std::max(low[i], _BoundsLow[i]) + 1;
  const int count = pieces <= 1.0 ? 1 : static_cast<int>(std::ceil(pieces));
  if (count == 1 || cells <= kFewCells) {
    CollectBox(part, low, high, &whole, false, oHits);
    Finish(&whole, oHits, iSorted);
    return;
  }
  StartStamps();
  for (int k = 1; k <= count; ++k) {
    double next[3];
    at(k == count ? t1 : t0 + (t1 - t0) * (static_cast<double>(k) / count), next);
    MoxMathBox piece = MoxMathBox::Empty();
    piece.Add(start[0], start[1], start[2]);
    piece.Add(next[0], next[1], next[2]);
    piece.Grow(margin);
    if (piece.Meets(_Bounds) && CellRange(piece, low, high))
      CollectBox(piece, low, high, &whole, true, oHits);
    std::copy(next, next + 3, start);
  }
  Finish(&whole, oHits, iSorted);
}

bool MoxSobFaceGrid::CheckIntegrity() const
{
  int live = 0;
  for (size_t index = 0; index < _Entries.size(); ++index) {
    const Entry& entry = _Entries[index];
    if (!entry.live)
      continue;
    ++live;
    if (Find(entry.id) != static_cast<int>(index))
      return false;
    if (entry.inTree) {
      if (!_Tree.Contains(entry.id))
        return false;
      continue;
    }
    if (!entry.box.IsFinite() || !_Bounds.Meets(entry.box))
      return false;
    int64_t boundLow[3], boundHigh[3];
    if (!CellRange(_Bounds, boundLow, boundHigh))
      return false;
    for (int i = 0; i < 3; ++i)
      if (boundLow[i] != _BoundsLow[i] || boundHigh[i] != _BoundsHigh[i])
        return false;
    int64_t low[3], high[3];
    if (!CellRange(entry.box, low, high))
      return false;
    for (int64_t x = low[0]; x <= high[0]; ++x)
      for (int64_t y = low[1]; y <= high[1]; ++y)
        for (int64_t z = low[2]; z <= high[2]; ++z) {
          bool found = false;
          for (int link = CellHead(Key(x, y, z)); link >= 0 && !found; link = _Links[static_cast<size_t>(link)].next)
            found = _Links[static_cast<size_t>(link)].entry == static_cast<int>(index);
          if (!found)
            return false;
        }
  }
  return live == _NbLive && _Tree.Size() <= _NbLive && _Tree.CheckIntegrity();
}
