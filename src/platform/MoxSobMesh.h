// MoxSobMesh: the subdivision control mesh; owns every vertex, edge and face.
//
// Invariants (checked by CheckIntegrity after any change):
// - Elements are handled by pointer and never move or get reused while the mesh lives. Deleting
//   marks an element dead and takes it out of the mesh's lists; its memory stays until the mesh
//   is destroyed. DeleteFace of a dead face does nothing.
// - Lists are in creation order. DeleteFace leaves a null entry in the face list; Update()
//   compacts the face list (order kept), then drops every edge that bounds no face and every
//   vertex that belongs to no face. The edge and vertex lists never hold a null entry.
// - An edge has at most two faces; when the first goes, the second moves up. Two faces on an
//   edge run it in opposite directions. An edge left with exactly one face takes that face's
//   direction as its own orientation, so free-boundary edges of a loop run head to tail.
// - Two vertices are joined by at most one edge: CreateEdge refuses (null edge, nothing changes)
//   an edge between two vertices that a live edge already joins, in either direction, whether
//   that edge bounds faces or not. A caller that wants the existing edge asks FindEdge. So no
//   two faces can be built on the same corners by distinct edges, and an edge is never shared
//   by more than two faces in a written file.
// - GetSharpness() is 999 exactly on an edge with one face.
// - IsClosed() is O(1): the mesh counts its edges with exactly one face as faces come and go.
// - The mesh also keeps one bit per edge creation number, set exactly on the edges with one
//   face, so its free-boundary edges are found in edge-list order without reading every edge.
// - A vertex lists the edges that bound at least one face, fan by fan (see MoxSobVertex); the
//   order is recomputed lazily when the vertex's faces changed.
// - The mesh counts its live vertices whose number of faces is neither 2 nor 4 (faceless ones
//   included), as faces come and go, so the regular-grid test need not read every vertex.
// - A vertex never moves. The mesh keeps, for each block of kMoxSobVertexBlock consecutive
//   creation numbers, the box of the vertices made in it (dropped ones included, in floats
//   rounded outwards): every vertex lies in its block's box, and there is one box per block
//   begun.
// - Every live vertex at which two live faces share both their edges there (a fan of its own
//   closed by two faces) is in the mesh's list of such vertices; the list may also hold vertices
//   where that no longer holds, until it is read (MoxSobMeshTwoFaceFans.cpp).
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "MoxListPtr.h"
#include "MoxSobDiag.h"
#include "MoxSobEdge.h"
#include "MoxSobElementStore.h"
#include "MoxSobFace.h"
#include "MoxSobVertex.h"

class MoxSmoMeshTopoModifOperator;
class MoxSobFreeBoundaryEdges;

// Vertices per block of creation numbers that the mesh keeps a box of.
const int kMoxSobVertexBlock = 64;

// The box of the vertices made in one block (low and high corners), in floats rounded outwards
// (every coordinate of the block lies within, compared as doubles).
struct MoxSobVertexBlockBox
{
  float low[3];
  float high[3];
};

// The largest float at most iValue and the smallest at least it (an infinity beyond the floats'
// range), for a finite iValue.
inline float MoxSobFloatBelow(double iValue)
{
  const float largest = std::numeric_limits<float>::max();
  if (iValue < -static_cast<double>(largest))
    return -std::numeric_limits<float>::infinity();
  if (iValue > static_cast<double>(largest))
    return largest;
  const float f = static_cast<float>(iValue);
  return static_cast<double>(f) > iValue ? std::nextafter(f, -largest) : f;
}
inline float MoxSobFloatAbove(double iValue)
{
  return -MoxSobFloatBelow(-iValue);
}

// GetLastEdgeIdBeforeNullEntry of an edge list without a null entry.
const int kMoxSobNoNullEntry = 0x7fffffff;

class MoxSobMesh
{
public:
  MoxSobMesh();
  ~MoxSobMesh();
  MoxSobMesh(const MoxSobMesh&) = delete;
  MoxSobMesh& operator=(const MoxSobMesh&) = delete;

