// Edge ends in a face's direction or in the edge's own orientation, and its sharpness.
#include "MoxSobEdge.h"

#include <cmath>

MoxSobVertex* MoxSobEdge::GetStartVertex(const MoxSobFace* iFace) const
{
  if (iFace == nullptr)
    return _Start;
  if (iFace == _Faces[0])
    return _FaceStart[0];
  if (iFace == _Faces[1])
    return _FaceStart[1];
  return nullptr;
}

MoxSobVertex* MoxSobEdge::GetEndVertex(const MoxSobFace* iFace) const
{
  if (iFace == nullptr)
    return _End;
  MoxSobVertex* start = GetStartVertex(iFace);
  return start == nullptr ? nullptr : GetOtherVertex(start);
}

MoxSobVertex* MoxSobEdge::GetOtherVertex(const MoxSobVertex* iVertex) const
{
  if (iVertex == _Start)
    return _End;
  if (iVertex == _End)
    return _Start;
  return nullptr;
}

short MoxSobEdge::GetCreaseSharpness() const
{
  // Creases are reported below the free-boundary value, whatever was read.
  if (!(_Crease < MoxSobFreeBoundarySharpness - 1))
    return MoxSobFreeBoundarySharpness - 1;
  return static_cast<short>(std::lround(_Crease));
}
