// Collision guard: the input's faces away from its rim. A front meets another surface at its rim
// first, unless that surface has no rim near it (a closed piece, the middle of another piece, a
// part of the same surface that folds back, the earlier rings of a second run). Watching every
// input face would cost a pass over all faces and an index of all of them; instead the faces at
// the vertices of a cell are added to the index the first time a rail cast or a judged face comes
// near that cell. The vertices of a cell are found without reading the others: the mesh keeps a
// box per block of consecutive vertices, a tree over those boxes is made when the watch begins,
// a block is read for the boxes of its parts (a few consecutive vertices each) the first time a
// query comes near it, and each part is hashed by cell the first time one comes near it (a row
// of a grid crosses a narrow front in a part or two, not a whole block). A run thus
// reads the input's vertices near its fronts only, and a mesh whose vertex order has no locality
// (large blocks) costs at most one hashing of all of them, as a whole hash would.
// Preconditions: Begin() first. Failure: none; without vertices or a usable cell nothing is hashed.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>

#include "CollisionGuard.h"
#include "MoxBits.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"

namespace
{
// Integer cell coordinates are clamped to this, so that the conversion stays defined.
constexpr double kCellBound = 4.0e18;

// Integer cell coordinate of a coordinate: the floor of the quotient, clamped to the bound (a
// quotient that is not a number gives the upper one). Within the bound the quotient truncates
// exactly to an integer, one less than the floor for a negative non-integer.
int64_t CellCoordinate(double iValue, double iCell)
{
  const double scaled = iValue / iCell;
  if (!(scaled < kCellBound))
    return static_cast<int64_t>(kCellBound);
  if (!(scaled > -kCellBound))
    return -static_cast<int64_t>(kCellBound);
  const int64_t truncated = static_cast<int64_t>(scaled);
  return static_cast<double>(truncated) > scaled ? truncated - 1 : truncated;
}

// A clamped cell coordinate stands for every cell beyond it.
bool Clamped(int64_t iCoordinate)
{
  return std::fabs(static_cast<double>(iCoordinate)) >= kCellBound;
}

uint64_t HashCell(int64_t iX, int64_t iY, int64_t iZ)
{
  uint64_t h = static_cast<uint64_t>(iX) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(iY) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<uint64_t>(iZ) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return h ^ (h >> 29);
}

// Cells remembered as revealed lately (a power of two).
constexpr size_t kRecentCells = 4096;
constexpr uint64_t kNoCell = ~uint64_t(0);
// Regions remembered as hashed lately (a power of two), and their side in cells.
constexpr size_t kRecentRegions = 4096;
constexpr int64_t kRegionCells = 4;

// The cells over the vertices' box are kept in bits when there are at most this many a live
// vertex, or this many in all (a bit each).
constexpr double kDenseCellsPerVertex = 32.0;
constexpr double kDenseCellsAlways = 65536.0;

int64_t RegionCoordinate(int64_t iCell)
{
  return iCell >= 0 ? iCell / kRegionCells : -((-iCell + kRegionCells - 1) / kRegionCells);
}

// A block is read in parts of this many vertices, each hashed on its own.
constexpr size_t kPartVertices = 8;
constexpr size_t kParts = kMoxSobVertexBlock / kPartVertices;
static_assert(kMoxSobVertexBlock % kPartVertices == 0 && kParts <= 64, "a block splits into at most 64 parts");
static_assert(kPartVertices <= 32, "a part's vertices are bits of a 32-bit word");
constexpr uint64_t kAllParts = kParts == 64 ? ~uint64_t(0) : (uint64_t(1) << kParts) - 1;
MoxMathBox PartBox(const MoxSobVertexBlockBox& iBox)
{
  return MoxMathBox(iBox.low[0], iBox.low[1], iBox.low[2], iBox.high[0], iBox.high[1], iBox.high[2]);
}

// The vertices a mesh made with creation numbers iFirst up to iLast, read in order: straight
// through memory when they lie in one chunk of the mesh's store (consecutive there), else by a
// look-up each.
class MadeVertices
{
public:
  MadeVertices(const MoxSobMesh& iMesh, size_t iFirst, size_t iLast) : _Mesh(iMesh), _First(iFirst)
  {
    if (iLast <= iFirst)
      return;
    const MoxSobVertex* first = iMesh.GetMadeVertex(static_cast<int>(iFirst));
    const MoxSobVertex* last = iMesh.GetMadeVertex(static_cast<int>(iLast - 1));
    _Base = reinterpret_cast<const char*>(first);
    _Straight = MoxSobChunkOf(first) == MoxSobChunkOf(last) &&
                reinterpret_cast<const char*>(last) - _Base ==
                  static_cast<ptrdiff_t>((iLast - 1 - iFirst) * sizeof(MoxSobVertex));
  }
  const MoxSobVertex* operator[](size_t iId) const
  {
    return _Straight ? reinterpret_cast<const MoxSobVertex*>(_Base + (iId - _First) * sizeof(MoxSobVertex))
                     : _Mesh.GetMadeVertex(static_cast<int>(iId));
  }

private:
  const MoxSobMesh& _Mesh;
  size_t _First;
  const char* _Base = nullptr;
  bool _Straight = false;
};

// Hashed vertices per bucket before the buckets double.
constexpr size_t kPerBucket = 4;
// A tree node is named by its level (upper bits) and its place in the level.
constexpr int kLevelShift = 40;
// Levels of the tree at most: fewer than 2^31 vertices make fewer than 2^25 blocks, 26 levels.
constexpr size_t kMaxLevels = 64;

}  // namespace

