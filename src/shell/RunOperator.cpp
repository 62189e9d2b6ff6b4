// RunOperator: the whole run. Records the input faces and free boundary, decides regular-grid
// mode, settles the length, grows five rings and a guide ring, then deletes the helper faces,
// fills the holes, deletes the guide ring, removes valence-2 defects, repairs twisted faces,
// drops added pieces that no longer hang on the input by an edge and deletes the added fans that
// meet others at a vertex only.
// Needs a mesh (MoxSobDiagBadMesh otherwise). Early failures of the set-up stages are returned at once; a
// failing growth step only shortens the growth (it is recorded in _GrowthStepsCompleted and
// _GrowthDiag), and the clean-up stages run whatever the fill and valence-2 removal return.
// A run that leaves no added face on a mesh with a free boundary fails (MoxSobDiagFailed) and
// says why on the debug stream.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "CollisionGuard.h"
#include "InputFaces.h"
#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobMesh.h"
#include "StageTimer.h"

namespace
{
// Deletes the faces of a list: duplicates go first, faces already gone are passed over. The
// entries stay in the list.
void DeleteListedFaces(MoxSobMesh& ioMesh, MoxListPtrMoxSobFace& ioFaces)
{
  ioFaces.RemoveDuplicates(nullptr);
  for (int i = 1; i <= ioFaces.Size(); ++i) {
    MoxSobFace* face = ioFaces[i];
    if (face != nullptr && face->IsAlive())
      ioMesh.DeleteFace(face);
  }
}

// A vertex that keeps the mesh a regular grid: valence 2 or 4, or 3 with two free-boundary
// edges (the valence is the number of edges that bound at least one face at the vertex).
bool IsRegularGridVertex(int iValence, int iNbFreeEdges)
{
  return iValence == 2 || iValence == 4 || (iValence == 3 && iNbFreeEdges == 2);
}

bool ByCreation(const std::pair<const MoxSobVertex*, int>& iA, const std::pair<const MoxSobVertex*, int>& iB)
{
  return iA.first->GetId() < iB.first->GetId();
}

// The ends of the mesh's free-boundary edges, each with its number of free-boundary edges, by
// creation number; read off the mesh's index of its free-boundary edges, so the cost follows
// the boundary, not the mesh.
std::vector<std::pair<const MoxSobVertex*, int>> CountFreeBoundaryEdges(MoxSobMesh& iMesh)
{
  std::vector<const MoxSobVertex*> ends;
  for (const MoxSobEdge* edge : iMesh.GetFreeBoundaryEdges()) {
    ends.push_back(edge->GetStartVertex(nullptr));
    ends.push_back(edge->GetEndVertex(nullptr));
  }
  std::sort(ends.begin(), ends.end(),
            [](const MoxSobVertex* iA, const MoxSobVertex* iB) { return iA->GetId() < iB->GetId(); });
  std::vector<std::pair<const MoxSobVertex*, int>> counts;
  for (const MoxSobVertex* end : ends)
    if (!counts.empty() && counts.back().first == end)
      ++counts.back().second;
    else
      counts.emplace_back(end, 1);
  return counts;
}

// Regular-grid test: every vertex of iVertices (the mesh's vertex list) keeps the mesh a regular
// grid, there is at least one, and the mesh is not flagged non-regular.
bool IsRegularGrid(MoxSobMesh& iMesh, const MoxListPtrMoxSobVertex& iVertices)
{
  // A mesh flagged non-regular is never taken for a grid, whatever its vertices.
  if (iMesh.IsNonRegular() != 0)
    return false;
  // The valence of a vertex (its edges that bound a face) is its face count plus the number
  // of its open fans: each face has two edges at the vertex, an edge between two faces is met
  // twice, and a fan that does not close ends in two free-boundary edges. Counting this way
  // reads each vertex once instead of every face around it.
  const std::vector<std::pair<const MoxSobVertex*, int>> nbFree = CountFreeBoundaryEdges(iMesh);
  auto keepsGrid = [](const MoxSobVertex* iVertex, int iNbFree) {
    MoxListPtrMoxSobFace* vertexFaces = nullptr;
    const int nbFaces = iVertex->GetFaces(vertexFaces);
    return IsRegularGridVertex(nbFaces + iNbFree / 2, iNbFree);
  };
  if (iVertices.FirstNull() != 0) {
    // A list a caller put a null entry in: every listed vertex is judged.
    int nbCounted = 0;
    for (const MoxSobVertex* vertex : iVertices) {
      if (vertex == nullptr)
        continue;
      ++nbCounted;
      const auto found = std::lower_bound(nbFree.begin(), nbFree.end(), std::make_pair(vertex, 0), ByCreation);
      if (!keepsGrid(vertex, found != nbFree.end() && found->first == vertex ? found->second : 0))
        return false;
    }
    return nbCounted > 0;
  }
  if (iVertices.Size() == 0)
    return false;
  // The list holds every live vertex. One without a free-boundary edge keeps the grid exactly
  // when it has two or four faces, and the mesh counts the vertices that have not: the ends of
  // the free-boundary edges are judged one by one, and what the count holds beyond those among
  // them is a vertex off the grid.
  int nbOffAmongEnds = 0;
  for (const auto& end : nbFree) {
    if (!keepsGrid(end.first, end.second))
      return false;
    MoxListPtrMoxSobFace* vertexFaces = nullptr;
    const int nbFaces = end.first->GetFaces(vertexFaces);
    if (nbFaces != 2 && nbFaces != 4)
      ++nbOffAmongEnds;
  }
  return iMesh.GetNbVerticesOffTwoOrFourFaces() == nbOffAmongEnds;
}
// Creation number of the mesh's last face (-1 for none); faces made later have larger ones.
int LastFaceId(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  const int n = iMesh.GetFaces(faces);
  for (int i = n; faces != nullptr && i >= 1; --i)
    if ((*faces)[i] != nullptr)
      return (*faces)[i]->GetId();
  return -1;
}

// The live faces made after the face of creation number iAfter, read from the list's end.
MoxListPtrMoxSobFace FacesAfter(MoxSobMesh& iMesh, int iAfter)
{
  MoxListPtrMoxSobFace made;
  MoxListPtrMoxSobFace* faces = nullptr;
  const int n = iMesh.GetFaces(faces);
  for (int i = n; faces != nullptr && i >= 1; --i) {
    MoxSobFace* face = (*faces)[i];
    if (face == nullptr)
      continue;
    if (face->GetId() <= iAfter)
      break;
    if (face->IsAlive())
      made.Append(face);
  }
  return made;
}
}  // namespace

