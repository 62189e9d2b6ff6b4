// RemoveTwistedRingFaces: finds faces of a new ring whose outlines cross once projected onto a
// plane fitted to the ring around them, confirms the finding among the suspect faces alone,
// deletes them, closes each notch this leaves with one new edge and a fan, and replaces
// ioRingFaces by the faces along the repaired outer boundary. The caps go to _CapFaces, or to
// _LastRingFaces beyond the regular rings. Returns 0 when nothing had to be done or the repair
// went through; otherwise the first failure (nothing done before it is undone). Faces that are
// no longer in the mesh are passed over wherever a list names them.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"
#include "OutlineBuffer.h"

namespace {

// An edge is kept out of the crossing test when its length in space and its projected length
// differ by more than these factors (tilted more than about 75.5 degrees to the plane).
const double kMaxLengthRatio = 4.0;
const double kMinLengthRatio = 0.25;

const int kOutlineCorners = 16;
typedef MoxOutlineBuffer<MoxMathPoint, kOutlineCorners> Outline;

bool IsGone(const MoxSobFace* iFace)
{
  return iFace == nullptr || !iFace->IsAlive();
}

// First edge of iFace, in face order, that is a free-boundary edge; null when none.
MoxSobEdge* FirstFreeEdge(const MoxSobFace* iFace)
{
  for (int i = 1; i <= iFace->GetNbEdges(); ++i) {
    MoxSobEdge* edge = iFace->GetEdge(i);
    if (edge != nullptr && edge->GetSharpness() == MoxSobFreeBoundarySharpness)
      return edge;
  }
  return nullptr;
}

// Fills the first GetNbEdges() points of ioOutline with the corners of iFace; a corner the face
// does not give leaves its point as it was. Returns the corner count.
int ReadOutline(const MoxSobFace* iFace, Outline& ioOutline)
{
  const int n = iFace->GetNbEdges();
  MoxMathPoint* points = ioOutline.Reserve(n);
  for (int i = 1; i <= n; ++i) {
    const MoxSobVertex* corner = iFace->GetVertex(i);
    if (corner != nullptr) {
      double coords[3];
      corner->GetCoordinates(coords);
      points[i - 1] = MoxMathPoint(coords);
    }
  }
  return n;
}

// Axis-aligned box of an outline, grown by the reach of the crossing test: a meeting point may
// lie up to 0.001 before a segment's start, 0.001 of its length beyond its end (no edge is longer
// than the box's diagonal) and 0.001 away from the other segment. Two outlines whose grown boxes
// are apart cannot cross, so the test is skipped for them; the margin is doubled so that
// rounding never rejects a real crossing.
struct ReachBox
{
  MoxMathPoint low, high;
};

ReachBox ReachOf(const MoxMathPoint* iPoints, int iCount)
{
  const double tolerance = 0.001;
  ReachBox box;
  if (iCount < 1)
    return box;
  box.low = box.high = iPoints[0];
  for (int i = 1; i < iCount; ++i) {
    const MoxMathPoint& p = iPoints[i];
    box.low = MoxMathPoint(std::min(box.low.x, p.x), std::min(box.low.y, p.y), std::min(box.low.z, p.z));
    box.high = MoxMathPoint(std::max(box.high.x, p.x), std::max(box.high.y, p.y), std::max(box.high.z, p.z));
  }
  const double diagonal = box.low.DistanceTo(box.high);
  const double reach = 2.0 * (tolerance * std::max(1.0, diagonal) + tolerance);
  box.low = box.low - MoxMathVector(reach, reach, reach);
  box.high = box.high + MoxMathVector(reach, reach, reach);
  return box;
}

// True only when the boxes are certainly apart; a coordinate that is not a number never parts them.
bool Apart(const ReachBox& iA, const ReachBox& iB)
{
  return iA.high.x < iB.low.x || iB.high.x < iA.low.x || iA.high.y < iB.low.y ||
         iB.high.y < iA.low.y || iA.high.z < iB.low.z || iB.high.z < iA.low.z;
}

// Scratch state of the overlap pass, allocated once per pass and reused for every face.
struct OverlapScratch
{
  Outline outlineF;
  Outline outlineG;           // G's corners in space
  Outline projectedG;         // and projected
  MoxListPtrMoxSobVertex planeVertices;
  // Vertex id -> last face position that listed it, to keep the first occurrence of every corner.
  std::vector<int> listedFor;
};

// The overlap pass: every face F of iFaces is compared, on the plane fitted to the corners of
// all other faces, with each other face G whose edges are not too steep to that plane; F and G
// go to oCrossing when their projected outlines cross. Returns the failure of a plane fit.
MoxSobDiag OverlapPass(MoxSmaMeshExtrapoleCx2& iOperator, const MoxListPtrMoxSobFace& iFaces,
                       MoxListPtrMoxSobFace& oCrossing)
{
  oCrossing.RemoveAll(1);
  OverlapScratch scratch;
  int maxId = -1;
  for (const MoxSobFace* face : iFaces) {
    if (IsGone(face))
      continue;
    for (int i = 1; i <= face->GetNbEdges(); ++i)
      if (const MoxSobVertex* corner = face->GetVertex(i))
        maxId = corner->GetId() > maxId ? corner->GetId() : maxId;
  }
  scratch.listedFor.assign(static_cast<size_t>(maxId + 1), 0);

  const int size = iFaces.Size();
  for (int k = 1; k <= size; ++k) {
    MoxSobFace* faceF = iFaces[k];
    if (IsGone(faceF))
      continue;
    const int n = ReadOutline(faceF, scratch.outlineF);
    // The other faces are iFaces without the first occurrence of F.
    const int skipped = iFaces.Locate(faceF, 1);

    scratch.planeVertices.RemoveAll(1);
    for (int s = 1; s <= size; ++s) {
      const MoxSobFace* other = iFaces[s];
      if (s == skipped || IsGone(other))
        continue;
      for (int i = 1; i <= other->GetNbEdges(); ++i) {
        MoxSobVertex* corner = other->GetVertex(i);
        if (corner == nullptr)
          continue;
        int& listed = scratch.listedFor[static_cast<size_t>(corner->GetId())];
        if (listed != k) {
          listed = k;
          scratch.planeVertices.Append(corner);
        }
      }
    }
    MoxMathPlane plane;
    const MoxSobDiag fitted = iOperator.ComputeMeanPlane(scratch.planeVertices, plane);
    if (fitted != MoxSobDiagOk)
      return fitted;

    MoxMathPoint* a = scratch.outlineF.Data();
    for (int i = 0; i < n; ++i)
      a[i] = plane.Project(a[i]);
    const ReachBox reachF = ReachOf(a, n);

    for (int s = 1; s <= size; ++s) {
      MoxSobFace* faceG = iFaces[s];
      if (s == skipped || IsGone(faceG))
        continue;
      const int m = ReadOutline(faceG, scratch.outlineG);
      const MoxMathPoint* g = scratch.outlineG.Data();
      MoxMathPoint* b = scratch.projectedG.Reserve(m);
      for (int j = 0; j < m; ++j)
        b[j] = plane.Project(g[j]);
      // Both filters only keep G out of the test, so the cheap one goes first.
      if (Apart(reachF, ReachOf(b, m)))
        continue;
      bool tooSteep = false;
      for (int j = 0; j < m && !tooSteep; ++j) {
        const int next = j + 1 < m ? j + 1 : 0;
        // A ratio that is not a number (an edge of zero length) passes.
        const double ratio = g[j].DistanceTo(g[next]) / b[j].DistanceTo(b[next]);
        tooSteep = ratio > kMaxLengthRatio || ratio < kMinLengthRatio;
      }
      if (tooSteep)
        continue;
      if (MoxSmaMeshExtrapoleCx2::PolylinesIntersect(n, a, m, b)) {
        oCrossing.Append(faceF);
        oCrossing.Append(faceG);
      }
    }
  }
  oCrossing.RemoveDuplicates(nullptr);
  return MoxSobDiagOk;
}

}  // namespace

