// MoxSmoXtrudeNEdgesOperator: grows one ring of quads outward from a closed loop of
// free-boundary edges given in chain order. One new vertex per loop vertex, one quad per loop
// edge; the created faces are reported in loop order and the mesh is updated at the end.
// Run() refuses (non-zero, nothing created) a loop that is empty, not closed or not free, and a
// length that is not finite and positive.
// - Default: rails in the surface's tangent plane, perpendicular to the loop and away from the
//   faces along it, with a bounded miter so the ring keeps its width. Where the faces of the
//   two loop edges at a vertex meet at a crease or a cone tip, the rail follows the crease, so
//   the ring quads on either side continue their faces' planes and bend no further apart.
// - With a plane (SetPlane(plane, 0)): every rail runs parallel to the plane's normal, on the
//   side the surface directions point to, so a steep loop such as a tube end grows as a prism.
// - With the regular flag: rails continue the grid lines and each convex corner of the loop (a
//   vertex with no interior edge) gets a corner quad, so an n x m grid becomes (n+2) x (m+2).
//   Where a grid line would point back over the faces or twist the ring (a mesh that is no grid),
//   the default rail is used. With a plane the regular flag has no effect.
// - Given rails (SetGivenRails): a caller may place the new vertices of chosen loop vertices
//   itself; they still go through the shortening that keeps a ring from folding.
// - A rail from a loop vertex where a creased edge ends carries that crease on, so a crease line
//   that meets the loop continues across every ring.
// A failure midway (a refused creation) deletes what the run made, so a failed run leaves the
// mesh as it was.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "MoxListPtr.h"
#include "MoxMathPlane.h"
#include "MoxMathVector.h"
#include "MoxSmoSubdivisionMeshOperator.h"

// The new vertices of one loop vertex placed by the caller, as offsets from the loop vertex.
struct MoxSmoGivenRail
{
  // Where the position gets one rail.
  MoxMathVector single;
  // Where it gets a corner quad: the rail of the quad over the loop edge before the vertex (in
  // the loop's order), the rail of the quad over the edge after it, and the quad's outer corner.
  bool hasCorner = false;
  MoxMathVector before, after, tip;
  // The corner quad is made whatever the regular flag decides (needs hasCorner).
  bool forceCorner = false;
};

// The ring vertices made at one loop vertex: the ends of its rail before and after (the same
// vertex unless a corner quad sits between them) and the corner quad's outer corner (or null).
struct MoxSmoRingVertices
{
  MoxSobVertex* loopVertex = nullptr;
  MoxSobVertex* before = nullptr;
  MoxSobVertex* after = nullptr;
  MoxSobVertex* tip = nullptr;
};
class MoxSmoRailLimiter;

class MoxSmoXtrudeNEdgesOperator : public MoxSmoSubdivisionMeshOperator
{
public:
  MoxSmoXtrudeNEdgesOperator(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp);
  ~MoxSmoXtrudeNEdgesOperator() override;

  virtual void SetEdges(const MoxListPtrMoxSobEdge& iLoop);
  virtual void SetLength(double iLength);
  virtual void SetPlane(const MoxMathPlane& iPlane, int iMode);
  virtual void SetRegularFlag(short iRegular);
  // Rails chosen by the caller for some loop vertices (by vertex); the others get the operator's.
  virtual void SetGivenRails(std::unordered_map<const MoxSobVertex*, MoxSmoGivenRail> iRails);
  // Normals of faces along the loop that the caller has already computed (NormalFace of each face
  // as it is when Run() is called): the operator takes them instead of computing them again.
  virtual void SetLoopFaceNormals(std::vector<std::pair<const MoxSobFace*, MoxMathVector>> iNormals);
  // Asked for each rail's share before the ring is built (not owned; null: rails as chosen).
  // Where it leaves a loop vertex no room, the quads at that vertex are left out: the ring grows
  // along the stretches between such vertices, and a loop with no room at all gets no face.
  virtual void SetRailLimiter(MoxSmoRailLimiter* iLimiter);
  // Appends the faces created by the last successful Run() to oFaces, in loop order.
  virtual void GetCreatedFaces(MoxListPtrMoxSobFace& oFaces) const;
  // The ring vertices of each loop position made by the last successful Run(), in loop order.
  const std::vector<MoxSmoRingVertices>& GetRingVertices() const { return _RingVertices; }
  // Loop vertices of the last Run() whose given rails had to be shortened so the ring would not
  // fold (their new vertices are not where the caller asked).
  int GetShortenedGivenRails() const { return _ShortenedGivenRails; }

protected:
  MoxSobDiag RunOperator() override;

  MoxListPtrMoxSobEdge _Loop;
  double _Length = 0.0;
  bool _HasPlane = false;
  MoxMathPlane _Plane;
  short _Regular = 0;
  MoxSmoRailLimiter* _RailLimiter = nullptr;
  MoxListPtrMoxSobFace _CreatedFaces;
  std::unordered_map<const MoxSobVertex*, MoxSmoGivenRail> _GivenRails;
  std::vector<std::pair<const MoxSobFace*, MoxMathVector>> _LoopFaceNormals;
  std::vector<MoxSmoRingVertices> _RingVertices;
  int _ShortenedGivenRails = 0;
};

// A new extrude operator on iMesh (with its own topology operator when iTopoOp is null, else
// taking a reference to iTopoOp), or null.
MoxSmoXtrudeNEdgesOperator* MoxSmoCreateXtrudeNEdgesOperator(MoxSobMesh* iMesh,
                                                             MoxSmoMeshTopoModifOperator* iTopoOp);
