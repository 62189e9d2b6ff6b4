// MoxSmaMeshExtrapoleCx2: the implementation of the extrapolation operator. Only the factory
// creates it for callers. Every routine of a run is an operation of this class, implemented one
// family per file in the shell, boundary, extrusion and repair folders.
//
// The class is private to the module: its operations are virtual and its state is public so that
// the module's own tests can drive one routine at a time, observe it, or make a step fail.
#pragma once

#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "MoxIdMap.h"
#include "MoxListPtr.h"
#include "MoxMathPlane.h"
#include "MoxMathPoint.h"
#include "MoxSmaMeshExtrapole.h"
#include "MoxSmoXtrudeNEdgesOperator.h"
#include "MoxSobDiag.h"

class InputFaces;
class MoxSmaFillSubdivisionMeshOperator;
class MoxSmaCollisionGuard;
class MoxSmoTwistAnalysis;

// One grid line continued beyond the boundary by the limit and curvature continuations: its
// ring vertices lie on a circle (or a straight line) from the boundary vertex it starts at.
struct MoxSmaContinuationLine
{
  MoxMathVector origin;    // the boundary vertex
  MoxMathVector tangent;   // unit direction at the origin
  MoxMathVector normal;    // unit, towards the circle's centre; zero on a straight line
  double curvature = 0.0;  // 1 / radius; 0 on a straight line
  double width = 0.0;      // arc length of every ring after the first
  double reached = 0.0;    // arc length from the origin to the vertex
};

// Where a ring vertex sits on the lines it continues: on one line, or, in the region beyond a
// convex corner, at the sum of the corner's two lines less the corner (each reached so far),
// moved by what the corner quad's outer corner lies off that sum.
struct MoxSmaContinuationTrack
{
  MoxSmaContinuationLine line;    // the line, or the line the corner's rail before began
  MoxSmaContinuationLine second;  // beyond a corner: the line its rail after began
  // 0 on a line; beyond a corner, the lines the vertex's rail advances on: 1 the first, 2 the
  // second, 3 both (the corner quad's outer corner).
  int corner = 0;
  MoxMathVector offset;
};

// The rails one growth step hands to the extrude operator for one loop, and the tracks their
// new vertices follow (by loop vertex: the vertex of its single rail or rail before, of its rail
// after, and a corner quad's outer corner).
struct MoxSmaContinuationPlan
{
  struct Tracks
  {
    MoxSmaContinuationTrack before, after, tip;
  };
  std::unordered_map<const MoxSobVertex*, MoxSmoGivenRail> rails;
  std::unordered_map<const MoxSobVertex*, Tracks> tracks;
};

// The crease value of an infinitely sharp edge (OpenSubdiv's and the usual modellers' value).
const double kMoxSmaInfiniteCrease = 10.0;

// The input's boundary as the run began, for the limit creases: each free-boundary edge (its own
// direction is its face's) with what the exact first ring would be on it, and each vertex on it.
struct MoxSmaLimitBoundary
{
  struct Edge
  {
    MoxSobEdge* edge = nullptr;
    MoxSobVertex* start = nullptr;
    MoxSobVertex* end = nullptr;
    MoxSobFace* face = nullptr;           // the input face on it
    bool quad = false;                    // that face is a quad S, E, X, Y
    MoxSobVertex* acrossStart = nullptr;  // Y: the neighbour across the edge at its start
    MoxSobVertex* acrossEnd = nullptr;    // X: the same at its end
    MoxMathVector targetStart, targetEnd; // the outer quad's phantom points 2S - Y and 2E - X
    double crease = 0.0;                  // a crease tag the input gave the free edge
  };
  struct Vertex
  {
    MoxSobVertex* vertex = nullptr;
    int in = -1, out = -1;    // its free edges ending and starting there (indices in edges)
    bool pinched = false;     // more than one free edge each way
    int nbFaces = 0;          // input faces at the vertex
    double crease = 0.0;      // the largest crease of an input edge between two faces at it
    bool mixedCreases = false;  // two such creases of different values below infinitely sharp
    MoxMathVector cornerTip;  // at a convex corner (one quad V, B, C, A): 4V - 2A - 2B + C
  };
  std::vector<Edge> edges;
  std::vector<Vertex> vertices;
};

