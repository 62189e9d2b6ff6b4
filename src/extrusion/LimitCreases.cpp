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
// kept. Never fails. A pinched boundary vertex keeps the corner rule by its sharp edges.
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
  MoxSobFace* other = iEdge->GetOtherFace(iFace);
  return other != nullptr && other->IsAlive() ? other : nullptr;
}

bool Near(const MoxSobVertex* iVertex, const MoxMathVector& iTarget, double iTolerance)
{
  return iVertex != nullptr && iVertex->IsAlive() && (At(iVertex) - iTarget).SquareNorm() <= iTolerance * iTolerance;
}
}  // namespace

void MoxSmaMeshExtrapoleCx2::RecordLimitBoundary()
{
  _LimitBoundary = MoxSmaLimitBoundary();
  if (_Continuation == MoxSmaContinuationTangent || _LimitCreases == 0)
    return;
  std::vector<MoxSmaLimitBoundary::Edge>& edges = _LimitBoundary.edges;
  std::vector<MoxSmaLimitBoundary::Vertex>& vertices = _LimitBoundary.vertices;
  std::unordered_map<const MoxSobVertex*, int> vertexIndex;
  auto vertexOf = [&](MoxSobVertex* iVertex) -> MoxSmaLimitBoundary::Vertex& {
    const auto found = vertexIndex.emplace(iVertex, static_cast<int>(vertices.size()));
    if (found.second) {
      vertices.emplace_back();
      vertices.back().vertex = iVertex;
    }
    return vertices[static_cast<size_t>(found.first->second)];
  };
  const MoxSobFreeBoundaryEdges freeEdges = _Mesh->GetFreeBoundaryEdges();
  for (MoxSobEdge* free : freeEdges) {
    MoxSmaLimitBoundary::Edge edge;
    edge.edge = free;
    edge.start = free->GetStartVertex(nullptr);
    edge.end = free->GetEndVertex(nullptr);
    edge.face = free->GetFirstFace();
    edge.crease = free->GetCrease();
    if (edge.start == nullptr || edge.end == nullptr || edge.face == nullptr)
      continue;
    if (edge.face->GetNbVertices() == 4) {
      // Face cycle S, E, X, Y: the phantom points of the edge's outer quad are 2S - Y and 2E - X.
      edge.acrossStart = OtherNeighbour(edge.face, edge.start, edge.end);
      edge.acrossEnd = OtherNeighbour(edge.face, edge.end, edge.start);
      edge.quad = edge.acrossStart != nullptr && edge.acrossEnd != nullptr;
      if (edge.quad) {
        edge.targetStart = At(edge.start) * 2.0 - At(edge.acrossStart);
        edge.targetEnd = At(edge.end) * 2.0 - At(edge.acrossEnd);
      }
    }
    const int index = static_cast<int>(edges.size());
    edges.push_back(edge);
    MoxSmaLimitBoundary::Vertex& start = vertexOf(edge.start);
    start.pinched = start.pinched || start.out >= 0;
    start.out = index;
    MoxSmaLimitBoundary::Vertex& end = vertexOf(edge.end);
    end.pinched = end.pinched || end.in >= 0;
    end.in = index;
  }
  for (MoxSmaLimitBoundary::Vertex& vertex : vertices) {
    vertex.pinched = vertex.pinched || vertex.in < 0 || vertex.out < 0;
    vertex.nbFaces = FaceCount(vertex.vertex);
    // The crease of an input edge between two faces that ends here.
    MoxListPtrMoxSobEdge* around = nullptr;
    vertex.vertex->GetEdges(around);
    for (int e = 1; around != nullptr && e <= around->Size(); ++e) {
      if ((*around)[e] == nullptr || (*around)[e]->GetNbFaces() != 2 || !((*around)[e]->GetCrease() > 0.0))
        continue;
      const double crease = (*around)[e]->GetCrease();
      vertex.mixedCreases = vertex.mixedCreases || (vertex.crease > 0.0 && crease != vertex.crease &&
                                                    std::min(crease, vertex.crease) < kMoxSmaInfiniteCrease);
      vertex.crease = std::max(vertex.crease, crease);
    }
    if (vertex.pinched)
      continue;
    const MoxSmaLimitBoundary::Edge& in = edges[static_cast<size_t>(vertex.in)];
    const MoxSmaLimitBoundary::Edge& out = edges[static_cast<size_t>(vertex.out)];
    // A convex corner (one quad V, B, C, A): the corner quad's outer corner 4V - 2A - 2B + C.
    if (vertex.nbFaces == 1 && out.quad && in.face == out.face)
      vertex.cornerTip = At(vertex.vertex) * 4.0 - At(in.start) * 2.0 - At(out.end) * 2.0 + At(out.acrossEnd);
  }
}

