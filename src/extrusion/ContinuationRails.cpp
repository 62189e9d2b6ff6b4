// PlanContinuation / RecordContinuation / CountLimitPointsMoved: the rails of the limit and
// curvature continuations. In the first step every boundary vertex V gets the first-ring point
// that keeps the input's Catmull-Clark limit surface (sharp boundary and corners):
// - a regular boundary vertex (two faces, interior neighbour W): 2V - W, exact;
// - a convex corner (one quad V, A, C, B): a corner quad with 2V - B, 2V - A and 4V - 2A - 2B + C,
//   exact, made also where the mesh is not taken for a grid;
// - a vertex where a creased edge V-W ends: 2V - W, so the crease line runs on straight;
// - 3 to 12 quads: the least-squares stencil of LimitStencils.h;
// - anything else (other faces, pinched fans): 2V minus the mean of its interior neighbours.
// Each first-ring point starts a line; later rings share the rest of the length along it: straight
// on (limit), or on the circle the input's grid line runs on at the boundary (curvature).
// Preconditions: iChain is a traced boundary loop in walking order. Never fails: a vertex no rule
// fits gets the operator's own rail.
#include <algorithm>
#include <cmath>

#include "LimitStencils.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"

namespace
{
// Later rings keep at least this share of the regular ring width (the length / 5) where the
// first ring is already wider than the whole length.
const double kMinRingShare = 0.25;
// A circle turns at most this far over the five rings and the guide ring, so a strongly bent
// grid line (a bump at the boundary) does not curl the rings back over the surface.
const double kMaxTurn = 0.25 * MoxPI;

MoxMathVector At(const MoxSobVertex* iVertex)
{
  return MoxMathVector(iVertex->GetCoords());
}

// The faces round a boundary vertex from the loop edge that ends there to the one that starts
// there, with the interior neighbours between them and each quad's corner opposite the vertex.
struct Fan
{
  bool simple = false;  // one open fan from the incoming to the outgoing loop edge
  bool quads = true;
  std::vector<MoxSobFace*> faces;
  std::vector<MoxSobVertex*> spokes;     // interior neighbours, in order
  std::vector<MoxSobEdge*> spokeEdges;   // the edges to them
  std::vector<MoxSobVertex*> diagonals;  // opposite corners (null for a face that is no quad)
};

Fan WalkFan(MoxSobVertex* iVertex, MoxSobEdge* iIn, MoxSobEdge* iOut)
{
  Fan fan;
  MoxSobVertex* from = iIn->GetOtherVertex(iVertex);
  MoxSobVertex* to = iOut->GetOtherVertex(iVertex);
  MoxSobFace* face = iIn->GetFirstFace();
  MoxSobEdge* entered = iIn;
  MoxSobVertex* previous = from;
  const int guard = iVertex->GetValence() + 2;
  for (int step = 0; face != nullptr && step < guard; ++step) {
    const int n = face->GetNbVertices();
    const int p = face->GetVertexPosition(iVertex);
    if (p == 0)
      return fan;
    MoxSobVertex* after = face->GetVertex(p == n ? 1 : p + 1);
    MoxSobVertex* before = face->GetVertex(p == 1 ? n : p - 1);
    MoxSobVertex* other = after == previous ? before : after;
    MoxSobEdge* leaving = other == after ? face->GetEdge(p) : face->GetEdge(p == 1 ? n : p - 1);
    fan.faces.push_back(face);
    fan.quads = fan.quads && n == 4;
    fan.diagonals.push_back(n == 4 ? face->GetVertex((p + 1) % 4 + 1) : nullptr);
    if (leaving == iOut || other == to) {
      fan.simple = leaving == iOut;
      return fan;
    }
    if (leaving == nullptr || leaving == entered || leaving->GetNbFaces() != 2)
      return fan;
    fan.spokes.push_back(other);
    fan.spokeEdges.push_back(leaving);
    face = leaving->GetOtherFace(face);
    entered = leaving;
    previous = other;
  }
  return fan;
}

// The vertex across iVertex from iFrom on a grid line: the end of the edge opposite iFrom's edge
// at an interior vertex with four quads; null elsewhere.
MoxSobVertex* AcrossOnGridLine(const MoxSobVertex* iVertex, const MoxSobVertex* iFrom)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  if (iVertex->GetEdges(edges) != 4 || edges == nullptr || edges->Size() != 4)
    return nullptr;
  for (int i = 1; i <= 4; ++i) {
    const MoxSobEdge* edge = (*edges)[i];
    if (edge == nullptr || edge->GetNbFaces() != 2)
      return nullptr;
  }
  for (int i = 1; i <= 4; ++i)
    if ((*edges)[i]->GetOtherVertex(iVertex) == iFrom)
      return (*edges)[(i + 1) % 4 + 1]->GetOtherVertex(iVertex);
  return nullptr;
}

