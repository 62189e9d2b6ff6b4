// RecordLimitBoundary / CreaseInexactBoundary: the creases that keep the input's limit surface
// where the first ring cannot. With an infinitely sharp crease on an old boundary edge the
// Catmull-Clark rules on the input side use only input-side points and the crease, which are the
// sharp boundary rules, so the surface over the input is kept whatever lies beyond. Where the
// first ring is exact (each old boundary edge's outer quad at the phantom points 2V - W, a convex
// corner's quad at 4V - 2A - 2B + C), a crease changes nothing, so creases go only round the
// boundary vertices whose rules are not exact: both loop edges of each such vertex. A crease end is
// then an exact vertex whose smooth rule reproduces the boundary rule (its own one-ring, including
// the outer quads of both its loop edges, is exact). An input corner between two sharp loop edges
// gets its other edges creased too, so that it keeps the corner rule (more than two sharp edges).
// Preconditions: RecordLimitBoundary runs on the input before the growth; the input's faces are
// kept. Never fails: a loop that cannot be traced gets no crease.
#include <algorithm>
#include <cmath>

#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"

namespace
{
MoxMathVector At(const MoxSobVertex* iVertex)
{
  return MoxMathVector(iVertex->GetCoords());
}

int FaceCount(const MoxSobVertex* iVertex)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  int count = 0;
  iVertex->GetFaces(faces);
  for (int i = 1; faces != nullptr && i <= faces->Size(); ++i)
    count += (*faces)[i] != nullptr && (*faces)[i]->IsAlive() ? 1 : 0;
  return count;
}

// The neighbour of iVertex in iFace other than iNot (null when iVertex is not a corner of it).
MoxSobVertex* OtherNeighbour(const MoxSobFace* iFace, const MoxSobVertex* iVertex, const MoxSobVertex* iNot)
{
  const int n = iFace->GetNbVertices();
  const int p = iFace->GetVertexPosition(iVertex);
  if (p == 0)
    return nullptr;
  MoxSobVertex* after = iFace->GetVertex(p == n ? 1 : p + 1);
  MoxSobVertex* before = iFace->GetVertex(p == 1 ? n : p - 1);
  return after == iNot ? before : before == iNot ? after : nullptr;
}

// The live face on iEdge other than iFace.
MoxSobFace* OtherFace(const MoxSobEdge* iEdge, const MoxSobFace* iFace)
{
  MoxSobFace* first = iEdge->GetFirstFace();
  MoxSobFace* second = iEdge->GetSecondFace();
  MoxSobFace* other = first == iFace ? second : second == iFace ? first : nullptr;
  return other != nullptr && other->IsAlive() ? other : nullptr;
}

bool Near(const MoxSobVertex* iVertex, const MoxMathVector& iTarget, double iTolerance)
{
  return iVertex != nullptr && iVertex->IsAlive() && (At(iVertex) - iTarget).SquareNorm() <= iTolerance * iTolerance;
}

// An edge at iVertex joining it to iOther (null when none).
MoxSobEdge* EdgeTo(const MoxSobVertex* iVertex, const MoxSobVertex* iOther)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iVertex->GetEdges(edges);
  for (int i = 1; edges != nullptr && i <= edges->Size(); ++i)
    if ((*edges)[i] != nullptr && (*edges)[i]->GetOtherVertex(iVertex) == iOther)
      return (*edges)[i];
  return nullptr;
}
}  // namespace

