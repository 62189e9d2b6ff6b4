// _moxmesh: the native half of the Python module moxmesh. It takes flat arrays (the Python half
// brings every accepted input form to them), builds the control mesh, runs the extrapolation
// operator with the GIL released, and hands back the result as arrays with the run's report.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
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

double NowMs()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

void ApplyCollisionGuard(const py::handle& iValue, RunSettings& ioSettings)
{
  if (!py::isinstance<py::bool_>(iValue))
    throw py::type_error("collision_guard must be True or False");
  ioSettings.collisionGuard = iValue.cast<bool>();
}

void ApplyLimitCreases(const py::handle& iValue, RunSettings& ioSettings)
{
  if (!py::isinstance<py::bool_>(iValue))
    throw py::type_error("limit_creases must be True or False");
  ioSettings.limitCreases = iValue.cast<bool>();
}

const Setting kSettings[] = {
  {"collision_guard", &ApplyCollisionGuard},
  {"continuation", &ApplyContinuation},
  {"limit_creases", &ApplyLimitCreases},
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
  std::vector<int> counts, corners;  // the platform's index type
  std::vector<uint8_t> added;
  std::vector<int64_t> creasePairs;
  std::vector<double> creaseValues;
  RunSummary summary;
  // Milliseconds of each step of the call, for the benchmark that weighs the module's own steps.
  double narrowMs = 0.0, buildMs = 0.0, beginMs = 0.0, runMs = 0.0, endMs = 0.0, readMs = 0.0, freeMs = 0.0;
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
  // The vectors become the result's face arrays: room for the faces a run adds is reserved now
  // (memory not written costs nothing), so that the input's part is neither copied nor moved.
  const size_t room = static_cast<size_t>(64.0 * std::sqrt(static_cast<double>(nbFaces)) + 256.0);
  oCounts.reserve(static_cast<size_t>(nbFaces) + room);
  oCorners.reserve(static_cast<size_t>(nbCorners) + 4 * room);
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

// Result vertices: every input vertex in input order (one on no face too), then those the run
// made, in the mesh's order; faces: the input's, then the added ones in face-list order. The
// mesh's lists keep creation order and the input was created first, so the vertices the run made
// are the tail of the vertex list and, as a run never deletes an input face, the input's faces are
// the first entries of the face list: only that tail and the added faces are read, the input's
// own arrays give the rest.
void ReadResult(MoxSobMesh& iMesh, const double* iCoords, int64_t iNbVertices, std::vector<int>& ioCounts,
                std::vector<int>& ioCorners, RunResult& oResult)
{
  MoxListPtrMoxSobVertex* vertices = nullptr;
  MoxListPtrMoxSobFace* faces = nullptr;
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetVertices(vertices);
  iMesh.GetFaces(faces);
  iMesh.GetEdges(edges);
  const int64_t nbInputFaces = static_cast<int64_t>(ioCounts.size());

  // Creation numbers grow along the vertex list: the made vertices start where they pass the input's.
  const int nbListed = vertices->Size();
  int first = 1, last = nbListed + 1;
  while (first < last) {
    const int middle = first + (last - first) / 2;
    if ((*vertices)[middle]->GetId() < iNbVertices)
      first = middle + 1;
    else
      last = middle;
  }
  const int64_t nbMade = nbListed - first + 1;
  const int64_t maxId = nbMade > 0 ? (*vertices)[nbListed]->GetId() : iNbVertices - 1;
  std::vector<int> madePosition(static_cast<size_t>(maxId - iNbVertices + 1), -1);
  oResult.coords.reserve(static_cast<size_t>(3 * (iNbVertices + nbMade)));
  oResult.coords.assign(iCoords, iCoords + 3 * iNbVertices);
  for (int k = first; k <= nbListed; ++k) {
    const MoxSobVertex* vertex = (*vertices)[k];
    madePosition[static_cast<size_t>(vertex->GetId() - iNbVertices)] = static_cast<int>(iNbVertices + (k - first));
    oResult.coords.insert(oResult.coords.end(), vertex->GetCoords(), vertex->GetCoords() + 3);
  }
  auto position = [&](const MoxSobVertex* iVertex) -> int {
    const int id = iVertex->GetId();
    return id < iNbVertices ? id : madePosition[static_cast<size_t>(id - iNbVertices)];
  };

  // The input's faces head the face list exactly when its entry nbInputFaces is the input's last face
  // (creation numbers grow along the list); otherwise every face is read.
  const bool inputAhead = faces->Size() >= nbInputFaces &&
                          (nbInputFaces == 0 || ((*faces)[static_cast<int>(nbInputFaces)] != nullptr &&
                                             (*faces)[static_cast<int>(nbInputFaces)]->IsAlive() &&
                                             (*faces)[static_cast<int>(nbInputFaces)]->GetId() == nbInputFaces - 1));
  const int firstRead = inputAhead ? static_cast<int>(nbInputFaces) + 1 : 1;
  // The input's faces are the head of ioCounts and ioCorners already: the result's face arrays
  // grow from them.
  if (!inputAhead) {
    ioCounts.clear();
    ioCorners.clear();
  }
  oResult.counts = std::move(ioCounts);
  oResult.corners = std::move(ioCorners);
  oResult.added.reserve(static_cast<size_t>(faces->Size()));
  oResult.added.assign(oResult.counts.size(), 0);
  for (int k = firstRead; k <= faces->Size(); ++k) {
    const MoxSobFace* face = (*faces)[k];
    if (face == nullptr || !face->IsAlive())
      continue;
    const int n = face->GetNbVertices();
    oResult.counts.push_back(n);
    for (int i = 1; i <= n; ++i)
      oResult.corners.push_back(position(face->GetVertex(i)));
    oResult.added.push_back(face->GetId() >= nbInputFaces ? 1 : 0);
  }
  for (MoxSobEdge* edge : *edges) {
    if (edge == nullptr || !edge->IsAlive() || !(edge->GetCrease() > 0.0))
      continue;
    const int a = position(edge->GetStartVertex());
    const int b = position(edge->GetEndVertex());
    oResult.creasePairs.push_back(std::min(a, b));
    oResult.creasePairs.push_back(std::max(a, b));
    oResult.creaseValues.push_back(edge->GetCrease());
  }
}

// A numpy array that takes over a vector's storage (no copy).
template <typename T>
py::array_t<T> ToArray(std::vector<T>&& ioValues, std::vector<py::ssize_t> iShape)
{
  auto* owned = new std::vector<T>(std::move(ioValues));
  py::capsule free(owned, [](void* iOwned) { delete static_cast<std::vector<T>*>(iOwned); });
  return py::array_t<T>(iShape, owned->data(), free);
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
  RunResult result;
  double mark = NowMs();
  std::vector<int> counts, corners;
  NarrowFaces(iCounts, iCorners, nbVertices, counts, corners);
  result.narrowMs = NowMs() - mark;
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
  {
    py::gil_scoped_release release;
    mark = NowMs();
    std::unique_ptr<MoxSobMesh> mesh = MoxSobBuildMeshFromArrays(arrays, &result.error);
    result.buildMs = NowMs() - mark;
    if (mesh) {
      result.built = true;
      MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(mesh.get(), nullptr);
      if (op == nullptr)
        throw std::bad_alloc();
      mark = NowMs();
      std::shared_ptr<RunLimitSnapshot> limitSnapshot;
      BeginRunSummary(*mesh, *op, settings, result.summary, iLimitShift ? &limitSnapshot : nullptr);
      result.beginMs = NowMs() - mark;
      const auto start = std::chrono::steady_clock::now();
      const MoxSobDiag diag = op->Run();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      result.runMs = 1000.0 * seconds;
      mark = NowMs();
      EndRunSummary(*mesh, *op, diag, seconds, result.summary, limitSnapshot.get());
      delete op;
      result.endMs = NowMs() - mark;
      mark = NowMs();
      ReadResult(*mesh, coords, nbVertices, counts, corners, result);
      result.readMs = NowMs() - mark;
      mark = NowMs();
      mesh.reset();
      result.freeMs = NowMs() - mark;
    }
  }
  if (!result.built)
    ThrowArraysError(result.error);

  py::dict out;
  const py::ssize_t nbOut = static_cast<py::ssize_t>(result.coords.size() / 3);
  const py::ssize_t nbFacesOut = static_cast<py::ssize_t>(result.counts.size());
  const py::ssize_t nbCornersOut = static_cast<py::ssize_t>(result.corners.size());
  const py::ssize_t nbCreasesOut = static_cast<py::ssize_t>(result.creaseValues.size());
  out["vertices"] = ToArray(std::move(result.coords), {nbOut, 3});
  out["face_counts"] = ToArray(std::move(result.counts), {nbFacesOut});
  out["face_indices"] = ToArray(std::move(result.corners), {nbCornersOut});
  out["added"] = ToArray(std::move(result.added), {nbFacesOut}).attr("view")(py::dtype::of<bool>());
  out["crease_pairs"] = ToArray(std::move(result.creasePairs), {nbCreasesOut, 2});
  out["crease_values"] = ToArray(std::move(result.creaseValues), {nbCreasesOut});
  out["report_json"] = RunReportJson(result.summary);
  py::dict stages;
  stages["narrow"] = result.narrowMs;
  stages["build"] = result.buildMs;
  stages["begin_summary"] = result.beginMs;
  stages["run"] = result.runMs;
  stages["end_summary"] = result.endMs;
  stages["read"] = result.readMs;
  stages["free"] = result.freeMs;
  out["stages_ms"] = stages;
  out["diagnostic"] = result.summary.diagnostic;
  out["diagnostic_text"] = DiagnosticText(result.summary.diagnostic);
  py::list warnings;
  for (const RunWarning& warning : RunWarnings(result.summary))
    warnings.append(py::make_tuple(warning.growth, warning.text));
  out["warnings"] = warnings;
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
