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
// A failure midway (a refused creation) deletes what the run made, so a failed run leaves the
// mesh as it was.
#pragma once

#include "MoxListPtr.h"
#include "MoxMathPlane.h"
#include "MoxSmoSubdivisionMeshOperator.h"

class MoxSmoXtrudeNEdgesOperator : public MoxSmoSubdivisionMeshOperator
{
public:
  MoxSmoXtrudeNEdgesOperator(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp);
  ~MoxSmoXtrudeNEdgesOperator() override;

  virtual void SetEdges(const MoxListPtrMoxSobEdge& iLoop);
  virtual void SetLength(double iLength);
  virtual void SetPlane(const MoxMathPlane& iPlane, int iMode);
  virtual void SetRegularFlag(short iRegular);
  // Appends the faces created by the last successful Run() to oFaces, in loop order.
  virtual void GetCreatedFaces(MoxListPtrMoxSobFace& oFaces) const;

protected:
  MoxSobDiag RunOperator() override;

  MoxListPtrMoxSobEdge _Loop;
  double _Length = 0.0;
  bool _HasPlane = false;
  MoxMathPlane _Plane;
  short _Regular = 0;
  MoxListPtrMoxSobFace _CreatedFaces;
};

// A new extrude operator on iMesh (with its own topology operator when iTopoOp is null, else
// taking a reference to iTopoOp), or null.
MoxSmoXtrudeNEdgesOperator* MoxSmoCreateXtrudeNEdgesOperator(MoxSobMesh* iMesh,
                                                             MoxSmoMeshTopoModifOperator* iTopoOp);