// The line that continues the polygon iFar, iNear, iVertex beyond iVertex, first with the step
// iFirst (the first-ring offset). Curved only in curvature mode, on the circle through the three.
MoxSmaContinuationLine LineFrom(const MoxSobVertex* iFar, const MoxSobVertex* iNear, const MoxSobVertex* iVertex,
                                const MoxMathVector& iFirst, double iLength, bool iCurved)
{
  MoxSmaContinuationLine line;
  line.origin = At(iVertex);
  line.reached = iFirst.Norm();
  line.width = std::max((iLength - line.reached) / 4.0, kMinRingShare * iLength / 5.0);
  line.tangent = iFirst;
  if (line.tangent.Normalize() == 0)
    line.tangent = MoxMathVector();
  if (!iCurved || iFar == nullptr || iNear == nullptr)
    return line;
  // Circumcentre of a = far, b = near, c = vertex.
  const MoxMathVector a = At(iFar);
  const MoxMathVector u = At(iNear) - a, v = line.origin - a;
  const MoxMathVector w = u.Cross(v);
  const double ww = w.SquareNorm();
  if (!(ww > 1e-18 * u.SquareNorm() * v.SquareNorm()))
    return line;
  const MoxMathVector centre = a + (w.Cross(u) * v.SquareNorm() + v.Cross(w) * u.SquareNorm()) * (0.5 / ww);
  MoxMathVector normal = centre - line.origin;
  const double radius = normal.Norm();
  if (!(radius > 0.0) || !std::isfinite(radius) || normal.Normalize() == 0)
    return line;
  MoxMathVector tangent = w.Cross(normal);
  if (tangent.Normalize() == 0)
    return line;
  if (tangent.Dot(line.origin - At(iNear)) < 0.0)
    tangent = -tangent;
  line.tangent = tangent;
  line.normal = normal;
  line.curvature = std::min(1.0 / radius, kMaxTurn / (line.reached + 5.0 * line.width));
  return line;
}

MoxMathVector PointOn(const MoxSmaContinuationLine& iLine, double iArc)
{
  if (iLine.tangent.SquareNorm() == 0.0)
    return iLine.origin;
  if (iLine.curvature == 0.0)
    return iLine.origin + iLine.tangent * iArc;
  const double angle = iLine.curvature * iArc;
  return iLine.origin + (iLine.tangent * std::sin(angle) + iLine.normal * (1.0 - std::cos(angle))) *
                          (1.0 / iLine.curvature);
}

// The corners of every live face at a vertex, each from its smallest address on, in face order.
std::vector<std::vector<const MoxSobVertex*>> FaceCycles(const MoxSobVertex* iVertex)
{
  std::vector<std::vector<const MoxSobVertex*>> cycles;
  MoxListPtrMoxSobFace* faces = nullptr;
  iVertex->GetFaces(faces);
  for (int i = 1; faces != nullptr && i <= faces->Size(); ++i) {
    const MoxSobFace* face = (*faces)[i];
    if (face == nullptr || !face->IsAlive())
      continue;
    std::vector<const MoxSobVertex*> cycle;
    for (int k = 1; k <= face->GetNbVertices(); ++k)
      cycle.push_back(face->GetVertex(k));
    std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
    cycles.push_back(cycle);
  }
  return cycles;
}

MoxMathVector PointOf(const MoxSmaContinuationTrack& iTrack)
{
  const MoxMathVector onLine = PointOn(iTrack.line, iTrack.line.reached);
  if (iTrack.corner == 0)
    return onLine;
  return onLine + PointOn(iTrack.second, iTrack.second.reached) - iTrack.second.origin + iTrack.offset;
}

// The track one ring further out: on a line one width along it; beyond a corner one width along
// each line the vertex advances on (iAdvance, the track's own by default).
MoxSmaContinuationTrack Advanced(const MoxSmaContinuationTrack& iTrack, int iAdvance = 0)
{
  MoxSmaContinuationTrack track = iTrack;
  const int advance = iTrack.corner == 0 ? 1 : (iAdvance != 0 ? iAdvance : iTrack.corner);
  if (iTrack.corner != 0)
    track.corner = advance;
  if ((advance & 1) != 0)
    track.line.reached += track.line.width;
  if ((advance & 2) != 0)
    track.second.reached += track.second.width;
  return track;
}

