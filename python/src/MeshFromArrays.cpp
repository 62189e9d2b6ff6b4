// MeshFromArrays: a control mesh from arrays, with the reader's checks: finite coordinates, every
// face with three or more distinct corners in range, no edge on a third face, each shared edge
// run opposite to its neighbour, creases on edges of faces only. Errors name the face and edge.
#include "MeshFromArrays.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSobMesh.h"

namespace {

// Scope guard that calls Release() on the operator on every way out of the builder, early error
// returns included. The mesh is declared before the guard, so on an error return the operator is
// released while the mesh still exists.
struct TopoGuard
{
  MoxSmoMeshTopoModifOperator* topo;
  ~TopoGuard() { topo->Release(); }
};

// Gives an edge the same key from both directions: the smaller index fills the high 32 bits, the
// larger the low 32, so (5, 2) and (2, 5) both give (2 << 32) | 5. Both indices must be
// non-negative and below 2^32, or keys could collide, so callers check the range first.
uint64_t PairKey(int64_t iA, int64_t iB)
{
  const uint64_t a = static_cast<uint64_t>(iA < iB ? iA : iB);
  const uint64_t b = static_cast<uint64_t>(iA < iB ? iB : iA);
  return (a << 32) | b;
}

// Keeps the order given, unlike PairKey, so a message shows the direction in which the face runs
// the edge.
std::string EdgeName(int64_t iA, int64_t iB)
{
  return std::to_string(iA) + "-" + std::to_string(iB);
}

// Fills the error and returns false. Callers write "return Fail(...), nullptr": the comma operator
// drops the false and the function returns an empty pointer.
bool Fail(MeshArraysError& oError, bool iIndex, const std::string& iMessage)
{
  oError.indexOutOfRange = iIndex;
  oError.message = iMessage;
  return false;
}

}  // namespace

