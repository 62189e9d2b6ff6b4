// The exported operator class, its factory and the module marker.
#include "MoxSmaMeshExtrapole.h"

#include <algorithm>
#include <cmath>

#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"

MoxSmaMeshExtrapole::MoxSmaMeshExtrapole(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp)
  : MoxSmoSubdivisionMeshOperator(iMesh, iTopoOp)
{
}

MoxSmaMeshExtrapole::MoxSmaMeshExtrapole(const MoxSmaMeshExtrapole& iOther)
  : MoxSmoSubdivisionMeshOperator(iOther)
{
}

MoxSmaMeshExtrapole& MoxSmaMeshExtrapole::operator=(const MoxSmaMeshExtrapole& iOther)
{
  MoxSmoSubdivisionMeshOperator::operator=(iOther);
  return *this;
}

MoxSmaMeshExtrapole::~MoxSmaMeshExtrapole() = default;

MoxSmaMeshExtrapole* MoxSmaCreateExtrapole(MoxSobMesh* iMesh, MoxSmoMeshTopoModifOperator* iTopoOp)
{
  return MoxSmoNewOperator<MoxSmaMeshExtrapoleCx2>(iMesh, iTopoOp);
}

double MoxSmaDefaultLengthBound(const MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobVertex* vertices = nullptr;
  // Reading the vertex list changes nothing.
  const_cast<MoxSobMesh&>(iMesh).GetVertices(vertices);
  if (vertices == nullptr)
    return 0.0;
  double low[3] = {0.0, 0.0, 0.0}, high[3] = {0.0, 0.0, 0.0};
  bool any = false;
  for (const MoxSobVertex* vertex : *vertices) {
    if (vertex == nullptr)
      continue;
    const double* p = vertex->GetCoords();
    for (int k = 0; k < 3; ++k) {
      low[k] = any ? std::min(low[k], p[k]) : p[k];
      high[k] = any ? std::max(high[k], p[k]) : p[k];
    }
    any = true;
  }
  return kMoxSmaDefaultLengthThreshold * std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
}

bool MoxSmaAsksForDefaultLength(double iLength, const MoxSobMesh& iMesh)
{
  if (iLength == 0.0)
    return true;
  // The box of every vertex the mesh made holds the live vertices' box, so a length at least its
  // share of that box's diagonal (with room for rounding) is used as asked, without reading the
  // vertices.
  double low[3], high[3];
  if (iMesh.GetBoxOfMadeVertices(low, high) &&
      std::fabs(iLength) >= kMoxSmaDefaultLengthThreshold *
                                std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) *
                                (1.0 + 1e-9))
    return false;
  return std::fabs(iLength) < MoxSmaDefaultLengthBound(iMesh);
}

extern "C" int ORBELAN_KPXQ_INTERNAL_MoxSmaMeshExtrapolation()
{
  return 1;
}