class MoxSmaMeshExtrapoleCx2 : public MoxSmaMeshExtrapole
{
public:
  MoxSmaMeshExtrapoleCx2(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp);
  ~MoxSmaMeshExtrapoleCx2() override;

  // Settings.
  void SetExtrapolationLength(double iLength, unsigned char iTwistRepair) override;
  void SetCornerBridging(unsigned char iOn) override;
  void SetCollisionGuard(unsigned char iOn) override;
  unsigned char GetCollisionGuard() const override { return _CollisionGuard; }
  LoopOutcomes GetLoopOutcomes() const override { return _Outcomes; }
  void SetContinuation(int iMode) override;
  void SetLimitCreases(unsigned char iOn) override;
  unsigned char GetLimitCreases() const override { return _LimitCreases; }
  int GetLimitCreaseEdges() const override { return _LimitCreaseEdges; }
  double GetExtrapolationLength() const override { return _Length; }
  int GetGrowthStepsCompleted() const override { return _GrowthStepsCompleted; }
  MoxSobDiag GetGrowthDiag() const override { return _GrowthDiag; }
  int GetRegularMeshMode() const override { return _RegularMesh; }
  int GetContinuation() const override { return _Continuation; }
  int GetLimitPointsMoved() const override { return _LimitPointsMoved; }

  // The run.
  MoxSobDiag RunOperator() override;
  // The end of a run: iResult, unless the run left no added face on a mesh with a free
  // boundary (then MoxSobDiagFailed, with the reason on the debug stream).
  virtual MoxSobDiag ReportNothingAdded(MoxSobDiag iResult);

  // Boundary analysis.
  virtual MoxSobDiag TraceBoundaryChain(MoxSobEdge* iStart, MoxListPtrMoxSobEdge& oEdges,
                                        MoxListPtrMoxSobVertex& oVertices);
  virtual MoxSobDiag CollectBoundaryFaces(MoxListPtrMoxSobFace& oFaces);
  virtual MoxSobDiag CollectBoundaryLoops(MoxListPtrMoxSobEdge& oLoops);
  virtual unsigned char ComputeInertiaAxes(int iNbPoints, const double* iCoords,
                                           double oCentroid[3], double oEigenValues[3],
                                           double oAxes[9]);
  virtual MoxSobDiag ComputeMeanPlane(MoxListPtrMoxSobVertex& iVertices, MoxMathPlane& oPlane);
  virtual void ComputeDefaultLength();

  // Ring extrusion.
  virtual MoxSobDiag ExtrapolateStep(int iStep, double iStepLength);
  virtual MoxSobDiag BridgeConcaveCorners(MoxListPtrMoxSobEdge& ioChain, unsigned char& oDone);
  virtual MoxSobDiag RemoveTwistedRingFaces(int iStep, MoxListPtrMoxSobFace& ioRingFaces);
  static int SegmentsIntersect(const MoxMathPoint iSeg1[2], const MoxMathPoint iSeg2[2],
                               double iTol, MoxMathPoint& oPoint);
  static bool PolylinesIntersect(int iNb1, const MoxMathPoint* iPts1, int iNb2,
                                 const MoxMathPoint* iPts2);
  virtual int CapLoopWithFan(MoxListPtrMoxSobEdge& iLoop, MoxListPtrMoxSobFace& oFaces);
  // Limit and curvature continuation: the rails of one loop in step iStep (the first ring at the
  // points that keep the limit surface, later rings along the lines begun there), and what the
  // extrusion made of them; the count, at the end of a run, of first-ring points not kept.
  virtual void PlanContinuation(int iStep, double iStepLength, const MoxListPtrMoxSobEdge& iChain,
                                MoxSmaContinuationPlan& oPlan);
  virtual void RecordContinuation(int iStep, const MoxSmaContinuationPlan& iPlan,
                                  const MoxSmoXtrudeNEdgesOperator& iExtrude);
  virtual void CountLimitPointsMoved();
  // Limit and curvature with creases on: the input's boundary recorded before the growth,
  // and at the end of the run the infinitely sharp creases round every boundary vertex whose
  // first ring does not keep the limit surface (LimitCreases.cpp).
  virtual void RecordLimitBoundary();
  virtual void CreaseInexactBoundary();
  // A ring the twisted ring face removal took faces from is deleted with the caps filed since
  // iCapsBefore; true when its loop is free again, to be grown once more.
  virtual bool TakeBackFoldedRing(const MoxListPtrMoxSobEdge& iLoop, const MoxListPtrMoxSobFace& iRing,
                                  int iCapsBefore);

