// Edge ends in a face's direction, and the edge's crease and sharpness. The crease lives in the
// mesh's table of creased edges; a smooth edge keeps no entry there.
#include "MoxSobEdge.h"

#include <cmath>

#include "MoxSobMesh.h"

MoxSobVertex* MoxSobEdge::GetEndVertex(const MoxSobFace* iFace) const
{
  if (iFace == nullptr)
    return OwnEnd();
  MoxSobVertex* start = GetStartVertex(iFace);
  return start == nullptr ? nullptr : GetOtherVertex(start);
}

MoxSobVertex* MoxSobEdge::GetOtherVertex(const MoxSobVertex* iVertex) const
{
  MoxSobVertex* end0 = End(0);
  MoxSobVertex* end1 = End(1);
  if (iVertex == end0)
    return end1;
  if (iVertex == end1)
    return end0;
  return nullptr;
}

void MoxSobEdge::SetCrease(double iCrease)
{
  const double crease = iCrease < 0.0 ? 0.0 : iCrease;
  MoxSobMesh* mesh = GetMesh();
  // Only +0 is the smooth value that needs no entry; -0 and NaN are kept as given.
  const bool smooth = crease == 0.0 && !std::signbit(crease);
  if (smooth) {
    if ((_Ends[0] & kCreased) != 0)
      mesh->_Creases.erase(GetId());
  } else {
    mesh->_Creases[GetId()] = crease;
  }
  SetFlag(0, kCreased, !smooth);
}

double MoxSobEdge::GetStoredCrease() const
{
  const MoxSobMesh* mesh = GetMesh();
  auto found = mesh->_Creases.find(GetId());
  return found == mesh->_Creases.end() ? 0.0 : found->second;
}

short MoxSobEdge::GetCreaseSharpness() const
{
  // Creases are reported below the free-boundary value, whatever was read.
  const double crease = GetStoredCrease();
  if (!(crease < MoxSobFreeBoundarySharpness - 1))
    return MoxSobFreeBoundarySharpness - 1;
  return static_cast<short>(std::lround(crease));
}