void MoxSmaMeshExtrapoleCx2::CreaseInexactBoundary()
{
  _LimitCreaseEdges = 0;
  _LimitCovered.clear();
  _LimitUncovered = 0;
  const std::vector<MoxSmaLimitBoundary::Edge>& edges = _LimitBoundary.edges;
  const std::vector<MoxSmaLimitBoundary::Vertex>& vertices = _LimitBoundary.vertices;
  if (vertices.empty())
    return;
  // Points placed by the same formulas agree to rounding; anything farther was moved.
  const double tolerance = 1e-9 * std::max(std::fabs(_Length), 1e-300);
  // Per old boundary edge: an outer quad at its phantom points (and no crease of its own that
  // is not infinitely sharp), and the outer quad's corners.
  const size_t nbEdges = edges.size();
  std::vector<char> edgeExact(nbEdges, 0);
  std::vector<MoxSobVertex*> outStart(nbEdges, nullptr), outEnd(nbEdges, nullptr);
  std::vector<MoxSobFace*> outFace(nbEdges, nullptr);
  for (size_t k = 0; k < nbEdges; ++k) {
    const MoxSmaLimitBoundary::Edge& edge = edges[k];
    const double crease = edge.edge->GetCrease();
    if (!edge.quad || !edge.edge->IsAlive() || edge.edge->GetNbFaces() != 2 ||
        (crease > 0.0 && crease < kMoxSmaInfiniteCrease))
      continue;
    MoxSobFace* outer = OtherFace(edge.edge, edge.face);
    if (outer == nullptr || outer->GetNbVertices() != 4)
      continue;
    outStart[k] = OtherNeighbour(outer, edge.start, edge.end);
    outEnd[k] = OtherNeighbour(outer, edge.end, edge.start);
    outFace[k] = outer;
    edgeExact[k] = Near(outStart[k], edge.targetStart, tolerance) && Near(outEnd[k], edge.targetEnd, tolerance);
  }
  // Per boundary vertex: its rule reproduces the sharp boundary rule.
  std::unordered_map<const MoxSobVertex*, bool> exact;
  for (const MoxSmaLimitBoundary::Vertex& vertex : vertices) {
    bool& isExact = exact[vertex.vertex];
    isExact = false;
    if (vertex.pinched || !vertex.vertex->IsAlive())
      continue;
    const size_t in = static_cast<size_t>(vertex.in), out = static_cast<size_t>(vertex.out);
    if (!edgeExact[in] || !edgeExact[out])
      continue;
    const int faces = FaceCount(vertex.vertex);
    if (vertex.nbFaces == 2 && edges[in].face != edges[out].face) {
      // Regular: one rail vertex 2V - W shared by both outer quads, carrying the input's crease.
      if (outEnd[in] != outStart[out] || faces != 4 || edges[in].acrossEnd != edges[out].acrossStart)
        continue;
      const MoxSobEdge* rail = _Mesh->FindEdge(vertex.vertex, outStart[out]);
      isExact = rail != nullptr && rail->GetCrease() == vertex.crease;
    } else if (vertex.nbFaces == 1 && edges[in].face == edges[out].face) {
      // Convex corner: a corner quad V, 2V - B, 4V - 2A - 2B + C, 2V - A.
      if (outEnd[in] == outStart[out] || faces != 4)
        continue;
      MoxListPtrMoxSobFace* around = nullptr;
      vertex.vertex->GetFaces(around);
      for (int f = 1; around != nullptr && f <= around->Size(); ++f) {
        const MoxSobFace* face = (*around)[f];
        if (face == nullptr || !face->IsAlive() || face == edges[in].face || face == outFace[in] ||
            face == outFace[out] || face->GetNbVertices() != 4 || face->GetVertexPosition(outEnd[in]) == 0 ||
            face->GetVertexPosition(outStart[out]) == 0)
          continue;
        const int p = face->GetVertexPosition(vertex.vertex);
        isExact = Near(face->GetVertex((p + 1) % 4 + 1), vertex.cornerTip, tolerance);
      }
    }
  }
  // Both old boundary edges of every inexact vertex, where they lie between two faces now.
  std::vector<char> sharp(nbEdges, 0);
  for (size_t k = 0; k < nbEdges; ++k) {
    MoxSobEdge* edge = edges[k].edge;
    if (!edge->IsAlive())
      continue;
    if (edge->GetNbFaces() != 2) {
      sharp[k] = 1;
    } else if (!exact[edges[k].start] || !exact[edges[k].end]) {
      if (edge->GetCrease() < kMoxSmaInfiniteCrease)
        edge->SetCrease(kMoxSmaInfiniteCrease);
      sharp[k] = 1;
      ++_LimitCreaseEdges;
    } else {
      sharp[k] = edge->GetCrease() >= kMoxSmaInfiniteCrease ? 1 : 0;
    }
  }
  for (const MoxSmaLimitBoundary::Vertex& vertex : vertices) {
    if (!vertex.vertex->IsAlive())
      continue;
    if (vertex.pinched) {
      // More than two sharp edges, before and after: the corner rule either way.
      _LimitCovered.insert(vertex.vertex);
      continue;
    }
    const size_t in = static_cast<size_t>(vertex.in), out = static_cast<size_t>(vertex.out);
    MoxListPtrMoxSobEdge* around = nullptr;
    vertex.vertex->GetEdges(around);
    if (vertex.nbFaces == 1) {
      // An input corner between two sharp old boundary edges keeps the corner rule: every other
      // edge at it sharp as well.
      if (!sharp[in] || !sharp[out])
        continue;
      // Only edges into the added region: one to another old boundary vertex would give that
      // vertex a sharp edge too many.
      int others = 0;
      for (int e = 1; around != nullptr && e <= around->Size(); ++e) {
        MoxSobEdge* edge = (*around)[e];
        if (edge == nullptr || edge == edges[in].edge || edge == edges[out].edge)
          continue;
        if (edge->GetNbFaces() != 2 || edge->GetCrease() >= kMoxSmaInfiniteCrease) {
          ++others;
        } else if (exact.count(edge->GetOtherVertex(vertex.vertex)) == 0) {
          edge->SetCrease(kMoxSmaInfiniteCrease);
          ++others;
        }
      }
      // Still a corner of the rim, or more than two sharp edges; a corner that one added face
      // wraps (its two edges alone, both between two faces) takes the crease rule instead.
      if (others > 0 || edges[in].edge->GetNbFaces() != 2)
        _LimitCovered.insert(vertex.vertex);
      else
        ++_LimitUncovered;
      continue;
    }
    if (exact[vertex.vertex])
      continue;
    // Elsewhere the vertex must take the crease rule along its old boundary edges: a free edge
    // that is no old boundary edge, or another infinitely sharp edge where the input had none,
    // makes it a corner, which the creases cannot undo. Creases of different values ending here
    // decay at different levels, and the one rail carrying the largest changes how they blend.
    bool covered = !vertex.mixedCreases;
    for (int e = 1; covered && around != nullptr && e <= around->Size(); ++e) {
      const MoxSobEdge* edge = (*around)[e];
      covered = edge == nullptr || edge == edges[in].edge || edge == edges[out].edge ||
                (edge->GetNbFaces() == 2 &&
                 (edge->GetCrease() < kMoxSmaInfiniteCrease || vertex.crease >= kMoxSmaInfiniteCrease));
    }
    if (covered)
      _LimitCovered.insert(vertex.vertex);
    else
      ++_LimitUncovered;
  }
}
