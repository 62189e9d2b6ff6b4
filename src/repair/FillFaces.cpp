// FillFaces: closes every free-boundary loop of the mesh that must not stay open. A loop stays
// open when it has an edge in _BoundaryLoops (the outer rim, also after a notch changed it), and
// when it runs along input faces only: that is the user's own boundary (laid bare when all the
// rings over it were removed), which the operator never covers, unless it is a hole whose fronts
// closed in (the collision guard stopped them there to leave the hole to this fill).
// A 3-edge hole gets one triangle, unless that triangle would stand upright among the faces on
// its edges: then the added face across its longest edge takes the hole's third corner instead.
// Any other hole goes to the fill operator, and when that fails
// an odd hole first has its longest edge split, then every failed hole is tried once more.
// Failed fills are counted and reported in one message; they do not fail the routine.
// Returns MoxSobDiagBadMesh without a mesh, MoxSobDiagNoEdgeList without an edge list,
// MoxSobDiagNullElement on a null edge, the tracer's diagnostic when a loop cannot be traced,
// MoxSobDiagFaceNotCreated / MoxSobDiagBadMesh when a triangle cannot be made or settled,
// MoxSobDiagFailed when no fill operator can be made, MoxSobDiagOk otherwise. Holes filled
// before a failure stay filled.
#include <unordered_set>

#include "InputFaces.h"
#include "MoxLnoOutput.h"
#include "MoxSmaFillSubdivisionMeshOperator.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSmoNormalFace.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"

