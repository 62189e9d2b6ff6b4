// End-to-end tests of mox-extrapolate: the program as a user runs it, on the built-in sample, the
// examples, bad input, a closed mesh and every mesh of the shared test data.
#include <gtest/gtest.h>

#include <dirent.h>
#include <nlohmann/json.hpp>
#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "ObjBadInputs.h"
#include "MeshFixtures.h"
#include "MoxObjReader.h"
#include "MoxSmaMeshExtrapole.h"
#include "MoxSobMesh.h"
#include "ProgramRunner.h"
#include "ResultChecks.h"

namespace {

// Reads a mesh back from disk. A failed parse is recorded as a test failure with the reader's own
// message, but EXPECT does not stop the test and the null pointer is returned, so callers assert
// on the result before they use it.
std::unique_ptr<MoxSobMesh> Read(const std::string& iPath)
{
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> mesh = MoxReadObjFile(iPath, &error);
  EXPECT_TRUE(mesh) << error.ToString();
  return mesh;
}

// Tests run the program inside a scratch folder, so example paths start from the source folder
// macro instead of the current folder.
std::string Example(const std::string& iName)
{
  return std::string(MOX_SOURCE_DIR) + "/examples/" + iName + ".obj";
}

// Counts newline characters, so a last line without one is not counted: "a\nb\n" gives 2 and
// "a\nb" gives 1.
int CountLines(const std::string& iText)
{
  return static_cast<int>(std::count(iText.begin(), iText.end(), '\n'));
}

// Checks what every successful run must give: a sound mesh that keeps the input, has no added
// face intersecting another face (judged exactly; the output lists the input's faces first) and
// covers its free boundary (all of it unless the collision guard found no room for some rails or
// cut ring faces back where they met another face: iNoRoom).
void ExpectGrownResult(const std::string& iInput, const std::string& iOutput, const std::string& iLabel,
                       bool iNoRoom = false)
{
  // Both meshes come from files, so the checks judge what was really written, including any loss
  // in the number formatting, and not a mesh held in memory.
  std::unique_ptr<MoxSobMesh> input = Read(iInput);
  std::unique_ptr<MoxSobMesh> output = Read(iOutput);
  // A failed ASSERT in a helper returns from the helper only. The calling test goes on, which lets
  // a loop over several meshes report each of them under its own label.
  ASSERT_TRUE(input && output) << iLabel;
  EXPECT_EQ(ManifoldEdgeFault(*output), "") << iLabel;
  EXPECT_EQ(InputKeptFault(*input, *output), "") << iLabel;
  // Only the face set is filled here; the boundary edges and the face count keep their defaults.
  // The set must hold pointers of the output mesh, because the pairs are formed from that mesh's
  // faces and a face of the input mesh would never match one.
  InputRecord inputFaces;
  const std::vector<MoxSobFace*> faces = LiveFaces(*output);
  // The first N live faces of the output stand for the N input faces: for the flat grid, faces 0
  // to 23 are input and the rest are added. This rests on the output order, so a change in how the
  // program orders its faces would mislabel them. The first bound keeps the loop inside the list
  // when the output has fewer faces than the input.
  for (size_t i = 0; i < faces.size() && i < static_cast<size_t>(input->GetNbFaces()); ++i)
    inputFaces.faces.insert(faces[i]);
  std::string first;
  EXPECT_EQ(CountIntersectingPairs(*output, inputFaces, &first), 0) << iLabel << ": " << first;
  // A closed mesh has no free boundary to grow from, so neither new faces nor a covered boundary
  // is asked of it.
  if (!input->IsClosed()) {
    EXPECT_GT(output->GetNbFaces(), input->GetNbFaces()) << iLabel;
    if (!iNoRoom) {
      EXPECT_EQ(InputBoundaryEdgesStillFree(*input, *output), 0) << iLabel << ": input boundary left open";
    }
  }
}

}  // namespace

