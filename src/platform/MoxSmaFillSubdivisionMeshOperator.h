// MoxSmaFillSubdivisionMeshOperator: covers the hole bounded by a closed loop of free-boundary
// edges. Mode 1 uses quads only: one quad for 4 edges, a fan of n/2 quads around one new vertex
// at the hole's centre for an even n >= 6; an odd hole, a hole of fewer than 4 edges or one
// longer than the first parameter fails with nothing created. Mode 0 covers any hole of 3 or more
// edges with a triangle fan. The centre is the centroid, or, where a fan around it would fold, the
// nearby centre whose fan folds least. No face without area or crossing itself (seen along its
// normal) is made: in mode 1, a hole of up to 64 edges where no fan is sound gets quads cut off
// its edges one at a time (ears), and a hole no sound cover is found for fails. Faces are oriented against their
// neighbours; the mesh is updated. Run() returns 0 only when the hole is covered; on failure nothing stays in the mesh.
#pragma once

#include <vector>

#include "MoxListPtr.h"
#include "MoxMathVector.h"
#include "MoxSmoSubdivisionMeshOperator.h"

struct MoxSmoFreeLoop;

class MoxSmaFillSubdivisionMeshOperator : public MoxSmoSubdivisionMeshOperator
{
public:
  MoxSmaFillSubdivisionMeshOperator(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp);
  ~MoxSmaFillSubdivisionMeshOperator() override;

  // The loop in chain order; the two integers are accepted for callers that pass them (0, 0).
  virtual void SetEdges(const MoxListPtrMoxSobEdge& iLoop, int iOption1, int iOption2);
  virtual void SetMode(unsigned char iMode);
  // iMaxEdges: the longest hole that is filled; iSecond is accepted and not used.
  virtual void SetParameters(int iMaxEdges, int iSecond);
  // Appends the faces created by the last successful Run() to oFaces.
  virtual void GetCreatedFaces(MoxListPtrMoxSobFace& oFaces) const;

protected:
  MoxSobDiag RunOperator() override;

  // Covers the hole with quads cut off one at a time when no fan is sound; nothing stays on
  // failure.
  MoxSobDiag BuildEars(MoxSobMesh* iMesh, const MoxSmoFreeLoop& iLoop);

  MoxListPtrMoxSobEdge _Loop;
  unsigned char _Mode = 1;
  int _MaxEdges = 1000;
  MoxListPtrMoxSobFace _CreatedFaces;
};

MoxSmaFillSubdivisionMeshOperator* MoxSmaCreateFillSubdivisionMeshOperator(
  MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp);

// Whether the face on these corners (in order) would be unsound: no area for its size (below
// 1e-12 of its longest edge squared), or an outline that, seen along its normal, has two edges
// that are not neighbours cross. The fill never makes such a face.
bool MoxSmaIsUnsoundFace(const std::vector<MoxMathVector>& iCorners);