// The first-ring offsets at one boundary vertex (prev -> vertex -> next along the loop), the
// lines they begin, and false where no rule applies.
bool FirstRing(MoxSobVertex* iVertex, MoxSobEdge* iIn, MoxSobEdge* iOut, MoxSobVertex* iPrevPrev,
               MoxSobVertex* iNextNext, double iLength, bool iCurved, MoxSmoGivenRail& oRail,
               MoxSmaContinuationPlan::Tracks& oTracks)
{
  MoxSobVertex* prev = iIn->GetOtherVertex(iVertex);
  MoxSobVertex* next = iOut->GetOtherVertex(iVertex);
  if (prev == nullptr || next == nullptr || prev == iVertex || next == iVertex)
    return false;
  const MoxMathVector v = At(iVertex), a = At(prev), b = At(next);
  const Fan fan = WalkFan(iVertex, iIn, iOut);
  const size_t k = fan.faces.size();
  if (fan.simple && k == 1 && fan.quads && fan.diagonals[0] != nullptr) {
    // Convex corner: the quad's phantom rows, and the corner point.
    oRail.hasCorner = oRail.forceCorner = true;
    oRail.before = v - b;
    oRail.after = v - a;
    oRail.tip = v * 3.0 - a * 2.0 - b * 2.0 + At(fan.diagonals[0]);
    oRail.single = oRail.before + oRail.after;
    // The corner's rails continue the boundary lines; a neighbour that is a corner too turns the
    // boundary there, so its line gives no curvature.
    auto onLine = [&](MoxSobVertex* iNear, MoxSobVertex* iFar) {
      MoxListPtrMoxSobFace* faces = nullptr;
      return iNear->GetFaces(faces) == 2 ? iFar : nullptr;
    };
    oTracks.before.line = LineFrom(onLine(next, iNextNext), next, iVertex, oRail.before, iLength, iCurved);
    oTracks.after.line = LineFrom(onLine(prev, iPrevPrev), prev, iVertex, oRail.after, iLength, iCurved);
    oTracks.tip.line = oTracks.before.line;
    oTracks.tip.second = oTracks.after.line;
    oTracks.tip.corner = 3;
    oTracks.tip.offset = v + oRail.tip - PointOf(oTracks.tip);
    return true;
  }
  MoxMathVector point;
  bool found = false;
  const MoxSobVertex* lineFrom = nullptr;
  if (fan.simple) {
    // A creased edge ending here: the rail runs on along it.
    double crease = 0.0;
    for (size_t i = 0; i < fan.spokeEdges.size(); ++i)
      if (fan.spokeEdges[i]->GetCrease() > crease) {
        crease = fan.spokeEdges[i]->GetCrease();
        lineFrom = fan.spokes[i];
      }
    if (lineFrom != nullptr) {
      point = v * 2.0 - At(lineFrom);
      found = true;
    } else if (k == 2) {
      lineFrom = fan.spokes[0];
      point = v * 2.0 - At(lineFrom);
      found = true;
    } else if (fan.quads && k >= 3 && k <= 12) {
      const MoxSmaLimitStencil& stencil = kMoxSmaLimitStencils[k - 3];
      point = v * stencil.center + (a + b) * stencil.side;
      for (size_t t = 0; t + 1 < k; ++t)
        point += At(fan.spokes[t]) * stencil.spoke[t];
      for (size_t s = 0; s < k; ++s)
        point += At(fan.diagonals[s]) * stencil.diagonal[s];
      found = true;
    }
  }
  if (!found) {
    MoxMathVector mean;
    for (const MoxSobVertex* spoke : fan.spokes)
      mean += At(spoke);
    point = fan.spokes.empty() ? v * 2.0 - (a + b) * 0.5 : v * 2.0 - mean * (1.0 / fan.spokes.size());
  }
  oRail.single = point - v;
  if (!(oRail.single.SquareNorm() > 0.0) || !std::isfinite(oRail.single.SquareNorm()))
    return false;
  // The grid line through the interior neighbour the rail continues gives the curvature.
  MoxSobVertex* far = lineFrom != nullptr ? AcrossOnGridLine(lineFrom, iVertex) : nullptr;
  oTracks.before.line = LineFrom(far, lineFrom, iVertex, oRail.single, iLength, iCurved);
  oTracks.after = oTracks.before;
  return true;
}
}  // namespace


