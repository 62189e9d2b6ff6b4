// MoxSmaMeshExtrapole: the mesh-extrapolation operator. It grows a control mesh outward beyond
// every free-boundary loop by a given length (five rings and a guide ring), optionally bridges
// concave corners of flat loops, fills the holes left inside and repairs twisted faces.
//
// Use: MoxSmaCreateExtrapole(mesh, topoOp or null), optionally SetExtrapolationLength,
// SetCornerBridging, SetCollisionGuard and SetContinuation, then Run() (0 = success, otherwise a
// MoxSobDiag), then delete the operator.
// The mesh is edited in place; the operator never frees a mesh element it did not delete.
#pragma once

#include "MoxSmoSubdivisionMeshOperator.h"
#include "MoxSobDiag.h"

class MoxSobMesh;
class MoxSmoMeshTopoModifOperator;

// How the rings continue the input's surface beyond its boundary (SetContinuation).
enum MoxSmaContinuation
{
  // Rails along the surface's tangents at the boundary, five rings of equal width.
  MoxSmaContinuationTangent = 0,
  // The first ring at the points that keep the input's Catmull-Clark limit surface (exactly at
  // regular boundary vertices and convex corners, as little moved as a local rule allows
  // elsewhere); the other rings share the rest of the length.
  MoxSmaContinuationLimit = 1,
  // As limit, and the later rings continue each grid line with the curvature it has at the
  // boundary: a cylinder continues as the cylinder, a sphere as the sphere, a plane stays flat.
  MoxSmaContinuationCurvature = 2
};

class MoxSmaMeshExtrapole : public MoxSmoSubdivisionMeshOperator
{
public:
  MoxSmaMeshExtrapole(const MoxSmaMeshExtrapole& iOther);
  MoxSmaMeshExtrapole& operator=(const MoxSmaMeshExtrapole& iOther);
  ~MoxSmaMeshExtrapole() override;

  // iLength: the extrapolation length; only its absolute value is used, and a length for which
  // MoxSmaAsksForDefaultLength holds asks the run for a default taken from the mesh.
  // iTwistRepair: non-zero to end the run with the twisted-face repair (the default).
  virtual void SetExtrapolationLength(double iLength, unsigned char iTwistRepair) = 0;
  // Non-zero: concave corners of flat boundary loops are bridged before each ring grows.
  virtual void SetCornerBridging(unsigned char iOn) = 0;
  // Non-zero (the default): no ring face is let through another face of the mesh (the input,
  // earlier rings, other loops' rings, its own ring). Fronts that approach each other or the
  // input are shortened so that they stop short, near the middle of their gap; a front with no
  // room left stops; a hole whose fronts close in is left to the hole filling. Zero: every loop
  // grows its full length whatever it meets.
  virtual void SetCollisionGuard(unsigned char iOn) = 0;
  // A MoxSmaContinuation value; tangent (the default) when the value is none of them.
  virtual void SetContinuation(int iMode) = 0;
  // Non-zero (the default): in limit and curvature modes, the old boundary edges around every
  // boundary vertex whose first ring cannot keep the limit surface (irregular boundary vertices,
  // concave corners, faces that are no quads, rails shortened or faces replaced) are made
  // infinitely sharp creases, and an input corner between two such edges stays a corner, so the
  // input's limit surface is kept there too; the extension has a tangent break across them. Zero:
  // positions only, no crease is added. Tangent mode never adds one.
  virtual void SetLimitCreases(unsigned char iOn) = 0;

  // What the last run did, for callers that report on it.
  // The length in force: the one set, or the default a run computed.
  virtual double GetExtrapolationLength() const = 0;
  // Growth steps that completed (0 to 6) and the diagnostic of the step that failed (0 when
  // all six completed). A failing step does not change Run()'s result.
  virtual int GetGrowthStepsCompleted() const = 0;
  virtual MoxSobDiag GetGrowthDiag() const = 0;
  // Whether the last run treated the mesh as a regular grid.
  virtual int GetRegularMeshMode() const = 0;
  // The continuation in force, and, for limit and curvature, the number of first-ring points
  // that the last run could not leave where they keep the limit surface (a rail shortened so the
  // ring does not fold or collide, faces replaced by a repair): the input's limit surface may
  // move near them. With limit creases on, the number of boundary vertices where the creases
  // cannot keep it either (a front stopped there, so the rim passes through the vertex). 0 in
  // tangent mode.
  virtual int GetContinuation() const = 0;
  virtual int GetLimitPointsMoved() const = 0;
  // Whether limit creases are on, and the old boundary edges the last run creased.
  virtual unsigned char GetLimitCreases() const = 0;
  virtual int GetLimitCreaseEdges() const = 0;
  // What the last run's growth did with the mesh's boundary loops (counted as they were when the
  // run began; each loop in one of full, shortened, stopped or filled).
  struct LoopOutcomes
  {
    int loops = 0;           // boundary loops grown from
    int full = 0;            // grew their five rings at full length
    int shortened = 0;       // grew their five rings, shortened or cut back by the collision guard
    int stopped = 0;         // stopped before their fifth ring, for one of the reasons below
    int stoppedNoRoom = 0;   //   the collision guard found no room for any rail
    int stoppedVanished = 0; //   the new ring was removed whole (folded faces, or every face cut back)
    int stoppedFailed = 0;   //   the ring could not be made (no plane, no extrusion, no new boundary)
    int filled = 0;          // holes whose fronts closed in, closed by the hole filling
    int railsShortened = 0;  // rails the collision guard shortened, over the whole growth
    int railsWithoutRoom = 0;// rails the collision guard stopped
    int facesCut = 0;        // ring faces the collision guard deleted after they met another face
  };
  virtual LoopOutcomes GetLoopOutcomes() const = 0;
  // Whether the collision guard is on.
  virtual unsigned char GetCollisionGuard() const = 0;

protected:
  MoxSmaMeshExtrapole(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp);
  MoxSobDiag RunOperator() override = 0;
};

// A length whose absolute value is below this share of the mesh's bounding-box diagonal is zero
// for the mesh and asks the run for a default length; any other length is used as asked.
const double kMoxSmaDefaultLengthThreshold = 1e-9;
// The length below which a length asks for the default on iMesh: kMoxSmaDefaultLengthThreshold
// times the diagonal of the box around the mesh's vertices (0 for a mesh without vertices).
double MoxSmaDefaultLengthBound(const MoxSobMesh& iMesh);
// Whether a run on iMesh with the extrapolation length iLength computes a default length from the
// mesh instead of using iLength: the one rule the run applies, for callers that report on it.
// That is a length of 0, or one of absolute value below MoxSmaDefaultLengthBound(iMesh).
bool MoxSmaAsksForDefaultLength(double iLength, const MoxSobMesh& iMesh);

// A new extrapolation operator on iMesh, or null (null mesh, or no memory). With iTopoOp null
// the operator makes a topology operator of its own; otherwise it takes one reference to iTopoOp,
// given back when the operator is destroyed.
MoxSmaMeshExtrapole* MoxSmaCreateExtrapole(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp);

// Marker of the module: always 1.
extern "C" int ORBELAN_KPXQ_INTERNAL_MoxSmaMeshExtrapolation();
