// mox-extrapolate: reads a control mesh (OBJ), grows it outward beyond every free boundary with
// the extrapolation operator and writes the result, optionally with an SVG picture and a JSON
// report. Without an input it runs on a built-in sample and writes sample-extrapolated.obj and
// sample-extrapolated.svg in the current folder.
// Exit codes: 0 the run's diagnostic is 0; 1 it is not (the result is still written and the
// diagnostic is named); 2 bad usage, bad input or an output that cannot be written (a bad input
// writes nothing). Every output is checked before anything is written: its folder exists, it is
// not the input, no two outputs are the same file. A regular file is written to a temporary file
// beside it and renamed (through a symbolic link, beside the link's target); a device or a pipe
// is written through; "-" is standard output, and then the summary line goes to standard error.
// SIGINT, SIGTERM and SIGHUP during a write remove the temporary file.
#include <cctype>
#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "BuiltInSample.h"
#include "CheckOutputs.h"
#include "MoxLnoOutput.h"
#include "MoxObjReader.h"
#include "MoxObjWriter.h"
#include "MoxSmaMeshExtrapole.h"
#include "MoxSobMesh.h"
#include "MoxSvgPicture.h"
#include "RunSummary.h"
#include "WriteRunReport.h"

namespace {

const char* kProgram = "mox-extrapolate";
const int kExitOk = 0;
const int kExitDiagnostic = 1;
const int kExitUsage = 2;

struct Options
{
  std::string input;
  std::string output;
  std::string svg;
  std::string report;
  double length = 0.0;
  bool noTwistRepair = false;
  bool cornerBridging = false;
  int continuation = 0;  // tangent, limit or curvature
  bool noCollisionGuard = false;
  bool noLimitCreases = false;
  bool quiet = false;
};

int Error(const std::string& iMessage, int iExitCode)
{
  std::cerr << kProgram << ": " << iMessage << "\n";
  return iExitCode;
}

// "dir/name.obj" -> "dir/name-extrapolated.obj"; only the last extension of the file name goes.
std::string DefaultOutputFor(const std::string& iInput)
{
  const size_t slash = iInput.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = iInput.find_last_of('.');
  if (dot == std::string::npos || dot <= nameStart)
    dot = iInput.size();
  return iInput.substr(0, dot) + "-extrapolated.obj";
}

std::string WithExtension(const std::string& iPath, const std::string& iExtension)
{
  const size_t slash = iPath.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = iPath.find_last_of('.');
  if (dot == std::string::npos || dot <= nameStart)
    dot = iPath.size();
  return iPath.substr(0, dot) + iExtension;
}

std::string FileName(const std::string& iPath)
{
  const size_t slash = iPath.find_last_of('/');
  return slash == std::string::npos ? iPath : iPath.substr(slash + 1);
}

std::string Seconds(double iSeconds)
{
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.3f s", iSeconds);
  return buffer;
}

// The threshold below which a length asks for the default, as the help and the messages print it.
std::string DefaultLengthThreshold()
{
  std::ostringstream text;
  text << kMoxSmaDefaultLengthThreshold << " of the mesh's bounding-box diagonal";
  return text.str();
}

// Restores the debug stream's sink when the program leaves.
struct SinkGuard
{
  std::ostream* previous;
  ~SinkGuard() { MoxLnoOutput::SetSink(previous); }
};

int Run(const Options& iOptions)
{
  if (!std::isfinite(iOptions.length))
    return Error("--length must be a finite number", kExitUsage);

  const bool sample = iOptions.input.empty();
  const std::string inputName = sample ? std::string("(built-in sample)") : iOptions.input;
  const std::string outputPath =
    !iOptions.output.empty() ? iOptions.output
                             : (sample ? std::string("sample-extrapolated.obj") : DefaultOutputFor(iOptions.input));
  // The sample's picture goes beside its result, unless the result goes to standard output.
  const std::string svgPath = !iOptions.svg.empty() ? iOptions.svg
                              : (sample && outputPath != "-") ? WithExtension(outputPath, ".svg")
                                                              : std::string();
  std::vector<ProgramOutput> outputs = {{"--output", outputPath}};
  if (!svgPath.empty())
    outputs.push_back({"--svg", svgPath});
  if (!iOptions.report.empty())
    outputs.push_back({"--report", iOptions.report});
  bool toStandardOutput = false;
  const std::string outputProblem = CheckOutputs(iOptions.input, outputs, &toStandardOutput);
  if (!outputProblem.empty())
    return Error(outputProblem, kExitUsage);
  // With a result on standard output the summary line must not mix into it.
  std::ostream& summaryStream = toStandardOutput ? std::cerr : std::cout;

  MoxObjError readError;
  std::unique_ptr<MoxSobMesh> mesh = sample ? MoxReadObjText(BuiltInSampleObj(), "built-in sample", &readError)
                                            : MoxReadObjFile(iOptions.input, &readError);
  if (!mesh)
    return Error(readError.ToString(), kExitUsage);

  RunSummary summary;
  summary.input = inputName;
  summary.output = outputPath;

  MoxListPtrMoxSobFace* faces = nullptr;
  mesh->GetFaces(faces);
  // The input faces colour the picture only: a copy of a long face list costs 8 bytes a face.
  MoxListPtrMoxSobFace inputFaces;
  if (!svgPath.empty())
    inputFaces = *faces;

  SinkGuard sink{MoxLnoOutput::SetSink(iOptions.quiet ? nullptr : &std::cerr)};
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(mesh.get(), nullptr);
  if (op == nullptr)
    return Error("the extrapolation operator could not be created (" +
                   DiagnosticText(MoxSobDiagOperatorNotCreated) + "); nothing written",
                 kExitDiagnostic);
  RunSettings settings;
  settings.length = iOptions.length;
  settings.twistRepair = !iOptions.noTwistRepair;
  settings.cornerBridging = iOptions.cornerBridging;
  settings.collisionGuard = !iOptions.noCollisionGuard;
  settings.limitCreases = !iOptions.noLimitCreases;
  settings.continuation = iOptions.continuation;
  std::shared_ptr<RunLimitSnapshot> limitSnapshot;
  BeginRunSummary(*mesh, *op, settings, summary, iOptions.report.empty() ? nullptr : &limitSnapshot);
  // Of the input, for the note on a length too small to be used; read only when it is needed.
  const double defaultLengthBound = summary.defaultLength ? MoxSmaDefaultLengthBound(*mesh) : 0.0;
  const auto start = std::chrono::steady_clock::now();
  const MoxSobDiag diag = op->Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EndRunSummary(*mesh, *op, diag, seconds, summary, limitSnapshot.get());
  delete op;
  std::cerr.flush();

  std::string writeError;
  if (!MoxWriteObjFile(*mesh, outputPath, &writeError))
    return Error(writeError, kExitUsage);
  if (!svgPath.empty()) {
    MoxSvgCaption caption;
    caption.title = sample ? std::string("built-in sample") : FileName(iOptions.input);
    caption.subtitle = "faces " + std::to_string(summary.facesBefore) + " -> " + std::to_string(summary.facesAfter) +
                       ", boundary loops " + std::to_string(summary.loopsBefore) + " -> " +
                       std::to_string(summary.loopsAfter) + ", length " + std::to_string(summary.lengthUsed) +
                       (diag == 0 ? std::string() : ", run ended with " + DiagnosticText(diag));
    if (!MoxWriteSvgPicture(*mesh, InputFaces(inputFaces, *faces, mesh.get()), caption, svgPath, &writeError))
      return Error(writeError, kExitUsage);
  }
  if (!iOptions.report.empty() && !WriteRunReport(summary, iOptions.report, &writeError))
    return Error(writeError, kExitUsage);

  std::ostringstream line;
  line.precision(6);
  line << (sample ? std::string("built-in sample") : iOptions.input) << ": faces " << summary.facesBefore << " -> "
       << summary.facesAfter << ", boundary loops " << summary.loopsBefore << " -> " << summary.loopsAfter
       << ", length " << summary.lengthUsed << (summary.defaultLength ? " (default)" : "") << ", growth steps "
       << summary.growthStepsCompleted << " of 6, loops " << summary.loopOutcomes.full << " full, "
       << summary.loopOutcomes.shortened << " shortened, " << summary.loopOutcomes.stopped << " stopped, "
       << summary.loopOutcomes.filled << " filled, " << Seconds(summary.seconds) << "; wrote "
       << (outputPath == "-" ? std::string("standard output") : outputPath);
  if (!svgPath.empty())
    line << " and " << (svgPath == "-" ? std::string("standard output") : svgPath);
  summaryStream << line.str() << std::endl;

  if (summary.defaultLength && iOptions.length != 0.0)
    std::cerr << kProgram << ": note: --length " << iOptions.length << " is below " << DefaultLengthThreshold()
              << " (" << defaultLengthBound << ") and asks for the default length; the run used "
              << summary.lengthUsed << "\n";
  // One line per warning: a loop short of its full length or a growth that ended early, nothing
  // added, first-ring points not kept.
  for (const RunWarning& warning : RunWarnings(summary))
    std::cerr << kProgram << ": warning: " << warning.text << "\n";
  if (diag != 0)
    return Error("the run ended with " + DiagnosticText(diag) + "; the result was written to " + outputPath,
                 kExitDiagnostic);
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
  CLI::App app{"Grows a subdivision control mesh outward beyond every free boundary by the extrapolation "
               "length, in five rings of faces, fills the holes left inside and repairs twisted faces; the "
               "input's own faces and vertices are kept as they are. Without IN.obj it runs on a built-in "
               "sample and writes sample-extrapolated.obj and sample-extrapolated.svg in the current folder.",
               kProgram};
  app.footer("Exit codes: 0 the run succeeded; 1 the run ended with a diagnostic (the result is still "
             "written and the message names the diagnostic); 2 bad usage, a bad input (the message gives "
             "the file and line; nothing is written) or an output that cannot be written.");
  Options options;
  // A path option's value that starts with '-' is an option name given in its place ("-o --quiet").
  const CLI::Validator notAnOptionName(RefuseOptionNameAsValue, "");
  app.add_option("IN.obj", options.input, "the control mesh to extrapolate (OBJ)")->type_name("");
  app.add_option("-o,--output", options.output,
                 "the result (OBJ). Default: NAME-extrapolated.obj beside IN.obj (IN.obj's name without its "
                 "last extension); - writes it to standard output and the summary line to standard error")
    ->type_name("OUT.obj")
    ->check(notAnOptionName);
  app.add_option("--length", options.length,
                 "the extrapolation length: five rings of L / 5 each. Without it, or with a length below " +
                   DefaultLengthThreshold() + " in absolute value, a length is computed from the mesh; a "
                   "negative length acts by its absolute value")
    ->type_name("L");
  app.add_flag("--no-twist-repair", options.noTwistRepair, "skips the repair of twisted faces that ends a run");
  app.add_flag("--corner-bridging", options.cornerBridging,
               "bridges concave corners of flat boundary loops before each ring grows");
  const std::map<std::string, int> continuations{{"tangent", 0}, {"limit", 1}, {"curvature", 2}};
  app.add_option("--continuation", options.continuation,
                 "how the rings continue the surface: tangent (default), limit (keeps the input's limit "
                 "surface) or curvature (limit, then following the surface's curvature)")
    ->transform(CLI::Validator(
        [&continuations](std::string& ioValue) -> std::string {
          std::string lower = ioValue;
          for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          const auto found = continuations.find(lower);
          if (found == continuations.end()) return "'" + ioValue + "' is not one of tangent, limit, curvature";
          ioValue = std::to_string(found->second);
          return std::string();
        },
        ""))
    ->type_name("MODE");
  app.add_flag("--no-collision-guard", options.noCollisionGuard,
               "lets the rings grow through other faces instead of stopping short of them");
  app.add_flag("--no-limit-creases", options.noLimitCreases,
               "limit and curvature: adds no crease on the old boundary where the first ring cannot keep "
               "the input's limit surface (it may then move there; the extension has no tangent break)");
  app.add_option("--svg", options.svg,
                 "draws the result: input faces and added faces in two colours, free boundaries in red "
                 "(only the built-in sample draws one without being asked)")
    ->type_name("PICTURE.svg")
    ->check(notAnOptionName);
  app.add_option("--report", options.report, "writes the run's figures (JSON)")
    ->type_name("REPORT.json")
    ->check(notAnOptionName);
  app.add_flag("-q,--quiet", options.quiet, "silences the operator's debug stream (otherwise on standard error)");
  app.set_version_flag("--version", std::string(kProgram) + " " + MOX_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Error(std::string(e.what()) + " (see --help)", kExitUsage);
  }
  InstallWriteSafety();
  return Run(options);
}