// With no arguments at all the program takes its built-in sample and picks both output names
// itself, relative to the folder it runs in.
TEST(ProgramSample, WritesTheExtrapolatedSampleAndItsPictureInTheCurrentFolder)
{
  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const ProgramResult run = RunProgram({}, folder.path);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The whole folder listing is compared, so a leftover temporary file fails the test just as a
  // missing result does.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"sample-extrapolated.obj", "sample-extrapolated.svg"}));
  // One summary line on standard output; the debug stream on standard error.
  EXPECT_EQ(CountLines(run.out), 1) << run.out;
  EXPECT_NE(run.out.find("faces 70 -> "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("growth steps 6 of 6"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("Extrapole BaseMesh"), std::string::npos) << run.err;
  std::unique_ptr<MoxSobMesh> result = Read(folder.Path("sample-extrapolated.obj"));
  ASSERT_TRUE(result);
  EXPECT_GT(result->GetNbFaces(), 70);
  EXPECT_EQ(ManifoldEdgeFault(*result), "");

  // The quiet run goes to its own file and drops only the debug stream: standard error must be
  // empty while the summary line stays on standard output.
  const ProgramResult quiet = RunProgram({"--quiet", "-o", "q.obj"}, folder.path);
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(CountLines(quiet.out), 1);
}

TEST(ProgramSample, HelpAndVersion)
{
  ScratchFolder folder;
  const ProgramResult help = RunProgram({"--help"}, folder.path);
  EXPECT_EQ(help.exitCode, 0);
  // Each option has to appear somewhere in the help text; its wording and position are left free.
  for (const char* option : {"--output", "--length", "--no-twist-repair", "--corner-bridging", "--continuation",
                             "--svg", "--report", "--quiet", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  const ProgramResult version = RunProgram({"--version"}, folder.path);
  EXPECT_EQ(version.exitCode, 0);
  // A reverse search limited to position 0 can match only at the very start, so this is a prefix
  // test: 0 means the text begins with the program's name.
  EXPECT_EQ(version.out.rfind("mox-extrapolate ", 0), 0u) << version.out;
  // Neither option may fall through to the built-in sample, which would leave files in this
  // folder.
  EXPECT_TRUE(folder.Entries().empty());
}

// A length below the threshold (a share of the mesh's size) asks for the default: the run says
// so, and the help and the README give the threshold the run uses; a small length is kept.
TEST(ProgramSample, ALengthBelowTheThresholdAsksForTheDefaultAndSaysSo)
{
  // The expected text is made from the library's constant, so changing the constant makes this
  // test fail until the help and the README give the new value. The stream's default format has to
  // match the one used in those texts.
  std::ostringstream threshold;
  threshold << kMoxSmaDefaultLengthThreshold;
  ScratchFolder folder;
  const ProgramResult run = RunProgram({"--quiet", Example("flat-grid"), "-o", "out.obj", "--length", "1e-12"},
                                       folder.path);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The summary on standard output marks the default length, while the note explaining why goes to
  // standard error, where it appears despite --quiet.
  EXPECT_NE(run.out.find("(default)"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("note: --length 1e-12 is below " + threshold.str() + " of the mesh's bounding-box diagonal ("),
            std::string::npos)
    << run.err;
  EXPECT_NE(run.err.find(") and asks for the default length"), std::string::npos) << run.err;
  // A small length that is not zero for the mesh is used as asked.
  const ProgramResult small = RunProgram({"--quiet", Example("flat-grid"), "-o", "small.obj", "--length", "0.0005"},
                                         folder.path);
  ASSERT_EQ(small.exitCode, 0) << small.err;
  EXPECT_EQ(small.out.find("(default)"), std::string::npos) << small.out;
  // The comma after the number closes it, so a longer value such as 0.00051 would not match.
  EXPECT_NE(small.out.find("length 0.0005,"), std::string::npos) << small.out;
  EXPECT_EQ(small.err, "");
  // Here --length is left out altogether. The default is then what the user asked for, so no note
  // may appear and standard error stays empty.
  const ProgramResult zero = RunProgram({"--quiet", Example("flat-grid"), "-o", "zero.obj"}, folder.path);
  ASSERT_EQ(zero.exitCode, 0) << zero.err;
  EXPECT_EQ(zero.err, "");

  const ProgramResult help = RunProgram({"--help"}, folder.path);
  EXPECT_NE(help.out.find("below " + threshold.str()), std::string::npos) << help.out;
  EXPECT_NE(ReadWhole(std::string(MOX_SOURCE_DIR) + "/README.md").find("below " + threshold.str()), std::string::npos);
}

// The README's library example is the installed-package test's consumer, quoted whole, with the
// consumer's find_package and link lines.
TEST(ProgramReadme, LibraryExampleIsTheInstalledPackageConsumer)
{
  const std::string readme = ReadWhole(std::string(MOX_SOURCE_DIR) + "/README.md");
  const std::string consumer = ReadWhole(std::string(MOX_SOURCE_DIR) + "/tests/install/consumer/main.cpp");
  // An empty text would turn the search below into one for an empty code block, so this is settled
  // first.
  ASSERT_FALSE(consumer.empty());
  // The closing fence follows the file's text directly, so the consumer must end with a newline
  // and the README must repeat it character for character, spacing included.
  EXPECT_NE(readme.find("```cpp\n" + consumer + "```"), std::string::npos);
  const std::string project = ReadWhole(std::string(MOX_SOURCE_DIR) + "/tests/install/consumer/CMakeLists.txt");
  // The newline is part of each searched line, so extra text after the closing bracket counts as a
  // difference. Both the consumer's project and the README must have the line.
  for (const char* line : {"find_package(MoxMeshExtrapolation REQUIRED)\n",
                           "target_link_libraries(consumer PRIVATE Mox::MeshExtrapolation Mox::Platform)\n"}) {
    EXPECT_NE(project.find(line), std::string::npos) << line;
    EXPECT_NE(readme.find(line), std::string::npos) << line;
  }
}

TEST(ProgramExamples, EachExampleGrowsAndKeepsItsInput)
{
  // Each example gets a fresh folder, so a result left by one run cannot pass for that of the
  // next.
  for (const char* name : {"flat-grid", "curved-patch", "l-plate", "tube-end"}) {
    ScratchFolder folder;
    const ProgramResult run = RunProgram({"--quiet", Example(name), "-o", "out.obj"}, folder.path);
    ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;
    // The no-room allowance is not given here: every free edge of these examples' boundaries has
    // to be covered.
    ExpectGrownResult(Example(name), folder.Path("out.obj"), name);
  }
}

// Without -o the result goes beside the input as NAME-extrapolated.obj.
TEST(ProgramExamples, DefaultOutputGoesBesideTheInput)
{
  ScratchFolder folder;
  // The name has two dots to show that just the last extension is removed: plate.v2.obj gives
  // plate.v2-extrapolated.obj, not plate-extrapolated.obj.
  folder.Write("plate.v2.obj", ReadWhole(Example("flat-grid")));
  // The program runs in a second folder, which tells "beside the input" apart from "in the current
  // folder"; that folder must stay empty.
  ScratchFolder elsewhere;
  const ProgramResult run = RunProgram({"--quiet", folder.Path("plate.v2.obj")}, elsewhere.path);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"plate.v2-extrapolated.obj", "plate.v2.obj"}));
  EXPECT_TRUE(elsewhere.Entries().empty());
}

TEST(ProgramErrors, BadInputExitsWithTwoAndWritesNothing)
{
  for (const ObjBadInput& bad : ObjBadInputs()) {
    ScratchFolder folder;
    const std::string file = std::string(bad.name) + ".obj";
    folder.Write(file, bad.text);
    // All three outputs are requested, so the listing at the end of the loop proves that a
    // rejected input leaves no result, no picture and no report.
    const ProgramResult run =
      RunProgram({file, "-o", "out.obj", "--svg", "out.svg", "--report", "out.json"}, folder.path);
    EXPECT_EQ(run.exitCode, 2) << bad.name;
    EXPECT_EQ(CountLines(run.err), 1) << bad.name << ": " << run.err;
    const std::string where = bad.line > 0 ? file + ":" + std::to_string(bad.line) + ": " : file + ": ";
    EXPECT_NE(run.err.find(where), std::string::npos) << bad.name << ": " << run.err;
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << bad.name << ": " << run.err;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{file}) << bad.name;
  }
}

TEST(ProgramErrors, BadUsageExitsWithTwo)
{
  ScratchFolder folder;
  folder.Write("grid.obj", ReadWhole(Example("flat-grid")));
  // The grid itself is valid, so each case that uses it fails for its arguments alone. The words
  // nan and inf are accepted by the standard C number parsing, so they need a refusal of their
  // own, unlike abc.
  const std::vector<std::vector<std::string>> cases = {
    {"--bogus"},
    {"grid.obj", "--length", "abc"},
    {"grid.obj", "--length", "nan"},
    {"grid.obj", "--length", "inf"},
    {"grid.obj", "-o"},
    {"missing.obj"},
    {"grid.obj", "other.obj"},
  };
  for (const auto& arguments : cases) {
    const ProgramResult run = RunProgram(arguments, folder.path);
    EXPECT_EQ(run.exitCode, 2) << arguments.back() << ": " << run.err;
    EXPECT_NE(run.err.find("mox-extrapolate: "), std::string::npos) << run.err;
    // No output name is given in these cases, so a run that went ahead would add
    // grid-extrapolated.obj to the listing.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"grid.obj"}) << arguments.back();
  }
  // The missing file is run once more to check the full wording, with the system's reason after
  // the file name.
  const ProgramResult missing = RunProgram({"missing.obj"}, folder.path);
  EXPECT_NE(missing.err.find("missing.obj: cannot open file: No such file or directory"), std::string::npos)
    << missing.err;
}

// An output that exists survives a failing run unchanged, and is replaced whole by a good one.
TEST(ProgramErrors, ExistingOutputSurvivesAFailingRun)
{
  ScratchFolder folder;
  // The third vertex has a nan coordinate, so the run fails while reading, before there is any
  // result to write.
  folder.Write("bad.obj", "v 0 0 0\nv 1 0 0\nv nan 1 0\nf 1 2 3\n");
  folder.Write("grid.obj", ReadWhole(Example("flat-grid")));
  folder.Write("out.obj", "precious\n");
  folder.Write("out.svg", "precious picture\n");
  const ProgramResult bad = RunProgram({"bad.obj", "-o", "out.obj", "--svg", "out.svg"}, folder.path);
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(ReadWhole(folder.Path("out.obj")), "precious\n");
  EXPECT_EQ(ReadWhole(folder.Path("out.svg")), "precious picture\n");

  // An output folder that does not exist: exit 2, the message names the path, nothing left over.
  const ProgramResult nowhere = RunProgram({"--quiet", "grid.obj", "-o", "none/out.obj"}, folder.path);
  EXPECT_EQ(nowhere.exitCode, 2);
  EXPECT_NE(nowhere.err.find("none/out.obj"), std::string::npos) << nowhere.err;
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"bad.obj", "grid.obj", "out.obj", "out.svg"}));

  // The same output path is used again after the failures, this time with a good input, so the old
  // text must give way to a mesh that can be read.
  const ProgramResult good = RunProgram({"--quiet", "grid.obj", "-o", "out.obj"}, folder.path);
  EXPECT_EQ(good.exitCode, 0) << good.err;
  std::unique_ptr<MoxSobMesh> result = Read(folder.Path("out.obj"));
  ASSERT_TRUE(result);
  // The flat grid has 24 faces, so more than 24 shows that the file holds a grown mesh and not a
  // copy of the input.
  EXPECT_GT(result->GetNbFaces(), 24);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"bad.obj", "grid.obj", "out.obj", "out.svg"}));
}

