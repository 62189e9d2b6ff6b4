// RepairTwists: has the twist analysis look at the faces the run added, deletes the twisted ones
// with one layer of added faces around their corners (never a face of the input mesh, and the
// layer never takes a face on the free boundary), and fills the holes again. A hole that reaches
// the free boundary stays open, so where the faces going reach it, those among them on the
// input's boundary that face its way stay: the input's boundary edges stay covered. The current free
// boundary is registered first, so the fill leaves it open. Both phases are timed on the debug
// stream. Returns MoxSobDiagBadMesh without a mesh, the diagnostic of a failing boundary
// collection, MoxSobDiagNullElement without a face list, MoxSobDiagOperatorNotCreated when no twist
// analysis can be made, otherwise the result of the fill.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

#include "InputFaces.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSmoNormalFace.h"
#include "MoxSmoTwistAnalysis.h"
#include "MoxSobEdge.h"
#include "MoxSobFace.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"
#include "StageTimer.h"

namespace
{
// A face on the input's boundary that faces within 60 degrees of the input face beside it is no
// fold of the surface.
const double kAlongInputCosine = 0.5;

// Takes out of ioDoomed the faces on the input's boundary (an edge shared with an input face,
// facing within 60 degrees of that face's way) of every group of faces of ioDoomed joined across
// edges that holds a face on the free boundary (one of iBoundaryFaces): the hole such a group
// leaves reaches the free boundary, which the fill leaves open, and the input's boundary edges
// along it would stay bare.
void SpareInputRimOfOpenHoles(const InputFaces& iInput, const MoxListPtrMoxSobFace& iBoundaryFaces,
                              double iFlatThickness, MoxListPtrMoxSobFace& ioDoomed)
{
  // Whether the corners of a group's faces lie within iFlatThickness of one plane across their
  // mean normal.
  auto flat = [&](const std::vector<const MoxSobFace*>& iGroup) {
    if (!(iFlatThickness > 0.0))
      return false;
    MoxMathVector normal;
    for (const MoxSobFace* face : iGroup)
      normal += NormalFace(face);
    if (normal.Normalize() == 0)
      return false;
    const MoxMathVector origin(iGroup.front()->GetVertex(1)->GetCoords());
    double low = 0.0, high = 0.0;
    for (const MoxSobFace* face : iGroup)
      for (int i = 1; i <= face->GetNbVertices(); ++i) {
        const double height = (MoxMathVector(face->GetVertex(i)->GetCoords()) - origin).Dot(normal);
        low = std::min(low, height);
        high = std::max(high, height);
      }
    return high - low <= iFlatThickness;
  };
  std::unordered_set<const MoxSobFace*> doomed;
  for (const MoxSobFace* face : ioDoomed)
    if (face != nullptr)
      doomed.insert(face);
  auto onInputRim = [&](const MoxSobFace* iFace) {
    const MoxMathVector normal = NormalFace(iFace);
    for (int i = 1; i <= iFace->GetNbEdges(); ++i)
      if (const MoxSobEdge* edge = iFace->GetEdge(i))
        if (const MoxSobFace* other = edge->GetOtherFace(iFace))
          if (iInput.Has(other) && normal.Dot(NormalFace(other)) > kAlongInputCosine)
            return true;
    return false;
  };
  std::unordered_set<const MoxSobFace*> seen, spared;
  std::vector<const MoxSobFace*> group, stack;
  for (const MoxSobFace* start : ioDoomed) {
    if (start == nullptr || !seen.insert(start).second)
      continue;
    group.clear();
    stack.assign(1, start);
    bool open = false;
    while (!stack.empty()) {
      const MoxSobFace* face = stack.back();
      stack.pop_back();
      group.push_back(face);
      open = open || iBoundaryFaces.Locate(face, 1) != 0;
      for (int i = 1; i <= face->GetNbEdges(); ++i)
        if (const MoxSobEdge* edge = face->GetEdge(i))
          if (const MoxSobFace* other = edge->GetOtherFace(face))
            if (doomed.count(other) != 0 && seen.insert(other).second)
              stack.push_back(other);
    }
    if (open || flat(group))
      for (const MoxSobFace* face : group)
        if (onInputRim(face))
          spared.insert(face);
  }
  if (spared.empty())
    return;
  for (int i = 1; i <= ioDoomed.Size();) {
    if (spared.count(ioDoomed[i]) != 0)
      ioDoomed.RemovePosition(i);
    else
      ++i;
  }
}
}  // namespace