  // Hole filling and repair.
  virtual MoxSobDiag FillFaces();
  virtual int AddOneEdge(MoxListPtrMoxSobEdge& iLoop, MoxSobEdge*& ioStart);
  virtual MoxSobDiag RemoveValence2Faces();
  virtual MoxSobDiag RepairTwists();
  // Deletes added faces with no path of shared edges to an input face.
  virtual MoxSobDiag RemoveDetachedFaces();
  // Deletes the smallest fans of added faces at each vertex where the run made fans meet at the
  // vertex only; oNbDeleted (when given) gets the number of faces deleted.
  virtual MoxSobDiag RemovePinchedFans(int* oNbDeleted = nullptr);

  // Companion operators, each made for one use and deleted by the caller. Tests derive to watch
  // the calls made on them.
  virtual MoxSmoXtrudeNEdgesOperator* NewXtrudeNEdgesOperator();
  virtual MoxSmaFillSubdivisionMeshOperator* NewFillOperator();
  virtual MoxSmoTwistAnalysis* NewTwistAnalysis();

  // Element creation, reachable by the routines above (inherited from the base operator).
  using MoxSmoSubdivisionMeshOperator::CreateEdge;
  using MoxSmoSubdivisionMeshOperator::CreateFace;
  using MoxSmoSubdivisionMeshOperator::CreateVertex;

  // State, in declaration order.
  MoxSobMesh* _Mesh;
  double _Length = 0.0;
  unsigned char _TwistRepair = 1;
  unsigned char _CornerBridging = 0;
  unsigned char _CollisionGuard = 1;
  int _NbRegularRings = 0;
  MoxListPtrMoxSobFace _BoundaryFaces;
  MoxListPtrMoxSobFace _InitialFaces;
  // The run's input when its faces were the mesh's whole face list as the run began, with the
  // creation numbers 0 to _InputCount - 1 (every face the mesh had made, none deleted): the run
  // then keeps their count instead of a copy of the list, and _InitialFaces stays empty. 0 when
  // _InitialFaces holds the input.
  int _InputCount = 0;
  MoxListPtrMoxSobFace _BridgeFaces;
  MoxListPtrMoxSobFace _CapFaces;
  MoxListPtrMoxSobFace _LastRingFaces;
  // The new ring's outer boundary as the twisted-ring test traced it from start, kept while
  // nothing has changed the mesh since: the growth, tracing the next loop from the same edge,
  // takes it instead of walking the boundary again. start is null when there is none. An
  // override of RemoveTwistedRingFaces or TakeBackFoldedRing that changes the mesh after the base
  // call sets start to null.
  struct TracedBoundary
  {
    MoxSobEdge* start = nullptr;
    MoxListPtrMoxSobEdge edges;
    MoxListPtrMoxSobVertex vertices;
  };
  TracedBoundary _TracedRing;
  MoxListPtrMoxSobEdge _BoundaryLoops;
  unsigned char _RegularMesh = 0;
  // What the last growth did: steps completed and the failing step's diagnostic (0 if none).
  int _GrowthStepsCompleted = 0;
  MoxSobDiag _GrowthDiag = MoxSobDiagOk;
  // How the rings continue the surface (a MoxSmaContinuation value), and what the last run left
  // of the first ring's limit-keeping points.
  int _Continuation = MoxSmaContinuationTangent;
  int _LimitPointsMoved = 0;
  // Non-zero (the default): limit and curvature crease the old boundary where the first ring
  // cannot keep the limit surface. The input's loops, the edges creased by the last run, and the
  // boundary vertices whose surface the creases keep whatever their first ring.
  unsigned char _LimitCreases = 1;
  int _LimitCreaseEdges = 0;
  MoxSmaLimitBoundary _LimitBoundary;
  std::unordered_set<const MoxSobVertex*> _LimitCovered;
  int _LimitUncovered = 0;  // boundary vertices whose rule neither the first ring nor a crease keeps
  // The lines the ring vertices of the current run continue, and the first-ring points with the
  // place that keeps the limit surface and the faces they had when made.
  std::unordered_map<const MoxSobVertex*, MoxSmaContinuationTrack> _ContinuationTracks;
  struct LimitPoint
  {
    MoxSobVertex* vertex;
    const MoxSobVertex* loopVertex;  // the boundary vertex whose rail made it
    MoxMathVector target;
    std::vector<std::vector<const MoxSobVertex*>> faces;  // the corners of its faces
  };
  std::vector<LimitPoint> _LimitPoints;

