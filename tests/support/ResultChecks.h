// Checks of a run's result that a user would make: no two faces intersecting other than at their
// shared corners and edges (judged exactly, every pair with an added face), no added face of zero
// area, a manifold mesh, the file round trip, every input face kept, and the input's boundary
// edges covered.
#pragma once

#include <string>
#include <unordered_set>

#include "MoxPlatform.h"

// What the mesh was before the run.
struct InputRecord
{
  std::unordered_set<const MoxSobFace*> faces;
  std::unordered_set<const MoxSobEdge*> boundaryEdges;
  int nbFaces = 0;
};
InputRecord RecordInput(MoxSobMesh& iMesh);

struct ResultCheck
{
  int intersectingPairs = 0;    // pairs with at least one added face
  int inputPairs = 0;           // pairs of input faces (the input's own, not counted as defects)
  int degenerateFaces = 0;      // added faces of zero area
  int lostInputFaces = 0;
  int uncoveredInputEdges = 0;  // input boundary edges still free after the run
  std::string manifold;         // "" or the first fault (edge or pinched vertex)
  std::string roundTrip;        // "" or why writing, reading and writing again differs
  std::string firstPair;        // the first intersecting pair found, for messages
  // Free of defects: no intersection, no zero-area face, manifold, round trip, input kept.
  bool Clean() const;
  std::string Describe() const;
};
ResultCheck CheckResult(MoxSobMesh& iMesh, const InputRecord& iInput);
// Only the pairs of faces that intersect, as above (oFirst, when given, describes the first).
int CountIntersectingPairs(MoxSobMesh& iMesh, const InputRecord& iInput, std::string* oFirst = nullptr);