  // The mesh's own lists (never copies); the result is the list's size.
  int GetFaces(MoxListPtrMoxSobFace*& oFaces);
  int GetEdges(MoxListPtrMoxSobEdge*& oEdges);
  int GetVertices(MoxListPtrMoxSobVertex*& oVertices);

  // Removes a face from the mesh and sets ioFace to null. A null or dead face is left alone.
  MoxSobDiag DeleteFace(MoxSobFace*& ioFace);
  // Compacts the face list and drops faceless edges and vertices. Always 0.
  MoxSobDiag Update();

  // Non-zero when no edge has exactly one face.
  int IsClosed() const { return _NbFreeBoundaryEdges == 0 ? 1 : 0; }
  int GetNbFreeBoundaryEdges() const { return _NbFreeBoundaryEdges; }
  // The free-boundary edge of smallest creation number at least iFromId, or null when there is
  // none. Creation numbers grow along the edge list, so starting from 0 and then from the id
  // after the edge found visits the free-boundary edges in edge-list order; each call costs one
  // bit test per 64 edges passed over.
  MoxSobEdge* GetFirstFreeBoundaryEdge(int iFromId = 0);
  // For searches that stop at a null entry of the edge list (one a caller wrote there): the
  // creation number of the last edge ahead of the first null entry, -1 when the first entry is
  // null, kMoxSobNoNullEntry when there is none. The edges such a search reads are exactly those
  // of creation number up to this value. Reads only the list's entries written since the last
  // call (MoxListPtr::FirstNull).
  int GetLastEdgeIdBeforeNullEntry();
  // The free-boundary edges for such a search, as a range (see MoxSobFreeBoundaryEdges).
  MoxSobFreeBoundaryEdges GetFreeBoundaryEdges();
  // Flag a caller may set to keep operators out of regular-grid mode; 0 by default.
  int IsNonRegular() const { return _NonRegular; }
  void SetNonRegular(int iNonRegular) { _NonRegular = iNonRegular; }

  // The live edge joining iA and iB in either direction, or null. Looks at the faces the two
  // vertices share (each vertex's face list) and at the edges that bound no face yet.
  MoxSobEdge* FindEdge(const MoxSobVertex* iA, const MoxSobVertex* iB) const;

  // Position (1-based) of iVertex among the corners of iFace, or 0, from a table made on the
  // first request for that face and kept for the mesh's life: faces of more than
  // kMoxSobManyCorners corners answer GetVertexPosition this way.
  int CornerPosition(const MoxSobFace* iFace, const MoxSobVertex* iVertex);

  // The box around every vertex the mesh has made, dropped ones included (a vertex never moves),
  // so it holds the live vertices' box; false when no vertex was made. O(1).
  bool GetBoxOfMadeVertices(double oLow[3], double oHigh[3]) const;
  // Every vertex the mesh has made, by creation number (0 to GetNbMadeVertices() - 1), dropped
  // ones included (IsAlive() tells); iId must be in that range.
  int GetNbMadeVertices() const { return static_cast<int>(_VertexStore.size()); }
  MoxSobVertex* GetMadeVertex(int iId) const { return &_VertexStore[static_cast<size_t>(iId)]; }
  // The box of the vertices of creation numbers iBlock * kMoxSobVertexBlock up to the next
  // block's first (those made so far), for iBlock below (GetNbMadeVertices() + 63) / 64. O(1).
  const MoxSobVertexBlockBox& GetVertexBlockBox(int iBlock) const { return _VertexBlockBoxes[static_cast<size_t>(iBlock)]; }

  // Number of live vertices whose number of faces is neither 2 nor 4, faceless ones included.
  // O(1): kept as faces are made and deleted and vertices made and dropped.
  int GetNbVerticesOffTwoOrFourFaces() const { return _NbVerticesOffTwoOrFourFaces; }

  // The live vertices at which two faces share both their edges there (an interior vertex of
  // valence 2, or a fan of two faces at a pinched vertex), each once, by creation number. Costs
  // in proportion to the vertices noted since the last call, not to the mesh.
  const std::vector<MoxSobVertex*>& GetTwoFaceFanVertices();

