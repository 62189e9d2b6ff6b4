// Result checks. The pairs to judge come from a sweep over the faces' bounding boxes along x;
// each pair whose boxes meet (touching counts) is judged by the exact face intersection test.
#include "ResultChecks.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "AddedFaceChecks.h"
#include "MeshFixtures.h"
#include "MoxMathFaceIntersection.h"
#include "MoxObjReader.h"
#include "MoxObjWriter.h"

namespace
{
// A face with its axis-aligned bounds, the unit that JudgePairs sorts and sweeps.
struct Box
{
  double lo[3], hi[3];
  MoxSobFace* face;
};

Box BoxOf(MoxSobFace* iFace)
{
  // The bounds start inverted, so the first corner replaces both the low and the high values.
  Box box{{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}, iFace};
  for (int i = 1; i <= iFace->GetNbVertices(); ++i) {
    const double* p = iFace->GetVertex(i)->GetCoords();
    for (int c = 0; c < 3; ++c) {
      box.lo[c] = std::min(box.lo[c], p[c]);
      box.hi[c] = std::max(box.hi[c], p[c]);
    }
  }
  return box;
}

std::string PinchedVertex(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobVertex* vertices = nullptr;
  iMesh.GetVertices(vertices);
  for (MoxSobVertex* vertex : *vertices) {
    if (vertex == nullptr)
      continue;
    MoxListPtrMoxSobEdge* edges = nullptr;
    vertex->GetEdges(edges);
    int nbFree = 0;
    if (edges != nullptr)
      for (MoxSobEdge* edge : *edges)
        if (edge != nullptr && edge->GetNbFaces() == 1)
          ++nbFree;
    // A boundary vertex with a single fan of faces has two free edges, one at each end of the fan.
    // More mean that several fans meet there: the middle vertex of MakeBowTie() has four.
    if (nbFree > 2)
      return "vertex " + std::to_string(vertex->GetId()) + " is pinched (" + std::to_string(nbFree) +
             " free-boundary edges)";
  }
  return "";
}

std::string DescribeFace(const MoxSobFace* iFace, const InputRecord& iInput)
{
  std::string text = (iInput.faces.count(iFace) != 0 ? "input face " : "added face ") + std::to_string(iFace->GetId()) + " (";
  for (int i = 1; i <= iFace->GetNbVertices(); ++i) {
    const double* p = iFace->GetVertex(i)->GetCoords();
    // The longest corner text is about 50 characters, since %.4g gives at most 11 per number, so
    // nothing is cut off.
    char corner[96];
    std::snprintf(corner, sizeof corner, "%s%d:%.4g %.4g %.4g", i > 1 ? ", " : "", iFace->GetVertex(i)->GetId(), p[0], p[1], p[2]);
    text += corner;
  }
  return text + ")";
}

// Sorts each intersecting pair into one of two counts: oInput when both faces were in the input,
// oAdded when at least one is new. Both are reset first; oFirst is not.
void JudgePairs(MoxSobMesh& iMesh, const InputRecord& iInput, int& oAdded, int& oInput, std::string* oFirst = nullptr)
{
  std::vector<Box> boxes;
  for (MoxSobFace* face : LiveFaces(iMesh))
    boxes.push_back(BoxOf(face));
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.lo[0] < b.lo[0]; });
  MoxMathFaceIntersection tester;
  oAdded = oInput = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    const bool aInput = iInput.faces.count(a.face) != 0;
    // Boxes are sorted by low x, so the first one starting beyond a's high x ends the search for
    // a. If a spans 0 to 1, a box starting at 1 is still judged and one at 1.5 stops the loop.
    for (size_t j = i + 1; j < boxes.size() && boxes[j].lo[0] <= a.hi[0]; ++j) {
      const Box& b = boxes[j];
      if (b.lo[1] > a.hi[1] || a.lo[1] > b.hi[1] || b.lo[2] > a.hi[2] || a.lo[2] > b.hi[2])
        continue;
      const bool bothInput = aInput && iInput.faces.count(b.face) != 0;
      if (!tester.FacesIntersect(a.face, b.face))
        continue;
      ++(bothInput ? oInput : oAdded);
      // Keeps the first pair in sweep order, and only if the string was empty on entry.
      if (!bothInput && oFirst != nullptr && oFirst->empty())
        *oFirst = DescribeFace(a.face, iInput) + " and " + DescribeFace(b.face, iInput);
    }
  }
}
}  // namespace

// Must run before the routine under test changes the mesh: the record holds pointers, and
// CheckResult later tells input faces from added ones by them.
InputRecord RecordInput(MoxSobMesh& iMesh)
{
  InputRecord record;
  for (MoxSobFace* face : LiveFaces(iMesh))
    record.faces.insert(face);
  record.nbFaces = static_cast<int>(record.faces.size());
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  for (MoxSobEdge* edge : *edges)
    if (edge != nullptr && edge->GetNbFaces() == 1)
      record.boundaryEdges.insert(edge);
  return record;
}

bool ResultCheck::Clean() const
{
  // Uncovered input edges and pairs among input faces do not count against the result; the former
  // appear only in Describe().
  return intersectingPairs == 0 && degenerateFaces == 0 && lostInputFaces == 0 && manifold.empty() &&
         roundTrip.empty();
}

std::string ResultCheck::Describe() const
{
  std::string text = std::to_string(intersectingPairs) + " intersecting pairs, " + std::to_string(degenerateFaces) +
                     " zero-area faces, " + std::to_string(lostInputFaces) + " input faces lost, " +
                     std::to_string(uncoveredInputEdges) + " input boundary edges uncovered";
  if (!firstPair.empty())
    text += " (first: " + firstPair + ")";
  if (!manifold.empty())
    text += ", not manifold: " + manifold;
  if (!roundTrip.empty())
    text += ", round trip: " + roundTrip;
  return text;
}

// Intersections the input already had are counted apart and dropped. oFirst may be null; pass an
// empty string to receive the first pair.
int CountIntersectingPairs(MoxSobMesh& iMesh, const InputRecord& iInput, std::string* oFirst)
{
  int added = 0, input = 0;
  JudgePairs(iMesh, iInput, added, input, oFirst);
  return added;
}


ResultCheck CheckResult(MoxSobMesh& iMesh, const InputRecord& iInput)
{
  ResultCheck check;
  JudgePairs(iMesh, iInput, check.intersectingPairs, check.inputPairs, &check.firstPair);
  MoxMathFaceIntersection tester;
  // Only added faces are tested for zero area, so degenerate faces of the input are not held
  // against the result.
  for (MoxSobFace* face : LiveFaces(iMesh))
    if (iInput.faces.count(face) == 0 && tester.IsDegenerate(face))
      ++check.degenerateFaces;
  for (const MoxSobFace* face : iInput.faces)
    if (!face->IsAlive())
      ++check.lostInputFaces;
  // An input boundary edge counts as covered when it is still alive and has gained a second face.
  for (const MoxSobEdge* edge : iInput.boundaryEdges)
    if (!edge->IsAlive() || edge->GetNbFaces() != 2)
      ++check.uncoveredInputEdges;
  check.manifold = ManifoldEdgeFault(iMesh);
  // The vertex check runs only if the edges passed, so manifold carries a single fault, with an
  // edge fault coming first.
  if (check.manifold.empty())
    check.manifold = PinchedVertex(iMesh);

  check.roundTrip = RoundTripFault(iMesh);
  return check;
}
