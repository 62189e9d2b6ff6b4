// RepairTwists: has the twist analysis look at the faces the run added, deletes the twisted ones
// with one layer of added faces around their corners (never a face of the input mesh, and the
// layer never takes a face on the free boundary), and fills the holes again. The current free
// boundary is registered first, so the fill leaves it open. Both phases are timed on the debug
// stream. Returns MoxSobDiagBadMesh without a mesh, the diagnostic of a failing boundary
// collection, MoxSobDiagNullElement without a face list, MoxSobDiagOperatorNotCreated when no twist
// analysis can be made, otherwise the result of the fill.
#include <memory>

#include "InputFaces.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSmoTwistAnalysis.h"
#include "MoxSobMesh.h"
#include "StageTimer.h"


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
