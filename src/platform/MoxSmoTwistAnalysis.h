// MoxSmoTwistAnalysis: finds twisted faces among a given set (all faces when none is given).
// A face is twisted when it folds over itself (for a quad: the normals of the two triangles of
// either diagonal point more than 90 degrees apart), when its normal points more than 90 degrees
// away from every edge neighbour's normal, or when its area is zero. Faces with more corners than
// the construction's largest corner count are not analysed. With the automatic curvature
// threshold (ratio, minimum count), faces whose curvature estimate (largest normal angle to an
// edge neighbour over the distance between centroids) exceeds ratio times the median estimate
// of the analysed set are reported too, when the set holds at least the minimum count.
#pragma once

#include "MoxListPtr.h"
#include "MoxSobDiag.h"
#include "MoxTolerance.h"

class MoxSobMesh;

class MoxSmoTwistAnalysis
{
public:
  MoxSmoTwistAnalysis(const MoxTolerance& iTolerance, MoxSobMesh* iMesh, int iMaxCorners);
  virtual ~MoxSmoTwistAnalysis();

  // The faces to analyse; the list must outlive Run(). Null: every face of the mesh.
  virtual void SetProceedOnlyThoseFaces(MoxListPtrMoxSobFace* iFaces);
  virtual void SetRecordMaxCurvature();
  virtual void SetAutoCurvatureThreshold(double iRatio, int iMinCount);
  virtual MoxSobDiag Run();
  // Appends the twisted faces found by Run() to oFaces, in the order of the analysed set.
  virtual void GetTwistedFaces(MoxListPtrMoxSobFace& oFaces) const;
  // The largest curvature estimate of the last Run() over the analysed set, when recording was
  // asked for with SetRecordMaxCurvature(); 0 otherwise.
  double GetMaxCurvature() const { return _MaxCurvature; }

protected:
  MoxTolerance _Tolerance;
  MoxSobMesh* _Mesh;
  int _MaxCorners;
  MoxListPtrMoxSobFace* _Faces = nullptr;
  bool _RecordMaxCurvature = false;
  bool _AutoCurvature = false;
  double _CurvatureRatio = 0.0;
  int _CurvatureMinCount = 0;
  MoxListPtrMoxSobFace _Twisted;
  double _MaxCurvature = 0.0;
};