MoxSobDiag MoxSmaMeshExtrapoleCx2::RepairTwists()
{
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;

  MoxListPtrMoxSobFace boundaryFaces;
  MoxSobDiag diag = CollectBoundaryFaces(boundaryFaces);
  if (diag != MoxSobDiagOk)
    return diag;
  _BoundaryLoops.RemoveAll(1);
  diag = CollectBoundaryLoops(_BoundaryLoops);
  if (diag != MoxSobDiagOk)
    return diag;

  MoxListPtrMoxSobFace* faces = nullptr;
  const int nbFaces = _Mesh->GetFaces(faces);
  if (faces == nullptr)
    return MoxSobDiagNullElement;
  const InputFaces initial = GetInputFaces(*faces);
  MoxListPtrMoxSobFace candidates;
  // Past the input at the head of the face list, no face is an input face.
  for (int i = initial.GetHeadSize() + 1; i <= nbFaces; ++i) {
    MoxSobFace* face = (*faces)[i];
    if (face != nullptr && !initial.Has(face))
      candidates.Append(face);
  }

  std::unique_ptr<MoxSmoTwistAnalysis> analysis(NewTwistAnalysis());
  if (!analysis)
    return MoxSobDiagOperatorNotCreated;

  StageTimer twistTimer;

  analysis->SetProceedOnlyThoseFaces(&candidates);
  analysis->SetRecordMaxCurvature();
  analysis->SetAutoCurvatureThreshold(1000.0, 2);
  analysis->Run();
  MoxListPtrMoxSobFace doomed;
  analysis->GetTwistedFaces(doomed);
  doomed.RemoveDuplicates(nullptr);

  // Input faces are never deleted, however the analysis judges them.
  for (int i = 1; i <= doomed.Size();) {
    if (initial.Has(doomed[i]))
      doomed.RemovePosition(i);
    else
      ++i;
  }

  MoxListPtrMoxSobVertex corners;
  for (MoxSobFace* face : doomed) {
    if (face == nullptr)
      continue;
    const int nbCorners = face->GetNbEdges();
    for (int j = 1; j <= nbCorners; ++j) {
      MoxSobVertex* vertex = face->GetVertex(j);
      if (vertex != nullptr)
        corners.Append(vertex);
    }
  }
  corners.RemoveDuplicates(nullptr);

  // One layer of added faces around the twisted faces' corners, sparing the free boundary.
  MoxListPtrMoxSobFace around;
  for (MoxSobVertex* vertex : corners) {
    if (vertex == nullptr)
      continue;
    vertex->GetFaces(around);
    for (MoxSobFace* face : around)
      if (face != nullptr && doomed.Locate(face, 1) == 0 && !initial.Has(face) &&
          boundaryFaces.Locate(face, 1) == 0)
        doomed.Append(face);
  }

  doomed.RemoveDuplicates(nullptr);
  SpareInputRimOfOpenHoles(initial, boundaryFaces, kFlatShareOfRingWidth * GetRingWidth(), doomed);
  for (int i = 1; i <= doomed.Size(); ++i) {
    MoxSobFace* face = doomed[i];
    if (face != nullptr && face->IsAlive())
      _Mesh->DeleteFace(face);
  }
  _Mesh->Update();

  twistTimer.WriteElapsed(" Time for Twists Analysis  = ");

  StageTimer fillTimer;
  const MoxSobDiag result = FillFaces();
  fillTimer.WriteElapsed(" Time for Fill Faces  = ");
  return result;
}