void MoxSmaCollisionGuard::WatchFarFaces(double iStepLength)
{
  _Far = FarVertices();
  if (_Mesh == nullptr)
    return;
  // The cell: the step or the boundary's mean edge, the larger, so that a ring face or a rail's
  // reach spans few cells. A face that meets a judged face and is no larger than the boundary's
  // mean edge has every corner within that edge of the judged face's box.
  double sum = 0.0;
  int count = 0;
  for (const MoxSobEdge* edge : _Mesh->GetFreeBoundaryEdges()) {
    const double* a = edge->GetStartVertex(nullptr)->GetCoords();
    const double* b = edge->GetEndVertex(nullptr)->GetCoords();
    const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    if (std::isfinite(d)) {
      sum += d;
      ++count;
    }
  }
  const double step = std::isfinite(iStepLength) ? std::fabs(iStepLength) : 0.0;
  const double edge = count > 0 ? sum / count : 0.0;
  const double cell = std::max(step, edge);
  if (!(cell > 0.0) || !std::isfinite(cell))
    return;
  _Far.margin = std::isfinite(edge) ? edge : 0.0;
  const int n = _Mesh->GetNbMadeVertices();
  if (n == 0 || _Mesh->GetNbVertices() == 0)
    return;
  _Far.cell = cell;
  _Far.nbVertices = n;
  _Far.nbLive = _Mesh->GetNbVertices();
  // The tree: level 0 the blocks' boxes (those of the vertices made so far), then pairs merged
  // up to one root.
  const size_t nbBlocks = (static_cast<size_t>(n) + kMoxSobVertexBlock - 1) / kMoxSobVertexBlock;
  _Far.nodes.reserve(2 * nbBlocks + 64);
  _Far.levels.push_back(0);
  for (size_t b = 0; b < nbBlocks; ++b) {
    const MoxSobVertexBlockBox& box = _Mesh->GetVertexBlockBox(static_cast<int>(b));
    _Far.nodes.push_back(PartBox(box));
  }
  _Far.levels.push_back(_Far.nodes.size());
  while (_Far.levels.back() - _Far.levels[_Far.levels.size() - 2] > 1) {
    const size_t from = _Far.levels[_Far.levels.size() - 2];
    const size_t to = _Far.levels.back();
    for (size_t k = from; k < to; k += 2) {
      MoxMathBox box = _Far.nodes[k];
      if (k + 1 < to)
        box.Add(_Far.nodes[k + 1]);
      _Far.nodes.push_back(box);
    }
    _Far.levels.push_back(_Far.nodes.size());
  }
  // The walks' fixed stacks hold one node a level.
  assert(_Far.levels.size() <= kMaxLevels);
  _Far.done.assign(_Far.nodes.size(), 0);
  _Far.partsOf.assign(nbBlocks, -1);
  // Clipped by the box of every vertex made (the live ones' box for a mesh that dropped none).
  double low[3], high[3];
  _Mesh->GetBoxOfMadeVertices(low, high);
  _Far.box = MoxMathBox(low[0], low[1], low[2], high[0], high[1], high[2]);
  double extent = 0.0;
  for (int a = 0; a < 3; ++a)
    extent = std::max({extent, std::fabs(_Far.box.low[a]), std::fabs(_Far.box.high[a])});
  // Far above the rounding of a coordinate (a few hundred units in its last place), and far
  // below a cell where cells are larger than that rounding.
  _Far.slack = std::min(0.25 * cell, 1e-13 * extent + 1e-9 * cell);
  for (int a = 0; a < 3; ++a) {
    _Far.cellLow[a] = CellCoordinate(low[a], cell);
    _Far.cellHigh[a] = CellCoordinate(high[a], cell);
  }
  _Far.box.Grow(_Far.margin);
  for (int a = 0; a < 3; ++a) {
    _Far.boxCellLow[a] = CellCoordinate(_Far.box.low[a], cell);
    _Far.boxCellHigh[a] = CellCoordinate(_Far.box.high[a], cell);
  }
  _Far.mask = 63;
  _Far.head.assign(_Far.mask + 1, -1);
  _Far.revealed.assign(nbBlocks, 0);
  // The cells over the vertices' box in bits when they are few enough, else the lossy tables.
  double nbCells = 1.0;
  bool clamped = false;
  for (int a = 0; a < 3; ++a) {
    clamped = clamped || Clamped(_Far.cellLow[a]) || Clamped(_Far.cellHigh[a]);
    nbCells *= static_cast<double>(_Far.cellHigh[a] - _Far.cellLow[a] + 1);
  }
  if (!clamped && nbCells <= std::max(kDenseCellsAlways, kDenseCellsPerVertex * static_cast<double>(_Far.nbLive))) {
    _Far.dense = true;
    _Far.cellsY = _Far.cellHigh[1] - _Far.cellLow[1] + 1;
    _Far.cellsZ = _Far.cellHigh[2] - _Far.cellLow[2] + 1;
    _Far.cellsRevealed.assign(static_cast<size_t>(nbCells) / 64 + 1, 0);
    size_t nbRegions = 1;
    for (int a = 0; a < 3; ++a) {
      const int64_t cells = _Far.cellHigh[a] - _Far.cellLow[a] + 1;
      _Far.regionsBelow[a] = cells / 2 / kRegionCells;
      _Far.split[a] = _Far.cellLow[a] + _Far.regionsBelow[a] * kRegionCells;
      _Far.regionCounts[a] = _Far.regionsBelow[a] + (_Far.cellHigh[a] - _Far.split[a] + kRegionCells) / kRegionCells;
      nbRegions *= static_cast<size_t>(_Far.regionCounts[a]);
    }
    _Far.regionsHashed.assign(nbRegions / 64 + 1, 0);
    return;
  }
  // An empty slot holds a hash no cell is remembered by (that hash is never passed over).
  _Far.recent.assign(kRecentCells, kNoCell);
  _Far.hashedRegions.assign(kRecentRegions, kNoCell);
}