TEST(ProgramClosedMesh, ClosedMeshIsWrittenUnchanged)
{
  ScratchFolder folder;
  // The cube is built in memory and then written out as OBJ text by hand, since the program takes
  // its input from a file.
  std::unique_ptr<TestMesh> cube = MakeCube();
  std::string cubeText = "# cube\n";
  {
    MoxListPtrMoxSobVertex* vertices = nullptr;
    cube->mesh.GetVertices(vertices);
    for (MoxSobVertex* v : *vertices)
      cubeText += "v " + std::to_string(v->GetCoords()[0]) + " " + std::to_string(v->GetCoords()[1]) + " " +
                  std::to_string(v->GetCoords()[2]) + "\n";
    MoxListPtrMoxSobFace* faces = nullptr;
    cube->mesh.GetFaces(faces);
    for (MoxSobFace* f : *faces) {
      cubeText += "f";
      // GetVertex counts from 1, while vertex ids count from 0 and OBJ indices from 1, so id 0 is
      // written as 1. The text is right only while the ids follow the order in which the vertices
      // were listed above.
      for (int i = 1; i <= f->GetNbVertices(); ++i)
        cubeText += " " + std::to_string(f->GetVertex(i)->GetId() + 1);
      cubeText += "\n";
    }
  }
  folder.Write("cube.obj", cubeText);
  const ProgramResult run = RunProgram({"--quiet", "cube.obj", "-o", "out.obj", "--report", "r.json"}, folder.path);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::unique_ptr<MoxSobMesh> input = Read(folder.Path("cube.obj"));
  std::unique_ptr<MoxSobMesh> output = Read(folder.Path("out.obj"));
  ASSERT_TRUE(input && output);
  // A cube has 6 faces and 8 corners; equal counts together with the kept-input check mean that
  // nothing was added.
  EXPECT_EQ(output->GetNbFaces(), 6);
  EXPECT_EQ(output->GetNbVertices(), 8);
  EXPECT_EQ(InputKeptFault(*input, *output), "");
  const nlohmann::json report = nlohmann::json::parse(ReadWhole(folder.Path("r.json")));
  EXPECT_EQ(report["boundary_loops"]["before"], 0);
  EXPECT_EQ(report["boundary_loops"]["after"], 0);
}

