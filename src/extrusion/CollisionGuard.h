// MoxSmaCollisionGuard: keeps the rings a run grows from intersecting the mesh: the input, the
// earlier rings, the rings of other loops and their own ring.
// - Before a ring is built, each rail is cast against the faces near the boundary (a spatial
//   index of them, kept up to date as rings come and go). A rail that meets a face within reach
//   is shortened so that the front takes kShare of the distance over the rings it has still to
//   grow: two fronts approaching each other meet near the middle of their gap, with a tenth of
//   it left between them. A rail left shorter than kMinShare of its length has no room: its
//   vertex stays where it is and the ring's faces at it are left out.
// - After a ring is built, every face of it that intersects another face of the mesh (judged
//   exactly in 3D, neighbours included: they may touch only at the corners and edges they
//   share), that has no area (none at all, or none for its size: below 1e-12 of its longest
//   edge squared) or that folds (a quad with a reflex corner) is deleted, so the front stops
//   where it met something; a face left hanging by a corner goes with it. The hole fills are
//   judged the same way (CutFills).
// Both halves are needed: cutting back alone leaves the input's boundary bare wherever a front
// met something and gives jagged rims; the casts alone cannot see what lies between two rails or
// off the surface's plane, nor folds.
// The faces watched are the input's rim (faces with a corner on the free boundary and the faces
// beside them), every ring face, and the input's other faces where a front comes near them
// (WatchFarFaces): a front meets another surface at its rim first, unless that surface has no
// rim there (a closed piece, the middle of another piece, a fold of the surface). They are kept
// in a grid of cells about twice the size of a ring face, so each face added and each face or
// rail judged costs the same however long the boundary.
// Preconditions: Begin() with the run's mesh before the first ring. Failure: none; a face that
// cannot be judged (a corner missing) is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "MoxListPtr.h"
#include "MoxMathFaceIntersection.h"
#include "MoxSmoRailLimiter.h"
#include "MoxSobFaceGrid.h"
#include "MoxSobMesh.h"  // MoxSobVertexBlockBox

class MoxSobMesh;
class MoxSobVertex;

class MoxSmaCollisionGuard : public MoxSmoRailLimiter
{
public:
  // A front takes this share of the distance to what is ahead over its remaining rings.
  static constexpr double kShare = 0.45;
  // A rail kept shorter than this share of its length has no room.
  static constexpr double kMinShare = 0.1;

  MoxSmaCollisionGuard() = default;
  // A guard's testers name corners in its own tables: it is not copied.
  MoxSmaCollisionGuard(const MoxSmaCollisionGuard&) = delete;
  MoxSmaCollisionGuard& operator=(const MoxSmaCollisionGuard&) = delete;

  // Starts a run on iMesh: indexes the faces with a corner on its free boundary (the rims the
  // fronts start from); the rings are added as they grow. iRingWidth (the step length; 0 when
  // not known) sizes the index's cells with the boundary's edges.
  void Begin(MoxSobMesh* iMesh, double iRingWidth = 0.0);
  // Forgets the run's faces.
  void End();

  // Before a loop's ring: the number of rings the loop has still to grow, this one included.
  void BeginRing(int iRingsLeft);
  double Limit(const MoxSobVertex* iVertex, const MoxMathVector& iRail) override;
  // What the rails of the ring since BeginRing were given.
  int GetNbRails() const { return _NbRails; }
  int GetNbShortened() const { return _NbShortened; }
  int GetNbWithoutRoom() const { return _NbWithoutRoom; }