  // Counts of live elements (the face count excludes null entries awaiting Update()).
  int GetNbFaces() const { return _NbAliveFaces; }
  int GetNbEdges() const { return _Edges.Size(); }
  int GetNbVertices() const { return _Vertices.Size(); }

  // Verifies every invariant above; on failure returns false and describes the first breach.
  bool CheckIntegrity(std::string* oMessage = nullptr) const;

private:
  friend class MoxSmoMeshTopoModifOperator;
  friend class MoxSobEdge;    // its crease lives in _Creases
  friend class MoxSobVertex;  // its ordered edge list lives in _OrderedEdgeLists

  // Element creation, reached through MoxSmoMeshTopoModifOperator. Each returns null on refusal.
  MoxSobVertex* NewVertex(const double iCoords[3]);
  MoxSobEdge* NewEdge(MoxSobVertex* iStart, MoxSobVertex* iEnd);
  MoxSobFace* NewFace(const MoxListPtrMoxSobEdge& iEdges);
  // Bulk building from arrays whose checks have passed (MoxSobMeshBulkBuild.cpp, reached by
  // MoxSobBuildMeshFromArrays only). ReserveElements sizes the mesh's lists for the counts.
  // NewFaceOnCheckedCorners makes the face on iCount corners in the given order, with edge i
  // from corner i to corner i + 1: a null ioEdges[i] is made there (and stored back); a given one
  // joins those corners and has one face, which runs it the other way. The caller guarantees
  // what NewEdge and NewFace would otherwise check: iCount >= 3, distinct live corners of this
  // mesh, no other edge joining the pair of a null entry, each pair once in the face.
  friend class MoxSobMeshBulkBuild;
  void ReserveElements(int iNbVertices, int iNbEdges, int iNbFaces);
  MoxSobFace* NewFaceOnCheckedCorners(MoxSobVertex* const* iCorners, MoxSobEdge** ioEdges, int iCount);
  template <int kCount>  // the same for iCount == kCount (0: any count)
  MoxSobFace* NewFaceOnCheckedCornersOf(MoxSobVertex* const* iCorners, MoxSobEdge** ioEdges, int iCount);
  // Ends a bulk build: the next Update() need not read the elements made so far, as every edge
  // has a face and iUnused (iNbUnused of them) are the only vertices without one.
  void EndBulkBuild(MoxSobVertex* const* iUnused, size_t iNbUnused);
  // How an edge runs against a pair: 1 made from iStart to iEnd, -1 the other way, 0 not
  // joining them.
  static int BulkEdgeRuns(const MoxSobEdge* iEdge, const MoxSobVertex* iStart, const MoxSobVertex* iEnd)
  {
    const MoxSobVertex* first = iEdge->End(0);
    const MoxSobVertex* second = iEdge->End(1);
    if (first == iStart && second == iEnd)
      return 1;
    return first == iEnd && second == iStart ? -1 : 0;
  }
  // Takes a faceless edge or vertex out of the mesh; false when it still bounds a face.
  bool RemoveFacelessEdge(MoxSobEdge* iEdge);
  bool RemoveFacelessVertex(MoxSobVertex* iVertex);

  void SetFreeBoundaryBit(const MoxSobEdge* iEdge, bool iFree);
  void AttachFace(MoxSobEdge* iEdge, MoxSobFace* iFace, MoxSobVertex* iStartInFace);
  void DetachFace(MoxSobEdge* iEdge, MoxSobFace* iFace);
  void AddVertexFace(MoxSobVertex* iVertex, MoxSobFace* iFace);
  void RemoveVertexFace(MoxSobVertex* iVertex, MoxSobFace* iFace);
  // Two-face fans (MoxSobMeshTwoFaceFans.cpp): the corners of a face just made (iCorners, in
  // the order of its edges, corner i starting edge i) where it closes a fan with one other face
  // are noted (the bulk path notes them by the same rule as it attaches the face's edges);
  // HasTwoFaceFan tells whether that holds at a vertex now; DropStaleTwoFaceFans keeps the noted
  // vertices where it does, once each.
  void NoteTwoFaceFans(MoxSobFace* iFace, MoxSobVertex* const* iCorners);
  bool HasTwoFaceFan(const MoxSobVertex* iVertex) const;
  void DropStaleTwoFaceFans();
  // 1 when a vertex of iNbFaces faces counts in _NbVerticesOffTwoOrFourFaces, else 0.
  static int OffTwoOrFour(int iNbFaces) { return iNbFaces == 2 || iNbFaces == 4 ? 0 : 1; }

