// BridgeConcaveCorners: one corner bridging pass over a flat boundary loop. Each pair of
// consecutive loop edges that turns by more than 5 and less than 175 degrees, and whose triangle,
// projected with the faces around the corner onto the corner's plane, crosses none of their
// outlines, gets a corner triangle (the two edges and a new edge joining their far ends). With the
// collision guard, a triangle that meets another face in 3D is taken back, and a kept one is
// watched by the guard from then on. The corner between the last and the first edge is never
// examined. A pass that made triangles
// replaces ioChain by the loop traced from the first new edge and files the triangles in
// _BridgeFaces; a pass that made none sets oDone. Pairs that cannot be read or built are skipped.
// Returns the result of the final mesh Update, or that of the trace when the new loop cannot be
// traced (then the triangles stay in the mesh, unfiled, and nothing is updated).
#include "CollisionGuard.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"
#include "MoxTolerance.h"
#include "OutlineBuffer.h"

namespace {

// Turn bounds: a corner is bridged only when the loop turns by more than 5 degrees and less
// than 175 degrees there.
const double kMinTurn = MoxPI * 5.0 / 180.0;
const double kMaxTurn = MoxPI - kMinTurn;

// Corners a face usually has at most; larger faces move the outline to the heap.
const int kOutlineCorners = 16;
typedef MoxOutlineBuffer<MoxMathPoint, kOutlineCorners> Outline;

MoxMathPoint PointOf(const MoxSobVertex* iVertex)
{
  double coords[3];
  iVertex->GetCoordinates(coords);
  return MoxMathPoint(coords);
}

// Unit vector from iFrom to iTo; (1, 0, 0) when the two points coincide.
MoxMathVector UnitDirection(const MoxMathPoint& iFrom, const MoxMathPoint& iTo)
{
  MoxMathVector direction = iTo - iFrom;
  const double length = direction.Norm();
  if (length == 0.0)
    return MoxMathVector(1.0, 0.0, 0.0);
  return direction * (1.0 / length);
}

// Whether the corner triangle crosses the outline of iFace projected onto iPlane.
bool CrossesFace(const MoxSobFace* iFace, const MoxMathPlane& iPlane, Outline& ioOutline,
                 const MoxMathPoint* iTriangle)
{
  const int n = iFace->GetNbEdges();
  MoxMathPoint* outline = ioOutline.Reserve(n);
  for (int k = 1; k <= n; ++k) {
    const MoxSobVertex* corner = iFace->GetVertex(k);
    if (corner != nullptr)
      outline[k - 1] = iPlane.Project(PointOf(corner));
  }
  return MoxSmaMeshExtrapoleCx2::PolylinesIntersect(n, outline, 3, iTriangle);
}

// Appends the faces around iVertex to ioFaces; a vertex without a face list adds nothing.
void AppendFacesOf(const MoxSobVertex* iVertex, MoxListPtrMoxSobFace& ioFaces)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  iVertex->GetFaces(faces);
  if (faces != nullptr)
    ioFaces.Append(*faces);
}

}  // namespace

bool MoxSmaMeshExtrapoleCx2::KeepBridgeFace(MoxSobFace*& ioFace)
{
  MoxSmaCollisionGuard* guard = _Guard.guard.get();
  if (guard == nullptr)
    return true;
  // The projected outline test above sees only the faces around the corner, on one plane; the
  // guard judges the triangle in 3D against every face it watches.
  if (guard->Meets(ioFace)) {
    _Mesh->DeleteFace(ioFace);
    return false;
  }
  MoxListPtrMoxSobFace kept;
  kept.Append(ioFace);
  guard->AddFaces(kept);
  return true;
}

