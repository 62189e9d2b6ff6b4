// _moxmesh: the native half of the Python module moxmesh. It takes flat arrays (the Python half
// brings every accepted input form to them), builds the control mesh, runs the extrapolation
// operator with the GIL released, and hands back the result as arrays with the run's report.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapole.h"
#include "MoxSobMesh.h"
#include "MoxSobMeshFromArrays.h"
#include "RunSummary.h"
#include "WriteRunReport.h"

namespace py = pybind11;

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using IndexArray = py::array_t<int64_t, py::array::c_style | py::array::forcecast>;

// The settings beyond length, twist repair and corner bridging, by keyword: each is checked and
// written into the run's settings. Any other keyword is a TypeError naming those there are.
struct Setting
{
  const char* name;
  void (*apply)(const py::handle& iValue, RunSettings& ioSettings);
};

void ApplyContinuation(const py::handle& iValue, RunSettings& ioSettings)
{
  if (!py::isinstance<py::str>(iValue))
    throw py::type_error("continuation must be a string: 'tangent', 'limit' or 'curvature'");
  const std::string value = py::str(iValue);
  for (int mode = MoxSmaContinuationTangent; mode <= MoxSmaContinuationCurvature; ++mode)
    if (value == ContinuationName(mode)) {
      ioSettings.continuation = mode;
      return;
    }
  throw py::value_error("continuation must be 'tangent', 'limit' or 'curvature', not '" + value + "'");
}

const Setting kSettings[] = {
  {"continuation", &ApplyContinuation},
};

void ApplySettings(const py::dict& iSettings, RunSettings& ioSettings)
{
  for (auto item : iSettings) {
    const std::string name = py::str(item.first);
    const Setting* found = nullptr;
    std::string known;
    for (const Setting& setting : kSettings) {
      if (name == setting.name)
        found = &setting;
      known += std::string(known.empty() ? "" : ", ") + setting.name;
    }
    if (found == nullptr)
      throw py::type_error("extrapolate() got an unexpected keyword argument '" + name + "' (settings: length, "
                           "twist_repair, corner_bridging, creases, strict, limit_shift, " + known + ")");
    found->apply(item.second, ioSettings);
  }
}

// What a run hands back, gathered with the GIL released.
struct RunResult
{
  std::vector<double> coords;
  std::vector<int64_t> counts, corners;
  std::vector<uint8_t> added;
  std::vector<int64_t> creasePairs;
  std::vector<double> creaseValues;
  RunSummary summary;
  bool built = false;
  MoxSobMeshArraysError error;
};

// The platform's builder takes int counts and corners: these are checked against its range here,
// with its wording, before they are narrowed. The counts must add up to the corners given.
void NarrowFaces(const IndexArray& iCounts, const IndexArray& iCorners, int64_t iNbVertices, std::vector<int>& oCounts,
                 std::vector<int>& oCorners)
{
  const int64_t* counts = iCounts.data();
  const int64_t* corners = iCorners.data();
  const int64_t nbFaces = iCounts.shape(0), nbCorners = iCorners.shape(0);
  if (iNbVertices > INT_MAX || nbFaces > INT_MAX || nbCorners > INT_MAX)
    throw py::value_error("the mesh is too large (at most " + std::to_string(INT_MAX) + " vertices, faces and corners)");
  int64_t total = 0;
  for (int64_t f = 0; f < nbFaces; ++f) {
    if (counts[f] < 0)
      throw py::value_error("face " + std::to_string(f) + ": negative corner count " + std::to_string(counts[f]));
    total += counts[f];
    if (total > nbCorners)
      break;
  }
  if (total != nbCorners)
    throw py::value_error("the face corner counts add up to " + std::to_string(total) + ", not to the " +
                          std::to_string(nbCorners) + " corner indices given");
  oCounts.assign(counts, counts + nbFaces);
  oCorners.resize(static_cast<size_t>(nbCorners));
  int64_t face = 0, end = nbFaces > 0 ? counts[0] : 0;
  for (int64_t k = 0; k < nbCorners; ++k) {
    while (k >= end)
      end += counts[++face];
    if (corners[k] < INT_MIN || corners[k] > INT_MAX)
      throw py::index_error("face " + std::to_string(face) + ": vertex index " + std::to_string(corners[k]) +
                            " out of range (" + std::to_string(iNbVertices) + " vertices)");
    oCorners[static_cast<size_t>(k)] = static_cast<int>(corners[k]);
  }
}