uint64_t MoxSmaCollisionGuard::CellHash(const double iPoint[3]) const
{
  if (!std::isfinite(iPoint[0]) || !std::isfinite(iPoint[1]) || !std::isfinite(iPoint[2]))
    return 0;
  return HashCell(CellCoordinate(iPoint[0], _Far.cell), CellCoordinate(iPoint[1], _Far.cell),
                  CellCoordinate(iPoint[2], _Far.cell));
}

template <class Test>
void MoxSmaCollisionGuard::HashBlocks(const Test& iTest)
{
  const size_t top = _Far.levels.size() - 2;
  if (_Far.done[_Far.levels[top]] != 0)
    return;
  // Depth first, the left child first so that blocks are hashed in their order; the stack holds
  // at most one node a level besides the one at hand.
  size_t stack[2 * kMaxLevels];
  size_t size = 0;
  stack[size++] = static_cast<size_t>(top) << kLevelShift;
  while (size > 0) {
    const size_t named = stack[--size];
    const size_t level = named >> kLevelShift;
    const size_t place = named & ((size_t(1) << kLevelShift) - 1);
    const size_t node = _Far.levels[level] + place;
    if (_Far.done[node] != 0 || !iTest(_Far.nodes[node]))
      continue;
    if (level == 0) {
      HashParts(place, iTest);
      continue;
    }
    const size_t children = _Far.levels[level] - _Far.levels[level - 1];
    if (2 * place + 1 < children)
      stack[size++] = ((level - 1) << kLevelShift) | (2 * place + 1);
    stack[size++] = ((level - 1) << kLevelShift) | (2 * place);
  }
}

