// Collision guard: the input's faces away from its rim. A front meets another surface at its rim
// first, unless that surface has no rim near it (a closed piece, the middle of another piece, a
// part of the same surface that folds back, the earlier rings of a second run). Watching every
// input face would cost a pass over all faces and an index of all of them; instead the input's
// vertices are hashed by cell once (one pass over the vertex list), and the faces at the vertices
// of a cell are added to the index the first time a rail cast or a judged face comes near that
// cell. Cells whose hashes agree are revealed together (more faces watched, never fewer).
// Preconditions: Begin() first. Failure: none; without vertices or a usable cell nothing is hashed.
#include <algorithm>
#include <cmath>

#include "CollisionGuard.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"

namespace
{
// Integer cell coordinate of a coordinate, clamped so that the conversion stays defined.
int64_t CellCoordinate(double iValue, double iCell)
{
  const double scaled = std::floor(iValue / iCell);
  const double bound = 4.0e18;
  return static_cast<int64_t>(std::max(-bound, std::min(bound, scaled)));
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

uint32_t TagOf(uint64_t iHash)
{
  return static_cast<uint32_t>(iHash >> 32);
}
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
  MoxListPtrMoxSobVertex* vertices = nullptr;
  const int n = _Mesh->GetVertices(vertices);
  if (vertices == nullptr || n == 0)
    return;
  _Far.cell = cell;
  // About four vertices a bucket: the bucket heads stay small enough to be read from cache in
  // the one pass that chains every vertex into its bucket (a bucket's vertices of other cells are
  // told apart by the hash's upper half).
  size_t nbBuckets = 64;
  while (4 * nbBuckets < static_cast<size_t>(n))
    nbBuckets *= 2;
  _Far.mask = nbBuckets - 1;
  _Far.head.assign(nbBuckets, -1);
  _Far.next.resize(static_cast<size_t>(n));
  _Far.vertices.assign(vertices->begin(), vertices->end());
  _Far.tags.resize(static_cast<size_t>(n));
  _Far.box = MoxMathBox::Empty();
  for (int i = 0; i < n; ++i) {
    const double* p = _Far.vertices[static_cast<size_t>(i)]->GetCoords();
    if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))
      for (int a = 0; a < 3; ++a) {
        _Far.box.low[a] = std::min(_Far.box.low[a], p[a]);
        _Far.box.high[a] = std::max(_Far.box.high[a], p[a]);
      }
    const uint64_t h = CellHash(p);
    int& first = _Far.head[static_cast<size_t>(h & _Far.mask)];
    _Far.next[static_cast<size_t>(i)] = first;
    first = i;
    _Far.tags[static_cast<size_t>(i)] = TagOf(h);
  }
  _Far.revealed.assign(static_cast<size_t>(n), 0);
  // An empty slot holds a hash no cell is remembered by (that hash is never passed over).
  _Far.recent.assign(kRecentCells, kNoCell);
  _Far.box.Grow(_Far.margin);
}

uint64_t MoxSmaCollisionGuard::CellHash(const double iPoint[3]) const
{
  if (!std::isfinite(iPoint[0]) || !std::isfinite(iPoint[1]) || !std::isfinite(iPoint[2]))
    return 0;
  return HashCell(CellCoordinate(iPoint[0], _Far.cell), CellCoordinate(iPoint[1], _Far.cell),
                  CellCoordinate(iPoint[2], _Far.cell));
}

void MoxSmaCollisionGuard::RevealCell(uint64_t iHash)
{
  uint64_t& recent = _Far.recent[static_cast<size_t>(iHash & (kRecentCells - 1))];
  if (recent == iHash && iHash != kNoCell)
    return;
  recent = iHash;
  const size_t bucket = static_cast<size_t>(iHash & _Far.mask);
  const uint32_t tag = TagOf(iHash);
  MoxListPtrMoxSobFace* faces = nullptr;
  for (int k = _Far.head[bucket]; k >= 0; k = _Far.next[static_cast<size_t>(k)]) {
    const size_t at = static_cast<size_t>(k);
    if (_Far.tags[at] != tag || _Far.revealed[at] != 0)
      continue;
    _Far.revealed[at] = 1;
    const MoxSobVertex* vertex = _Far.vertices[at];
    if (!vertex->IsAlive() || vertex->GetFaces(faces) == 0 || faces == nullptr)
      continue;
    for (MoxSobFace* face : *faces)
      Watch(face);
  }
}