InputFaces MoxSmaMeshExtrapoleCx2::GetInputFaces(const MoxListPtrMoxSobFace& iMeshFaces) const
{
  if (_InputCount > 0)
    return InputFaces(_InputCount, iMeshFaces, _Mesh);
  return InputFaces(_InitialFaces, iMeshFaces, _Mesh);
}

// With the collision guard: a hole's fill (made after the face iAfter) that meets another face
// goes again, and the hole is left open for good (registered with the rim, so no later fill
// tries it again).
void MoxSmaMeshExtrapoleCx2::CutCrossingFills(int iAfter)
{
  if (!_Guard.guard)
    return;
  MoxListPtrMoxSobEdge reopened;
  if (_Guard.guard->CutFills(FacesAfter(*_Mesh, iAfter), reopened) == 0)
    return;
  _Mesh->Update();
  _BoundaryLoops.Append(reopened);
  _BoundaryLoops.Append(static_cast<MoxSobEdge*>(nullptr));
}

MoxSobDiag MoxSmaMeshExtrapoleCx2::RunOperator()
{
  MoxLnoOutput::GetOut() << " Extrapole BaseMesh ========= " << "\n";
  _GrowthStepsCompleted = 0;
  _GrowthDiag = MoxSobDiagOk;
  _Outcomes = LoopOutcomes();
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;

  // Every list of the run starts empty, so a second run never deletes faces of the first.
  _BoundaryFaces.RemoveAll(1);
  _BridgeFaces.RemoveAll(1);
  _InitialFaces.RemoveAll(1);
  _InputCount = 0;
  _CapFaces.RemoveAll(1);
  _LastRingFaces.RemoveAll(1);
  _ContinuationTracks.clear();
  _LimitPoints.clear();
  _LimitPointsMoved = 0;
  _LimitCreaseEdges = 0;
  _LimitBoundary = MoxSmaLimitBoundary();
  _LimitCovered.clear();
  _Loops.clear();
  _LoopOfEdge.Clear();
  _FinishedEdge.Clear();

  MoxListPtrMoxSobFace* faces = nullptr;
  _Mesh->GetFaces(faces);
  if (faces == nullptr)
    return MoxSobDiagNullElement;
  // A face list of every face the mesh has made (creation numbers 0 to n - 1: in creation order,
  // no null entry, the last numbered n - 1) is recorded by its count; any other is copied.
  const int nbFaces = faces->Size();
  if (nbFaces > 0 && faces->FirstNull() == 0 && (*faces)[nbFaces]->GetId() == nbFaces - 1)
    _InputCount = nbFaces;
  else
    _InitialFaces.Append(*faces);

  MoxSobDiag diag = CollectBoundaryFaces(_BoundaryFaces);
  if (diag != MoxSobDiagOk)
    return diag;

  _RegularMesh = 1;
  MoxListPtrMoxSobVertex* vertices = nullptr;
  _Mesh->GetVertices(vertices);
  if (vertices == nullptr)
    return MoxSobDiagNullVertex;
  _RegularMesh = IsRegularGrid(*_Mesh, *vertices) ? 1 : 0;
  RecordLimitBoundary();

  if (MoxSmaAsksForDefaultLength(_Length, *_Mesh))
    ComputeDefaultLength();
  _NbRegularRings = 5;
  const double length = std::fabs(_Length);
  const double stepLength = length > 0.0 ? length / 5.0 : 0.0;

  // Growth: five regular rings and the guide ring; the first failing step ends it. The collision
  // guard, when on, watches the input's rim and the rings for the whole growth.
  if (_CollisionGuard != 0) {
    _Guard.guard = std::make_unique<MoxSmaCollisionGuard>();
    _Guard.guard->Begin(_Mesh, stepLength);
    _Guard.guard->WatchFarFaces(stepLength);
  }
  for (int step = 1; step <= _NbRegularRings + 1; ++step) {
    const MoxSobDiag stepDiag = ExtrapolateStep(step, stepLength);
    if (stepDiag != MoxSobDiagOk) {
      _GrowthDiag = stepDiag;
      break;
    }
    _GrowthStepsCompleted = step;
  }

  diag = _Mesh->Update();
  if (diag != MoxSobDiagOk)
    return diag;

  _BoundaryLoops.RemoveAll(1);
  diag = CollectBoundaryLoops(_BoundaryLoops);
  if (diag != MoxSobDiagOk)
    return diag;
  // Holes whose fronts closed in are not part of the rim: the fill closes what is left of them.
  LeaveClosedInHolesToTheFill(_BoundaryLoops);

  // Update() always returns 0 (it only compacts lists and drops faceless elements), so the two
  // results below are not checked; the one kept further down is the run's result without repair.
  DeleteListedFaces(*_Mesh, _CapFaces);
  _Mesh->Update();

  const int lastFaceBeforeFill = LastFaceId(*_Mesh);
  {
    StageTimer fillTimer;
    FillFaces();
    fillTimer.WriteElapsed(" Time for Fill Faces  = ");
  }
  CutCrossingFills(lastFaceBeforeFill);
  CountLoopOutcomes();

  DeleteListedFaces(*_Mesh, _LastRingFaces);
  const MoxSobDiag updateDiag = _Mesh->Update();

  RemoveValence2Faces();

  // The last stages leave no added fan meeting another at a vertex only and no added piece
  // hanging off the surface by a vertex; they never change the run's result.
  MoxSobDiag result = updateDiag;
  if (_TwistRepair != 0) {
    const int lastFaceBeforeRepair = LastFaceId(*_Mesh);
    result = RepairTwists();
    CutCrossingFills(lastFaceBeforeRepair);
  }
  _Guard.guard.reset();
  // Pieces hanging on by a vertex go first, so that a pinch left is one between fans that both
  // hang on the input; deleting a fan there can leave more of the growth detached.
  RemoveDetachedFaces();
  int nbUnpinched = 0;
  RemovePinchedFans(&nbUnpinched);
  if (nbUnpinched > 0)
    RemoveDetachedFaces();
  CreaseInexactBoundary();
  CountLimitPointsMoved();
  return ReportNothingAdded(result);
}

// A run on a mesh with a free boundary that leaves no face beyond the input has not done its
// work, whatever its stages returned: it says why on the debug stream and fails with
// MoxSobDiagFailed, so that no caller takes it for a success.
MoxSobDiag MoxSmaMeshExtrapoleCx2::ReportNothingAdded(MoxSobDiag iResult)
{
  if (iResult != MoxSobDiagOk || _BoundaryFaces.Size() == 0 || _Mesh->GetNbFaces() > GetNbInputFaces())
    return iResult;
  MoxLnoOutput::GetOut() << " Nothing added: ";
  if (!(std::fabs(_Length) > 0.0))
    MoxLnoOutput::GetOut() << "no length (none given and none found from the mesh)";
  else if (_GrowthStepsCompleted == 0)
    MoxLnoOutput::GetOut() << "the first growth step failed with diagnostic " << static_cast<int>(_GrowthDiag);
  else
    MoxLnoOutput::GetOut() << "every face the growth added was removed again (twisted, folded or detached)";
  MoxLnoOutput::GetOut() << "\n";
  return MoxSobDiagFailed;
}
