// AddOneEdge: makes a boundary loop one edge longer by splitting its longest edge at the
// midpoint and rebuilding the edge's face as two faces (a quad as a quad and a triangle, a
// triangle as two triangles). Edges of the run's input faces are not split.
// The loop must be a traced free-boundary loop; the caller retraces it afterwards. ioStart is
// moved off the split edge. Returns 0 on success, 1 on any failure; nothing is undone on failure
// (elements made so far stay, the old face may already be gone).
#include "InputFaces.h"
#include "MoxMathPoint.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobMesh.h"

int MoxSmaMeshExtrapoleCx2::AddOneEdge(MoxListPtrMoxSobEdge& iLoop, MoxSobEdge*& ioStart)
{
  if (_Mesh == nullptr)
    return 1;
  MoxListPtrMoxSobFace* faces = nullptr;
  _Mesh->GetFaces(faces);
  if (faces == nullptr)
    return 1;
  const InputFaces input = GetInputFaces(*faces);

  // Longest edge; the first of equally long edges wins.
  int k = 0;
  double best = -1e20;
  for (int i = 1; i <= iLoop.Size(); ++i) {
    MoxSobEdge* edge = iLoop[i];
    if (edge == nullptr)
      continue;
    // The input mesh's faces are never rebuilt: only an edge of a face the run added is split.
    if (input.Has(edge->GetFirstFace()))
      continue;
    MoxSobVertex* start = edge->GetStartVertex(nullptr);
    MoxSobVertex* end = edge->GetEndVertex(nullptr);
    if (start == nullptr || end == nullptr)
      continue;
    double a[3];
    double b[3];
    start->GetCoordinates(a);
    end->GetCoordinates(b);
    const double squareLength = MoxMathPoint(a).SquareDistanceTo(MoxMathPoint(b));
    if (squareLength > best) {
      best = squareLength;
      k = i;
    }
  }
  if (k == 0)
    return 1;
  MoxSobEdge* split = iLoop[k];
  if (ioStart == split)
    ioStart = k == iLoop.Size() ? iLoop[1] : iLoop[k + 1];

  MoxSobFace* face = split->GetFirstFace();
  if (face == nullptr)
    return 1;
  MoxListPtrMoxSobEdge* faceEdges = nullptr;
  const int nbFaceEdges = face->GetEdges(faceEdges);

  MoxSobVertex* a = split->GetStartVertex(nullptr);
  MoxSobVertex* b = split->GetEndVertex(nullptr);
  if (a == nullptr || b == nullptr)
    return 1;
  const double* ca = a->GetCoords();
  const double* cb = b->GetCoords();
  const double middle[3] = {(cb[0] + ca[0]) * 0.5, (cb[1] + ca[1]) * 0.5, (cb[2] + ca[2]) * 0.5};

  if (nbFaceEdges < 1)
    return 1;
  int p = 0;
  for (int i = 1; i <= nbFaceEdges; ++i)
    if (face->GetEdge(i) == split) {
      p = i;
      break;
    }
  if (p == 0)
    return 1;
  const int q = p == 1 ? nbFaceEdges : p - 1;

  MoxSobVertex* m = nullptr;
  CreateVertex(middle, m);
  if (m == nullptr)
    return 1;
  MoxSobEdge* ea = nullptr;
  CreateEdge(a, m, ea);
  MoxSobEdge* eb = nullptr;
  CreateEdge(m, b, eb);
  if (ea == nullptr || eb == nullptr)
    return 1;
  MoxSobVertex* w = face->GetVertex(q);
  if (w == nullptr)
    return 1;
  MoxSobEdge* diagonal = nullptr;
  CreateEdge(m, w, diagonal);
  if (diagonal == nullptr)
    return 1;

  // First face: M, B and the face's following corners back to W; second face: W, A, M.
  MoxListPtrMoxSobEdge first;
  first.Append(eb);
  if (nbFaceEdges == 4) {
    first.Append(face->GetEdge(p + 1 > 4 ? p + 1 - 4 : p + 1));
    first.Append(face->GetEdge(p + 2 > 4 ? p + 2 - 4 : p + 2));
  } else if (nbFaceEdges == 3) {
    first.Append(face->GetEdge(p + 1 > 3 ? p + 1 - 3 : p + 1));
  } else {
    return 1;
  }
  first.Append(diagonal);
  for (MoxSobEdge* edge : first)
    if (edge == nullptr)
      return 1;
  MoxListPtrMoxSobEdge second;
  second.Append(face->GetEdge(q));
  second.Append(ea);
  second.Append(diagonal);
  if (second[1] == nullptr)
    return 1;

  MoxSobFace* doomed = face;
  _Mesh->DeleteFace(doomed);

  MoxSobFace* newFace = nullptr;
  CreateFace(first, newFace);
  if (newFace == nullptr)
    return 1;
  newFace = nullptr;
  CreateFace(second, newFace);
  if (newFace == nullptr)
    return 1;

  if (_Mesh->Update() != MoxSobDiagOk)
    return 1;
  return 0;
}
