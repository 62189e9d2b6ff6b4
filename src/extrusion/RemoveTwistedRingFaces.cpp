// RemoveTwistedRingFaces: finds faces of a new ring whose outlines cross once projected onto a
// plane fitted to the ring around them, confirms the finding among the suspect faces alone,
// deletes them, closes each notch this leaves with one new edge and a fan, and replaces
// ioRingFaces by the faces along the repaired outer boundary. On a flat ring, faces folded over a
// neighbour or facing against the rest of the ring go too. A ring that collapsed (a notch whose
// ends are one vertex or already joined) is deleted whole; on a flat ring a notch of one edge is
// no collapse and stays as it is. The caps go to _CapFaces, or to _LastRingFaces beyond the
// regular rings. Returns 0 when nothing had to be done or the repair went through; otherwise the
// first failure (nothing done before it is undone). Faces that are no longer in the mesh are
// passed over wherever a list names them.
#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSmoNormalFace.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"
#include "RingOverlapPass.h"

#include <cmath>
#include <utility>

namespace {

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

// Whether the corners of the live faces of iRing all lie within the operator's flat share of a
// ring width (iWidth) of their mean plane. False when there is no width or no plane. iKnown, when fitted, is
// that plane with those corners already (the overlap pass's), used instead of a second fit.
bool RingLiesFlat(MoxSmaMeshExtrapoleCx2& iOperator, const MoxListPtrMoxSobFace& iRing, double iWidth,
                  const MoxRingCornerPlane& iKnown)
{
  if (!(iWidth > 0.0) || !std::isfinite(iWidth))
    return false;
  MoxListPtrMoxSobVertex gathered;
  MoxMathPlane fitted;
  if (!iKnown.fitted) {
    for (const MoxSobFace* face : iRing)
      if (!IsGone(face))
        for (int i = 1; i <= face->GetNbEdges(); ++i)
          if (MoxSobVertex* corner = face->GetVertex(i))
            gathered.Append(corner);
    gathered.RemoveDuplicates(nullptr);
    if (gathered.Size() < 3 || iOperator.ComputeMeanPlane(gathered, fitted) != MoxSobDiagOk)
      return false;
  } else if (iKnown.corners.Size() < 3) {
    return false;
  }
  const MoxListPtrMoxSobVertex& corners = iKnown.fitted ? iKnown.corners : gathered;
  const MoxMathPlane& plane = iKnown.fitted ? iKnown.plane : fitted;
  for (const MoxSobVertex* corner : corners)
    if (!(std::fabs(plane.SignedDistance(MoxMathPoint(corner->GetCoords()))) <= MoxSmaMeshExtrapoleCx2::kFlatShareOfRingWidth * iWidth))
      return false;
  return true;
}

// Appends to ioTwisted the faces of iRing not listed there yet that fold over a neighbour: across
// one of their edges the two normals point apart (a turn of more than a right angle). On a flat
// ring no two faces meet so; such a face stands on a short, steep edge of the loop (an input
// vertex the first ring could not leave, next to ring vertices in the sheet's plane) and faces
// either way, where comparing outlines along the ring's plane does not see it.
void AppendFoldedFaces(const MoxListPtrMoxSobFace& iRing, MoxListPtrMoxSobFace& ioTwisted)
{
  const int size = iRing.Size();
  for (int k = 1; k <= size; ++k) {
    MoxSobFace* face = iRing[k];
    if (IsGone(face) || iRing.Locate(face, 1) != k || ioTwisted.Locate(face, 1) != 0)
      continue;
    const MoxMathVector normal = NormalFace(face);
    for (int i = 1; i <= face->GetNbEdges(); ++i) {
      const MoxSobEdge* edge = face->GetEdge(i);
      if (edge == nullptr)
        continue;
      const MoxSobFace* other = edge->GetOtherFace(face);
      if (!IsGone(other) && normal.Dot(NormalFace(other)) < 0.0) {
        ioTwisted.Append(face);
        break;
      }
    }
  }
}

// Appends to ioTwisted the faces of iRing not listed there yet that face against the ring: their
// normal points more than a right angle away from the sum of the ring's face normals. On a flat
// ring every face lies near the ring's plane and faces its way; one that faces the other way
// stands tipped over on a short, steep loop edge, and where its neighbours are gone or tipped
// with it no fold shows across its edges.
void AppendFacesAgainstTheRing(const MoxListPtrMoxSobFace& iRing, MoxListPtrMoxSobFace& ioTwisted)
{
  MoxMathVector side;
  for (const MoxSobFace* face : iRing)
    if (!IsGone(face))
      side += NormalFace(face);
  const int size = iRing.Size();
  for (int k = 1; k <= size; ++k) {
    MoxSobFace* face = iRing[k];
    if (IsGone(face) || iRing.Locate(face, 1) != k || ioTwisted.Locate(face, 1) != 0)
      continue;
    if (NormalFace(face).Dot(side) < 0.0)
      ioTwisted.Append(face);
  }
}

// Whether a notch of iChain (a run of edges not on iOuter, the ring's outer boundary before the
// deletion) has its two ends on one vertex or on two vertices already joined by an edge. With
// iSkipOneEdge a notch of one edge is passed over: its ends are joined by that edge itself.
bool RingCollapsed(const MoxListPtrMoxSobEdge& iChain, const MoxListPtrMoxSobEdge& iOuter, MoxSobMesh& iMesh,
                   bool iSkipOneEdge)
{
  const int n = iChain.Size();
  for (int p = 1; p <= n;) {
    MoxSobEdge* edge = iChain[p];
    if (edge == nullptr || iOuter.Locate(edge, 1) != 0) {
      ++p;
      continue;
    }
    int q = p;
    while (q + 1 <= n && iChain[q + 1] != nullptr && iOuter.Locate(iChain[q + 1], 1) == 0)
      ++q;
    if (iSkipOneEdge && q == p) {
      ++p;
      continue;
    }
    const MoxSobVertex* start = iChain[p]->GetStartVertex(nullptr);
    const MoxSobVertex* end = iChain[q]->GetEndVertex(nullptr);
    if (start == end || iMesh.FindEdge(end, start) != nullptr)
      return true;
    p = q + 1;
  }
  return false;
}

}  // namespace