void MoxSmaMeshExtrapoleCx2::RecordLimitBoundary()
{
  _LimitBoundary.clear();
  if (_Continuation == MoxSmaContinuationTangent || _LimitCreases == 0)
    return;
  MoxListPtrMoxSobEdge loops;
  if (CollectBoundaryLoops(loops) != MoxSobDiagOk)
    return;
  // How often each vertex lies on a loop: a vertex met twice is pinched and has no exact rule.
  std::unordered_map<const MoxSobVertex*, int> visits;
  for (int i = 1; i <= loops.Size(); ++i)
    if (loops[i] != nullptr)
      ++visits[loops[i]->GetStartVertex(nullptr)];
  std::vector<MoxSobEdge*> chain;
  for (int i = 1; i <= loops.Size() + 1; ++i) {
    MoxSobEdge* edge = i <= loops.Size() ? loops[i] : nullptr;
    if (edge != nullptr) {
      chain.push_back(edge);
      continue;
    }
    if (chain.size() >= 3) {
      std::vector<LimitBoundaryPoint> loop(chain.size());
      for (size_t k = 0; k < chain.size(); ++k) {
        LimitBoundaryPoint& point = loop[k];
        MoxSobEdge* out = chain[k];
        point.vertex = out->GetStartVertex(nullptr);
        point.out = out;
        point.face = out->GetFirstFace();
        point.pinched = visits[point.vertex] != 1;
        point.nbFaces = FaceCount(point.vertex);
        MoxSobVertex* end = out->GetEndVertex(nullptr);
        if (point.face != nullptr && point.face->GetNbVertices() == 4) {
          // Face cycle S, E, X, Y: the phantom points of the edge's outer quad are 2S - Y and 2E - X.
          point.quad = true;
          point.acrossStart = OtherNeighbour(point.face, point.vertex, end);
          point.acrossEnd = OtherNeighbour(point.face, end, point.vertex);
          if (point.acrossStart != nullptr && point.acrossEnd != nullptr) {
            point.targetStart = At(point.vertex) * 2.0 - At(point.acrossStart);
            point.targetEnd = At(end) * 2.0 - At(point.acrossEnd);
          } else {
            point.quad = false;
          }
        }
        // The crease of an input edge between two faces that ends here.
        MoxListPtrMoxSobEdge* edges = nullptr;
        point.vertex->GetEdges(edges);
        for (int e = 1; edges != nullptr && e <= edges->Size(); ++e)
          if ((*edges)[e] != nullptr && (*edges)[e]->GetNbFaces() == 2)
            point.crease = std::max(point.crease, (*edges)[e]->GetCrease());
      }
      for (size_t k = 0; k < loop.size(); ++k) {
        // A convex corner's diagonal, for the corner quad's outer corner 4V - 2A - 2B + C.
        LimitBoundaryPoint& point = loop[k];
        const LimitBoundaryPoint& before = loop[(k + loop.size() - 1) % loop.size()];
        if (point.nbFaces == 1 && point.quad && before.face == point.face) {
          const MoxMathVector v = At(point.vertex);
          MoxSobVertex* a = before.vertex;
          MoxSobVertex* b = point.out->GetEndVertex(nullptr);
          point.cornerTip = v * 4.0 - At(a) * 2.0 - At(b) * 2.0 + At(point.acrossEnd);
        }
      }
      _LimitBoundary.push_back(std::move(loop));
    }
    chain.clear();
  }
}