template <class Test>
void MoxSmaCollisionGuard::HashParts(size_t iBlock, const Test& iTest)
{
  const size_t first = iBlock * kMoxSobVertexBlock;
  const size_t last = std::min(first + kMoxSobVertexBlock, static_cast<size_t>(_Far.nbVertices));
  int& begin = _Far.partsOf[iBlock];
  if (begin < 0) {
    begin = static_cast<int>(_Far.partBoxes.size());
    _Far.partBoxes.resize(_Far.partBoxes.size() + kParts);
    MoxSobVertexBlockBox* boxes = &_Far.partBoxes[static_cast<size_t>(begin)];
    const MadeVertices vertices(*_Mesh, first, last);
    uint64_t empty = 0;
    for (size_t part = 0; part < kParts; ++part) {
      const double inf = std::numeric_limits<double>::infinity();
      double low0 = inf, low1 = inf, low2 = inf, high0 = -inf, high1 = -inf, high2 = -inf;
      bool any = false;  // a vertex made has finite coordinates: plain bounds
      const size_t from = first + part * kPartVertices, to = std::min(from + kPartVertices, last);
      for (size_t id = from; id < to; ++id) {
        const MoxSobVertex* vertex = vertices[id];
        if (vertex->IsAlive()) {
          const double* p = vertex->GetCoords();
          low0 = std::min(low0, p[0]);
          low1 = std::min(low1, p[1]);
          low2 = std::min(low2, p[2]);
          high0 = std::max(high0, p[0]);
          high1 = std::max(high1, p[1]);
          high2 = std::max(high2, p[2]);
          any = true;
        }
      }
      if (!any)
        empty |= uint64_t(1) << part;
      MoxSobVertexBlockBox& rounded = boxes[part];
      rounded.low[0] = MoxSobFloatBelow(low0);
      rounded.low[1] = MoxSobFloatBelow(low1);
      rounded.low[2] = MoxSobFloatBelow(low2);
      rounded.high[0] = MoxSobFloatAbove(high0);
      rounded.high[1] = MoxSobFloatAbove(high1);
      rounded.high[2] = MoxSobFloatAbove(high2);
    }
    _Far.partsHashed.push_back(empty);
  }
  const size_t read = static_cast<size_t>(begin) / kParts;
  uint64_t& hashed = _Far.partsHashed[read];
  for (size_t part = 0; part < kParts; ++part)
    if ((hashed & (uint64_t(1) << part)) == 0 && iTest(PartBox(_Far.partBoxes[static_cast<size_t>(begin) + part]))) {
      HashVertices(first + part * kPartVertices, std::min(first + (part + 1) * kPartVertices, last));
      hashed |= uint64_t(1) << part;
    }
  if (hashed == kAllParts)
    MarkDone(iBlock);
}