TEST(ProgramReport, ReportCarriesTheRunsFigures)
{
  ScratchFolder folder;
  const ProgramResult run = RunProgram(
    {"--quiet", Example("flat-grid"), "-o", "out.obj", "--length", "-1.5", "--report", "r.json"}, folder.path);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(ReadWhole(folder.Path("r.json")));
  std::unique_ptr<MoxSobMesh> output = Read(folder.Path("out.obj"));
  ASSERT_TRUE(output);
  EXPECT_EQ(report["diagnostic"], 0);
  EXPECT_EQ(report["diagnostic_name"], "MoxSobDiagOk");
  // The grid has 4 x 6 quads, which gives 24 faces and 5 x 7 = 35 vertices, with a single loop
  // around its rim.
  EXPECT_EQ(report["vertices"]["before"], 35);
  EXPECT_EQ(report["faces"]["before"], 24);
  EXPECT_EQ(report["boundary_loops"]["before"], 1);
  // The figures after the run are compared with the mesh read back from the output file instead of
  // fixed numbers, so the report must agree with the file whatever the growth produces.
  EXPECT_EQ(report["vertices"]["after"], output->GetNbVertices());
  EXPECT_EQ(report["faces"]["after"], output->GetNbFaces());
  EXPECT_EQ(report["boundary_loops"]["after"], CountBoundaryLoops(*output));
  EXPECT_DOUBLE_EQ(report["length"].get<double>(), 1.5);  // a negative length acts by its absolute value
  EXPECT_EQ(report["default_length"], false);
  EXPECT_EQ(report["regular_grid_mode"], true);  // every vertex of the grid has valence 4 or less
  EXPECT_EQ(report["growth_steps_completed"], 6);
  EXPECT_TRUE(report["seconds"].is_number());
  EXPECT_GE(report["seconds"].get<double>(), 0.0);
  // The README's --report entry names every field.
  const std::string readme = ReadWhole(std::string(MOX_SOURCE_DIR) + "/README.md");
  // The text is cut to start at the table row of this option. If the README has no such row, the
  // search gives npos and substr throws, which also fails the test.
  const std::string reportEntry = readme.substr(readme.find("| `--report REPORT.json` |"));
  // The names come from the report itself, so a newly added field fails here until it is
  // documented. The search stops at the end of the row, so a mention elsewhere in the README does
  // not count.
  for (const auto& field : report.items())
    EXPECT_NE(reportEntry.substr(0, reportEntry.find('\n')).find("`" + field.key() + "`"), std::string::npos)
      << field.key() << " is missing from the README's --report entry";

  // Without --length the run computes its length and says so; the pole of the dome (valence 8)
  // keeps it out of the regular-grid mode.
  const ProgramResult dome =
    RunProgram({"--quiet", Example("curved-patch"), "-o", "dome.obj", "--report", "d.json"}, folder.path);
  ASSERT_EQ(dome.exitCode, 0) << dome.err;
  const nlohmann::json domeReport = nlohmann::json::parse(ReadWhole(folder.Path("d.json")));
  EXPECT_EQ(domeReport["default_length"], true);
  EXPECT_GT(domeReport["length"].get<double>(), 0.0);
  EXPECT_EQ(domeReport["regular_grid_mode"], false);
}