// An index outside the vertex array is an IndexError; every other fault a ValueError.
[[noreturn]] void ThrowArraysError(const MoxSobMeshArraysError& iError)
{
  const std::string text = iError.ToString(0);
  const bool index = iError.message.rfind("vertex index ", 0) == 0 || iError.message.rfind("crease vertex index ", 0) == 0;
  if (index)
    throw py::index_error(text);
  throw py::value_error(text);
}

// Result vertices: the input's, every one of them in input order (a vertex on no face too),
// then those the run made, in the mesh's order. Faces in face-list order: the input's first.
void ReadResult(MoxSobMesh& iMesh, const double* iCoords, int64_t iNbVertices, int64_t iNbFaces, RunResult& oResult)
{
  MoxListPtrMoxSobVertex* vertices = nullptr;
  MoxListPtrMoxSobFace* faces = nullptr;
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetVertices(vertices);
  iMesh.GetFaces(faces);
  iMesh.GetEdges(edges);

  int maxId = -1;
  for (MoxSobVertex* vertex : *vertices)
    if (vertex != nullptr && vertex->GetId() > maxId)
      maxId = vertex->GetId();
  std::vector<int64_t> position(static_cast<size_t>(std::max<int64_t>(maxId + 1, iNbVertices)), -1);
  oResult.coords.assign(iCoords, iCoords + 3 * iNbVertices);
  for (int64_t i = 0; i < iNbVertices; ++i)
    position[static_cast<size_t>(i)] = i;
  int64_t next = iNbVertices;
  for (MoxSobVertex* vertex : *vertices) {
    if (vertex == nullptr || !vertex->IsAlive() || vertex->GetId() < iNbVertices)
      continue;
    position[static_cast<size_t>(vertex->GetId())] = next++;
    const double* coords = vertex->GetCoords();
    oResult.coords.insert(oResult.coords.end(), coords, coords + 3);
  }

  oResult.counts.reserve(static_cast<size_t>(faces->Size()));
  oResult.corners.reserve(static_cast<size_t>(faces->Size()) * 4);
  oResult.added.reserve(static_cast<size_t>(faces->Size()));
  for (MoxSobFace* face : *faces) {
    if (face == nullptr || !face->IsAlive())
      continue;
    const int n = face->GetNbVertices();
    oResult.counts.push_back(n);
    for (int i = 1; i <= n; ++i)
      oResult.corners.push_back(position[static_cast<size_t>(face->GetVertex(i)->GetId())]);
    oResult.added.push_back(face->GetId() >= iNbFaces ? 1 : 0);
  }
  for (MoxSobEdge* edge : *edges) {
    if (edge == nullptr || !edge->IsAlive() || !(edge->GetCrease() > 0.0))
      continue;
    const int64_t a = position[static_cast<size_t>(edge->GetStartVertex()->GetId())];
    const int64_t b = position[static_cast<size_t>(edge->GetEndVertex()->GetId())];
    oResult.creasePairs.push_back(std::min(a, b));
    oResult.creasePairs.push_back(std::max(a, b));
    oResult.creaseValues.push_back(edge->GetCrease());
  }
}

template <typename T>
py::array_t<T> ToArray(const std::vector<T>& iValues, std::vector<py::ssize_t> iShape)
{
  py::array_t<T> array(iShape);
  if (!iValues.empty())
    std::memcpy(array.mutable_data(), iValues.data(), iValues.size() * sizeof(T));
  return array;
}