void MoxSmaCollisionGuard::RevealAll()
{
  MoxListPtrMoxSobFace* faces = nullptr;
  for (size_t at = 0; at < _Far.vertices.size(); ++at) {
    const MoxSobVertex* vertex = _Far.vertices[at];
    if (_Far.revealed[at] != 0 || !vertex->IsAlive() || vertex->GetFaces(faces) == 0 || faces == nullptr)
      continue;
    for (MoxSobFace* face : *faces)
      Watch(face);
  }
  _Far.all = true;
}

void MoxSmaCollisionGuard::RevealNear(const MoxMathBox& iBox)
{
  if (_Far.vertices.empty() || _Far.all)
    return;
  const double c = _Far.cell;
  int64_t low[3], high[3];
  double nbCells = 1.0;
  for (int a = 0; a < 3; ++a) {
    if (!std::isfinite(iBox.low[a]) || !std::isfinite(iBox.high[a]) || iBox.low[a] > iBox.high[a]) {
      nbCells = 1e300;
      break;
    }
    // Only the part of the box where vertices lie.
    const double from = std::max(iBox.low[a] - _Far.margin, _Far.box.low[a]);
    const double to = std::min(iBox.high[a] + _Far.margin, _Far.box.high[a]);
    if (from > to)
      return;
    low[a] = CellCoordinate(from, c);
    high[a] = CellCoordinate(to, c);
    nbCells *= static_cast<double>(high[a] - low[a] + 1);
  }
  // A box over more cells than there are vertices: every vertex.
  if (nbCells > static_cast<double>(_Far.vertices.size())) {
    RevealAll();
    return;
  }
  for (int64_t x = low[0]; x <= high[0]; ++x)
    for (int64_t y = low[1]; y <= high[1]; ++y)
      for (int64_t z = low[2]; z <= high[2]; ++z) {
        const uint64_t h = HashCell(x, y, z);
        const size_t bucket = static_cast<size_t>(h & _Far.mask);
        if (_Far.head[bucket] >= 0)
          RevealCell(h);
      }
}

void MoxSmaCollisionGuard::RevealAlong(const double iFrom[3], const double iTo[3])
{
  if (_Far.vertices.empty() || _Far.all)
    return;
  const double d[3] = {iTo[0] - iFrom[0], iTo[1] - iFrom[1], iTo[2] - iFrom[2]};
  // Only the part of the segment where vertices lie: its share [t0, t1] inside their box.
  double t0 = 0.0, t1 = 1.0;
  for (int a = 0; a < 3; ++a) {
    if (d[a] == 0.0) {
      if (iFrom[a] < _Far.box.low[a] || iFrom[a] > _Far.box.high[a])
        return;
      continue;
    }
    double ta = (_Far.box.low[a] - iFrom[a]) / d[a];
    double tb = (_Far.box.high[a] - iFrom[a]) / d[a];
    if (ta > tb)
      std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (!(t0 <= t1))
    return;
  const double length = (t1 - t0) * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!std::isfinite(length))
    return;
  // Samples half a cell apart: every cell the segment crosses holds one or lies beside one.
  const double samples = std::ceil(2.0 * length / _Far.cell);
  if (samples > static_cast<double>(_Far.vertices.size())) {
    RevealAll();
    return;
  }
  const int n = static_cast<int>(samples);
  for (int k = 0; k <= n; ++k) {
    const double t = t0 + (n > 0 ? (t1 - t0) * k / n : 0.0);
    const double p[3] = {iFrom[0] + t * d[0], iFrom[1] + t * d[1], iFrom[2] + t * d[2]};
    RevealCell(CellHash(p));
  }
}
