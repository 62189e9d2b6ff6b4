// Checks of the added faces and the round trip; see AddedFaceChecks.h.
#include "AddedFaceChecks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "MeshFixtures.h"
#include "ObjRoundTrip.h"

namespace
{
MoxMathVector At(const MoxSobFace* iFace, int i)
{
  return MoxMathVector(iFace->GetVertex(i)->GetCoords());
}

// Newell normal (not normalised: twice the area vector) and longest edge of a face.
MoxMathVector AreaVector(const MoxSobFace* iFace, double& oLongest)
{
  const int n = iFace->GetNbVertices();
  MoxMathVector sum;
  oLongest = 0.0;
  // About the first corner, so that far coordinates keep their precision.
  const MoxMathVector origin = At(iFace, 1);
  for (int i = 1; i <= n; ++i) {
    const MoxMathVector a = At(iFace, i) - origin;
    const MoxMathVector b = At(iFace, i == n ? 1 : i + 1) - origin;
    sum += a.Cross(b);
    oLongest = std::max(oLongest, (b - a).Norm());
  }
  return sum;
}

// Whether segments p0p1 and q0q1 of the plane cross at a point inside both (touching at an end
// does not count).
bool ProperlyCross(double p0x, double p0y, double p1x, double p1y, double q0x, double q0y, double q1x,
                   double q1y)
{
  auto side = [](double ax, double ay, double bx, double by, double cx, double cy) {
    const double d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
  };
  const int a = side(p0x, p0y, p1x, p1y, q0x, q0y);
  const int b = side(p0x, p0y, p1x, p1y, q1x, q1y);
  const int c = side(q0x, q0y, q1x, q1y, p0x, p0y);
  const int d = side(q0x, q0y, q1x, q1y, p1x, p1y);
  return a * b < 0 && c * d < 0;
}

std::string Name(const MoxSobFace* iFace)
{
  return "face " + std::to_string(iFace->GetId());
}
}  // namespace

std::unordered_map<const MoxSobVertex*, int> CountFans(MoxSobMesh& iMesh)
{
  std::unordered_map<const MoxSobVertex*, int> fans;
  MoxListPtrMoxSobVertex* vertices = nullptr;
  iMesh.GetVertices(vertices);
  for (const MoxSobVertex* vertex : *vertices) {
    MoxListPtrMoxSobFace* faces = nullptr;
    const int n = vertex->GetFaces(faces);
    if (n == 0)
      continue;
    // Components of the faces at the vertex, joined across the edges that end there.
    std::vector<int> parent(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      parent[static_cast<size_t>(i)] = i;
    std::function<int(int)> root = [&](int i) {
      while (parent[static_cast<size_t>(i)] != i)
        i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
      return i;
    };
    std::map<const MoxSobFace*, int> index;
    for (int i = 0; i < n; ++i)
      index[(*faces)[i + 1]] = i;
    for (int i = 0; i < n; ++i) {
      const MoxSobFace* face = (*faces)[i + 1];
      const int p = face->GetVertexPosition(vertex);
      const int m = face->GetNbEdges();
      for (const MoxSobEdge* edge : {face->GetEdge(p), face->GetEdge(p == 1 ? m : p - 1)}) {
        const MoxSobFace* other = edge->GetFirstFace() == face ? edge->GetSecondFace() : edge->GetFirstFace();
        auto found = index.find(other);
        if (other != nullptr && found != index.end())
          parent[static_cast<size_t>(root(i))] = root(found->second);
      }
    }
    int count = 0;
    for (int i = 0; i < n; ++i)
      count += root(i) == i ? 1 : 0;
    fans[vertex] = count;
  }
  return fans;
}

std::string PinchedByTheRun(MoxSobMesh& iMesh, const std::unordered_map<const MoxSobVertex*, int>& iFansBefore)
{
  for (const auto& entry : CountFans(iMesh)) {
    auto before = iFansBefore.find(entry.first);
    const int allowed = before == iFansBefore.end() ? 1 : std::max(1, before->second);
    if (entry.second > allowed) {
      const double* p = entry.first->GetCoords();
      return "vertex " + std::to_string(entry.first->GetId()) + " at (" + std::to_string(p[0]) + ", " +
             std::to_string(p[1]) + ", " + std::to_string(p[2]) + ") has " + std::to_string(entry.second) +
             " fans after the run (" + std::to_string(allowed) + " allowed)";
    }
  }
  return "";
}

std::string DegenerateAddedFace(MoxSobMesh& iMesh, const std::unordered_set<const MoxSobFace*>& iInput)
{
  for (MoxSobFace* face : LiveFaces(iMesh)) {
    if (iInput.count(face) != 0)
      continue;
    double longest = 0.0;
    MoxMathVector normal = AreaVector(face, longest);
    const double area = 0.5 * normal.Norm();
    if (!(area > 1e-12 * longest * longest))
      return Name(face) + " has no area";
    const int n = face->GetNbVertices();
    if (n < 4)
      continue;
    // The outline seen along the normal: no two edges that do not follow each other cross.
    normal.Normalize();
    MoxMathVector u = std::fabs(normal.x) < 0.9 ? MoxMathVector(1, 0, 0) : MoxMathVector(0, 1, 0);
    u = normal.Cross(u);
    u.Normalize();
    const MoxMathVector v = normal.Cross(u);
    const MoxMathVector origin = At(face, 1);
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const MoxMathVector d = At(face, i + 1) - origin;
      x[static_cast<size_t>(i)] = d.Dot(u);
      y[static_cast<size_t>(i)] = d.Dot(v);
    }
    for (int i = 0; i < n; ++i)
      for (int j = i + 2; j < n; ++j) {
        if (i == 0 && j == n - 1)
          continue;
        const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(i + 1);
        const size_t c = static_cast<size_t>(j), d = static_cast<size_t>((j + 1) % n);
        if (ProperlyCross(x[a], y[a], x[b], y[b], x[c], y[c], x[d], y[d]))
          return Name(face) + " crosses itself (edges " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + ")";
      }
  }
  return "";
}

std::string DoubledFace(MoxSobMesh& iMesh, const std::unordered_set<const MoxSobFace*>& iInput)
{
  std::map<std::vector<const MoxSobVertex*>, const MoxSobFace*> seen;
  for (MoxSobFace* face : LiveFaces(iMesh)) {
    std::vector<const MoxSobVertex*> corners;
    for (int i = 1; i <= face->GetNbVertices(); ++i)
      corners.push_back(face->GetVertex(i));
    std::sort(corners.begin(), corners.end());
    auto entry = seen.emplace(corners, face);
    if (!entry.second && (iInput.count(face) == 0 || iInput.count(entry.first->second) == 0))
      return Name(face) + " lies on the corners of " + Name(entry.first->second);
  }
  return "";
}

std::string FlippedAddedFace(MoxSobMesh& iMesh, const std::unordered_set<const MoxSobFace*>& iInput,
                             const MoxMathVector& iSide)
{
  int flipped = 0;
  std::string first;
  for (MoxSobFace* face : LiveFaces(iMesh)) {
    if (iInput.count(face) != 0)
      continue;
    if (NormalFace(face).Dot(iSide) < 0.0) {
      if (flipped++ == 0)
        first = Name(face);
    }
  }
  return flipped == 0 ? "" : std::to_string(flipped) + " added faces flipped, the first " + first;
}

std::string RoundTripFault(MoxSobMesh& iMesh)
{
  return ObjRoundTripFault(iMesh);
}