namespace
{
enum class FillOutcome
{
  Filled,
  Failed,
  NoOperator
};

// One fill attempt on a loop with a fresh fill operator, deleted afterwards.
FillOutcome TryFill(MoxSmaMeshExtrapoleCx2& iOperator, MoxListPtrMoxSobEdge& iLoop)
{
  MoxSmaFillSubdivisionMeshOperator* fill = iOperator.NewFillOperator();
  if (fill == nullptr)
    return FillOutcome::NoOperator;
  fill->SetEdges(iLoop, 0, 0);
  fill->SetMode(1);
  fill->SetParameters(1000, 100);
  const MoxSobDiag diag = fill->Run();
  delete fill;
  return diag == MoxSobDiagOk ? FillOutcome::Filled : FillOutcome::Failed;
}

bool RunsAlongInputFacesOnly(const MoxListPtrMoxSobEdge& iLoop, const InputFaces& iInput)
{
  if (iInput.GetSize() == 0)
    return false;
  for (MoxSobEdge* edge : iLoop)
    if (edge != nullptr && !iInput.Has(edge->GetFirstFace()))
      return false;
  return true;
}

// The walk that found a loop of iLoopSize edges passed iVisited (one vertex per walked edge, in
// walking order); the edges before the loop are its lead-in. Adds to ioLeadIn each lead-in edge
// after the first that is the only free-boundary edge between its two ends (any other could not
// be told from the edge walked).
void NoteLeadIn(const MoxListPtrMoxSobVertex& iVisited, int iLoopSize,
                std::unordered_set<const MoxSobEdge*>& ioLeadIn)
{
  const int leadIn = iVisited.Size() - iLoopSize;
  for (int i = 2; i <= leadIn; ++i) {
    MoxSobVertex* from = iVisited[i];
    const MoxSobVertex* to = iVisited[i + 1];
    MoxListPtrMoxSobEdge* around = nullptr;
    if (from == nullptr || to == nullptr || from->GetEdges(around) == 0 || around == nullptr)
      continue;
    const MoxSobEdge* found = nullptr;
    int count = 0;
    for (const MoxSobEdge* edge : *around) {
      if (edge == nullptr || edge->GetSharpness() != MoxSobFreeBoundarySharpness)
        continue;
      const MoxSobVertex* a = edge->GetStartVertex(nullptr);
      const MoxSobVertex* b = edge->GetEndVertex(nullptr);
      if ((a == from && b == to) || (a == to && b == from)) {
        found = edge;
        ++count;
      }
    }
    if (count == 1)
      ioLeadIn.insert(found);
  }
}

// A triangle stands upright among the faces on its edges when its normal is more than 60 degrees
// off the sum of theirs.
const double kUprightCosine = 0.5;

// The edges of iFace in its cycle order.
MoxListPtrMoxSobEdge EdgesOf(const MoxSobFace* iFace)
{
  MoxListPtrMoxSobEdge edges;
  for (int i = 1; i <= iFace->GetNbEdges(); ++i)
    edges.Append(iFace->GetEdge(i));
  return edges;
}

double EdgeLength(const MoxSobEdge* iEdge)
{
  return (MoxMathVector(iEdge->GetEndVertex(nullptr)->GetCoords()) -
          MoxMathVector(iEdge->GetStartVertex(nullptr)->GetCoords()))
      .Norm();
}

// Closes a 3-edge hole (iLoop) with a triangle. A triangle whose corners lie nearly in a line
// seen along its neighbours' normals (where the fronts of a noisy sheet meet at a concave corner)
// stands upright among them, and the noise decides which way it faces. The hole then joins the
// added face across the triangle's longest edge: in place of that face and the triangle comes one
// face, the neighbour with the hole's third corner in place of that edge, which faces the
// neighbour's way; it takes the neighbour's place in the guide ring. Where that face cannot be
// made so, the triangle stays. Returns MoxSobDiagFaceNotCreated when a face cannot be made
// (or made again), MoxSobDiagBadMesh when the mesh cannot be settled.
MoxSobDiag CloseThreeEdgeHole(MoxSmaMeshExtrapoleCx2& iOperator, MoxListPtrMoxSobEdge& iLoop, const InputFaces& iInput)
{
  MoxSobMesh& mesh = *iOperator._Mesh;
  MoxSobFace* triangle = nullptr;
  iOperator.CreateFace(iLoop, triangle);
  if (triangle == nullptr)
    return MoxSobDiagFaceNotCreated;
  if (mesh.Update() != MoxSobDiagOk)
    return MoxSobDiagBadMesh;

  MoxMathVector around;
  MoxSobEdge* longest = nullptr;
  double longestLength = -1.0;
  for (int i = 1; i <= triangle->GetNbEdges(); ++i) {
    MoxSobEdge* edge = triangle->GetEdge(i);
    if (const MoxSobFace* other = edge->GetOtherFace(triangle))
      around += NormalFace(other);
    const double length = EdgeLength(edge);
    if (length > longestLength) {
      longestLength = length;
      longest = edge;
    }
  }
  // Undefined normals keep the triangle.
  const double cosine = NormalFace(triangle).Dot(around);
  if (!(cosine < kUprightCosine * around.Norm()))
    return MoxSobDiagOk;
  MoxSobFace* host = longest->GetOtherFace(triangle);
  if (host == nullptr || !host->IsAlive() || iInput.Has(host))
    return MoxSobDiagOk;

  // The host's edges with the longest edge replaced by the triangle's two others, from the
  // longest edge's start in the host's direction through the third corner.
  MoxSobVertex* from = longest->GetStartVertex(host);
  MoxSobEdge* toCorner = nullptr;
  MoxSobEdge* fromCorner = nullptr;
  for (int i = 1; i <= triangle->GetNbEdges(); ++i) {
    MoxSobEdge* edge = triangle->GetEdge(i);
    if (edge == longest)
      continue;
    if (edge->GetStartVertex(nullptr) == from || edge->GetEndVertex(nullptr) == from)
      toCorner = edge;
    else
      fromCorner = edge;
  }
  if (toCorner == nullptr || fromCorner == nullptr)
    return MoxSobDiagOk;
  const MoxSobVertex* corner =
      toCorner->GetStartVertex(nullptr) == from ? toCorner->GetEndVertex(nullptr) : toCorner->GetStartVertex(nullptr);
  const MoxListPtrMoxSobEdge hostEdges = EdgesOf(host);
  MoxListPtrMoxSobEdge joined;
  for (int i = 1; i <= host->GetNbEdges(); ++i) {
    if (host->GetVertex(i) == corner)
      return MoxSobDiagOk;
    MoxSobEdge* edge = host->GetEdge(i);
    if (edge != longest) {
      joined.Append(edge);
    } else {
      joined.Append(toCorner);
      joined.Append(fromCorner);
    }
  }

  const MoxMathVector hostNormal = NormalFace(host);
  const bool guide = iOperator._LastRingFaces.Locate(host, 1) != 0;
  mesh.DeleteFace(triangle);
  mesh.DeleteFace(host);
  MoxSobFace* merged = nullptr;
  iOperator.CreateFace(joined, merged);
  if (merged != nullptr && NormalFace(merged).Dot(hostNormal) > 0.0) {
    if (guide)
      iOperator._LastRingFaces.Append(merged);
    return mesh.Update() == MoxSobDiagOk ? MoxSobDiagOk : MoxSobDiagBadMesh;
  }
  // The neighbour and the triangle again, as they were.
  if (merged != nullptr)
    mesh.DeleteFace(merged);
  MoxListPtrMoxSobEdge again = hostEdges;
  host = nullptr;
  iOperator.CreateFace(again, host);
  if (host == nullptr)
    return MoxSobDiagFaceNotCreated;
  if (guide)
    iOperator._LastRingFaces.Append(host);
  triangle = nullptr;
  iOperator.CreateFace(iLoop, triangle);
  if (triangle == nullptr)
    return MoxSobDiagFaceNotCreated;
  return mesh.Update() == MoxSobDiagOk ? MoxSobDiagOk : MoxSobDiagBadMesh;
}

bool TouchesRegisteredLoop(const MoxListPtrMoxSobEdge& iLoop, const MoxListPtrMoxSobEdge& iRegistry)
{
  if (iRegistry.Size() == 0)
    return false;
  for (MoxSobEdge* edge : iLoop)
    if (edge != nullptr && iRegistry.Locate(edge, 1) != 0)
      return true;
  return false;
}
}  // namespace