  // What the growth does with each boundary loop of the run, as the loop's fronts move out.
  enum LoopStop
  {
    kLoopGrowing = 0,
    kLoopNoRoom,    // the collision guard left no rail room
    kLoopVanished,  // the new ring was removed whole
    kLoopFailed     // the ring could not be made
  };
  struct LoopRecord
  {
    int ringsGrown = 0;
    bool shortened = false;  // the collision guard shortened a rail or cut a face back
    LoopStop stop = kLoopGrowing;
    bool closingIn = false;  // every rail of its last ring was shortened or stopped
    bool filled = false;
    MoxSobEdge* lastEdge = nullptr;  // an edge of its latest boundary
  };
  // The loop a free-boundary edge belongs to (by edge id: an index into _Loops plus one, 0 or no
  // entry for none yet), and the edges of loops that are finished (value 1): no later step grows
  // them. Keyed tables: only the boundary and ring edges get an entry, so a large mesh costs
  // nothing here.
  std::vector<LoopRecord> _Loops;
  MoxIdMap _LoopOfEdge;
  MoxIdMap _FinishedEdge;
  // The run's collision guard, made by the run that needs it; a copy of the operator starts
  // without one (it is run state, not a setting).
  struct GuardHolder
  {
    GuardHolder();
    GuardHolder(const GuardHolder&);
    GuardHolder& operator=(const GuardHolder&);
    ~GuardHolder();
    std::unique_ptr<MoxSmaCollisionGuard> guard;
  };
  GuardHolder _Guard;
  LoopOutcomes _Outcomes;
  // Run-level helpers of the loop records (ExtrapolateStep.cpp).
  int LoopOf(const MoxListPtrMoxSobEdge& iChain);
  void TagLoop(const MoxListPtrMoxSobEdge& iChain, int iLoop);
  void FinishLoop(const MoxListPtrMoxSobEdge& iChain, int iLoop, LoopStop iWhy);
  bool IsFinished(const MoxSobEdge* iEdge) const;
  void CountLoopOutcomes();
  // The run's input faces (_InputCount or _InitialFaces), asked about faces of the mesh whose
  // face list is iMeshFaces, and their number (RunOperator.cpp).
  InputFaces GetInputFaces(const MoxListPtrMoxSobFace& iMeshFaces) const;
  int GetNbInputFaces() const { return _InputCount > 0 ? _InputCount : _InitialFaces.Size(); }
  // The width of one regular ring (0 while no ring count is set). A ring, a hole or a group of
  // faces is flat when its corners lie within kFlatShareOfRingWidth of it of one plane (the growth
  // on a noisy sheet keeps its rings that close to the sheet).
  double GetRingWidth() const { return _NbRegularRings > 0 ? std::fabs(_Length) / _NbRegularRings : 0.0; }
  static constexpr double kFlatShareOfRingWidth = 0.1;
  // Drops from a boundary-loop registry the loops of holes whose fronts closed in.
  void LeaveClosedInHolesToTheFill(MoxListPtrMoxSobEdge& ioLoops);
  // Whether a loop has an edge of a hole whose fronts closed in.
  bool IsClosedInHole(const MoxListPtrMoxSobEdge& iLoop) const;
  bool IsClosedInEdge(const MoxSobEdge* iEdge) const;
  // Deletes the hole fills made after face iAfter that meet another face (RunOperator.cpp).
  void CutCrossingFills(int iAfter);
  // With the collision guard: a new corner triangle that meets another face is deleted (false);
  // one that is kept joins the faces the guard watches (BridgeConcaveCorners.cpp).
  bool KeepBridgeFace(MoxSobFace*& ioFace);
};
