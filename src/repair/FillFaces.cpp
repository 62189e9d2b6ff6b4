// FillFaces: closes every free-boundary loop of the mesh that must not stay open. A loop stays
// open when it has an edge in _BoundaryLoops (the outer rim, also after a notch changed it), and
// when it runs along input faces only: that is the user's own boundary (laid bare when all the
// rings over it were removed), which the operator never covers, unless it is a hole whose fronts
// closed in (the collision guard stopped them there to leave the hole to this fill).
// A flat hole (within a tenth of a ring width of one plane) whose every cover would stand upright
// among the faces on its edges joins the added face across its longest edge, which takes the
// hole's other corners; one that cannot join so and whose every cover would face against those
// faces stays open (a failed fill). Otherwise a 3-edge hole gets one triangle; any other hole goes
// to the fill operator, and when that fails an odd hole first has its longest edge split, then
// every failed hole is tried once more. A flat hole's cover with a face upright or against the
// faces around the hole goes again, and the hole joins its neighbour as above or stays open.
// Failed fills are counted and reported in one message; they do not fail the routine.
// Returns MoxSobDiagBadMesh without a mesh, MoxSobDiagNoEdgeList without an edge list,
// MoxSobDiagNullElement on a null edge, the tracer's diagnostic when a loop cannot be traced,
// MoxSobDiagFaceNotCreated / MoxSobDiagBadMesh when a triangle cannot be made or settled,
// MoxSobDiagFailed when no fill operator can be made, MoxSobDiagOk otherwise. Holes filled
// before a failure stay filled.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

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