MoxSobDiag MoxSmaMeshExtrapoleCx2::RemoveTwistedRingFaces(int iStep,
                                                          MoxListPtrMoxSobFace& ioRingFaces)
{
  if (ioRingFaces.Size() == 0 || _Mesh == nullptr)
    return MoxSobDiagOk;
  const MoxSobFace* first = ioRingFaces[1];
  if (IsGone(first))
    return MoxSobDiagOk;
  MoxSobEdge* startEdge = FirstFreeEdge(first);
  if (startEdge == nullptr)
    return MoxSobDiagOk;

  MoxListPtrMoxSobEdge initialChain;
  MoxListPtrMoxSobVertex chainVertices;
  MoxSobDiag diag = TraceBoundaryChain(startEdge, initialChain, chainVertices);
  if (diag != MoxSobDiagOk)
    return diag;

  MoxListPtrMoxSobFace crossing;
  diag = OverlapPass(*this, ioRingFaces, crossing);
  if (diag != MoxSobDiagOk || crossing.Size() == 0)
    return diag;
  // Confirmation: the suspects compared among themselves, on a plane fitted to their corners.
  MoxListPtrMoxSobFace confirmed;
  diag = OverlapPass(*this, crossing, confirmed);
  if (diag != MoxSobDiagOk || confirmed.Size() == 0)
    return diag;

  // The ring is traced again, after the deletion, from a surviving face's free edge.
  MoxSobEdge* restartEdge = nullptr;
  for (const MoxSobFace* face : ioRingFaces) {
    if (IsGone(face) || crossing.Locate(face, 1) != 0)
      continue;
    restartEdge = FirstFreeEdge(face);
    if (restartEdge != nullptr)
      break;
  }

  MoxLnoOutput::GetOut() << "Nombre de faces Twistees : " << crossing.Size() << "\n";
  for (MoxSobFace* face : crossing) {
    MoxSobFace* doomed = face;
    if (doomed != nullptr)
      _Mesh->DeleteFace(doomed);
  }
  diag = _Mesh->Update();
  if (restartEdge == nullptr)
    return diag;

  MoxListPtrMoxSobEdge newChain;
  diag = TraceBoundaryChain(restartEdge, newChain, chainVertices);
  if (diag != MoxSobDiagOk)
    return diag;

  // Every run of new-chain edges that were not on the ring's outer boundary is a notch: it is
  // closed by an edge from its end back to its start and capped with a fan.
  MoxListPtrMoxSobFace& capList = iStep <= _NbRegularRings ? _CapFaces : _LastRingFaces;
  MoxSobEdge* anchor = nullptr;
  MoxListPtrMoxSobEdge notch;
  MoxListPtrMoxSobFace caps;
  const int chainSize = newChain.Size();
  int p = 1;
  while (p <= chainSize) {
    MoxSobEdge* edge = newChain[p];
    if (edge == nullptr) {
      ++p;
      continue;
    }
    if (initialChain.Locate(edge, 1) != 0) {
      if (anchor == nullptr)
        anchor = edge;
      ++p;
      continue;
    }
    notch.RemoveAll(1);
    for (int q = p; q <= chainSize; ++q) {
      MoxSobEdge* next = newChain[q];
      if (next == nullptr || initialChain.Locate(next, 1) != 0)
        break;
      notch.Append(next);
    }
    MoxSobVertex* notchStart = notch[1]->GetStartVertex(nullptr);
    MoxSobVertex* notchEnd = notch[notch.Size()]->GetEndVertex(nullptr);
    MoxSobEdge* closing = nullptr;
    CreateEdge(notchEnd, notchStart, closing);
    if (closing == nullptr)
      return MoxSobDiagNullElement;
    if (anchor == nullptr)
      anchor = closing;
    const int runLength = notch.Size();
    notch.Append(closing);
    CapLoopWithFan(notch, caps);
    capList.Append(caps);
    p += runLength;
  }

  if (_Mesh->Update() != MoxSobDiagOk)
    return MoxSobDiagBadMesh;

  MoxListPtrMoxSobEdge finalChain;
  diag = TraceBoundaryChain(anchor, finalChain, chainVertices);
  if (diag != MoxSobDiagOk)
    return diag;
  ioRingFaces.RemoveAll(1);
  for (const MoxSobEdge* edge : finalChain) {
    if (edge == nullptr)
      continue;
    MoxSobFace* face = edge->GetFirstFace();
    if (face != nullptr)
      ioRingFaces.Append(face);
  }
  return MoxSobDiagOk;
}