py::dict Extrapolate(DoubleArray iVertices, IndexArray iCounts, IndexArray iCorners, IndexArray iCreasePairs,
                     DoubleArray iCreaseValues, double iLength, bool iTwistRepair, bool iCornerBridging,
                     bool iLimitShift, py::dict iSettings)
{
  if (iVertices.ndim() != 2 || iVertices.shape(1) != 3)
    throw py::value_error("vertices must be an (n, 3) array");
  if (iCounts.ndim() != 1 || iCorners.ndim() != 1)
    throw py::value_error("face counts and corner indices must be flat arrays");
  if (iCreasePairs.ndim() != 2 || iCreasePairs.shape(1) != 2 || iCreaseValues.ndim() != 1 ||
      iCreaseValues.shape(0) != iCreasePairs.shape(0))
    throw py::value_error("creases must be (i, j, sharpness) triples");
  RunSettings settings;
  settings.length = iLength;
  settings.twistRepair = iTwistRepair;
  settings.cornerBridging = iCornerBridging;
  ApplySettings(iSettings, settings);

  const double* coords = iVertices.data();
  const int64_t nbVertices = iVertices.shape(0);
  const int64_t nbFaces = iCounts.shape(0);
  std::vector<int> counts, corners;
  NarrowFaces(iCounts, iCorners, nbVertices, counts, corners);
  MoxSobMeshArrays arrays;
  arrays.coords = coords;
  arrays.nbVertices = static_cast<int>(nbVertices);
  arrays.faceSizes = counts.data();
  arrays.nbFaces = static_cast<int>(nbFaces);
  arrays.faceCorners = corners.data();
  arrays.creaseEnds = iCreasePairs.data();
  arrays.creaseValues = iCreaseValues.data();
  if (iCreasePairs.shape(0) > INT_MAX)
    throw py::value_error("too many creases");
  arrays.nbCreases = static_cast<int>(iCreasePairs.shape(0));
  RunResult result;
  {
    py::gil_scoped_release release;
    std::unique_ptr<MoxSobMesh> mesh = MoxSobBuildMeshFromArrays(arrays, &result.error);
    if (mesh) {
      result.built = true;
      MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(mesh.get(), nullptr);
      if (op == nullptr)
        throw std::bad_alloc();
      std::shared_ptr<RunLimitSnapshot> limitSnapshot;
      BeginRunSummary(*mesh, *op, settings, result.summary, iLimitShift ? &limitSnapshot : nullptr);
      const auto start = std::chrono::steady_clock::now();
      const MoxSobDiag diag = op->Run();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EndRunSummary(*mesh, *op, diag, seconds, result.summary, limitSnapshot.get());
      delete op;
      ReadResult(*mesh, coords, nbVertices, nbFaces, result);
    }
  }
  if (!result.built)
    ThrowArraysError(result.error);

  py::dict out;
  out["vertices"] = ToArray(result.coords, {static_cast<py::ssize_t>(result.coords.size() / 3), 3});
  out["face_counts"] = ToArray(result.counts, {static_cast<py::ssize_t>(result.counts.size())});
  out["face_indices"] = ToArray(result.corners, {static_cast<py::ssize_t>(result.corners.size())});
  py::array_t<bool> added(static_cast<py::ssize_t>(result.added.size()));
  if (!result.added.empty())
    std::memcpy(added.mutable_data(), result.added.data(), result.added.size());
  out["added"] = added;
  out["crease_pairs"] = ToArray(result.creasePairs, {static_cast<py::ssize_t>(result.creaseValues.size()), 2});
  out["crease_values"] = ToArray(result.creaseValues, {static_cast<py::ssize_t>(result.creaseValues.size())});
  out["report_json"] = RunReportJson(result.summary);
  out["diagnostic"] = result.summary.diagnostic;
  out["diagnostic_text"] = DiagnosticText(result.summary.diagnostic);
  out["growth_diagnostic_text"] = DiagnosticText(result.summary.growthDiagnostic);
  return out;
}

}  // namespace

PYBIND11_MODULE(_moxmesh, m)
{
  m.doc() = "Native half of moxmesh: arrays in, the extrapolation operator's result out.";
  // The operator's debug stream is process-wide; a module call is silent unless asked.
  MoxLnoOutput::SetSink(nullptr);
  m.def("extrapolate", &Extrapolate, py::arg("vertices"), py::arg("counts"), py::arg("corners"),
        py::arg("crease_pairs"), py::arg("crease_values"), py::arg("length"), py::arg("twist_repair"),
        py::arg("corner_bridging"), py::arg("limit_shift"), py::arg("settings"));
  m.def(
    "set_debug_output", [](bool iOn) { MoxLnoOutput::SetSink(iOn ? &std::cerr : nullptr); }, py::arg("on"));
  m.def("diagnostic_name", [](int iDiag) -> py::object {
    const char* name = MoxSobDiagName(iDiag);
    return name ? py::object(py::str(name)) : py::object(py::none());
  });
}