MoxSobDiag MoxSmaMeshExtrapoleCx2::FillFaces()
{
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  if (_Mesh->IsClosed() != 0)
    return MoxSobDiagOk;
  MoxListPtrMoxSobEdge* edges = nullptr;
  _Mesh->GetEdges(edges);
  if (edges == nullptr)
    return MoxSobDiagNoEdgeList;

  // The fill adds faces and deletes added ones only, so the input faces stay what they are.
  MoxListPtrMoxSobFace* faces = nullptr;
  _Mesh->GetFaces(faces);
  const MoxListPtrMoxSobFace noFaces;
  const InputFaces input = GetInputFaces(faces != nullptr ? *faces : noFaces);

  MoxListPtrMoxSobEdge handled;
  int nbFailures = 0;
  // A search that reaches a null entry of the edge list ends the fill with MoxSobDiagNullElement.
  const MoxSobFreeBoundaryEdges freeEdges = _Mesh->GetFreeBoundaryEdges();
  // Where the search for the next start edge begins. The edges before the last start were not
  // eligible then and stay so: registered and handled edges stay so, and only a face deletion
  // (the edge split of an odd hole) can free an edge; new edges come after all others.
  int searchFrom = 0;
  // Edges on the lead-in of a walk that ended in a loop left open: while the mesh is not changed,
  // a walk from any of them ends in that same loop, so each is handled as its walk would be,
  // without walking again.
  std::unordered_set<const MoxSobEdge*> leadsToOpenLoop;
  for (;;) {
    // The first free-boundary edge of the edge list that is neither registered nor handled.
    MoxSobEdge* start = nullptr;
    for (MoxSobEdge* edge : freeEdges.From(searchFrom)) {
      if (_BoundaryLoops.Locate(edge, 1) == 0 && handled.Locate(edge, 1) == 0) {
        if (leadsToOpenLoop.count(edge) != 0) {
          handled.Append(edge);
          continue;
        }
        start = edge;
        break;
      }
    }
    if (start == nullptr && freeEdges.StopsAtNullEntry())
      return MoxSobDiagNullElement;
    if (start == nullptr)
      break;
    // The start edge counts as handled whatever the trace gives, so a walk that closes without
    // it cannot bring the search back to the same edge.
    handled.Append(start);

    MoxListPtrMoxSobEdge loop;
    MoxListPtrMoxSobVertex loopVertices;
    MoxSobDiag diag = TraceBoundaryChain(start, loop, loopVertices);
    if (diag != MoxSobDiagOk)
      return diag;

    searchFrom = start->GetId() + 1;
    if (TouchesRegisteredLoop(loop, _BoundaryLoops) ||
        (RunsAlongInputFacesOnly(loop, input) && !IsClosedInHole(loop))) {
      NoteLeadIn(loopVertices, loop.Size(), leadsToOpenLoop);
    } else {
      leadsToOpenLoop.clear();
      const int n = loop.Size();
      if (n == 3) {
        diag = CloseThreeEdgeHole(*this, loop, input);
        if (diag != MoxSobDiagOk)
          return diag;
      } else {
        FillOutcome outcome = TryFill(*this, loop);
        if (outcome == FillOutcome::NoOperator)
          return MoxSobDiagFailed;
        if (outcome == FillOutcome::Failed) {
          if (n % 2 != 0) {
            if (AddOneEdge(loop, start) != 0)
              MoxLnoOutput::GetOut() << "Erreur dans AddOneEdge : " << "\n";
            searchFrom = 0;
            loop.RemoveAll(1);
            MoxListPtrMoxSobVertex retracedVertices;
            diag = TraceBoundaryChain(start, loop, retracedVertices);
            if (diag != MoxSobDiagOk)
              return diag;
            handled.Append(start);
          }
          outcome = TryFill(*this, loop);
          if (outcome == FillOutcome::NoOperator)
            return MoxSobDiagFailed;
          if (outcome == FillOutcome::Failed)
            ++nbFailures;
        }
      }
    }
    handled.Append(loop);

    if (_Mesh->IsClosed() != 0)
      break;
  }

  if (nbFailures > 0)
    MoxLnoOutput::GetOut() << " Erreur dans MoxSmaFillSubdivisionMeshOperator : " << nbFailures
                           << "\n";
  return MoxSobDiagOk;
}