void MoxSmaCollisionGuard::HashVertices(size_t iFirst, size_t iLast)
{
  // The part's live vertices grouped by cell, groups in the order of their first vertex.
  uint64_t hashes[kPartVertices];
  uint32_t ones[kPartVertices];
  size_t nbGroups = 0;
  const MadeVertices vertices(*_Mesh, iFirst, iLast);
  for (size_t id = iFirst; id < iLast; ++id) {
    const MoxSobVertex* vertex = vertices[id];
    if (!vertex->IsAlive())
      continue;
    const uint64_t h = CellHash(vertex->GetCoords());
    size_t g = 0;
    while (g < nbGroups && hashes[g] != h)
      ++g;
    if (g == nbGroups) {
      hashes[nbGroups] = h;
      ones[nbGroups++] = 0;
    }
    ones[g] |= uint32_t(1) << (id - iFirst);
  }
  for (size_t g = 0; g < nbGroups; ++g) {
    int& head = _Far.head[static_cast<size_t>(hashes[g] & _Far.mask)];
    _Far.entries.push_back(FarVertices::Entry{static_cast<uint32_t>(hashes[g]), static_cast<uint32_t>(hashes[g] >> 32),
                                              head, static_cast<int>(iFirst), ones[g]});
    head = static_cast<int>(_Far.entries.size() - 1);
  }
  if (_Far.entries.size() > kPerBucket * (_Far.mask + 1)) {
    // Twice the buckets, rechained in the order the groups were made. The buckets are far fewer
    // than 2^32 (fewer than the vertices), so the hash's low half picks the bucket.
    while (_Far.entries.size() > kPerBucket * (_Far.mask + 1))
      _Far.mask = 2 * _Far.mask + 1;
    _Far.head.assign(_Far.mask + 1, -1);
    for (size_t k = 0; k < _Far.entries.size(); ++k) {
      int& head = _Far.head[static_cast<size_t>(_Far.entries[k].hashLow & _Far.mask)];
      _Far.entries[k].next = head;
      head = static_cast<int>(k);
    }
  }
}

void MoxSmaCollisionGuard::MarkDone(size_t iBlock)
{
  size_t place = iBlock;
  _Far.done[place] = 1;
  for (size_t level = 1; level + 1 < _Far.levels.size(); ++level) {
    const size_t children = _Far.levels[level] - _Far.levels[level - 1];
    const size_t sibling = place ^ 1;
    if (sibling < children && _Far.done[_Far.levels[level - 1] + sibling] == 0)
      break;
    place /= 2;
    _Far.done[_Far.levels[level] + place] = 1;
  }
}

void MoxSmaCollisionGuard::RevealCell(uint64_t iHash)
{
  // In decreasing creation order, whatever order the blocks were hashed in.
  _Far.found.clear();
  const uint32_t low = static_cast<uint32_t>(iHash), high = static_cast<uint32_t>(iHash >> 32);
  for (int k = _Far.head[static_cast<size_t>(iHash & _Far.mask)]; k >= 0; k = _Far.entries[static_cast<size_t>(k)].next) {
    const FarVertices::Entry& entry = _Far.entries[static_cast<size_t>(k)];
    if (entry.hashLow != low || entry.hashHigh != high)
      continue;
    for (uint32_t ones = entry.ones; ones != 0; ones &= ones - 1) {
      const int vertex = entry.first + __builtin_ctz(ones);
      const size_t id = static_cast<size_t>(vertex);
      if (!MoxTestBit(_Far.revealed, id))
        _Far.found.push_back(vertex);
    }
  }
  if (_Far.found.size() > 1)
    std::sort(_Far.found.begin(), _Far.found.end(), [](int a, int b) { return a > b; });
  MoxListPtrMoxSobFace* faces = nullptr;
  for (const int id : _Far.found) {
    MoxSetBit(_Far.revealed, static_cast<size_t>(id));
    const MoxSobVertex* vertex = _Mesh->GetMadeVertex(id);
    if (!vertex->IsAlive() || vertex->GetFaces(faces) == 0 || faces == nullptr)
      continue;
    for (MoxSobFace* face : *faces)
      Watch(face);
  }
}

void MoxSmaCollisionGuard::RevealAll()
{
  MoxListPtrMoxSobFace* faces = nullptr;
  for (int id = 0; id < _Far.nbVertices; ++id) {
    const MoxSobVertex* vertex = _Mesh->GetMadeVertex(id);
    if (MoxTestBit(_Far.revealed, static_cast<size_t>(id)) || !vertex->IsAlive() ||
        vertex->GetFaces(faces) == 0 || faces == nullptr)
      continue;
    for (MoxSobFace* face : *faces)
      Watch(face);
  }
  _Far.all = true;
}