  // Element stores: an element's address names its mesh and creation number (see
  // MoxSobElementStore), so elements store neither.
  MoxSobElementStore<MoxSobVertex> _VertexStore{this};
  MoxSobElementStore<MoxSobEdge> _EdgeStore{this};
  MoxSobElementStore<MoxSobFace> _FaceStore{this};
  MoxListPtrMoxSobVertex _Vertices;
  MoxListPtrMoxSobEdge _Edges;
  MoxListPtrMoxSobFace _Faces;
  int _NbFreeBoundaryEdges = 0;
  // Bit (id % 64) of word id / 64 is set exactly when edge id has one face.
  std::vector<uint64_t> _FreeBoundaryBits;
  int _NbAliveFaces = 0;
  int _NbVerticesOffTwoOrFourFaces = 0;
  // Noted two-face-fan vertices, and how many were left by the last drop of stale ones.
  std::vector<MoxSobVertex*> _TwoFaceFanVertices;
  size_t _NbTwoFaceFansKept = 0;
  int _NonRegular = 0;
  int _NbNullFaceEntries = 0;
  // Smallest position of a null face entry while there is one: Update() compacts from there.
  int _FirstNullFaceEntry = 0;
  // Edges and vertices that may bound no face at the next Update(): those created since the
  // last Update() (creation numbers from the two marks on) and those left faceless by a deleted
  // face. Update() looks only at these, so an Update() with nothing to drop is cheap.
  double _MadeLow[3] = {0.0, 0.0, 0.0};
  double _MadeHigh[3] = {0.0, 0.0, 0.0};
  std::vector<MoxSobVertexBlockBox> _VertexBlockBoxes;
  size_t _FirstNewEdgeId = 0;
  size_t _FirstNewVertexId = 0;
  std::vector<MoxSobEdge*> _UpdateCandidateEdges;
  std::vector<MoxSobVertex*> _UpdateCandidateVertices;
  // The live edges that bound no face, by the pair of vertices they join
  // (MoxSobMeshFacelessEdges.cpp): FindEdge finds them without any face to look through. Edges
  // enter when made or left faceless and leave when they get a face or are dropped; Update()
  // drops every faceless edge, so the table is empty after it.
  size_t FacelessSlotOf(const MoxSobEdge* iEdge) const;
  void FacelessInsert(MoxSobEdge* iEdge);
  void FacelessErase(const MoxSobEdge* iEdge);
  MoxSobEdge* FacelessFind(const MoxSobVertex* iA, const MoxSobVertex* iB) const;
  void FacelessClear();
  std::vector<uint32_t> _FacelessSlots;  // edge creation numbers; 0xffffffff = empty
  size_t _NbFacelessEdges = 0;
  // Corner positions of the faces of many corners that were asked for one, by face id.
  std::unordered_map<int, std::unordered_map<const MoxSobVertex*, int>> _CornerPositions;
  // Crease values of the edges that have one (creation number to value); rare, read from files.
  std::unordered_map<int, double> _Creases;
  // The vertices' ordered edge lists, made on first request (a vertex keeps the number of its
  // own); a deque, so a list never moves while the mesh lives.
  std::deque<MoxListPtrMoxSobEdge> _OrderedEdgeLists;
};

// The mesh's free-boundary edges in edge-list order, for a search that stops at a null entry of
// the edge list: the range ends at the last edge ahead of the first null entry, and
// StopsAtNullEntry() tells whether there is one (such a search then ends with
// MoxSobDiagNullElement). Making the range reads the list's entries written since the last
// such look; From() gives the same range from a creation number on without reading them again. The edges are taken from the
// mesh's index as the range is walked, so faces added or deleted meanwhile are seen; the stop is
// the one found when the range was made.
class MoxSobFreeBoundaryEdges
{
public:
  class Iterator
  {
  public:
    MoxSobEdge* operator*() const { return _Edge; }
    Iterator& operator++()
    {
      _Edge = _Range->FirstFrom(_Edge->GetId() + 1);
      return *this;
    }
    bool operator!=(const Iterator& iOther) const { return _Edge != iOther._Edge; }
    bool operator==(const Iterator& iOther) const { return _Edge == iOther._Edge; }

