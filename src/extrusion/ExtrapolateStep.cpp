// ExtrapolateStep: grows one ring of faces around every free-boundary loop that exists when it is
// called. Each loop is traced, fitted with a plane and classified (flat: every face along it lies
// in the plane within 0.5 degrees; steep: the faces' mean normal stands at least 22.5 degrees off
// the plane's normal); a flat loop may first have its concave corners bridged; the loop is then
// extruded (with the collision guard, when the run has one, shortening or stopping its rails and
// cutting back ring faces that meet another face), the guide ring (beyond the regular rings) is
// filed in _LastRingFaces, a loop that is not flat has twisted faces removed from its new ring,
// and the new outer boundary is traced so that it is not grown again in the same call.
// Trouble with one loop stays with that loop: a loop whose ring cannot be made, whose new ring
// vanishes or whose rails have no room is finished where it stands (no later step grows it) and
// the step goes on with the others. Returns 0 when every loop was grown, finished or there was
// nothing to grow; 41 when no extrude operator can be made, 44 at a null entry of the edge list.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "CollisionGuard.h"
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
// was free when the call began, was not grown in this call and belongs to no finished loop; null
// when there is none. iFreeAtStart holds the edges free at the start in edge-list order, and
// edges created since come after all of them in that list, so its first entry that is free now
// and not taken is that edge. Entries before ioFirstOpen are taken for good (grown in this call or
// finished), so the search starts there and moves the mark past them.
template <class Finished>
MoxSobEdge* FindStartEdge(const MoxListPtrMoxSobEdge& iFreeAtStart, const MoxListPtrMoxSobEdge& iGrown,
                          const Finished& iFinished, int& ioFirstOpen)
{
  const int n = iFreeAtStart.Size();
  auto taken = [&](const MoxSobEdge* iEdge) { return iGrown.Locate(iEdge, 1) != 0 || iFinished(iEdge); };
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

// The normal of the first face of each chain edge, by position (0-based); an edge without one
// (null, or without a face) has none. Consecutive loop edges on one face (a face of many
// corners) reuse its normal.
struct ChainNormals
{
  std::vector<MoxMathVector> normal;
  std::vector<char> has;
};

void ReadChainNormals(const MoxListPtrMoxSobEdge& iChain, ChainNormals& oNormals)
{
  const size_t n = static_cast<size_t>(iChain.Size());
  oNormals.normal.assign(n, MoxMathVector());
  oNormals.has.assign(n, 0);
  const MoxSobFace* previous = nullptr;
  MoxMathVector faceNormal;
  for (size_t i = 0; i < n; ++i) {
    const MoxSobEdge* edge = iChain[static_cast<int>(i) + 1];
    const MoxSobFace* face = edge != nullptr ? edge->GetFirstFace() : nullptr;
    if (face == nullptr)
      continue;
    if (face != previous)
      faceNormal = NormalFace(face);
    previous = face;
    oNormals.normal[i] = faceNormal;
    oNormals.has[i] = 1;
  }
}

// The chain's faces with their normals, for the extrude operator, which would compute them again.
std::vector<std::pair<const MoxSobFace*, MoxMathVector>> FacesWithNormals(const MoxListPtrMoxSobEdge& iChain,
                                                                        const ChainNormals& iNormals)
{
  std::vector<std::pair<const MoxSobFace*, MoxMathVector>> faces;
  faces.reserve(iNormals.normal.size());
  const MoxSobFace* previous = nullptr;
  for (size_t i = 0; i < iNormals.normal.size(); ++i) {
    if (iNormals.has[i] == 0)
      continue;
    const MoxSobFace* face = iChain[static_cast<int>(i) + 1]->GetFirstFace();
    if (face != previous)
      faces.emplace_back(face, iNormals.normal[i]);
    previous = face;
  }
  return faces;
}

LoopShape ClassifyLoop(const MoxListPtrMoxSobEdge& iChain, const ChainNormals& iNormals, const MoxMathPlane& iPlane)
{
  LoopShape shape;
  shape.plane = iPlane;
  // The normals are summed as they come, for the mean normal.
  MoxMathVector normal = iPlane.GetNormal();
  MoxMathVector sum(0.0, 0.0, 0.0);
  for (size_t i = 0; i < iNormals.normal.size(); ++i) {
    if (iNormals.has[i] == 0)
      continue;
    const MoxMathVector& faceNormal = iNormals.normal[i];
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

// Whether a loop bounds a hole of its faces rather than their outside: its edges, in their faces'
// direction, turn clockwise about the faces' mean normal.
bool BoundsAHole(const MoxListPtrMoxSobVertex& iVertices, const MoxListPtrMoxSobEdge& iChain,
                 const ChainNormals& iNormals)
{
  MoxMathVector newell, faces;
  const int n = iVertices.Size();
  for (int i = 1; i <= n; ++i) {
    const double* a = iVertices[i]->GetCoords();
    const double* b = iVertices[i == n ? 1 : i + 1]->GetCoords();
    newell.x += (a[1] - b[1]) * (a[2] + b[2]);
    newell.y += (a[2] - b[2]) * (a[0] + b[0]);
    newell.z += (a[0] - b[0]) * (a[1] + b[1]);
  }
  for (size_t i = 0; i < iNormals.normal.size(); ++i)
    if (iNormals.has[i] != 0)
      faces += iNormals.normal[i];
  // The chain runs along its first edge's own orientation, that of the edge's face.
  const MoxSobEdge* first = iChain.Size() > 0 ? iChain[1] : nullptr;
  const bool forward = first == nullptr || iVertices.Size() == 0 || first->GetStartVertex(nullptr) == iVertices[1];
  const double turn = newell.Dot(faces);
  return forward ? turn < 0.0 : turn > 0.0;
}

// The largest distance from the centroid of a loop's corners to one of them.
double HoleRadius(const MoxListPtrMoxSobVertex& iVertices)
{
  MoxMathVector centre;
  for (const MoxSobVertex* vertex : iVertices)
    centre += MoxMathVector(vertex->GetCoords());
  if (iVertices.Size() > 0)
    centre *= 1.0 / iVertices.Size();
  double radius = 0.0;
  for (const MoxSobVertex* vertex : iVertices)
    radius = std::max(radius, (MoxMathVector(vertex->GetCoords()) - centre).Norm());
  return radius;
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
  // The mesh changes: a boundary traced before is not its boundary any more.
  _TracedRing.start = nullptr;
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

  // Edges of the outer boundaries grown in this call: not taken as the start of a loop again in
  // this call. Edges of finished loops are not taken in any later call either.
  MoxListPtrMoxSobEdge grown;
  MoxListPtrMoxSobEdge chain;
  MoxListPtrMoxSobVertex chainVertices;
  ChainNormals chainNormals;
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
  auto finished = [this](const MoxSobEdge* iEdge) { return IsFinished(iEdge); };
  MoxSmaCollisionGuard* guard = _Guard.guard.get();
  // Rings the loops have still to grow, this one included: the guard spreads a front's room
  // over them. The guide ring counts as one.
  const int ringsLeft = iStep <= _NbRegularRings ? _NbRegularRings - iStep + 1 : 1;

  for (;;) {
    MoxSobEdge* start = FindStartEdge(freeAtStart, grown, finished, firstOpen);
    if (start == nullptr)
      return freeEdges.EndDiag();
    // The chain traced from a pinched corner may leave the start edge out.
    grown.Append(start);

    chain.RemoveAll(1);
    chainVertices.RemoveAll(1);
    MoxListPtrMoxSobEdge startOnly;
    startOnly.Append(start);
    if (TraceBoundaryChain(start, chain, chainVertices) != MoxSobDiagOk) {
      FinishLoop(startOnly, LoopOf(startOnly), kLoopFailed);
      continue;
    }
    // A chain that runs into a boundary grown earlier in this call (two loops touching at a
    // corner) is not grown again in this call.
    bool alreadyGrown = false;
    for (int i = 1; i <= chain.Size() && !alreadyGrown; ++i)
      alreadyGrown = chain[i] != start && grown.Locate(chain[i], 1) != 0;
    if (alreadyGrown) {
      grown.Append(chain);
      continue;
    }
    const int loop = LoopOf(chain);
    MoxMathPlane plane;
    if (ComputeMeanPlane(chainVertices, plane) != MoxSobDiagOk) {
      FinishLoop(chain, loop, kLoopFailed);
      continue;
    }

    ReadChainNormals(chain, chainNormals);
    const LoopShape shape = ClassifyLoop(chain, chainNormals, plane);
    const bool flat = shape.flat;
    const bool steep = shape.steep;
    plane = shape.plane;
    const bool hole = BoundsAHole(chainVertices, chain, chainNormals);
    // With the guard, a hole narrower than the two fronts' remaining length closes in: its rings
    // would meet inside it, so they stop before they start and the hole filling closes it. The
    // hole's size is twice the largest distance from its corners' centroid to a corner.
    if (guard != nullptr && hole && iStep <= _NbRegularRings &&
        2.0 * HoleRadius(chainVertices) < 2.0 * ringsLeft * iStepLength) {
      _Loops[static_cast<size_t>(loop)].closingIn = true;
      FinishLoop(chain, loop, kLoopGrowing);
      grown.Append(chain);
      continue;
    }

    // The limit and curvature continuations grow their first ring from the boundary itself: the
    // points that keep the surface belong to its vertices.
    const bool keepsBoundary = iStep == 1 && _Continuation != MoxSmaContinuationTangent;
    // Bridging changes the loop's faces: then the extrude operator computes their normals itself.
    bool bridged = false;
    if (_CornerBridging != 0 && _RegularMesh == 0 && flat && !keepsBoundary) {
      bridged = true;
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
    LoopStop stop = kLoopGrowing;
    bool closedIn = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
      _TracedRing.start = nullptr;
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
      if (attempt == 0 && !bridged)
        extrude->SetLoopFaceNormals(FacesWithNormals(chain, chainNormals));
      if (guard != nullptr) {
        guard->BeginRing(ringsLeft);
        extrude->SetRailLimiter(guard);
      }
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
      // The ring as made: the guard and the twisted ring face removal may take faces of it.
      const MoxListPtrMoxSobFace ring = created;
      const int capsBefore = _CapFaces.Size();
      stop = extruded != MoxSobDiagOk ? kLoopFailed : kLoopGrowing;
      if (guard != nullptr && extruded == MoxSobDiagOk) {
        LoopRecord& record = _Loops[static_cast<size_t>(loop)];
        const int rails = guard->GetNbRails();
        const int limited = guard->GetNbShortened() + guard->GetNbWithoutRoom();
        const int cut = guard->TrimRing(created);
        // What the guard did to the guide ring is not counted: that ring goes again.
        if (iStep <= _NbRegularRings) {
          _Outcomes.railsShortened += guard->GetNbShortened();
          _Outcomes.railsWithoutRoom += guard->GetNbWithoutRoom();
          _Outcomes.facesCut += cut;
          record.shortened = record.shortened || limited > 0 || cut > 0;
        }
        // A hole most of whose rails meet the other side closes in: its rings stop there, the
        // ring just made goes again, and the hole filling closes what is left.
        if (hole && iStep <= _NbRegularRings && rails > 0 && 4 * limited >= 3 * rails) {
          for (MoxSobFace* face : created)
            if (face != nullptr && face->IsAlive())
              _Mesh->DeleteFace(face);
          _Mesh->Update();
          record.closingIn = true;
          closedIn = true;
          break;
        }
        if (rails > 0 && guard->GetNbWithoutRoom() == rails)
          stop = kLoopNoRoom;
        if (cut > 0) {
          _Mesh->Update();
          MoxListPtrMoxSobFace kept(created.Size());
          for (MoxSobFace* face : created)
            if (face != nullptr && face->IsAlive())
              kept.Append(face);
          created = kept;
        }
      }
      if (!flat && created.Size() > 0 && RemoveTwistedRingFaces(iStep, created) != MoxSobDiagOk)
        stop = kLoopFailed;
      extrude.reset();
      if (attempt != 0 || plan.rails.empty() || extruded != MoxSobDiagOk || !TakeBackFoldedRing(chain, ring, capsBefore))
        break;
    }
    if (closedIn) {
      FinishLoop(chain, loop, kLoopGrowing);
      TagLoop(chain, loop);
      continue;
    }
    MoxSobEdge* next = FirstFreeEdgeOf(created);
    if (next == nullptr) {
      // Nothing of the new ring is left: the loop stays where it stands.
      FinishLoop(chain, loop, stop != kLoopGrowing ? stop : kLoopVanished);
      continue;
    }
    chain.RemoveAll(1);
    chainVertices.RemoveAll(1);
    // The twisted-ring test may have traced this boundary from this edge already: it keeps the
    // trace only when it deleted nothing, and every change of the mesh since (the ring taken back,
    // a new attempt) forgets it.
    const bool traced = next == _TracedRing.start;
    if (traced) {
      chain = std::move(_TracedRing.edges);
      chainVertices = std::move(_TracedRing.vertices);
    }
    _TracedRing.start = nullptr;
    _TracedRing.edges.RemoveAll(1);
    _TracedRing.vertices.RemoveAll(1);
    if (!traced && TraceBoundaryChain(next, chain, chainVertices) != MoxSobDiagOk) {
      FinishLoop(chain, loop, kLoopFailed);
      continue;
    }
    grown.Append(chain);
    TagLoop(chain, loop);
    if (stop == kLoopGrowing)
      ++_Loops[static_cast<size_t>(loop)].ringsGrown;
    else
      FinishLoop(chain, loop, stop);

    if (_Mesh->IsClosed() != 0)
      return MoxSobDiagOk;
  }
}
