// Limit-surface evaluation through OpenSubdiv's base-face surfaces (Bfr): one surface per face,
// evaluated in double precision at parametric points of the face.
// Preconditions: faces index existing vertices; OpenSubdiv decides what it accepts (a refused
// topology gives false). Faces without limit surface (holes) give no points.
#include "MoxLimitSurface.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <memory>

#include <opensubdiv/bfr/refinerSurfaceFactory.h>
#include <opensubdiv/bfr/surface.h>
#include <opensubdiv/far/topologyDescriptor.h>

using namespace OpenSubdiv;

namespace
{
std::unique_ptr<Far::TopologyRefiner> MakeRefiner(const MoxLimitMesh& iMesh)
{
  Far::TopologyDescriptor desc;
  desc.numVertices = static_cast<int>(iMesh.coords.size() / 3);
  desc.numFaces = static_cast<int>(iMesh.faceSizes.size());
  desc.numVertsPerFace = iMesh.faceSizes.data();
  desc.vertIndicesPerFace = iMesh.faceVertices.data();
  desc.numCreases = static_cast<int>(iMesh.creaseValues.size());
  desc.creaseVertexIndexPairs = iMesh.creaseVertices.data();
  desc.creaseWeights = iMesh.creaseValues.data();

  Sdc::Options sdc;
  sdc.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER);
  using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
  return std::unique_ptr<Far::TopologyRefiner>(
    Factory::Create(desc, Factory::Options(Sdc::SCHEME_CATMARK, sdc)));
}
// The faces OpenSubdiv 3.5's surface factory may crash on: those with a corner next to two faces
// that share more than one edge (on a corner of theirs, or of a face touching them), when a
// crease ends there too (its irregular patch builder then looks up a sharp edge its local
// topology does not have). Empty when there are none.
std::vector<char> FacesNotToEvaluate(const MoxLimitMesh& iMesh)
{
  std::vector<char> risky;
  if (iMesh.creaseValues.empty())
    return risky;
  const size_t nbFaces = iMesh.faceSizes.size();
  std::vector<size_t> first(nbFaces + 1, 0);
  for (size_t f = 0; f < nbFaces; ++f)
    first[f + 1] = first[f] + static_cast<size_t>(iMesh.faceSizes[f]);
  std::map<std::pair<int, int>, int> firstFace;
  std::set<std::pair<int, int>> sharing;
  std::set<int> pairFaces;
  for (size_t f = 0; f < nbFaces; ++f) {
    const int n = iMesh.faceSizes[f];
    for (int k = 0; k < n; ++k) {
      const int a = iMesh.faceVertices[first[f] + static_cast<size_t>(k)];
      const int b = iMesh.faceVertices[first[f] + static_cast<size_t>((k + 1) % n)];
      const auto found = firstFace.emplace(std::make_pair(std::min(a, b), std::max(a, b)), static_cast<int>(f));
      if (!found.second && !sharing.emplace(found.first->second, static_cast<int>(f)).second) {
        pairFaces.insert(found.first->second);
        pairFaces.insert(static_cast<int>(f));
      }
    }
  }
  if (pairFaces.empty())
    return risky;
  // The corners of those faces, then of every face touching them.
  std::set<int> near;
  for (int f : pairFaces)
    near.insert(iMesh.faceVertices.begin() + static_cast<long>(first[static_cast<size_t>(f)]),
                iMesh.faceVertices.begin() + static_cast<long>(first[static_cast<size_t>(f) + 1]));
  auto touches = [&](size_t iFace, const std::set<int>& iVertices) {
    for (size_t c = first[iFace]; c < first[iFace + 1]; ++c)
      if (iVertices.count(iMesh.faceVertices[c]) != 0)
        return true;
    return false;
  };
  std::set<int> around = near;
  for (size_t f = 0; f < nbFaces; ++f)
    if (touches(f, near))
      around.insert(iMesh.faceVertices.begin() + static_cast<long>(first[f]),
                    iMesh.faceVertices.begin() + static_cast<long>(first[f + 1]));
  bool creased = false;
  for (int v : iMesh.creaseVertices)
    creased = creased || around.count(v) != 0;
  if (!creased)
    return risky;
  risky.assign(nbFaces, 0);
  for (size_t f = 0; f < nbFaces; ++f)
    risky[f] = touches(f, around) ? 1 : 0;
  return risky;
}
}  // namespace

