// CheckIntegrity: verifies every invariant stated at MoxSobMesh. Tests call it after each
// mutation; it is linear in the mesh's size and changes nothing (the lazy vertex edge order may
// be brought up to date).
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "MoxSobMesh.h"

namespace
{
bool Fail(std::string* oMessage, const std::string& iWhat)
{
  if (oMessage != nullptr)
    *oMessage = iWhat;
  return false;
}

bool SharesFace(const MoxSobEdge* iA, const MoxSobEdge* iB)
{
  for (int k = 0; k < 2; ++k) {
    const MoxSobFace* face = k == 0 ? iA->GetFirstFace() : iA->GetSecondFace();
    if (face != nullptr && (face == iB->GetFirstFace() || face == iB->GetSecondFace()))
      return true;
  }
  return false;
}
}  // namespace

bool MoxSobMesh::CheckIntegrity(std::string* oMessage) const
{
  std::ostringstream what;

  // Faces: live entries of this mesh at their recorded positions, in creation order, consistent
  // cycles.
  int alive = 0;
  int nulls = 0;
  int previousFaceId = -1;
  for (int i = 1; i <= _Faces.Size(); ++i) {
    const MoxSobFace* face = _Faces[i];
    if (face == nullptr) {
      ++nulls;
      continue;
    }
    ++alive;
    if (!face->IsAlive() || face->GetMesh() != this || face->ListPosition() != i) {
      what << "face list entry " << i << " is dead, foreign or misplaced";
      return Fail(oMessage, what.str());
    }
    if (face->GetId() <= previousFaceId)
      return Fail(oMessage, "face list is not in creation order");
    previousFaceId = face->GetId();
    const int n = face->GetNbEdges();
    if (n < 3) {
      what << "face " << face->GetId() << " has " << n << " corners";
      return Fail(oMessage, what.str());
    }
    for (int k = 1; k <= n; ++k) {
      const MoxSobEdge* edge = face->GetEdge(k);
      if (edge == nullptr || !edge->IsAlive() ||
          (edge->GetFirstFace() != face && edge->GetSecondFace() != face)) {
        what << "face " << face->GetId() << " edge " << k << " is dead or does not know the face";
        return Fail(oMessage, what.str());
      }
    }
    std::unordered_set<const MoxSobVertex*> corners;
    for (int k = 1; k <= n; ++k) {
      const MoxSobEdge* edge = face->GetEdge(k);
      const MoxSobVertex* from = face->GetVertex(k);
      const MoxSobVertex* to = face->GetVertex(k == n ? 1 : k + 1);
      // Corners are read off the edges' face directions; they must also be the ends that
      // consecutive edges share, as a deleted face reads them.
      if (edge->GetStartVertex(face) != from || edge->GetEndVertex(face) != to ||
          face->GetCornerFromCycle(k) != from) {
        what << "face " << face->GetId() << " edge " << k << " does not join vertex " << k
             << " to the next";
        return Fail(oMessage, what.str());
      }
      if (from == nullptr || !from->IsAlive() || !corners.insert(from).second ||
          from->_Faces.Locate(face, 1) == 0) {
        what << "face " << face->GetId() << " corner " << k << " is dead, repeated or unaware";
        return Fail(oMessage, what.str());
      }
    }
  }
  if (alive != _NbAliveFaces || nulls != _NbNullFaceEntries)
    return Fail(oMessage, "face counts do not match the face list");

  // Edges: no null entry, creation order, at most two faces run in opposite directions, own
  // orientation equal to the face's direction when one face is left.
  int freeEdges = 0;
  int faceless = 0;
  int previousId = -1;
  // Each unordered vertex pair, as the two ends' creation numbers, is joined by one edge only.
  std::unordered_map<uint64_t, const MoxSobEdge*> pairs;
  pairs.reserve(static_cast<size_t>(_Edges.Size()));
  for (const MoxSobEdge* edge : _Edges) {
    if (edge == nullptr || !edge->IsAlive() || edge->GetMesh() != this) {
      what << "edge list holds a null, dead or foreign entry";
      return Fail(oMessage, what.str());
    }
    if (edge->GetId() <= previousId)
      return Fail(oMessage, "edge list is not in creation order");
    previousId = edge->GetId();
    if (edge->End(0) == nullptr || edge->End(1) == nullptr || edge->End(0) == edge->End(1) ||
        !edge->End(0)->IsAlive() || !edge->End(1)->IsAlive()) {
      what << "edge " << edge->GetId() << " has bad ends";
      return Fail(oMessage, what.str());
    }
    const uint64_t a = static_cast<uint32_t>(edge->End(0)->GetId());
    const uint64_t b = static_cast<uint32_t>(edge->End(1)->GetId());
    const auto joined = pairs.emplace(a < b ? (a << 32) | b : (b << 32) | a, edge);
    if (!joined.second) {
      what << "vertices " << edge->End(0)->GetId() << " and " << edge->End(1)->GetId()
           << " are joined twice (edges " << joined.first->second->GetId() << " and "
           << edge->GetId() << ")";
      return Fail(oMessage, what.str());
    }
    if (edge->GetNbFaces() == 0) {
      ++faceless;
      if (FacelessFind(edge->End(0), edge->End(1)) != edge) {
        what << "faceless edge " << edge->GetId() << " is missing from the mesh's faceless-edge table";
        return Fail(oMessage, what.str());
      }
    }
    if (edge->_Faces[0] == nullptr && edge->_Faces[1] != nullptr) {
      what << "edge " << edge->GetId() << " has a second face but no first";
      return Fail(oMessage, what.str());
    }
    for (int k = 0; k < edge->GetNbFaces(); ++k) {
      const MoxSobFace* face = edge->_Faces[k];
      if (!face->IsAlive() || face->GetEdgePosition(edge) == 0) {
        what << "edge " << edge->GetId() << " names a dead face or one without it";
        return Fail(oMessage, what.str());
      }
    }
    if (edge->GetNbFaces() == 2 && edge->FaceStartEnd(0) == edge->FaceStartEnd(1)) {
      what << "edge " << edge->GetId() << " is run the same way by both faces";
      return Fail(oMessage, what.str());
    }
    if (edge->GetNbFaces() == 1) {
      ++freeEdges;
      if (edge->OwnStart() != edge->End(edge->FaceStartEnd(0))) {
        what << "free-boundary edge " << edge->GetId() << " does not run in its face's direction";
        return Fail(oMessage, what.str());
      }
      if (edge->GetSharpness() != MoxSobFreeBoundarySharpness)
        return Fail(oMessage, "a free-boundary edge does not report 999");
    } else if (edge->GetSharpness() >= MoxSobFreeBoundarySharpness) {
      return Fail(oMessage, "an edge that is not free reports 999");
    }
    const size_t id = static_cast<size_t>(edge->GetId());
    const bool marked =
        id / 64 < _FreeBoundaryBits.size() && ((_FreeBoundaryBits[id / 64] >> (id % 64)) & 1) != 0;
    if (marked != (edge->GetNbFaces() == 1)) {
      what << "edge " << edge->GetId() << " is " << (marked ? "" : "not ")
           << "marked free-boundary in the mesh's index against its face count";
      return Fail(oMessage, what.str());
    }
  }
  if (freeEdges != _NbFreeBoundaryEdges)
    return Fail(oMessage, "free-boundary edge count does not match");
  if (static_cast<size_t>(faceless) != _NbFacelessEdges)
    return Fail(oMessage, "the faceless-edge table holds edges that have faces or are gone");
  // The index marks listed edges only: as many bits as free-boundary edges, one word per 64
  // creation numbers.
  int marks = 0;
  for (uint64_t word : _FreeBoundaryBits)
    marks += __builtin_popcountll(word);
  if (marks != _NbFreeBoundaryEdges || _FreeBoundaryBits.size() != (_EdgeStore.size() + 63) / 64)
    return Fail(oMessage, "the free-boundary edge index marks edges that are not free-boundary edges");

  // Vertex blocks: one box per block begun, holding every vertex made in the block.
  if (_VertexBlockBoxes.size() != (_VertexStore.size() + kMoxSobVertexBlock - 1) / kMoxSobVertexBlock)
    return Fail(oMessage, "the vertex block boxes do not match the blocks begun");
  for (size_t id = 0; id < _VertexStore.size(); ++id) {
    const double* p = _VertexStore[id].GetCoords();
    const MoxSobVertexBlockBox& box = _VertexBlockBoxes[id / kMoxSobVertexBlock];
    for (int k = 0; k < 3; ++k)
      if (!(static_cast<double>(box.low[k]) <= p[k] && p[k] <= static_cast<double>(box.high[k]))) {
        what << "vertex " << id << " lies outside its block's box";
        return Fail(oMessage, what.str());
      }
  }

  // Vertices: no null entry, creation order, live faces that contain them, and an edge order
  // that lists each edge of the vertex's faces once, fan by fan; the count of those whose number
  // of faces is neither 2 nor 4, and the note of each where two faces close a fan of their own.
  previousId = -1;
  int offTwoOrFour = 0;
  const std::unordered_set<const MoxSobVertex*> twoFaceFans(_TwoFaceFanVertices.begin(), _TwoFaceFanVertices.end());
  for (const MoxSobVertex* vertex : _Vertices) {
    if (vertex == nullptr || !vertex->IsAlive() || vertex->GetMesh() != this)
      return Fail(oMessage, "vertex list holds a null, dead or foreign entry");
    offTwoOrFour += OffTwoOrFour(vertex->_Faces.Size());
    if (HasTwoFaceFan(vertex) && twoFaceFans.count(vertex) == 0) {
      what << "vertex " << vertex->GetId() << " has a fan closed by two faces but is not noted as such";
      return Fail(oMessage, what.str());
    }
    if (vertex->GetId() <= previousId)
      return Fail(oMessage, "vertex list is not in creation order");
    previousId = vertex->GetId();
    std::unordered_set<const MoxSobEdge*> expected;
    for (const MoxSobFace* face : vertex->_Faces) {
      const int position = face == nullptr ? 0 : face->GetVertexPosition(vertex);
      if (face == nullptr || !face->IsAlive() || position == 0) {
        what << "vertex " << vertex->GetId() << " names a dead face or one without it";
        return Fail(oMessage, what.str());
      }
      expected.insert(face->GetEdge(position));
      expected.insert(face->GetEdge(position == 1 ? face->GetNbEdges() : position - 1));
    }
    MoxListPtrMoxSobEdge* order = nullptr;
    const int n = vertex->GetEdges(order);
    std::unordered_set<const MoxSobEdge*> listed(order->begin(), order->end());
    if (static_cast<int>(listed.size()) != n || listed != expected) {
      what << "vertex " << vertex->GetId() << " does not list each of its edges once";
      return Fail(oMessage, what.str());
    }
    int fanStart = 1;  // first position of the fan that position i belongs to
    for (int i = 1; i <= n; ++i) {
      const MoxSobEdge* a = (*order)[i];
      const MoxSobEdge* b = (*order)[i == n ? 1 : i + 1];
      const bool aIncomingFree = a->GetNbFaces() == 1 && a->OwnEnd() == vertex;
      const bool aOutgoingFree = a->GetNbFaces() == 1 && a->OwnStart() == vertex;
      const bool bIncomingFree = b->GetNbFaces() == 1 && b->OwnEnd() == vertex;
      if (aOutgoingFree && !bIncomingFree) {
        what << "vertex " << vertex->GetId() << ": an outgoing boundary edge is not followed by "
             << "an incoming one";
        return Fail(oMessage, what.str());
      }
      if (aIncomingFree) {
        fanStart = i + 1;
      } else if (!aOutgoingFree && !SharesFace(a, b)) {
        // Only the end of a closed fan (a pinched vertex with several fans) may be followed by
        // an edge of another fan: its last edge shares a face with its first.
        if (!SharesFace(a, (*order)[fanStart])) {
          what << "vertex " << vertex->GetId() << ": consecutive edges share no face";
          return Fail(oMessage, what.str());
        }
        fanStart = i + 1;
      }
    }
  }
  if (offTwoOrFour != _NbVerticesOffTwoOrFourFaces)
    return Fail(oMessage, "the count of vertices without two or four faces does not match");
  return true;
}