// One fill attempt on a loop with a fresh fill operator, deleted afterwards; oMade gets the faces
// it made.
FillOutcome TryFill(MoxSmaMeshExtrapoleCx2& iOperator, MoxListPtrMoxSobEdge& iLoop, MoxListPtrMoxSobFace& oMade)
{
  oMade.RemoveAll(1);
  MoxSmaFillSubdivisionMeshOperator* fill = iOperator.NewFillOperator();
  if (fill == nullptr)
    return FillOutcome::NoOperator;
  fill->SetEdges(iLoop, 0, 0);
  fill->SetMode(1);
  fill->SetParameters(1000, 100);
  const MoxSobDiag diag = fill->Run();
  if (diag == MoxSobDiagOk)
    fill->GetCreatedFaces(oMade);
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

// A hole's cover stands upright among the faces on its edges when its area vector is more than
// 60 degrees off the sum of their normals.
const double kUprightCosine = 0.5;

double EdgeLength(const MoxSobEdge* iEdge)
{
  return (MoxMathVector(iEdge->GetEndVertex(nullptr)->GetCoords()) -
          MoxMathVector(iEdge->GetStartVertex(nullptr)->GetCoords()))
      .Norm();
}

// How any cover of a hole would lie among the faces on its edges.
struct HoleShape
{
  // Between the cover's area vector and the sum of those faces' normals: -1 for a hole without
  // area, 1 when the faces give no normal.
  double cosine = 1.0;
  // The spread of the hole's corners along the faces' mean normal (0 when it gives none).
  double thickness = 0.0;
  // The faces' mean normal, unit (zero when they give none).
  MoxMathVector side;
};

// The shape of the hole iLoop (in chain order: each edge runs in its one face's direction). A
// cover runs against those faces, so its area vector is the loop's, reversed, whatever faces it
// is made of. Faces of the guide ring (iGuide), which goes after the fill, count only when no
// other face is on the hole: the cover stays beside the others.
HoleShape ShapeOfHole(const MoxListPtrMoxSobEdge& iLoop, const MoxListPtrMoxSobFace& iGuide)
{
  MoxMathVector twiceArea, around, guide;
  const MoxMathVector origin(iLoop[1]->GetStartVertex(nullptr)->GetCoords());
  for (const MoxSobEdge* edge : iLoop) {
    const MoxMathVector from = MoxMathVector(edge->GetStartVertex(nullptr)->GetCoords()) - origin;
    const MoxMathVector to = MoxMathVector(edge->GetEndVertex(nullptr)->GetCoords()) - origin;
    twiceArea += to.Cross(from);
    const MoxSobFace* face = edge->GetFirstFace();
    (iGuide.Size() > 0 && iGuide.Locate(face, 1) != 0 ? guide : around) += NormalFace(face);
  }
  if (!(around.Norm() > 0.0))
    around = guide;
  HoleShape shape;
  const double norms = twiceArea.Norm() * around.Norm();
  if (!(around.Norm() > 0.0))
    return shape;
  shape.cosine = norms > 0.0 ? twiceArea.Dot(around) / norms : -1.0;
  around.Normalize();
  shape.side = around;
  double low = 0.0, high = 0.0;
  for (const MoxSobEdge* edge : iLoop) {
    const double height = (MoxMathVector(edge->GetStartVertex(nullptr)->GetCoords()) - origin).Dot(around);
    low = std::min(low, height);
    high = std::max(high, height);
  }
  shape.thickness = high - low;
  return shape;
}

// A flat hole whose corners lie nearly in a line seen along its neighbours' normals (where the
// fronts of a noisy sheet meet at a concave corner) has only covers that stand upright among
// them, and the noise decides which way they face. Such a hole (iLoop, in chain order) joins the
// added face across its longest edge instead: that face is made again with the hole's other
// corners in place of the edge, when it stays sound (MoxSmaIsUnsoundFace) and faces its old way;
// it takes the old face's place in the guide ring. oJoined tells whether the hole was joined so; otherwise nothing
// changed. Returns MoxSobDiagFaceNotCreated when the old face cannot be made again after a refused
// creation, MoxSobDiagBadMesh when the mesh cannot be settled.
MoxSobDiag JoinUprightHole(MoxSmaMeshExtrapoleCx2& iOperator, const MoxListPtrMoxSobEdge& iLoop,
                           const InputFaces& iInput, bool& oJoined)
{
  oJoined = false;
  const int n = iLoop.Size();
  if (n < 3)
    return MoxSobDiagOk;
  int longest = 1;
  double longestLength = EdgeLength(iLoop[1]);
  for (int i = 2; i <= n; ++i) {
    const double length = EdgeLength(iLoop[i]);
    if (length > longestLength) {
      longest = i;
      longestLength = length;
    }
  }
  MoxSobEdge* edge = iLoop[longest];
  MoxSobFace* host = edge->GetFirstFace();
  if (host == nullptr || !host->IsAlive() || iInput.Has(host))
    return MoxSobDiagOk;
  // The hole's edge after the longest one, i steps back along the loop.
  auto back = [&](int iSteps) { return iLoop[(longest - 1 - iSteps + n) % n + 1]; };

  // The host runs along the edge in the loop's direction; in its place the host takes the rest of
  // the loop backwards, with the corners on it.
  const int nbCorners = host->GetNbEdges();
  MoxListPtrMoxSobEdge joined;
  std::vector<MoxMathVector> corners;
  std::vector<const MoxSobVertex*> hostCorners;
  for (int i = 1; i <= nbCorners; ++i)
    hostCorners.push_back(host->GetVertex(i));
  for (int i = 1; i <= nbCorners; ++i) {
    corners.push_back(MoxMathVector(host->GetVertex(i)->GetCoords()));
    if (host->GetEdge(i) != edge) {
      joined.Append(host->GetEdge(i));
      continue;
    }
    for (int step = 1; step <= n - 1; ++step) {
      MoxSobEdge* along = back(step);
      joined.Append(along);
      if (step == n - 1)
        break;
      const MoxSobVertex* corner = along->GetStartVertex(nullptr);
      for (const MoxSobVertex* other : hostCorners)
        if (other == corner)
          return MoxSobDiagOk;
      corners.push_back(MoxMathVector(corner->GetCoords()));
    }
  }
  const MoxMathVector hostNormal = NormalFace(host);
  MoxMathVector normal;
  for (size_t i = 0; i < corners.size(); ++i)
    normal += (corners[i] - corners[0]).Cross(corners[(i + 1) % corners.size()] - corners[0]);
  if (MoxSmaIsUnsoundFace(corners) || !(normal.Dot(hostNormal) > 0.0))
    return MoxSobDiagOk;

  MoxSobMesh& mesh = *iOperator._Mesh;
  const bool guide = iOperator._LastRingFaces.Locate(host, 1) != 0;
  MoxListPtrMoxSobEdge hostEdges;
  for (int i = 1; i <= nbCorners; ++i)
    hostEdges.Append(host->GetEdge(i));
  mesh.DeleteFace(host);
  MoxSobFace* made = nullptr;
  iOperator.CreateFace(joined, made);
  oJoined = made != nullptr;
  if (made == nullptr) {
    // The host again, as it was.
    iOperator.CreateFace(hostEdges, made);
    if (made == nullptr)
      return MoxSobDiagFaceNotCreated;
  }
  if (guide)
    iOperator._LastRingFaces.Append(made);
  return mesh.Update() == MoxSobDiagOk ? MoxSobDiagOk : MoxSobDiagBadMesh;
}

// Whether a hole of this shape is flat: its corners within the operator's flat share of a ring
// width of one plane across the mean normal of the faces on its edges.
bool IsFlatHole(const MoxSmaMeshExtrapoleCx2& iOperator, const HoleShape& iShape)
{
  const double ringWidth = iOperator.GetRingWidth();
  return ringWidth > 0.0 && iShape.thickness <= MoxSmaMeshExtrapoleCx2::kFlatShareOfRingWidth * ringWidth;
}

// A flat hole (IsFlatHole) whose covers would all stand upright among the faces on its edges
// joins the added face across its longest edge (oJoined); one that cannot, and whose covers would
// all face against those faces (they overlap it, seen along their normals), is to stay open
// (oOpen). Otherwise nothing is done. Returns what JoinUprightHole returns.
MoxSobDiag SettleUprightHole(MoxSmaMeshExtrapoleCx2& iOperator, const MoxListPtrMoxSobEdge& iLoop,
                             const InputFaces& iInput, bool& oJoined, bool& oOpen)
{
  oJoined = false;
  oOpen = false;
  if (iLoop.Size() < 3)
    return MoxSobDiagOk;
  const HoleShape shape = ShapeOfHole(iLoop, iOperator._LastRingFaces);
  if (!IsFlatHole(iOperator, shape) || !(shape.cosine < kUprightCosine))
    return MoxSobDiagOk;
  const MoxSobDiag diag = JoinUprightHole(iOperator, iLoop, iInput, oJoined);
  oOpen = diag == MoxSobDiagOk && !oJoined && shape.cosine < 0.0;
  return diag;
}

// After the fill operator covered a flat hole (iLoop, of the shape iShape read before): where a
// face of the cover (iMade) stands upright or faces against the faces around the hole (more than
// 60 degrees off their mean normal), the whole cover goes again, and the hole joins the added face across its
// longest edge (JoinUprightHole) or is to stay open (oOpen). Returns MoxSobDiagBadMesh when the
// mesh cannot be settled, otherwise what JoinUprightHole returns.
MoxSobDiag TakeBackCoverAgainst(MoxSmaMeshExtrapoleCx2& iOperator, const MoxListPtrMoxSobEdge& iLoop,
                                const HoleShape& iShape, const MoxListPtrMoxSobFace& iMade, const InputFaces& iInput,
                                bool& oOpen)
{
  oOpen = false;
  if (!IsFlatHole(iOperator, iShape))
    return MoxSobDiagOk;
  bool against = false;
  for (const MoxSobFace* face : iMade)
    against = against || (face != nullptr && face->IsAlive() && !(NormalFace(face).Dot(iShape.side) > kUprightCosine));
  if (!against)
    return MoxSobDiagOk;
  for (MoxSobFace* face : iMade)
    if (face != nullptr && face->IsAlive())
      iOperator._Mesh->DeleteFace(face);
  if (iOperator._Mesh->Update() != MoxSobDiagOk)
    return MoxSobDiagBadMesh;
  bool joined = false;
  const MoxSobDiag diag = JoinUprightHole(iOperator, iLoop, iInput, joined);
  oOpen = diag == MoxSobDiagOk && !joined;
  return diag;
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
      const int n = loop.Size();
      bool joined = false, open = false;
      diag = SettleUprightHole(*this, loop, input, joined, open);
      if (diag != MoxSobDiagOk)
        return diag;
      if (open) {
        // The mesh is as it was: walks that lead into this hole end in it again.
        NoteLeadIn(loopVertices, n, leadsToOpenLoop);
        ++nbFailures;
      } else if (joined) {
        leadsToOpenLoop.clear();
      } else if (n == 3) {
        leadsToOpenLoop.clear();
        MoxSobFace* face = nullptr;
        CreateFace(loop, face);
        if (face == nullptr)
          return MoxSobDiagFaceNotCreated;
        if (_Mesh->Update() != MoxSobDiagOk)
          return MoxSobDiagBadMesh;
      } else {
        leadsToOpenLoop.clear();
        const HoleShape shape = ShapeOfHole(loop, _LastRingFaces);
        MoxListPtrMoxSobFace made;
        FillOutcome outcome = TryFill(*this, loop, made);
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
          outcome = TryFill(*this, loop, made);
          if (outcome == FillOutcome::NoOperator)
            return MoxSobDiagFailed;
          if (outcome == FillOutcome::Failed)
            ++nbFailures;
        }
        if (outcome == FillOutcome::Filled) {
          diag = TakeBackCoverAgainst(*this, loop, shape, made, input, open);
          if (diag != MoxSobDiagOk)
            return diag;
          nbFailures += open ? 1 : 0;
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