bool MoxSmaCollisionGuard::AllRevealed(const int64_t iLow[3], const int64_t iHigh[3]) const
{
  for (int64_t x = iLow[0]; x <= iHigh[0]; ++x)
    for (int64_t y = iLow[1]; y <= iHigh[1]; ++y) {
      // The cells of one row along z have consecutive bits.
      size_t bit = CellBit(x, y, iLow[2]);
      for (int64_t z = iLow[2]; z <= iHigh[2]; ++z, ++bit)
        if (!MoxTestBit(_Far.cellsRevealed, bit))
          return false;
    }
  return true;
}

bool MoxSmaCollisionGuard::Pend(int64_t iX, int64_t iY, int64_t iZ)
{
  if (_Far.dense) {
    if (!MoxSetBitIfClear(_Far.cellsRevealed, CellBit(iX, iY, iZ)))
      return false;
    _Far.pending.push_back(HashCell(iX, iY, iZ));
    return true;
  }
  const uint64_t h = HashCell(iX, iY, iZ);
  uint64_t& recent = _Far.recent[static_cast<size_t>(h & (kRecentCells - 1))];
  if (recent == h && h != kNoCell)
    return false;
  recent = h;
  _Far.pending.push_back(h);
  return true;
}

void MoxSmaCollisionGuard::RevealNear(const MoxMathBox& iBox)
{
  if (_Far.nbVertices == 0 || _Far.all)
    return;
  // The reach: the box grown by the margin, within the vertices' box grown by the margin. Most
  // queries miss it: that is settled first, without a cell number.
  double from[3], to[3];
  for (int a = 0; a < 3; ++a) {
    if (!std::isfinite(iBox.low[a]) || !std::isfinite(iBox.high[a]) || iBox.low[a] > iBox.high[a]) {
      RevealAll();
      return;
    }
    from[a] = iBox.low[a] - _Far.margin;
    to[a] = iBox.high[a] + _Far.margin;
    if (std::max(from[a], _Far.box.low[a]) > std::min(to[a], _Far.box.high[a]))
      return;
  }
  const double c = _Far.cell;
  int64_t low[3], high[3];
  double nbCells = 1.0;
  for (int a = 0; a < 3; ++a) {
    // The reach's cells, those of the grown box clipped to the cells of the vertices' grown box
    // (cell numbers keep the order of coordinates, so clipping commutes with them).
    const int64_t first = CellCoordinate(from[a], c), last = CellCoordinate(to[a], c);
    nbCells *= static_cast<double>(std::min(last, _Far.boxCellHigh[a]) - std::max(first, _Far.boxCellLow[a]) + 1);
    // Of its cells, those that may hold a vertex: a vertex of a cell of the reach lies in both
    // the reach and the vertices' own box, so its cell is among these.
    low[a] = std::max(first, _Far.cellLow[a]);
    high[a] = std::min(last, _Far.cellHigh[a]);
  }
  // A reach over more cells than there are vertices: every vertex.
  if (nbCells > static_cast<double>(_Far.nbLive)) {
    RevealAll();
    return;
  }
  if (low[0] > high[0] || low[1] > high[1] || low[2] > high[2])
    return;
  if (_Far.dense && AllRevealed(low, high))
    return;
  _Far.pending.clear();
  for (int64_t x = low[0]; x <= high[0]; ++x)
    for (int64_t y = low[1]; y <= high[1]; ++y)
      for (int64_t z = low[2]; z <= high[2]; ++z)
        Pend(x, y, z);
  if (_Far.pending.empty())
    return;
  _Far.regions.clear();
  AddRegions(low, high);
  HashRegions();
  for (const uint64_t h : _Far.pending)
    RevealCell(h);
}

inline int64_t MoxSmaCollisionGuard::RegionOf(int iAxis, int64_t iCell) const
{
  if (iCell < _Far.split[iAxis])
    return (iCell - _Far.cellLow[iAxis]) / kRegionCells;
  return _Far.regionCounts[iAxis] - 1 - (_Far.cellHigh[iAxis] - iCell) / kRegionCells;
}

