// Fakes for the repair tests: a fill operator that records every attempt and fills or fails as
// scripted, a twist analysis that reports chosen faces, and an operator that hands them out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MeshFixtures.h"
#include "MoxSmaMeshExtrapoleCx2.h"

// What the fill fakes saw: the loop size of every attempt, in order.
struct FillLog
{
  std::vector<int> loopSizes;
  // Decides attempt k (0-based) on a loop of n edges: true fills it with a triangle fan.
  std::function<bool(int iAttempt, int iLoopSize)> succeeds = [](int, int) { return true; };
};

class FakeFill : public MoxSmaFillSubdivisionMeshOperator
{
public:
  FakeFill(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp, FillLog& ioLog)
    : MoxSmaFillSubdivisionMeshOperator(iMesh, iTopoOp), _Log(ioLog)
  {
  }

protected:
  MoxSobDiag RunOperator() override
  {
    const int attempt = static_cast<int>(_Log.loopSizes.size());
    _Log.loopSizes.push_back(_Loop.Size());
    if (_Mode != 1 || _MaxEdges != 1000 || !_Log.succeeds(attempt, _Loop.Size()))
      return MoxSobDiagFailed;
    // A fan of triangles around the centroid of the loop's corners.
    double centre[3] = {0.0, 0.0, 0.0};
    for (MoxSobEdge* edge : _Loop)
      for (int k = 0; k < 3; ++k)
        centre[k] += edge->GetStartVertex(nullptr)->GetCoords()[k] / _Loop.Size();
    MoxSobVertex* hub = nullptr;
    CreateVertex(centre, hub);
    std::vector<MoxSobEdge*> spokes;
    for (MoxSobEdge* edge : _Loop) {
      MoxSobEdge* spoke = nullptr;
      CreateEdge(edge->GetStartVertex(nullptr), hub, spoke);
      spokes.push_back(spoke);
    }
    const int n = _Loop.Size();
    for (int i = 0; i < n; ++i) {
      MoxListPtrMoxSobEdge edges;
      edges.Append(_Loop[i + 1]);
      edges.Append(spokes[static_cast<size_t>((i + 1) % n)]);
      edges.Append(spokes[static_cast<size_t>(i)]);
      MoxSobFace* face = nullptr;
      CreateFace(edges, face);
      if (face == nullptr)
        return MoxSobDiagFaceNotCreated;
    }
    return GetOperatorMesh()->Update();
  }

private:
  FillLog& _Log;
};

class FakeTwistAnalysis : public MoxSmoTwistAnalysis
{
public:
  FakeTwistAnalysis(MoxSobMesh* iMesh, const std::vector<MoxSobFace*>& iReport,
                    std::vector<std::string>& ioCalls, std::vector<MoxSobFace*>& oAnalysed)
    : MoxSmoTwistAnalysis(MoxGetDefaultTolerance(), iMesh, 4), _Report(iReport), _Calls(ioCalls),
      _Analysed(oAnalysed)
  {
  }
  void SetProceedOnlyThoseFaces(MoxListPtrMoxSobFace* iFaces) override
  {
    _Calls.push_back("faces");
    MoxSmoTwistAnalysis::SetProceedOnlyThoseFaces(iFaces);
  }
  void SetRecordMaxCurvature() override { _Calls.push_back("curvature"); }
  void SetAutoCurvatureThreshold(double iRatio, int iMinCount) override
  {
    _Calls.push_back("threshold " + std::to_string(static_cast<int>(iRatio)) + " " +
                     std::to_string(iMinCount));
  }
  MoxSobDiag Run() override
  {
    _Calls.push_back("run");
    _Analysed.assign(_Faces->begin(), _Faces->end());
    _Twisted.RemoveAll(1);
    for (MoxSobFace* face : _Report)
      _Twisted.Append(face);
    return MoxSobDiagOk;
  }
  void GetTwistedFaces(MoxListPtrMoxSobFace& oFaces) const override
  {
    _Calls.push_back("twisted");
    MoxSmoTwistAnalysis::GetTwistedFaces(oFaces);
  }

private:
  std::vector<MoxSobFace*> _Report;
  std::vector<std::string>& _Calls;
  std::vector<MoxSobFace*>& _Analysed;
};

// The operator on a test mesh, with the fakes above in place of the companion operators.
class RepairOperator : public MoxSmaMeshExtrapoleCx2
{
public:
  explicit RepairOperator(TestMesh& iMesh)
    : MoxSmaMeshExtrapoleCx2(&iMesh.mesh, (iMesh.topo->AddRef(), iMesh.topo))
  {
  }

  MoxSmaFillSubdivisionMeshOperator* NewFillOperator() override
  {
    ++fillsCreated;
    GetTopoOperator()->AddRef();
    return new FakeFill(_Mesh, GetTopoOperator(), fills);
  }
  MoxSmoTwistAnalysis* NewTwistAnalysis() override
  {
    return new FakeTwistAnalysis(_Mesh, twisted, twistCalls, analysed);
  }

  // Registers the loop traced from iEdge as one that stays open.
  void RegisterLoop(MoxSobEdge* iEdge)
  {
    MoxListPtrMoxSobEdge loop;
    MoxListPtrMoxSobVertex vertices;
    ASSERT_EQ(TraceBoundaryChain(iEdge, loop, vertices), MoxSobDiagOk);
    _BoundaryLoops.Append(loop);
    _BoundaryLoops.Append(static_cast<MoxSobEdge*>(nullptr));
  }

  FillLog fills;
  int fillsCreated = 0;
  std::vector<MoxSobFace*> twisted;
  std::vector<std::string> twistCalls;
  std::vector<MoxSobFace*> analysed;
};