std::unique_ptr<MoxSobMesh> MeshFromArrays(const double* iCoords, int64_t iNbVertices, const int64_t* iCounts,
                                           int64_t iNbFaces, const int64_t* iCorners, int64_t iNbCorners,
                                           const int64_t* iCreasePairs, const double* iCreaseValues,
                                           int64_t iNbCreases, MeshArraysError& oError)
{
  // 2^30 - 1, so every accepted index fits the 32-bit halves of PairKey.
  const int64_t kMaxElements = 0x3fffffff;
  if (iNbVertices > kMaxElements || iNbFaces > kMaxElements || iNbCorners > kMaxElements)
    return Fail(oError, false, "the mesh is too large"), nullptr;
  if (iNbFaces == 0)
    return Fail(oError, false, "the mesh has no faces"), nullptr;
  int64_t total = 0;
  for (int64_t f = 0; f < iNbFaces; ++f) {
    if (iCounts[f] < 3)
      return Fail(oError, false, "face " + std::to_string(f) + " has fewer than three vertices"), nullptr;
    total += iCounts[f];
    // Stops as soon as the sum passes the corners given; the check below then refuses the mesh
    // before any corner is read through these counts.
    if (total > iNbCorners)
      break;
  }
  if (total != iNbCorners)
    return Fail(oError, false, "the face corner counts add up to " + std::to_string(total) + ", not to the " +
                                 std::to_string(iNbCorners) + " corner indices given"),
           nullptr;

  std::unique_ptr<MoxSobMesh> mesh(new MoxSobMesh());
  TopoGuard guard{new MoxSmoMeshTopoModifOperator(mesh.get())};
  std::vector<MoxSobVertex*> vertices(static_cast<size_t>(iNbVertices), nullptr);
  for (int64_t i = 0; i < iNbVertices; ++i) {
    const double* coords = iCoords + 3 * i;
    // Checked before the vertex is created, so no NaN or infinity reaches the mesh.
    if (!std::isfinite(coords[0]) || !std::isfinite(coords[1]) || !std::isfinite(coords[2]))
      return Fail(oError, false, "vertex " + std::to_string(i) + " has a non-finite coordinate"), nullptr;
    guard.topo->CreateVertex(coords, vertices[static_cast<size_t>(i)]);
    if (vertices[static_cast<size_t>(i)] == nullptr)
      return Fail(oError, false, "vertex " + std::to_string(i) + " refused by the mesh"), nullptr;
  }

  // Indices and repeated corners first, then the edge use over all faces, so that a third face
  // is named as such rather than as an orientation conflict.
  std::unordered_map<uint64_t, std::pair<int64_t, int64_t>> facesByEdge;  // first two faces, -1 = none
  // In a closed mesh each edge takes two corners, so a cube with 24 corners has 12 edges. Open
  // meshes have more edges per corner and the map simply grows.
  facesByEdge.reserve(static_cast<size_t>(iNbCorners / 2 + 1));
  const int64_t* corners = iCorners;
  // The comma order matters: corners moves on by the count of the face just done, before f is
  // incremented.
  for (int64_t f = 0; f < iNbFaces; corners += iCounts[f], ++f) {
    const int64_t n = iCounts[f];
    for (int64_t i = 0; i < n; ++i) {
      if (corners[i] < 0 || corners[i] >= iNbVertices)
        return Fail(oError, true, "face " + std::to_string(f) + ": vertex index " + std::to_string(corners[i]) +
                                    " out of range (" + std::to_string(iNbVertices) + " vertices)"),
               nullptr;
      // Quadratic in the face's corners. With three or more distinct corners, no edge can come up
      // twice within one face, which the edge count below relies on.
      for (int64_t j = 0; j < i; ++j)
        if (corners[j] == corners[i])
          return Fail(oError, false, "face " + std::to_string(f) + " repeats vertex " + std::to_string(corners[i])),
                 nullptr;
    }
    for (int64_t i = 0; i < n; ++i) {
      const int64_t a = corners[i];
      const int64_t b = corners[(i + 1) % n];
      auto entry = facesByEdge.emplace(PairKey(a, b), std::make_pair(f, int64_t(-1)));
      // The edge is new and f is recorded as its first face. Otherwise emplace leaves the stored
      // pair alone and entry.first points to it.
      if (entry.second)
        continue;
      std::pair<int64_t, int64_t>& faces = entry.first->second;
      if (faces.second >= 0)
        return Fail(oError, false, "face " + std::to_string(f) + ": edge " + EdgeName(a, b) +
                                     " would get a third face (it bounds faces " + std::to_string(faces.first) +
                                     " and " + std::to_string(faces.second) + ")"),
               nullptr;
      faces.second = f;
    }
  }

  std::unordered_map<uint64_t, MoxSobEdge*> edgeByPair;
  edgeByPair.reserve(facesByEdge.size());
  MoxListPtrMoxSobEdge edges;
  corners = iCorners;
  for (int64_t f = 0; f < iNbFaces; corners += iCounts[f], ++f) {
    const int64_t n = iCounts[f];
    edges.RemoveAll(1);
    for (int64_t i = 0; i < n; ++i) {
      const int64_t a = corners[i];
      const int64_t b = corners[(i + 1) % n];
      // A reference into the map: a missing pair gets a null slot, which CreateEdge fills
      // directly, so later faces and the creases find the same edge.
      MoxSobEdge*& edge = edgeByPair[PairKey(a, b)];
      if (edge == nullptr) {
        guard.topo->CreateEdge(vertices[static_cast<size_t>(a)], vertices[static_cast<size_t>(b)], edge);
        if (edge == nullptr)
          return Fail(oError, false, "face " + std::to_string(f) + ": edge " + EdgeName(a, b) + " refused by the mesh"),
                 nullptr;
      } else {
        // The neighbour must run the shared edge from b to a.
        MoxSobFace* neighbour = edge->GetFirstFace();
        // With faces (0, 1, 2) and (2, 1, 3), the first runs 1 to 2 and the second 2 to 1, which
        // passes. A second face (1, 2, 3) would start the edge at 1 as well and is refused.
        if (neighbour != nullptr && edge->GetStartVertex(neighbour) == vertices[static_cast<size_t>(a)])
          return Fail(oError, false, "face " + std::to_string(f) + ": inconsistent face orientation: edge " +
                                       EdgeName(a, b) + " runs the same way in face " +
                                       std::to_string(neighbour->GetId()) + " (it must run opposite)"),
                 nullptr;
      }
      edges.Append(edge);
    }
    MoxSobFace* created = nullptr;
    guard.topo->CreateFace(edges, created);
    if (created == nullptr)
      return Fail(oError, false, "face " + std::to_string(f) + " refused by the mesh"), nullptr;
  }

  // Creases come last because they are looked up among the edges the faces made; a crease never
  // creates an edge.
  for (int64_t c = 0; c < iNbCreases; ++c) {
    const int64_t a = iCreasePairs[2 * c];
    const int64_t b = iCreasePairs[2 * c + 1];
    if (a < 0 || b < 0 || a >= iNbVertices || b >= iNbVertices)
      return Fail(oError, true, "crease " + std::to_string(c) + ": vertex index " +
                                  std::to_string(a < 0 || a >= iNbVertices ? a : b) + " out of range (" +
                                  std::to_string(iNbVertices) + " vertices)"),
             nullptr;
    if (!std::isfinite(iCreaseValues[c]))
      return Fail(oError, false, "crease " + std::to_string(c) + " on edge " + EdgeName(a, b) +
                                   " has a non-finite sharpness"),
             nullptr;
    // A pair naming one vertex twice is treated as not found, and so gets the same error as a pair
    // that no face joins.
    auto found = a == b ? edgeByPair.end() : edgeByPair.find(PairKey(a, b));
    if (found == edgeByPair.end())
      return Fail(oError, false, "crease " + std::to_string(c) + ": " + EdgeName(a, b) + " is no edge of a face"),
             nullptr;
    found->second->SetCrease(iCreaseValues[c]);
  }
  return mesh;
}