MoxSobDiag MoxSmaMeshExtrapoleCx2::RemoveTwistedRingFaces(int iStep,
                                                          MoxListPtrMoxSobFace& ioRingFaces)
{
  _TracedRing.start = nullptr;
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
  MoxRingCornerPlane ringPlane;
  diag = MoxRingOverlapPass(*this, ioRingFaces, crossing, kMoxRingOverlapDirectUpTo, &ringPlane);
  if (diag != MoxSobDiagOk)
    return diag;
  if (crossing.Size() != 0) {
    // Confirmation: the suspects compared among themselves, on a plane fitted to their corners.
    MoxListPtrMoxSobFace confirmed;
    diag = MoxRingOverlapPass(*this, crossing, confirmed);
    if (diag != MoxSobDiagOk)
      return diag;
    if (confirmed.Size() == 0)
      crossing.RemoveAll(1);
  }
  const bool flat = RingLiesFlat(*this, ioRingFaces, GetRingWidth(), ringPlane);
  if (flat) {
    AppendFoldedFaces(ioRingFaces, crossing);
    AppendFacesAgainstTheRing(ioRingFaces, crossing);
  }
  if (crossing.Size() == 0) {
    // Nothing goes: the ring's outer boundary stays as traced.
    _TracedRing.start = startEdge;
    _TracedRing.edges = std::move(initialChain);
    _TracedRing.vertices = std::move(chainVertices);
    return MoxSobDiagOk;
  }

  // A deleted face that had only one edge shared with the rest (an ear at the end of a stretch
  // the collision guard cut, or at a concave corner where two fronts met) leaves a notch of one
  // edge: the boundary runs straight along that edge and nothing is open. On a flat ring (a noisy
  // sheet, whose rings lie in its plane) such a notch stays as it is and the loop grows on from
  // it. Elsewhere it still counts as a collapse, which stops rings that climb away from the
  // surface.
  const bool oneEdgeNotchesStay = flat;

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

  // The mesh joins two vertices by one edge at most. When a notch's ends are one vertex or are
  // joined already, only one outer edge of the ring survived (or none): a closing edge would
  // make a loop of one or two edges, from which the next ring would grow a quad and its exact
  // reverse on the same four corners, and a cap on the existing edge would close the boundary.
  // The ring has collapsed: all of it goes, and the loop stays as it was before this ring. The
  // first ring stays, with such a notch left open, so that the input's boundary is covered.
  const bool collapsed = RingCollapsed(newChain, initialChain, *_Mesh, oneEdgeNotchesStay);
  if (collapsed && iStep > 1) {
    for (MoxSobFace* face : ioRingFaces) {
      MoxSobFace* doomed = face;
      if (!IsGone(doomed))
        _Mesh->DeleteFace(doomed);
    }
    return _Mesh->Update();
  }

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
    const int runLength = notch.Size();
    p += runLength;
    if ((oneEdgeNotchesStay && runLength == 1) ||
        (collapsed && (notchStart == notchEnd || _Mesh->FindEdge(notchEnd, notchStart) != nullptr))) {
      if (anchor == nullptr)
        anchor = notch[1];
      continue;
    }
    MoxSobEdge* closing = nullptr;
    CreateEdge(notchEnd, notchStart, closing);
    if (closing == nullptr)
      return MoxSobDiagNullElement;
    notch.Append(closing);
    if (anchor == nullptr)
      anchor = closing;
    CapLoopWithFan(notch, caps);
    capList.Append(caps);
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