  // Adds the ring's faces to the index, then deletes those that intersect another face of the
  // mesh or have no area (the mesh's Update is left to the caller). Returns how many went.
  int TrimRing(const MoxListPtrMoxSobFace& iRing);
  // After the hole filling: the fills (iFills, the faces it made) that intersect another face of
  // the mesh or have no area are deleted, with every fill face that shares a corner with one of
  // them (the rest of that hole's fan); oReopened gets the edges left free. Returns how many went.
  int CutFills(const MoxListPtrMoxSobFace& iFills, MoxListPtrMoxSobEdge& oReopened);
  // Adds faces made otherwise (caps) to the index, and drops deleted faces from it.
  void AddFaces(const MoxListPtrMoxSobFace& iFaces);
  // Also watches the input's faces away from its rim where a front comes near them (another
  // piece, a closed one, or a part of the surface that folds back): the faces at the input's
  // vertices in a cell (cells of the step or of the boundary's mean edge, the larger) join the
  // index the first time a rail cast passes through that cell or a judged face's box, grown by
  // the boundary's mean edge, meets it. An input face larger than that edge whose corners all
  // lie beyond that reach is not seen. The vertices are found from the mesh's vertex block boxes
  // (a tree over them made here) and hashed by cell a block at a time, the first time a query
  // comes near the block: a run reads the vertices near its fronts only. iStepLength: the length
  // of one ring.
  void WatchFarFaces(double iStepLength);
  // The guard's judgement of one face: true when it has no area or intersects a face the guard
  // watches (judged exactly; faces may touch only at the corners and edges they share). The face
  // itself need not be watched; it is not added.
  bool Meets(const MoxSobFace* iFace);

private:
  // The input's vertices (those made before WatchFarFaces) by cell, hashed a part of a block of
  // creation numbers at a time. The blocks' boxes form a tree of levels: level 0 the blocks,
  // each node above the box of its two children (the last one alone where a level has an odd
  // count); a node is done when every part of every block under it is hashed, and queries pass
  // done nodes over. Hashed vertices are chained by bucket (head[b], entries[head[b]].next, ...,
  // -1 ends) in groups: the vertices of one hashed part that lie in one cell, with that cell's
  // whole hash (a part's few consecutive vertices mostly share a cell: about 2.5 bytes a hashed
  // vertex instead of 16 for an entry each).
  struct FarVertices
  {
    struct Entry
    {
      uint32_t hashLow;  // the cell's hash, in two halves
      uint32_t hashHigh;
      int next;
      int first;      // creation number of the part's first vertex
      uint32_t ones;  // bit i: vertex first + i is in the group
    };
    double cell = 0.0;
    double margin = 0.0;  // a judged face's box grows by this (the boundary's mean edge)
    double slack = 0.0;   // cell boxes grow by this against rounding
    MoxMathBox box;       // of the watched vertices, grown by the margin: nothing lies outside
    // The cells that may hold a watched vertex (those of the vertices' own box): cells beyond
    // them are never probed.
    int64_t cellLow[3] = {0, 0, 0};
    int64_t cellHigh[3] = {-1, -1, -1};
    // The cells of the vertices' box grown by the margin.
    int64_t boxCellLow[3] = {0, 0, 0};
    int64_t boxCellHigh[3] = {-1, -1, -1};
    int nbVertices = 0;   // creation numbers below this are watched
    int nbLive = 0;       // live vertices when the watch began
    std::vector<MoxMathBox> nodes;  // the tree's levels one after the other, level 0 first
    std::vector<size_t> levels;     // where each level starts in nodes, and the end
    std::vector<char> done;
    // A block whose box a query met is read once for the boxes of its parts (kPartVertices
    // consecutive vertices each, the live ones' box), and each part is hashed on its own the
    // first time a query meets it.
    std::vector<int> partsOf;            // per block: where its parts begin, -1 while unread
    // The parts of the blocks read, one after the other, in floats rounded outwards like the
    // blocks' own boxes (a query may hash a part a rounding away from it: nothing is missed).
    std::vector<MoxSobVertexBlockBox> partBoxes;
    std::vector<uint64_t> partsHashed;   // per block read: one bit per part hashed (or empty)
    uint64_t mask = 0;  // buckets - 1 (a power of two)
    std::vector<int> head;
    std::vector<Entry> entries;
    std::vector<uint64_t> revealed;  // one bit per vertex: the faces at it were added
    // Cells revealed lately, by hash (slot: the hash's low bits): revealing a cell again changes
    // nothing, so a cell found here is passed over.
    std::vector<uint64_t> recent;
    // Regions of kRegionCells cells a side whose blocks are all hashed, remembered lately by
    // hash like the cells: a query inside them needs no tree walk.
    std::vector<uint64_t> hashedRegions;
    // When the cells that may hold a vertex are few (a few bytes a vertex), one bit per cell and
    // per region instead of the two tables above, set once the cell is revealed (or pending) and
    // once the region's blocks are hashed: nothing is forgotten, and a query over cells revealed
    // already costs a bit test a cell. Bit of cell (x, y, z): ((x - cellLow[0]) * cellsY +
    // y - cellLow[1]) * cellsZ + z - cellLow[2].
    bool dense = false;
    int64_t cellsY = 0, cellsZ = 0;
    std::vector<uint64_t> cellsRevealed;
    // There, regions are numbered from 0 on each axis and laid from both ends of the vertices'
    // cells: below split[a], kRegionCells cells each from cellLow up; from split[a] on, from
    // cellHigh down (the one at split[a] may be shorter). The fronts of a piece start at the
    // faces of its box, so their first cells fill regions of their own instead of sharing one
    // with the cells beyond (half the blocks to hash there). Bit of region (x, y, z):
    // (x * regionCounts[1] + y) * regionCounts[2] + z.
    int64_t split[3] = {0, 0, 0};
    int64_t regionsBelow[3] = {0, 0, 0};
    int64_t regionCounts[3] = {0, 0, 0};
    std::vector<uint64_t> regionsHashed;
    std::vector<uint64_t> pending;  // cells of the query at hand to reveal
    std::vector<int64_t> regions;   // regions of the query at hand to hash (x, y, z each)
    std::vector<MoxMathBox> regionBoxes;
    std::vector<int> found;         // vertices of the cell at hand
    bool all = false;  // every vertex revealed
  };
  // Adds a live face the index does not hold yet; true when it was added.
  bool Watch(MoxSobFace* iFace);
  uint64_t CellHash(const double iPoint[3]) const;
  // Hashes the blocks not hashed yet whose box iTest(box) accepts (a tree walk).
  template <class Test>
  void HashBlocks(const Test& iTest);
  // Hashes the parts not hashed yet of a block whose box iTest accepted, those iTest accepts.
  template <class Test>
  void HashParts(size_t iBlock, const Test& iTest);
  // Hashes the live vertices of creation numbers iFirst up to iLast.
  void HashVertices(size_t iFirst, size_t iLast);
  // Marks a block done, and each node above whose children all are.
  void MarkDone(size_t iBlock);
  // Reveals the vertices of one cell not revealed yet; the parts that may hold them must be
  // hashed.
  void RevealCell(uint64_t iHash);
  // Adds a cell to the pending ones unless it was revealed lately (and marks it so); true when
  // it was added.
  bool Pend(int64_t iX, int64_t iY, int64_t iZ);
  // The bits of a cell among the cells that may hold a vertex, and of a region, when kept dense.
  size_t CellBit(int64_t iX, int64_t iY, int64_t iZ) const
  {
    return static_cast<size_t>(((iX - _Far.cellLow[0]) * _Far.cellsY + iY - _Far.cellLow[1]) * _Far.cellsZ + iZ -
                               _Far.cellLow[2]);
  }
  size_t RegionBit(int64_t iX, int64_t iY, int64_t iZ) const
  {
    return static_cast<size_t>((iX * _Far.regionCounts[1] + iY) * _Far.regionCounts[2] + iZ);
  }
  // Adds the regions over the cells iLow to iHigh that are not known to be hashed to the
  // regions of the query at hand.
  void AddRegions(const int64_t iLow[3], const int64_t iHigh[3]);
  // With cells in bits: the region of a cell of the vertices' on axis iAxis, and a region's
  // first and last cells.
  int64_t RegionOf(int iAxis, int64_t iCell) const;
  void RegionCells(int iAxis, int64_t iRegion, int64_t& oFirst, int64_t& oLast) const;
  // With cells in bits: whether every cell from iLow to iHigh (of the vertices') is revealed.
  bool AllRevealed(const int64_t iLow[3], const int64_t iHigh[3]) const;
  // Hashes the blocks of the regions of the query at hand and remembers them as hashed.
  void HashRegions();
  void RevealAll();
  // Reveals the vertices of the cells that iBox, grown by the margin, meets.
  void RevealNear(const MoxMathBox& iBox);
  // Reveals the vertices of the cells along a segment.
  void RevealAlong(const double iFrom[3], const double iTo[3]);

  FarVertices _Far;
  MoxSobMesh* _Mesh = nullptr;
  MoxSobFaceGrid _Index;
  MoxMathFaceIntersection _Exact;
  MoxMathFaceIntersection _Other;  // judges a second face without losing the prepared one
  std::vector<MoxSobFaceIndex::Hit> _Hits;
  std::vector<char> _RingState;
  // Corners of faces judged in the run, by the id's low bits (id -1: none): a face's corners
  // never change and its id is never reused while the mesh lives, so an entry holds until End.
  struct ReadFace
  {
    MoxMathFaceIntersection::Corners corners;
    int id = -1;
  };
  // A power of two of them, at least twice the ring's id range up to kMaxReadEntries.
  static constexpr size_t kMaxReadEntries = size_t(1) << 16;
  std::vector<ReadFace> _Read;
  MoxMathFaceIntersection::Corners _ReadAside;  // a face whose entry holds the face judged
  int _RingsLeft = 1;
  int _NbRails = 0;
  int _NbShortened = 0;
  int _NbWithoutRoom = 0;
};
