// ExtrapolateStep: grows one ring of faces around every free-boundary loop that exists when it is
// called. Each loop is traced, fitted with a plane and classified (flat: every face along it lies
// in the plane within 0.5 degrees; steep: the faces' mean normal stands at least 22.5 degrees off
// the plane's normal); a flat loop may first have its concave corners bridged; the loop is then
// extruded, the guide ring (beyond the regular rings) is filed in _LastRingFaces, a loop that is
// not flat has twisted faces removed from its new ring, and the new outer boundary is traced so
// that it is not grown again in the same call. Returns 0 when every loop was grown or there was
// nothing to grow, else the first failure; nothing done before a failure is undone.
#include <cmath>
#include <memory>

#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSmoNormalFace.h"
#include "MoxSmoXtrudeNEdgesOperator.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"

namespace {

// A face agrees with the loop plane within 0.5 degrees (either side).
const double kFlatAngle = MoxPI * 0.5 / 180.0;
// A loop is steep when the faces' mean normal is at least 22.5 degrees off the plane's normal.
const double kSteepAngle = MoxPI * 0.125;
// The plane is turned towards the faces' mean normal only when they are clearly opposed.
const double kOrientationBound = 0.001;
// Bridging passes made on one flat loop at most.
const int kMaxBridgingPasses = 10;

// Start edge of the next loop to grow: the first free-boundary edge of the mesh's edge list that
// was free when the call began and is in neither list; null when there is none. iFreeAtStart
// holds the edges free at the start in edge-list order, and edges created since come after all
// of them in that list, so its first entry that is free now and in neither list is that edge.
// Entries before ioFirstOpen are in iGrown or iFailed, which only grow during the call: they are
// never taken again, so the search starts there and moves the mark past them.
MoxSobEdge* FindStartEdge(const MoxListPtrMoxSobEdge& iFreeAtStart, const MoxListPtrMoxSobEdge& iGrown,
                          const MoxListPtrMoxSobEdge& iFailed, int& ioFirstOpen)
{
  const int n = iFreeAtStart.Size();
  auto taken = [&](const MoxSobEdge* iEdge) {
    return iGrown.Locate(iEdge, 1) != 0 || iFailed.Locate(iEdge, 1) != 0;
  };
  while (ioFirstOpen <= n && taken(iFreeAtStart[ioFirstOpen]))
    ++ioFirstOpen;
  for (int i = ioFirstOpen; i <= n; ++i) {
    MoxSobEdge* edge = iFreeAtStart[i];
    if (edge->GetNbFaces() == 1 && !taken(edge))
      return edge;
  }
  return nullptr;
}

// How a loop is grown, from its fitted plane and the faces along it.
struct LoopShape
{
  // Every face along the loop lies in the plane within kFlatAngle (either side); an angle that is
  // not a number agrees.
  bool flat = true;
  // The faces' mean normal stands at least kSteepAngle off the plane's normal.
  bool steep = false;
  // The fitted plane, its normal turned to the side of the faces when it clearly pointed away.
  MoxMathPlane plane;
};

LoopShape ClassifyLoop(const MoxListPtrMoxSobEdge& iChain, const MoxMathPlane& iPlane)
{
  LoopShape shape;
  shape.plane = iPlane;
  // The normals are summed as they come, for the mean normal.
  MoxMathVector normal = iPlane.GetNormal();
  MoxMathVector sum(0.0, 0.0, 0.0);
  // Consecutive loop edges on one face (a face of many corners) reuse its normal.
  const MoxSobFace* previous = nullptr;
  MoxMathVector faceNormal;
  for (int i = 1; i <= iChain.Size(); ++i) {
    const MoxSobEdge* edge = iChain[i];
    if (edge == nullptr)
      continue;
    const MoxSobFace* face = edge->GetFirstFace();
    if (face == nullptr)
      continue;
    if (face != previous)
      faceNormal = NormalFace(face);
    previous = face;
    const double alpha = normal.GetAngleTo(faceNormal);
    if (shape.flat && alpha >= kFlatAngle && std::fabs(MoxPI - alpha) >= kFlatAngle)
      shape.flat = false;
    sum += faceNormal;
  }
  const MoxMathVector mean = sum * (1.0 / iChain.Size());

  // An undecided or undefined product keeps the fitted orientation.
  const double dot = mean * normal;
  if (std::fabs(dot) > kOrientationBound && dot < 0.0) {
    normal = -normal;
    shape.plane = MoxMathPlane(iPlane.GetOrigin(), normal);
  }
  const double beta = normal.GetAngleTo(mean);
  shape.steep = beta >= kSteepAngle && std::fabs(MoxPI - beta) >= kSteepAngle;
  return shape;
}

// Start of the new outer boundary: the first free-boundary edge of the first created face still
// in the mesh that has one, in the faces' order; null when there is none.
MoxSobEdge* FirstFreeEdgeOf(const MoxListPtrMoxSobFace& iCreated)
{
  for (const MoxSobFace* face : iCreated) {
    if (face == nullptr || !face->IsAlive())
      continue;
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      MoxSobEdge* edge = face->GetEdge(i);
      if (edge != nullptr && edge->GetSharpness() == MoxSobFreeBoundarySharpness)
        return edge;
    }
  }
  return nullptr;
}

}  // namespace