bool MoxEvaluateLimitPoints(const MoxLimitMesh& iMesh, int iNbFaces, int iSamples,
                            std::vector<double>& oPoints, std::vector<int>& oCounts,
                            std::string* oError)
{
  oPoints.clear();
  oCounts.clear();
  auto fail = [&](const char* iWhy) {
    if (oError != nullptr)
      *oError = iWhy;
    return false;
  };
  if (iSamples < 2 || iNbFaces < 0 || iNbFaces > static_cast<int>(iMesh.faceSizes.size()))
    return fail("bad sampling request");
  const std::vector<char> risky = FacesNotToEvaluate(iMesh);
  const std::unique_ptr<Far::TopologyRefiner> refiner = MakeRefiner(iMesh);
  if (!refiner)
    return fail("OpenSubdiv refused the topology");
  // Adaptive approximation as deep as the factory allows, so irregular regions are evaluated
  // near their true limit.
  Bfr::RefinerSurfaceFactory<>::Options options;
  options.SetApproxLevelSmooth(6);
  options.SetApproxLevelSharp(8);
  const Bfr::RefinerSurfaceFactory<> factory(*refiner, options);
  Bfr::Surface<double> surface;
  std::vector<double> patchPoints;
  const Bfr::Surface<double>::PointDescriptor point(3);
  for (int f = 0; f < iNbFaces; ++f) {
    if (!risky.empty() && risky[static_cast<size_t>(f)] != 0) {
      oCounts.push_back(0);
      continue;
    }
    if (!factory.FaceHasLimitSurface(f) || !factory.InitVertexSurface(f, &surface) || !surface.IsValid()) {
      oCounts.push_back(0);
      continue;
    }
    patchPoints.resize(static_cast<size_t>(surface.GetNumPatchPoints()) * 3);
    surface.PreparePatchPoints(iMesh.coords.data(), point, patchPoints.data(), point);
    const Bfr::Parameterization param = surface.GetParameterization();
    const int nbSubFaces = param.HasSubFaces() ? param.GetFaceSize() : 1;
    int count = 0;
    for (int s = 0; s < nbSubFaces; ++s) {
      for (int i = 0; i < iSamples; ++i) {
        for (int j = 0; j < iSamples; ++j) {
          double uv[2] = {double(i) / (iSamples - 1), double(j) / (iSamples - 1)};
          if (param.HasSubFaces()) {
            const double sub[2] = {uv[0], uv[1]};
            param.ConvertNormalizedSubFaceToCoord(s, sub, uv);
          }
          double p[3];
          surface.Evaluate(uv, patchPoints.data(), point, p);
          oPoints.insert(oPoints.end(), p, p + 3);
          ++count;
        }
      }
    }
    oCounts.push_back(count);
  }
  return true;
}

double MoxLimitShift(const MoxLimitMesh& iBefore, const MoxLimitMesh& iAfter, int iSamples)
{
  const int nbFaces = static_cast<int>(iBefore.faceSizes.size());
  if (nbFaces == 0 || static_cast<int>(iAfter.faceSizes.size()) < nbFaces)
    return -1.0;
  // A face left out on either side makes the shift unknown.
  for (const std::vector<char>& risky : {FacesNotToEvaluate(iBefore), FacesNotToEvaluate(iAfter)})
    for (size_t f = 0; f < risky.size() && f < static_cast<size_t>(nbFaces); ++f)
      if (risky[f] != 0)
        return -1.0;
  std::vector<double> before, after;
  std::vector<int> countsBefore, countsAfter;
  if (!MoxEvaluateLimitPoints(iBefore, nbFaces, iSamples, before, countsBefore) ||
      !MoxEvaluateLimitPoints(iAfter, nbFaces, iSamples, after, countsAfter))
    return -1.0;
  double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (size_t i = 0; i + 2 < iBefore.coords.size(); i += 3)
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], iBefore.coords[i + c]);
      high[c] = std::max(high[c], iBefore.coords[i + c]);
    }
  const double diagonal = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                                    (high[2] - low[2]) * (high[2] - low[2]));
  if (!(diagonal > 0.0))
    return -1.0;
  double largest = 0.0;
  size_t b = 0, a = 0;
  for (int f = 0; f < nbFaces; ++f) {
    const size_t nb = static_cast<size_t>(countsBefore[static_cast<size_t>(f)]);
    const size_t na = static_cast<size_t>(countsAfter[static_cast<size_t>(f)]);
    // A face whose surface cannot be evaluated on one side makes the shift unknown.
    if (nb != na)
      return -1.0;
    {
      for (size_t k = 0; k < nb; ++k) {
        const double* p = &before[3 * (b + k)];
        const double* q = &after[3 * (a + k)];
        largest = std::max(largest, std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                              (p[2] - q[2]) * (p[2] - q[2])));
      }
    }
    b += nb;
    a += na;
  }
  return largest / diagonal;
}