  private:
    friend class MoxSobFreeBoundaryEdges;
    Iterator(const MoxSobFreeBoundaryEdges* iRange, MoxSobEdge* iEdge) : _Range(iRange), _Edge(iEdge) {}
    const MoxSobFreeBoundaryEdges* _Range;
    MoxSobEdge* _Edge;
  };

  explicit MoxSobFreeBoundaryEdges(MoxSobMesh& iMesh)
    : _Mesh(&iMesh), _LastId(iMesh.GetLastEdgeIdBeforeNullEntry())
  {
  }

  Iterator begin() const { return Iterator(this, FirstFrom(_FromId)); }
  Iterator end() const { return Iterator(this, nullptr); }
  // The same range, from the edges of creation number iFromId on.
  MoxSobFreeBoundaryEdges From(int iFromId) const
  {
    MoxSobFreeBoundaryEdges range(*this);
    range._FromId = iFromId;
    return range;
  }
  bool StopsAtNullEntry() const { return _LastId != kMoxSobNoNullEntry; }
  // What a search that found nothing more returns: MoxSobDiagNullElement when it stopped at a
  // null entry, else MoxSobDiagOk.
  MoxSobDiag EndDiag() const { return StopsAtNullEntry() ? MoxSobDiagNullElement : MoxSobDiagOk; }

private:
  MoxSobEdge* FirstFrom(int iFromId) const
  {
    MoxSobEdge* edge = _Mesh->GetFirstFreeBoundaryEdge(iFromId);
    return edge != nullptr && edge->GetId() <= _LastId ? edge : nullptr;
  }

  MoxSobMesh* _Mesh;
  int _LastId;
  int _FromId = 0;
};

inline MoxSobFreeBoundaryEdges MoxSobMesh::GetFreeBoundaryEdges()
{
  return MoxSobFreeBoundaryEdges(*this);
}

// Inline: the bulk build calls these for every corner.
inline void MoxSobMesh::SetFreeBoundaryBit(const MoxSobEdge* iEdge, bool iFree)
{
  const size_t id = static_cast<size_t>(iEdge->GetId());
  const uint64_t bit = uint64_t(1) << (id % 64);
  if (iFree)
    _FreeBoundaryBits[id / 64] |= bit;
  else
    _FreeBoundaryBits[id / 64] &= ~bit;
}

inline void MoxSobMesh::AttachFace(MoxSobEdge* iEdge, MoxSobFace* iFace, MoxSobVertex* iStartInFace)
{
  // The edge has no face or one (in slot 0).
  const int before = iEdge->GetNbFaces();
  const bool startIsEnd1 = iStartInFace == iEdge->End(1);
  iEdge->_Faces[before == 0 ? 0 : 1] = iFace;
  iEdge->SetFlag(1, before == 0 ? MoxSobEdge::kFace0StartIsEnd1 : MoxSobEdge::kFace1StartIsEnd1,
                 startIsEnd1);
  SetFreeBoundaryBit(iEdge, before == 0);
  if (before == 0) {
    FacelessErase(iEdge);
    ++_NbFreeBoundaryEdges;
    // Left with one face: the edge takes that face's direction.
    iEdge->SetFlag(0, MoxSobEdge::kOwnStartIsEnd1, startIsEnd1);
  } else {
    --_NbFreeBoundaryEdges;
  }
}

inline void MoxSobMesh::AddVertexFace(MoxSobVertex* iVertex, MoxSobFace* iFace)
{
  const int before = iVertex->_Faces.Size();
  _NbVerticesOffTwoOrFourFaces += OffTwoOrFour(before + 1) - OffTwoOrFour(before);
  iVertex->_Faces.Append(iFace);
  iVertex->MarkOrderDirty();
}