void MoxSmaCollisionGuard::AddRegions(const int64_t iLow[3], const int64_t iHigh[3])
{
  int64_t low[3], high[3];
  for (int a = 0; a < 3; ++a) {
    low[a] = _Far.dense ? RegionOf(a, iLow[a]) : RegionCoordinate(iLow[a]);
    high[a] = _Far.dense ? RegionOf(a, iHigh[a]) : RegionCoordinate(iHigh[a]);
  }
  for (int64_t x = low[0]; x <= high[0]; ++x)
    for (int64_t y = low[1]; y <= high[1]; ++y)
      for (int64_t z = low[2]; z <= high[2]; ++z) {
        if (_Far.dense) {
          if (MoxTestBit(_Far.regionsHashed, RegionBit(x, y, z)))
            continue;
        } else {
          const uint64_t h = HashCell(x, y, z);
          if (_Far.hashedRegions[static_cast<size_t>(h & (kRecentRegions - 1))] == h && h != kNoCell)
            continue;
        }
        _Far.regions.insert(_Far.regions.end(), {x, y, z});
      }
}

void MoxSmaCollisionGuard::RegionCells(int iAxis, int64_t iRegion, int64_t& oFirst, int64_t& oLast) const
{
  if (iRegion < _Far.regionsBelow[iAxis]) {
    oFirst = _Far.cellLow[iAxis] + iRegion * kRegionCells;
    oLast = oFirst + kRegionCells - 1;
    return;
  }
  oLast = _Far.cellHigh[iAxis] - (_Far.regionCounts[iAxis] - 1 - iRegion) * kRegionCells;
  oFirst = std::max(_Far.split[iAxis], oLast - kRegionCells + 1);
}

void MoxSmaCollisionGuard::HashRegions()
{
  if (_Far.regions.empty())
    return;
  // The blocks that may hold a vertex of these regions (grown against rounding); a region of a
  // clamped cell reaches without end.
  const double side = _Far.cell * static_cast<double>(kRegionCells);
  const double inf = std::numeric_limits<double>::infinity();
  MoxMathBox all = MoxMathBox::Empty();
  std::vector<MoxMathBox>& boxes = _Far.regionBoxes;
  boxes.clear();
  for (size_t k = 0; k < _Far.regions.size(); k += 3) {
    MoxMathBox box;
    for (int a = 0; a < 3; ++a) {
      const int64_t r = _Far.regions[k + static_cast<size_t>(a)];
      if (_Far.dense) {
        int64_t first, last;
        RegionCells(a, r, first, last);
        box.low[a] = static_cast<double>(first) * _Far.cell - _Far.slack;
        box.high[a] = static_cast<double>(last + 1) * _Far.cell + _Far.slack;
        continue;
      }
      const bool clamped = Clamped(r * kRegionCells) || Clamped(r * kRegionCells + kRegionCells - 1);
      box.low[a] = clamped ? -inf : static_cast<double>(r) * side - _Far.slack;
      box.high[a] = clamped ? inf : static_cast<double>(r + 1) * side + _Far.slack;
    }
    all.Add(box);
    boxes.push_back(box);
  }
  HashBlocks([&](const MoxMathBox& iNode) {
    if (!iNode.Meets(all))
      return false;
    if (boxes.size() == 1)
      return true;
    for (const MoxMathBox& box : boxes)
      if (iNode.Meets(box))
        return true;
    return false;
  });
  for (size_t k = 0; k < _Far.regions.size(); k += 3) {
    if (_Far.dense) {
      MoxSetBit(_Far.regionsHashed, RegionBit(_Far.regions[k], _Far.regions[k + 1], _Far.regions[k + 2]));
      continue;
    }
    const uint64_t h = HashCell(_Far.regions[k], _Far.regions[k + 1], _Far.regions[k + 2]);
    _Far.hashedRegions[static_cast<size_t>(h & (kRecentRegions - 1))] = h;
  }
}