MoxSobDiag MoxSmaMeshExtrapoleCx2::BridgeConcaveCorners(MoxListPtrMoxSobEdge& ioChain,
                                                        unsigned char& oDone)
{
  oDone = 0;
  if (_Mesh == nullptr)
    return MoxSobDiagOk;

  const double epsilon = MoxGetDefaultTolerance().GetAngularEpsilon();
  MoxListPtrMoxSobFace newFaces;
  MoxSobEdge* firstNewEdge = nullptr;
  MoxListPtrMoxSobFace neighbours;
  MoxListPtrMoxSobEdge triangleEdges(3);
  Outline outline;
  MoxMathPoint triangle[3];

  // After a triangle the walk moves on by two pairs, so that two neighbouring corners are never
  // both bridged; only a corner that turns too little or too much brings the step back to one.
  int advance = 1;
  for (int i = 1; i < ioChain.Size(); i += advance) {
    MoxSobEdge* e1 = ioChain[i];
    MoxSobEdge* e2 = ioChain[i + 1];
    if (e1 == nullptr || e2 == nullptr)
      continue;
    MoxSobFace* f1 = e1->GetFirstFace();
    MoxSobFace* f2 = e2->GetFirstFace();
    if (f1 == nullptr || f2 == nullptr)
      continue;
    MoxListPtrMoxSobEdge* edges1 = nullptr;
    MoxListPtrMoxSobEdge* edges2 = nullptr;
    f1->GetEdges(edges1);
    f2->GetEdges(edges2);
    if (edges1 == nullptr || edges2 == nullptr)
      continue;
    MoxSobEdge* shared = nullptr;
    for (MoxSobEdge* edge : *edges2)
      if (edge != nullptr && edges1->Locate(edge, 1) != 0) {
        shared = edge;
        break;
      }
    if (f1 == f2)
      continue;
    MoxSobVertex* vA = e1->GetStartVertex(nullptr);
    MoxSobVertex* vB = e1->GetEndVertex(nullptr);
    if (vA == nullptr || vB == nullptr)
      continue;
    const MoxMathPoint pA = PointOf(vA);
    const MoxMathPoint pB = PointOf(vB);

    // The faces around the corner: around both ends of the edge shared by the two faces, or
    // around the corner vertex when the faces share no edge.
    neighbours.RemoveAll(1);
    if (shared != nullptr) {
      MoxSobVertex* sStart = shared->GetStartVertex(nullptr);
      MoxSobVertex* sEnd = shared->GetEndVertex(nullptr);
      if (sStart == nullptr || sEnd == nullptr)
        continue;
      AppendFacesOf(sStart, neighbours);
      AppendFacesOf(sEnd, neighbours);
    } else {
      AppendFacesOf(vB, neighbours);
    }
    neighbours.RemoveDuplicates(nullptr);

    MoxSobVertex* vC = e2->GetEndVertex(nullptr);
    if (vC == nullptr)
      continue;
    const MoxMathPoint pC = PointOf(vC);
    triangle[0] = pA;
    triangle[1] = pB;
    triangle[2] = pC;

    // Three points in line within the angular tolerance make no triangle.
    const MoxMathVector cross = UnitDirection(pA, pB).Cross(UnitDirection(pA, pC));
    if (epsilon * epsilon > cross.SquareNorm())
      continue;

    const MoxMathPlane plane(pA, pB, pC);
    if (CrossesFace(f1, plane, outline, triangle) || CrossesFace(f2, plane, outline, triangle))
      continue;
    bool crossed = false;
    for (const MoxSobFace* face : neighbours)
      if (face != nullptr && face->IsAlive() && CrossesFace(face, plane, outline, triangle)) {
        crossed = true;
        break;
      }
    if (crossed)
      continue;

    // Written so that an angle that is not a number fails the test as well.
    const double turn = (pC - pB).GetAngleTo(pB - pA);
    if (!(turn > kMinTurn && turn < kMaxTurn)) {
      advance = 1;
      continue;
    }

    MoxSobEdge* bridge = nullptr;
    CreateEdge(vC, vA, bridge);
    if (bridge == nullptr)
      continue;
    if (firstNewEdge == nullptr)
      firstNewEdge = bridge;
    triangleEdges.RemoveAll(1);
    triangleEdges.Append(e1);
    triangleEdges.Append(e2);
    triangleEdges.Append(bridge);
    MoxSobFace* face = nullptr;
    CreateFace(triangleEdges, face);
    if (face == nullptr)
      continue;
    if (!KeepBridgeFace(face)) {
      // Taken back: the pass goes on as if this corner had not been bridged.
      if (firstNewEdge == bridge)
        firstNewEdge = nullptr;
      continue;
    }
    newFaces.Append(face);
    advance = 2;
  }

  if (newFaces.Size() == 0) {
    oDone = 1;
  } else {
    MoxListPtrMoxSobEdge loop;
    MoxListPtrMoxSobVertex loopVertices;
    const MoxSobDiag traced = TraceBoundaryChain(firstNewEdge, loop, loopVertices);
    if (traced != MoxSobDiagOk)
      return traced;
    ioChain.RemoveAll(1);
    ioChain.Append(loop);
    _BridgeFaces.Append(newFaces);
  }
  return _Mesh->Update();
}