void MoxSmaMeshExtrapoleCx2::PlanContinuation(int iStep, double iStepLength, const MoxListPtrMoxSobEdge& iChain,
                                              MoxSmaContinuationPlan& oPlan)
{
  oPlan.rails.clear();
  oPlan.tracks.clear();
  if (_Continuation == MoxSmaContinuationTangent || !(iStepLength > 0.0))
    return;
  const int n = iChain.Size();
  if (n < 3)
    return;
  const double length = 5.0 * iStepLength;
  const bool curved = _Continuation == MoxSmaContinuationCurvature;
  // Vertex i of the loop is where chain edge i starts in walking order.
  auto edge = [&](int i) { return iChain[((i % n) + n) % n + 1]; };
  auto start = [&](int i) { return edge(i)->GetStartVertex(nullptr); };
  for (int i = 0; i < n; ++i) {
    MoxSobVertex* vertex = start(i);
    if (vertex == nullptr || edge(i - 1)->GetEndVertex(nullptr) != vertex)
      continue;
    MoxSmoGivenRail rail;
    MoxSmaContinuationPlan::Tracks tracks;
    if (iStep == 1) {
      if (!FirstRing(vertex, edge(i - 1), edge(i), start(i - 2), start(i + 2), length, curved, rail, tracks))
        continue;
    } else {
      const auto found = _ContinuationTracks.find(vertex);
      if (found == _ContinuationTracks.end())
        continue;
      const MoxSmaContinuationTrack& track = found->second;
      const MoxMathVector at = At(vertex);
      if (track.corner == 3) {
        // The corner quad's outer corner: a corner quad again where the operator makes one.
        tracks.before = Advanced(track, 1);
        tracks.after = Advanced(track, 2);
        tracks.tip = Advanced(track, 3);
        rail.hasCorner = true;
        rail.before = PointOf(tracks.before) - at;
        rail.after = PointOf(tracks.after) - at;
        rail.tip = PointOf(tracks.tip) - at;
        rail.single = rail.tip;
      } else {
        tracks.before = tracks.after = Advanced(track);
        rail.single = PointOf(tracks.before) - at;
      }
    }
    oPlan.rails.emplace(vertex, rail);
    oPlan.tracks.emplace(vertex, tracks);
  }
}

void MoxSmaMeshExtrapoleCx2::RecordContinuation(int iStep, const MoxSmaContinuationPlan& iPlan,
                                                const MoxSmoXtrudeNEdgesOperator& iExtrude)
{
  if (iPlan.rails.empty())
    return;
  for (const MoxSmoRingVertices& made : iExtrude.GetRingVertices()) {
    const auto found = iPlan.tracks.find(made.loopVertex);
    if (found == iPlan.tracks.end())
      continue;
    const MoxSmaContinuationPlan::Tracks& tracks = found->second;
    if (made.tip != nullptr) {
      _ContinuationTracks[made.before] = tracks.before;
      _ContinuationTracks[made.after] = tracks.after;
      _ContinuationTracks[made.tip] = tracks.tip;
    } else {
      // One rail where a corner quad was offered: its vertex is the quad's outer corner.
      const bool cornerOffered = iPlan.rails.at(made.loopVertex).hasCorner;
      _ContinuationTracks[made.before] = cornerOffered ? tracks.tip : tracks.before;
    }
    if (iStep != 1)
      continue;
    // The first ring's points, where they keep the limit surface, with the faces they have now.
    const MoxSmoGivenRail& rail = iPlan.rails.at(made.loopVertex);
    const MoxMathVector v = At(made.loopVertex);
    auto keep = [&](MoxSobVertex* iVertex, const MoxMathVector& iTarget) {
      _LimitPoints.push_back({iVertex, made.loopVertex, iTarget, FaceCycles(iVertex)});
    };
    if (made.tip != nullptr) {
      keep(made.before, v + rail.before);
      keep(made.after, v + rail.after);
      keep(made.tip, v + rail.tip);
    } else {
      keep(made.before, v + rail.single);
    }
  }
}

void MoxSmaMeshExtrapoleCx2::CountLimitPointsMoved()
{
  // Shortened rails left their points elsewhere; a point whose faces went (a twisted-face repair,
  // a fold removed) no longer keeps the surface either.
  // Faces deleted and made again with the same corners keep it. With limit creases the count is
  // of the boundary vertices whose surface the creases could not keep.
  if (!_LimitBoundary.vertices.empty()) {
    _LimitPointsMoved = _LimitUncovered;
    return;
  }
  int moved = 0;
  for (const LimitPoint& point : _LimitPoints) {
    bool kept = point.vertex->IsAlive() && (At(point.vertex) - point.target).SquareNorm() == 0.0;
    if (kept) {
      const std::vector<std::vector<const MoxSobVertex*>> now = FaceCycles(point.vertex);
      for (const std::vector<const MoxSobVertex*>& cycle : point.faces)
        kept = kept && std::find(now.begin(), now.end(), cycle) != now.end();
    }
    moved += kept ? 0 : 1;
  }
  _LimitPointsMoved = moved;
}