void MoxSmaCollisionGuard::RevealAlong(const double iFrom[3], const double iTo[3])
{
  if (_Far.nbVertices == 0 || _Far.all)
    return;
  const double d[3] = {iTo[0] - iFrom[0], iTo[1] - iFrom[1], iTo[2] - iFrom[2]};
  // Only the part of the segment where vertices lie: its share [t0, t1] inside their box.
  double t0 = 0.0, t1 = 1.0;
  if (!MoxClipSegmentToBox(iFrom, d, _Far.box.low, _Far.box.high, t0, t1))
    return;
  const double length = (t1 - t0) * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!std::isfinite(length))
    return;
  // Samples half a cell apart: two samples in a row lie in the same or in neighbouring cells.
  const double samples = std::ceil(2.0 * length / _Far.cell);
  if (samples > static_cast<double>(_Far.nbLive)) {
    RevealAll();
    return;
  }
  const int n = static_cast<int>(samples);
  const double c = _Far.cell;
  // The samples that matter: a sample's cell, or the box of two neighbouring samples' cells (they
  // differ by at most one on each axis), meets the cells that may hold a vertex only where both
  // samples lie within one cell of those (half a cell more against rounding).
  int kFrom = 0, kTo = n;
  if (n > 0) {
    double s0 = t0, s1 = t1;
    double lowEnd[3], highEnd[3];
    for (int a = 0; a < 3; ++a) {
      lowEnd[a] = (static_cast<double>(_Far.cellLow[a]) - 1.5) * c;
      highEnd[a] = (static_cast<double>(_Far.cellHigh[a]) + 2.5) * c;
    }
    if (!MoxClipSegmentToBox(iFrom, d, lowEnd, highEnd, s0, s1))
      return;
    const double span = t1 - t0;
    if (span > 0.0) {
      kFrom = static_cast<int>(std::max(0.0, std::floor((s0 - t0) / span * n) - 1.0));
      kTo = static_cast<int>(std::min(static_cast<double>(n), std::ceil((s1 - t0) / span * n) + 1.0));
    }
  }
  _Far.pending.clear();
  _Far.regions.clear();
  // The cells of the samples in order, and between two samples every cell of the box of theirs:
  // the piece between them lies in its ends' box, so every cell it crosses is among those. Only
  // the cells that may hold a vertex are pended.
  auto inside = [&](const int64_t iCell[3]) {
    for (int a = 0; a < 3; ++a)
      if (iCell[a] < _Far.cellLow[a] || iCell[a] > _Far.cellHigh[a])
        return false;
    return true;
  };
  int64_t previous[3] = {0, 0, 0};
  for (int k = kFrom; k <= kTo; ++k) {
    const double t = t0 + (n > 0 ? (t1 - t0) * k / n : 0.0);
    const double p[3] = {iFrom[0] + t * d[0], iFrom[1] + t * d[1], iFrom[2] + t * d[2]};
    const int64_t cell[3] = {CellCoordinate(p[0], c), CellCoordinate(p[1], c), CellCoordinate(p[2], c)};
    bool any = inside(cell) && Pend(cell[0], cell[1], cell[2]);
    // The box of the two samples' cells beyond the sample's own, within those cells.
    int64_t low[3], high[3];
    bool beyond = false, meets = true;
    for (int a = 0; a < 3; ++a) {
      low[a] = k == kFrom ? cell[a] : std::min(cell[a], previous[a]);
      high[a] = k == kFrom ? cell[a] : std::max(cell[a], previous[a]);
      beyond = beyond || low[a] != high[a];
      low[a] = std::max(low[a], _Far.cellLow[a]);
      high[a] = std::min(high[a], _Far.cellHigh[a]);
      meets = meets && low[a] <= high[a];
    }
    if (beyond && meets)
      for (int64_t x = low[0]; x <= high[0]; ++x)
        for (int64_t y = low[1]; y <= high[1]; ++y)
          for (int64_t z = low[2]; z <= high[2]; ++z)
            any = Pend(x, y, z) || any;
    if (any)
      AddRegions(low, high);
    std::copy(cell, cell + 3, previous);
  }
  HashRegions();
  for (const uint64_t h : _Far.pending)
    RevealCell(h);
}