void MoxSmaMeshExtrapoleCx2::CreaseInexactBoundary()
{
  _LimitCreaseEdges = 0;
  _LimitCovered.clear();
  _LimitUncovered = 0;
  // Points placed by the same formulas agree to rounding; anything farther was moved.
  const double tolerance = 1e-9 * std::max(std::fabs(_Length), 1e-300);
  for (const std::vector<LimitBoundaryPoint>& loop : _LimitBoundary) {
    const size_t n = loop.size();
    // Per loop edge: its outer quad at the phantom points, and the outer quad's corners.
    std::vector<char> edgeExact(n, 0);
    std::vector<MoxSobVertex*> outStart(n, nullptr), outEnd(n, nullptr);
    std::vector<MoxSobFace*> outFace(n, nullptr);
    for (size_t k = 0; k < n; ++k) {
      const LimitBoundaryPoint& point = loop[k];
      if (!point.quad || !point.out->IsAlive() || point.out->GetNbFaces() != 2)
        continue;
      MoxSobFace* outer = OtherFace(point.out, point.face);
      if (outer == nullptr || outer->GetNbVertices() != 4)
        continue;
      MoxSobVertex* end = point.out->GetEndVertex(nullptr);
      outStart[k] = OtherNeighbour(outer, point.vertex, end);
      outEnd[k] = OtherNeighbour(outer, end, point.vertex);
      outFace[k] = outer;
      edgeExact[k] = Near(outStart[k], point.targetStart, tolerance) && Near(outEnd[k], point.targetEnd, tolerance);
    }
    // Per loop vertex: its rule reproduces the sharp boundary rule.
    std::vector<char> exact(n, 0);
    for (size_t k = 0; k < n; ++k) {
      const LimitBoundaryPoint& point = loop[k];
      const size_t in = (k + n - 1) % n;
      if (point.pinched || !edgeExact[in] || !edgeExact[k] || !point.vertex->IsAlive())
        continue;
      const int faces = FaceCount(point.vertex);
      if (point.nbFaces == 2 && loop[in].face != point.face) {
        // Regular: one rail vertex 2V - W shared by both outer quads, carrying the input's crease.
        if (outEnd[in] != outStart[k] || faces != 4 || loop[in].acrossEnd != point.acrossStart)
          continue;
        const MoxSobEdge* rail = EdgeTo(point.vertex, outStart[k]);
        exact[k] = rail != nullptr && rail->GetCrease() == point.crease;
      } else if (point.nbFaces == 1 && loop[in].face == point.face) {
        // Convex corner: a corner quad V, 2V - B, 4V - 2A - 2B + C, 2V - A.
        if (outEnd[in] == outStart[k] || faces != 4)
          continue;
        MoxListPtrMoxSobFace* around = nullptr;
        point.vertex->GetFaces(around);
        for (int f = 1; around != nullptr && f <= around->Size(); ++f) {
          const MoxSobFace* face = (*around)[f];
          if (face == nullptr || !face->IsAlive() || face == point.face || face == outFace[in] || face == outFace[k])
            continue;
          if (face->GetNbVertices() != 4 || face->GetVertexPosition(outEnd[in]) == 0 ||
              face->GetVertexPosition(outStart[k]) == 0)
            continue;
          const int p = face->GetVertexPosition(point.vertex);
          exact[k] = Near(face->GetVertex((p + 1) % 4 + 1), point.cornerTip, tolerance);
        }
      }
    }
    // Both loop edges of every inexact vertex, where they lie between two faces now.
    std::vector<char> sharp(n, 0);
    for (size_t k = 0; k < n; ++k) {
      MoxSobEdge* edge = loop[k].out;
      const bool wanted = !exact[k] || !exact[(k + 1) % n];
      if (!edge->IsAlive())
        continue;
      if (edge->GetNbFaces() != 2) {
        sharp[k] = 1;
      } else if (wanted) {
        if (edge->GetCrease() < kMoxSmaInfiniteCrease)
          edge->SetCrease(kMoxSmaInfiniteCrease);
        sharp[k] = 1;
        ++_LimitCreaseEdges;
      }
    }
    for (size_t k = 0; k < n; ++k) {
      const LimitBoundaryPoint& point = loop[k];
      const size_t in = (k + n - 1) % n;
      if (!point.vertex->IsAlive())
        continue;
      MoxListPtrMoxSobEdge* edges = nullptr;
      point.vertex->GetEdges(edges);
      if (point.nbFaces == 1 && !point.pinched) {
        // An input corner between two sharp loop edges keeps the corner rule: every other edge
        // at it sharp as well.
        if (!sharp[in] || !sharp[k])
          continue;
        for (int e = 1; edges != nullptr && e <= edges->Size(); ++e) {
          MoxSobEdge* edge = (*edges)[e];
          if (edge != nullptr && edge != point.out && edge != loop[in].out && edge->GetNbFaces() == 2 &&
              edge->GetCrease() < kMoxSmaInfiniteCrease)
            edge->SetCrease(kMoxSmaInfiniteCrease);
        }
        _LimitCovered.insert(point.vertex);
        continue;
      }
      if (exact[k] || point.pinched)
        continue;
      // Elsewhere a free edge at the vertex that is no loop edge makes it a corner: the creases
      // cannot keep its surface there.
      bool covered = true;
      for (int e = 1; covered && edges != nullptr && e <= edges->Size(); ++e) {
        const MoxSobEdge* edge = (*edges)[e];
        covered = edge == nullptr || edge == point.out || edge == loop[in].out || edge->GetNbFaces() != 1;
      }
      if (covered)
        _LimitCovered.insert(point.vertex);
      else
        ++_LimitUncovered;
    }
  }
}