#ifdef MOX_PROGRAM_MEASURES_LIMIT_SHIFT
// A program installed without its limit-shift plugin (a broken install: the program and the two
// libraries alone) still writes its result and its report, which leaves the shift out, and says
// why on standard error.
TEST(ProgramReport, LimitShiftWithoutItsPluginIsLeftOutAndSaid)
{
  ScratchFolder folder;
  // The program is expected in a bin folder with lib beside it: for build/bin/mox-extrapolate the
  // libraries are taken from build/lib. The copy repeats that layout in the scratch folder but
  // brings only the two named libraries.
  const std::filesystem::path built(MOX_EXTRAPOLATE_PROGRAM);
  const std::filesystem::path libraries = built.parent_path().parent_path() / "lib";
  const std::filesystem::path bin = std::filesystem::path(folder.path) / "bin";
  const std::filesystem::path lib = std::filesystem::path(folder.path) / "lib";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(lib);
  std::filesystem::copy_file(built, bin / "mox-extrapolate");
  for (const char* library : {"libMoxPlatform.so", "libMoxSmaMeshExtrapolation.so"})
    std::filesystem::copy_file(libraries / library, lib / library);
  // The last argument selects the copied program in place of the built one.
  const ProgramResult run = RunProgram({"--quiet", Example("flat-grid"), "-o", "out.obj", "--report", "r.json"},
                                       folder.path, (bin / "mox-extrapolate").string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A line starting with "f " is a face, so the output holds a mesh and not just a header or
  // vertices.
  EXPECT_NE(ReadWhole(folder.Path("out.obj")).find("\nf "), std::string::npos);
  const nlohmann::json report = nlohmann::json::parse(ReadWhole(folder.Path("r.json")));
  EXPECT_FALSE(report.contains("limit_surface_shift"));
  EXPECT_NE(run.err.find("the report has no limit-surface shift: "), std::string::npos) << run.err;
}
#endif

// The continuation is chosen by name; the report names it, counts the first-ring points not kept
// and, when the program has OpenSubdiv, gives the limit-surface shift over the input.
TEST(ProgramReport, ContinuationAndLimitShift)
{
  ScratchFolder folder;
  for (const char* mode : {"tangent", "limit", "curvature"}) {
    const ProgramResult run = RunProgram(
      {"--quiet", Example("flat-grid"), "-o", "out.obj", "--continuation", mode, "--report", "r.json"}, folder.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(ReadWhole(folder.Path("r.json")));
    EXPECT_EQ(report["continuation"], mode);
    // On a flat grid every first-ring point can be kept, whichever continuation is chosen.
    EXPECT_EQ(report["limit_points_moved"], 0);
#ifdef MOX_PROGRAM_MEASURES_LIMIT_SHIFT
    EXPECT_TRUE(report.contains("limit_surface_shift")) << run.err;
    EXPECT_EQ(run.err.find("no limit-surface shift"), std::string::npos) << run.err;
#endif
    // Without the measuring support the field may be absent, so its value is judged only when it
    // is there.
    if (report.contains("limit_surface_shift")) {
      // The tangent continuation does shift the limit surface on this grid, by more than 1e-3. The
      // other two must hold it still, and 1e-7 leaves room for rounding only.
      if (std::string(mode) == "tangent")
        EXPECT_GT(report["limit_surface_shift"].get<double>(), 1e-3);
      else
        EXPECT_LE(report["limit_surface_shift"].get<double>(), 1e-7);
    }
  }
  // The L plate's concave corner has no exact first ring: the old boundary is creased there, and
  // with --no-limit-creases it is not, its points are reported and the surface moves.
  for (bool creases : {true, false}) {
    std::vector<std::string> args = {"--quiet", Example("l-plate"), "-o", "l.obj", "--continuation", "limit",
                                     "--report", "l.json"};
    if (!creases)
      args.push_back("--no-limit-creases");
    const ProgramResult run = RunProgram(args, folder.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(ReadWhole(folder.Path("l.json")));
    EXPECT_EQ(report["limit_creases"], creases);
    // Comparing two truth values checks both directions with one line: with creases the count must
    // be above 0, and without them it must not be. The checks below work the same way, some with
    // the sense reversed.
    EXPECT_EQ(report["limit_crease_edges"].get<int>() > 0, creases);
    EXPECT_EQ(report["limit_points_moved"].get<int>() > 0, !creases);
    // Creases are written to the OBJ file as tag lines beginning "t crease", so the file must
    // agree with the report.
    EXPECT_EQ(ReadWhole(folder.Path("l.obj")).find("t crease") != std::string::npos, creases);
    EXPECT_EQ(run.err.find("limit surface") != std::string::npos, !creases) << run.err;
    if (report.contains("limit_surface_shift")) {
      EXPECT_EQ(report["limit_surface_shift"].get<double>() <= 1e-7, creases);
    }
  }
  const ProgramResult bad = RunProgram({"--quiet", Example("flat-grid"), "--continuation", "smooth"}, folder.path);
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--continuation"), std::string::npos) << bad.err;
}

TEST(ProgramPicture, SvgIsWellFormedAndDrawsEveryFace)
{
  ScratchFolder folder;
  // The name holds &, < and >, which have to be escaped in XML; left as they are, they would make
  // the picture unreadable for the parser.
  folder.Write("a&b <plate>.obj", ReadWhole(Example("l-plate")));
  const ProgramResult run =
    RunProgram({"--quiet", "a&b <plate>.obj", "-o", "out.obj", "--svg", "out.svg"}, folder.path);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.LoadFile(folder.Path("out.svg").c_str()), tinyxml2::XML_SUCCESS) << document.ErrorStr();
  const tinyxml2::XMLElement* root = document.RootElement();
  ASSERT_TRUE(root);
  EXPECT_STREQ(root->Name(), "svg");
  int polygons = 0, inputPolygons = 0;
  bool boundary = false;
  std::string texts;
  // The tree is walked with an explicit stack, which visits siblings in reverse order. The counts
  // do not depend on that, and the collected texts are only searched, not compared in sequence.
  std::vector<const tinyxml2::XMLElement*> stack = {root};
  while (!stack.empty()) {
    const tinyxml2::XMLElement* element = stack.back();
    stack.pop_back();
    if (std::strcmp(element->Name(), "polygon") == 0) {
      ++polygons;
      // Attribute with a second argument returns the value only when it equals that argument and
      // null otherwise, so only polygons of class "i" are counted as input.
      inputPolygons += element->Attribute("class", "i") ? 1 : 0;
    }
    if (std::strcmp(element->Name(), "path") == 0 && element->Attribute("d"))
      boundary = true;
    // GetText returns null for an element without leading text, and building a string from null is
    // undefined, so it is tested first.
    if (std::strcmp(element->Name(), "text") == 0 && element->GetText())
      texts += std::string(element->GetText()) + "\n";
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
      stack.push_back(child);
  }
  std::unique_ptr<MoxSobMesh> output = Read(folder.Path("out.obj"));
  ASSERT_TRUE(output);
  // One polygon is expected for each face of the written mesh, so the picture and the OBJ file
  // must show the same result; 12 of the polygons are the L plate's own faces.
  EXPECT_EQ(polygons, output->GetNbFaces());
  EXPECT_EQ(inputPolygons, 12);
  EXPECT_TRUE(boundary);
  EXPECT_NE(texts.find("a&b <plate>.obj"), std::string::npos) << texts;  // the title, escaped in the file
  EXPECT_NE(texts.find("input faces (12)"), std::string::npos) << texts;
  EXPECT_NE(texts.find("added faces"), std::string::npos) << texts;
  EXPECT_NE(texts.find("free boundary"), std::string::npos) << texts;
}

// Every mesh of the shared test data gets a clear result: a grown, sound mesh that keeps its input
// (exit 0, or 1 with the diagnostic named), or exit 2 with the file and line of the fault.
TEST(ProgramTestData, EveryMeshGetsAClearResult)
{
  // One known file is used to find the folder: everything before the last slash is then searched
  // for meshes. An empty path means the data is not there, and the test is skipped rather than
  // failed.
  const std::string probe = TestDataPath("opensubdiv/catmark_cube.obj");
  if (probe.empty())
    GTEST_SKIP() << "test data folder missing";
  const std::string dataFolder = probe.substr(0, probe.find_last_of('/'));
  std::vector<std::string> names;
  // If the folder cannot be opened, the list stays empty and the assertion after the sort reports
  // it.
  if (DIR* dir = opendir(dataFolder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // The size test comes first so that the offset cannot go below zero, and it also leaves out
      // a file named just ".obj".
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".obj") == 0)
        names.push_back(name);
    }
    closedir(dir);
  }
  // The order in which readdir returns entries is unspecified; sorting makes the runs and their
  // messages come in the same order everywhere.
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    ScratchFolder folder;
    const std::string input = dataFolder + "/" + name;
    const ProgramResult run = RunProgram({"--quiet", input, "-o", "out.obj", "--report", "r.json"}, folder.path);
    // A refused mesh must be named in the message and leave no files, so there is nothing further
    // to check and the loop moves on.
    if (run.exitCode == 2) {
      EXPECT_NE(run.err.find(input + ":"), std::string::npos) << name << ": " << run.err;
      EXPECT_TRUE(folder.Entries().empty()) << name;
      continue;
    }
    // Exit 1 still delivers a mesh and a report, so the checks below apply to it exactly as to
    // exit 0.
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << name << ": exit " << run.exitCode << "\n" << run.err;
    if (run.exitCode == 1) {
      EXPECT_NE(run.err.find("MoxSobDiag"), std::string::npos) << name << ": " << run.err;
    }
    const nlohmann::json report = nlohmann::json::parse(ReadWhole(folder.Path("r.json")));
    // This reference points into the report, which has to outlive it. Reading a const JSON object
    // with [] requires the key to exist, so the report must always carry the two counts used next.
    const nlohmann::json& loops = report["loop_outcomes"];
    // If either count is above 0, for example one rail without room, some input boundary may stay
    // open; the mesh must still grow, keep its input and have no intersecting added face.
    ExpectGrownResult(input, folder.Path("out.obj"), name, loops["rails_without_room"] > 0 || loops["faces_cut"] > 0);
  }
}
