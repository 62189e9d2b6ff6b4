// Placeholder: the twist criteria land with the companion operators.
#include "MoxSmoTwistAnalysis.h"

MoxSmoTwistAnalysis::MoxSmoTwistAnalysis(const MoxTolerance& iTolerance, MoxSobMesh* iMesh,
                                         int iMaxCorners)
  : _Tolerance(iTolerance), _Mesh(iMesh), _MaxCorners(iMaxCorners)
{
}

MoxSmoTwistAnalysis::~MoxSmoTwistAnalysis() = default;

void MoxSmoTwistAnalysis::SetProceedOnlyThoseFaces(MoxListPtrMoxSobFace* iFaces) { _Faces = iFaces; }
void MoxSmoTwistAnalysis::SetRecordMaxCurvature() { _RecordMaxCurvature = true; }
void MoxSmoTwistAnalysis::SetAutoCurvatureThreshold(double iRatio, int iMinCount)
{
  _AutoCurvature = true;
  _CurvatureRatio = iRatio;
  _CurvatureMinCount = iMinCount;
}
MoxSobDiag MoxSmoTwistAnalysis::Run()
{
  _Twisted.RemoveAll(1);
  return MoxSobDiagOk;
}
void MoxSmoTwistAnalysis::GetTwistedFaces(MoxListPtrMoxSobFace& oFaces) const
{
  oFaces.Append(_Twisted);
}