bool MoxSmaMeshExtrapoleCx2::TakeBackFoldedRing(const MoxListPtrMoxSobEdge& iLoop, const MoxListPtrMoxSobFace& iRing,
                                                int iCapsBefore)
{
  bool folded = false;
  for (const MoxSobFace* face : iRing)
    folded = folded || face == nullptr || !face->IsAlive();
  if (!folded)
    return false;
  for (int i = 1; i <= iRing.Size(); ++i) {
    MoxSobFace* face = iRing[i];
    if (face != nullptr && face->IsAlive())
      _Mesh->DeleteFace(face);
  }
  while (_CapFaces.Size() > iCapsBefore) {
    MoxSobFace* cap = _CapFaces[_CapFaces.Size()];
    if (cap != nullptr && cap->IsAlive())
      _Mesh->DeleteFace(cap);
    _CapFaces.RemovePosition(_CapFaces.Size());
  }
  _Mesh->Update();
  for (const MoxSobEdge* edge : iLoop)
    if (edge == nullptr || !edge->IsAlive() || edge->GetNbFaces() != 1)
      return false;
  return true;
}

MoxSobDiag MoxSmaMeshExtrapoleCx2::ExtrapolateStep(int iStep, double iStepLength)
{
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  if (_Mesh->IsClosed() != 0)
    return MoxSobDiagOk;
  MoxListPtrMoxSobEdge* meshEdges = nullptr;
  _Mesh->GetEdges(meshEdges);
  if (meshEdges == nullptr)
    return MoxSobDiagNoEdgeList;

  // Edges of the outer boundaries grown in this call, and of flat loops whose extrusion failed:
  // neither is taken as the start of a loop again in this call.
  MoxListPtrMoxSobEdge grown;
  MoxListPtrMoxSobEdge failed;
  MoxListPtrMoxSobEdge chain;
  MoxListPtrMoxSobVertex chainVertices;
  MoxListPtrMoxSobFace created;
  // Only loops that exist now are grown, each once: a start edge is taken from the edges free
  // now and never taken twice, so the call ends whatever the rings and their repair do.
  // A search that reaches a null entry of the edge list ends the call with MoxSobDiagNullElement: the edges taken
  // are those ahead of it.
  const MoxSobFreeBoundaryEdges freeEdges = _Mesh->GetFreeBoundaryEdges();
  MoxListPtrMoxSobEdge freeAtStart(_Mesh->GetNbFreeBoundaryEdges());
  for (MoxSobEdge* edge : freeEdges)
    freeAtStart.Append(edge);
  int firstOpen = 1;

  for (;;) {
    MoxSobEdge* start = FindStartEdge(freeAtStart, grown, failed, firstOpen);
    if (start == nullptr)
      return freeEdges.EndDiag();
    // The chain traced from a pinched corner may leave the start edge out.
    grown.Append(start);

    chain.RemoveAll(1);
    chainVertices.RemoveAll(1);
    MoxSobDiag diag = TraceBoundaryChain(start, chain, chainVertices);
    if (diag != MoxSobDiagOk)
      return diag;
    MoxMathPlane plane;
    diag = ComputeMeanPlane(chainVertices, plane);
    if (diag != MoxSobDiagOk)
      return diag;

    const LoopShape shape = ClassifyLoop(chain, plane);
    const bool flat = shape.flat;
    const bool steep = shape.steep;
    plane = shape.plane;

    // The limit and curvature continuations grow their first ring from the boundary itself: the
    // points that keep the surface belong to its vertices.
    const bool keepsBoundary = iStep == 1 && _Continuation != MoxSmaContinuationTangent;
    if (_CornerBridging != 0 && _RegularMesh == 0 && flat && !keepsBoundary) {
      for (int pass = 0; pass < kMaxBridgingPasses; ++pass) {
        unsigned char done = 0;
        if (BridgeConcaveCorners(chain, done) != MoxSobDiagOk || done != 0)
          break;
      }
    }

    // With a continuation the rails come from its plan. Where its ring folds (the twisted ring
    // face removal takes faces of it away), the ring and its caps are taken back and the loop is
    // grown once more with the operator's own rails (the run reports the first-ring points lost).
    MoxSmaContinuationPlan plan;
    PlanContinuation(iStep, iStepLength, chain, plan);
    MoxSobDiag extruded = MoxSobDiagOk;
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::unique_ptr<MoxSmoXtrudeNEdgesOperator> extrude(NewXtrudeNEdgesOperator());
      if (!extrude)
        return MoxSobDiagOperatorNotCreated;
      extrude->SetEdges(chain);
      extrude->SetLength(iStepLength);
      if (_RegularMesh == 0 && !flat && steep)
        extrude->SetPlane(plane, 0);
      extrude->SetRegularFlag(static_cast<short>(_RegularMesh));
      if (attempt == 0 && !plan.rails.empty())
        extrude->SetGivenRails(plan.rails);
      extruded = extrude->Run();
      if (attempt == 0 && extruded == MoxSobDiagOk)
        RecordContinuation(iStep, plan, *extrude);
      // The loop just grown is not taken again in this call, also when the twisted ring face
      // removal below deletes its whole ring and leaves its edges free: otherwise the call would
      // grow and remove rings on it without end.
      if (attempt == 0)
        grown.Append(chain);

      created.RemoveAll(1);
      extrude->GetCreatedFaces(created);
      if (iStep > _NbRegularRings)
        _LastRingFaces.Append(created);
      const MoxListPtrMoxSobFace ring = created;
      const int capsBefore = _CapFaces.Size();
      if (!flat) {
        diag = RemoveTwistedRingFaces(iStep, created);
        if (diag != MoxSobDiagOk)
          return diag;
      }
      extrude.reset();
      if (attempt != 0 || plan.rails.empty() || extruded != MoxSobDiagOk || !TakeBackFoldedRing(chain, ring, capsBefore))
        break;
    }
    if (flat && extruded != MoxSobDiagOk)
      failed.Append(chain);

    MoxSobEdge* next = FirstFreeEdgeOf(created);
    chain.RemoveAll(1);
    chainVertices.RemoveAll(1);
    diag = TraceBoundaryChain(next, chain, chainVertices);
    if (diag != MoxSobDiagOk)
      return diag;
    grown.Append(chain);

    if (_Mesh->IsClosed() != 0)
      return MoxSobDiagOk;
  }
}
